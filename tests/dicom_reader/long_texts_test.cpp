#include <gmock/gmock.h>

#include "convert/file_records.h"
#include "dicom/attribute.h"
#include "dicom_reader/value.h"
#include "foundation/format.h"
#include "support/formats/dicom_files.h"
#include "support/message_log.h"
#include "support/temp_dir.h"

// Texts on both sides of the length beyond which a value is left in the file until it is read: each is read in the
// character set of its list and cut to the limit of its VR, whether it was loaded with the data set or later.

namespace pelm::test {
namespace {

/// One character: in UTF-8, and as the set writes it.
struct Glyph {
    std::string_view utf8, written;
};

/// A run of characters of one set, between the escape sequences that switch to it and back.
struct Code_Run {
    const char* declared;
    std::string_view shift_in, shift_out;
    std::vector<Glyph> glyphs;
};

// From the code charts of each set.
const Code_Run Latin_1 = {"ISO_IR 100", {}, {}, {{"é", "\xE9"}, {"ü", "\xFC"}, {"ß", "\xDF"}}};
const Code_Run Cyrillic = {"ISO_IR 144", {}, {}, {{"Л", "\xBB"}, {"ю", "\xEE"}, {"к", "\xDA"}}};
const Code_Run Latin_2 = {"ISO_IR 101", {}, {}, {{"ř", "\xF8"}, {"á", "\xE1"}, {"Ž", "\xAE"}}};
const Code_Run UTF_8 = {"ISO_IR 192", {}, {}, {{"ř", "ř"}, {"Л", "Л"}, {"王", "王"}, {"😀", "😀"}}};
// 昞 ends in 0x5C, which is no delimiter inside a character; £ takes four bytes.
const Code_Run GB18030 = {"GB18030", {}, {}, {{"王", "\xCD\xF5"}, {"昞", "\x95\x5C"}, {"£", "\x81\x30\x84\x35"}}};
const Code_Run JIS = {"\\ISO 2022 IR 87", "\x1B$B", "\x1B(B", {{"山", ";3"}, {"田", "ED"}, {"や", "$d"}}};
const Code_Run Unknown = {"ISO_IR 999", {}, {}, {{"é", "\xE9"}, {"ü", "\xFC"}}};  // read as Latin-1

/// A text of exactly `size` bytes: runs of the set, then ASCII to fill. Its characters in UTF-8, one each.
struct Text {
    std::string written;
    std::vector<std::string_view> characters;
};

Text Text_Of(const Code_Run& run, size_t size) {
    std::string unit(run.shift_in);
    for (const Glyph& glyph : run.glyphs) unit += glyph.written;
    unit += run.shift_out;

    Text text;
    while (text.written.size() + unit.size() <= size) {
        text.written += unit;
        for (const Glyph& glyph : run.glyphs) text.characters.push_back(glyph.utf8);
    }
    while (text.written.size() < size) {
        text.written += 'x';
        text.characters.emplace_back("x");
    }
    return text;
}

std::string First(const Text& text, size_t count) {
    std::string utf8;
    for (size_t index = 0; index < std::min(count, text.characters.size()); ++index) utf8 += text.characters[index];
    return utf8;
}

constexpr size_t No_Limit = SIZE_MAX;

struct Field {
    uint32_t tag;
    VR vr;
    size_t longest;  ///< characters
};

const Field Fields[] = {
    {0x00080050, VR::SH, 16},  {0x00080081, VR::ST, 1024},  {0x00080119, VR::UC, No_Limit}, {0x00081030, VR::LO, 64},
    {0x00100010, VR::PN, 320}, {0x00104000, VR::LT, 10240}, {0x0040A160, VR::UT, No_Limit},
};
constexpr uint32_t Address_Tag = 0x00081190;  // UR: not a text that a character set applies to
constexpr uint32_t Sequence_Tag = 0x00400275;
constexpr uint32_t Item_Text_Tag = 0x0040A160;

const Attribute_List& Item(const Image_Header& ima, size_t index) {
    return DICOM_Attribute_Find(ima.DICOM_attributes.list(), Sequence_Tag)->items.at(index);
}

std::string Read(const Attribute_List& list, uint32_t tag) {
    const DICOM_Attribute* attribute = DICOM_Attribute_Find(list, tag);
    return attribute ? Element_Value(nullptr, *attribute).text() : "(missing)";
}

/// Split at backslashes, as a text of several values is.
std::vector<std::string> Values(const Attribute_List& list, uint32_t tag) {
    const DICOM_Attribute* attribute = DICOM_Attribute_Find(list, tag);
    return attribute ? Element_Value(nullptr, *attribute).texts() : std::vector<std::string>{"(missing)"};
}

TEST(DICOM_Long_Texts, Are_Read_In_Their_Character_Set_And_Cut_Wherever_They_Are_Loaded) {
    const Temp_Dir folder;
    // A value longer than 1024 bytes is left in the file; texts are padded to even lengths.
    const size_t sizes[] = {1000, 1023, 1024, 1025, 1026, 4097, 12000};
    for (const Code_Run* run : {&Latin_1, &Cyrillic, &Latin_2, &UTF_8, &GB18030, &JIS, &Unknown}) {
        for (const size_t size : sizes) {
            const Text text = Text_Of(*run, size);
            const Text cyrillic = Text_Of(Cyrillic, size);
            DICOM_Builder image = DICOM_Grey().text(0x00080005, VR::CS, run->declared);
            for (const Field& field : Fields) image.text(field.tag, field.vr, text.written);
            image.text(Address_Tag, VR::UR, text.written);
            // The first item names a set of its own; the second is in that of the data set.
            image.sequence(Sequence_Tag, {DICOM_Builder()
                                              .text(0x00080005, VR::CS, Cyrillic.declared)
                                              .text(Item_Text_Tag, VR::UT, cyrillic.written),
                                          DICOM_Builder().text(Item_Text_Tag, VR::UT, text.written)});

            for (const auto syntax :
                 {Syntax::Implicit_Little, Syntax::Explicit_Little, Syntax::Explicit_Big, Syntax::Deflated}) {
                const File_Builder file = image.File(syntax);
                for (const bool in_memory : {true, false}) {
                    SCOPED_TRACE(String_Format("%s, %zu bytes, %s from %s", run->declared, size,
                                               std::string(syntax).c_str(), in_memory ? "memory" : "a file"));
                    const Message_Log log;
                    const Header_List images =
                        in_memory ? Pelm_Image_Header_Read(nullptr, file.bytes())
                                  : Pelm_Image_Header_Read(nullptr, folder.Write("long.dcm", file.content()));
                    ASSERT_EQ(images.size(), 1U);
                    const int cut_warnings = log.Count("(0008,1030) VR=LO String too long");
                    const Image_Header& ima = images.front();
                    for (const Field& field : Fields) {
                        EXPECT_THAT(Values(ima.DICOM_attributes.list(), field.tag),
                                    testing::ElementsAre(First(text, field.longest)))
                            << VR_Text(field.vr).data();
                    }
                    EXPECT_EQ(Read(ima.DICOM_attributes.list(), Address_Tag), text.written);
                    EXPECT_EQ(Read(Item(ima, 0), Item_Text_Tag), First(cyrillic, No_Limit));
                    EXPECT_EQ(Read(Item(ima, 1), Item_Text_Tag), First(text, No_Limit));

                    // The fields that the record takes, with the warning of a cut once.
                    EXPECT_EQ(ima.g1.study_comment, First(text, 64));
                    EXPECT_EQ(ima.g1.patient_comment, First(text, 10240));
                    const bool cut = text.characters.size() > 64;
                    EXPECT_EQ(cut_warnings, cut ? 1 : 0);
                }
            }
        }
    }
}

}  // namespace
}  // namespace pelm::test
