#include "support/formats/camtronics_files.h"

#include "support/dicom_builder.h"
#include "support/streams.h"

namespace pelm::test {

File_Builder Camtronics_Run(const std::vector<Camtronics_Payload>& payloads) {
    File_Builder run(Byte_Order::Big, 472);
    run.i32(4, 0x01309194).i32(64, 77).i32(188, 5).i32(212, std::ssize(payloads)).i32(220, 2).i32(224, 3);
    run.text(236, "19990305102005");
    for (const Camtronics_Payload& payload : payloads) {
        const size_t at = run.size();
        run.i32(at + 12, 77).i32(at + 16, 1024 + std::ssize(payload)).resize(at + 1024).raw(at + 1024, payload);
    }
    return run;
}

Camtronics_Payload Camtronics_JPEG() { return Encode_JPEG_Lossless(Noisy_Frame({4, 4, 1, 8, 8}, 4)); }

File_Set Camtronics_Files(const File_Builder& run) {
    File_Builder header(Byte_Order::Big, 640);
    header.text(244, "DOE").text(268, "JANE").text(320, "19990304091500").text(340, "ID-42").text(412, "F");
    return {{{"run/E1234S000A", run}, {"header", header}}};
}

Named_File Camtronics_Attributes() {
    DICOM_Builder attributes;
    attributes.text(0x00080060, VR::CS, "XA").text(0x00100010, VR::PN, "ROE^RICHARD").size(5, 5, 9).bits(16, 10);
    File_Builder payload;
    payload.u8(0, 5).text(18, "RUN ATTRIBUTES").raw(38, attributes.Data_Set(NEMA_Transfer_Mode::Big_Endian).content());
    return {"run/E1234S000B", Camtronics_Run({payload.content()}).i32(180, 11).i32(188, 10)};
}

namespace {

File_Set Mixed_Run() {
    File_Set set = Camtronics_Files(Camtronics_Run({{1, 2, 3, 4, 5, 6}, Camtronics_JPEG(), {7, 8, 9, 10, 11, 12}}));
    set.files.push_back(Camtronics_Attributes());
    return set;
}

const Seed Mixed{"camtronics_xa", Mixed_Run};

}  // namespace
}  // namespace pelm::test
