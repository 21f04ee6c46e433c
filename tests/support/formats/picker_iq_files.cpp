#include "support/formats/picker_iq_files.h"

#include "foundation/format.h"

namespace pelm::test {

File_Builder Picker_Header(Picker_Keywords keywords) {
    keywords.insert(keywords.begin(), {"IMFIOFS", "1024"});
    File_Builder file(Byte_Order::Big, 1024);
    std::string values;
    size_t at = 280;
    for (const auto& [key, value] : keywords) {
        file.text(at, key).words(at + 8, {static_cast<int>(values.size()), static_cast<int>(value.size())});
        values += value;
        at += 12;
    }
    return file.text(at, values)
        .text(0, String_Format("Image\ndbrec recsz: 012 nrecs: %03zu\nrdb   recsz: 001 nrecs: %03zu\n", keywords.size(),
                               values.size()));
}

File_Builder Picker_Compressed_File(const std::vector<int>& words, const Picker_Keywords& more) {
    Picker_Keywords keywords = {{"MODAL", "CT"}, {"RCNMTRX", "4"}, {"F_CMPRS", "1"}};
    keywords.insert(keywords.end(), more.begin(), more.end());
    return Picker_Header(keywords).i32(1024, std::ssize(words)).words(1028, words);
}

namespace {

File_Set Plain() {
    const Picker_Keywords keywords = {{"MODAL", "MR"},    {"RCNMTRX", "2"}, {"F_CMPRS", "0"},      {"IMTYPE", "PILO"},
                                      {"PILTFSZ", "100"}, {"COUCHIX", "5"}, {"PATNAM", "DOE^JANE"}};
    return {{{"image", Picker_Header(keywords).words(1024, {1, 2, 3, 4})}}};
}

File_Set Compressed() { return {{{"image", Picker_Compressed_File({0xC005, 0x8064, 0x3012, 0x6FC1, 0xC005})}}}; }

const Seed Seeds[] = {{"picker_iq_plain", Plain}, {"picker_iq_compressed", Compressed, Seed::Kind::Unchecked}};

}  // namespace
}  // namespace pelm::test
