#include "support/formats/fonar_files.h"

namespace pelm::test {

File_Builder Fonar_Record(std::string_view tag, size_t size) {
    return File_Builder(tag.ends_with('3') ? Byte_Order::Little : Byte_Order::Big, size).text(0, tag);
}

File_Builder Fonar_Slice(std::string_view tag, int angle, double z) {
    return Fonar_Record(tag, tag == "!SCT02" ? 352 : 100)
        .f32(22, 0.2)  // field of view
        .f32(26, 1)
        .f32(30, 2)
        .f32(34, z)
        .f32(38, 5)
        .f32(42, 6)
        .words(46, {angle, 0, 2, 1, 30, 500})  // angles, columns, rows, TE, TR
        .text(76, "A ")
        .text(80, "R ");
}

File_Set Fonar_Files(const std::vector<File_Builder>& records, int pixels) {
    File_Builder header(Byte_Order::Big);
    const auto append = [&](const File_Builder& record) {
        header.i16(File_Builder::End, static_cast<int>(record.size()) + 2).raw(File_Builder::End, record.content());
    };
    append(Fonar_Record("!IND00", 90).text(16, "4.1").text(50, "!PAT00").i16(56, 1));
    for (const File_Builder& record : records) append(record);

    File_Builder data(Byte_Order::Big);
    for (int pixel = 1; pixel <= pixels; ++pixel) data.i16(File_Builder::End, pixel);
    return {{{"12345.7.SI", header}, {"12345.7", data}}};
}

File_Set Fonar_Examination(bool newer) {
    const char* image = newer ? "!IMG03" : "!IMG02";
    auto patient = newer ? Fonar_Record("!PAT03", 514).text(84, " P42").text(149, "24-DEC-1960").text(161, "F")
                         : Fonar_Record("!PAT00", 234).text(54, " P42").text(74, "24-DEC-60").text(86, "F");
    const auto scan = newer ? Fonar_Record("!SCN03", 280).text(26, "MAR-05-1995").text(38, "01:30 PM").text(58, "SE")
                            : Fonar_Record("!SCN02", 276).text(24, "05-MAR-95").text(34, "01:30 PM").text(54, "SE");
    return Fonar_Files({patient.text(14, "DOE, JANE"), Fonar_Slice(newer ? "!SCT03" : "!SCT02", 90, 5), scan,
                        Fonar_Slice(image, 0, 10), Fonar_Slice(image, 0, 17), Fonar_Slice(image, 180, 30)});
}

namespace {

const Seed Seeds[] = {
    {"fonar_02", [] { return Fonar_Examination(false); }},
    {"fonar_03", [] { return Fonar_Examination(true); }},
};

}  // namespace
}  // namespace pelm::test
