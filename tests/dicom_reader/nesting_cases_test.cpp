#include <gtest/gtest.h>

#include "convert/file_records.h"
#include "dicom_reader/data_set.h"
#include "dicom_reader/start.h"
#include "foundation/format.h"
#include "foundation/strings.h"
#include "support/formats/dicom_files.h"
#include "support/message_log.h"

// Where the reader ends sequences, items and the data set decides how every later element is read. These data sets
// are tricky in that respect; each outline follows from the lengths and delimiters that its builder writes.

namespace pelm::test {
namespace {

using Mode = NEMA_Transfer_Mode;
using Length = DICOM_Builder::Length;

constexpr size_t End = File_Builder::End;

std::string Short_Name(const DICOM_Attribute& record) {
    switch (record.tag()) {
        case Item_Tag: return "I";
        case Item_Delimiter_Tag: return "/I";
        case Sequence_Delimiter_Tag: return "/S";
        default: return String_Format("%04x,%04x", record.group, record.element);
    }
}

/// The tags of a tree, with the items of a sequence in brackets; the meta information aside.
std::string Outline(const Attribute_List& list) {
    std::string outline;
    for (const DICOM_Attribute& record : list) {
        if (record.group == Meta_Group) continue;
        if (!outline.empty()) outline += ' ';
        outline += Short_Name(record);
        if (record.items.empty()) continue;
        outline += '[';
        for (size_t index = 0; index < record.items.size(); ++index) {
            outline += (index == 0 ? "" : "|") + Outline(record.items[index]);
        }
        outline += ']';
    }
    return outline;
}

/// The outline, then the damage, the start of a next data set and each message, separated by " / ".
std::string Read_Outline(const File_Builder& file) {
    const Message_Log log;
    Image_Header ima = Image_Header_For(nullptr, file.bytes()).value();
    const std::optional<Data_Set> set = Read_Data_Set(nullptr, ima);
    std::string outline = set ? Outline(set->tree) : "refused";
    if (set && !set->damage.empty()) outline += " / " + set->damage;
    if (ima.next_data_set != 0) outline += " / next at " + std::to_string(ima.next_data_set);
    for (const Message_Log::Entry& entry : log.Entries()) outline += " / " + String_Trim(Message_Clean(entry.text));
    return outline;
}

File_Builder Joined(File_Builder first, const File_Builder& second) { return first.raw(End, second.content()); }

/// The file with the 32-bit length after the first occurrence of `tag_bytes` changed by `change`, or undefined.
File_Builder Length_Changed(File_Builder file, std::string_view tag_bytes, int change, size_t length_at = 4) {
    const size_t at = file.bytes().chars().find(tag_bytes) + length_at;
    return file.i32(at, change == Undefined_Length ? Undefined_Length : file.bytes().u32(at) + change);
}

File_Builder Without(const File_Builder& file, std::string_view bytes) {
    std::vector<uint8_t> content = file.content();
    const size_t at = file.bytes().chars().find(bytes);
    content.erase(content.begin() + static_cast<ptrdiff_t>(at),
                  content.begin() + static_cast<ptrdiff_t>(at + bytes.size()));
    return File_Builder().raw(0, content);
}

/// The file without its first `count` sequence delimiters of `inner` order after `outer_header` (the tag and VR of
/// the sequence around them); every defined length of `order` that held one is shortened to match, as a writer that
/// left them out would have written it.
File_Builder Without_Inner_Delimiters(const File_Builder& file, std::string_view outer_header, int count,
                                      Byte_Order order, Byte_Order inner = Byte_Order::Little) {
    constexpr size_t Header = 8;
    const auto spelled = [](Byte_Order of, uint16_t element) {
        const auto group = Util_Write(of, Delimiter_Group), low = Util_Write(of, element);
        return std::string(group.begin(), group.end()) + std::string(low.begin(), low.end());
    };
    const std::string delimiter = spelled(inner, 0xE0DD) + std::string(4, '\0');
    const std::string item = spelled(order, 0xE000);
    std::vector<uint8_t> bytes = file.content();
    const auto text = [&] { return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()); };
    const size_t outer = text().find(outer_header);
    const auto shorten = [&](size_t length_at, size_t removed_at) {
        const uint32_t length =
            Bytes(std::vector(bytes.begin() + length_at, bytes.begin() + length_at + 4), order).u32(0);
        if (length == 0xFFFFFFFF || length_at + 4 + length <= removed_at) return;
        const auto shorter = Util_Write(order, length - uint32_t{Header});
        std::copy(shorter.begin(), shorter.end(), bytes.begin() + static_cast<ptrdiff_t>(length_at));
    };
    for (int removed = 0; removed < count; ++removed) {
        const size_t at = text().find(delimiter, outer);
        bytes.erase(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(at + Header));
        shorten(outer + Header, at);
        for (size_t found = outer; (found = text().find(item, found + 1)) < at;) shorten(found + 4, at);
    }
    return File_Builder().raw(0, bytes);
}

constexpr std::string_view Item_Bytes{"\xFE\xFF\x00\xE0", 4};
constexpr std::string_view Item_Delimiter_Bytes{"\xFE\xFF\x0D\xE0\0\0\0\0", 8};

DICOM_Builder Code() { return DICOM_Builder().text(0x00080100, VR::SH, "C-1"); }

/// A patient, the given elements and two pixels.
DICOM_Builder Image(DICOM_Builder elements = {}) {
    return elements.text(0x00100020, VR::LO, "ID").size(2, 1).pixel_bytes({1, 2});
}

DICOM_Builder Nested(Length outer, Length inner = Length::Undefined) {
    const auto item = Code().sequence(0x00081115, {Code(), Code()}, inner).text(0x00081150, VR::UI, "1.2");
    return Image().sequence(0x00081110, {item, Code()}, outer);
}

DICOM_Builder Private_UN(Length length) {
    return Image().text(0x00090010, VR::LO, "ACME").sequence(0x00091001, {Code(), Code()}, length, VR::UN);
}

/// Two frames, each with its own position in a sequence of undefined length; the inner sequence is private and
/// implicit where `vr` is UN.
DICOM_Builder Frames(Length outer, VR vr = VR::SQ) {
    const auto frame = [vr](std::string_view position) {
        const auto located = DICOM_Builder().text(0x00200032, VR::DS, position);
        auto item = Code().text(0x00090010, VR::LO, "ACME");
        return vr == VR::UN ? item.sequence(0x00091001, {located}, Length::Undefined, VR::UN)
                            : item.erase(0x00090010).sequence(0x00209113, {located});
    };
    return Image().sequence(0x52009230, {frame("1\\2\\3"), frame("4\\5\\6")}, outer);
}

constexpr std::string_view Frames_Little{"\x00\x52\x30\x92SQ", 6};
constexpr std::string_view Frames_Big{"\x52\x00\x92\x30SQ", 6};

TEST(DICOM_Nesting, Tricky_Data_Sets_Nest_As_Their_Lengths_And_Delimiters_Say) {
    const File_Builder bare = Image().Data_Set(Mode::Explicit_VR);
    File_Builder explicit_UN = Image().sequence(0x00091001, {Code()}).File();
    explicit_UN.text(explicit_UN.bytes().chars().find("SQ"), "UN");
    const auto standard_UN = Image().sequence(0x00540016, {Code()}, Length::Defined, VR::UN);
    const auto fragments = Image().fragments({{1, 2, 3, 4}, {5, 6}}).File(Syntax::RLE);
    const auto not_items = File_Builder().words(0, {0xFFFE, 0xE000, 12, 0, 9, 0x1002, 0x7777, 0x7777, 1, 2});
    const auto icon = DICOM_Builder().size(2, 1).pixel_bytes({7, 7});
    const auto with_icon = Image().sequence(0x00880200, {icon}).text(0x00880904, VR::LO, "after");

    const struct {
        const char* name;
        File_Builder file;
        const char* outline;
    } cases[] = {
        {"defined lengths", Nested(Length::Defined, Length::Defined).File(),
         "0008,1110[I 0008,0100 0008,1115[I 0008,0100|I 0008,0100] 0008,1150|I 0008,0100] 0010,0020 0028,0010 "
         "0028,0011 7fe0,0010"},
        {"delimited", Nested(Length::Undefined).File(Syntax::Implicit_Little),
         "0008,1110[I 0008,0100 0008,1115[I 0008,0100 /I|I 0008,0100 /I] /S 0008,1150 /I|I 0008,0100 /I] /S 0010,0020 "
         "0028,0010 0028,0011 7fe0,0010"},
        {"inner delimiter missing", Without_First_Sequence_Delimiter(Nested(Length::Undefined).File()),
         "0008,1110[I 0008,0100 0008,1115[I 0008,0100 /I|I 0008,0100 /I] 0008,1150 /I|I 0008,0100 /I] /S 0010,0020 "
         "0028,0010 0028,0011 7fe0,0010 / WARNING: (0008,1150) missing end of sequence tag!"},
        {"inner delimiter missing in a defined item",
         Without_First_Sequence_Delimiter(Nested(Length::Defined).File(Syntax::Explicit_Big)),
         "0008,1110[I 0008,0100 0008,1115[I 0008,0100 /I|I 0008,0100 /I] 0008,1150|I 0008,0100 0010,0020] 0028,0010 "
         "0028,0011 7fe0,0010 / WARNING: (0008,1150) missing end of sequence tag!"},
        {"item length short of its last element", Length_Changed(Nested(Length::Defined).File(), Item_Bytes, -8),
         "0008,1110[I 0008,0100 0008,1115[I 0008,0100 /I|I 0008,0100 /I] /S 0008,1150|I 0008,0100] 0010,0020 0028,0010 "
         "0028,0011 7fe0,0010"},
        {"outer delimiter missing after items of defined length",
         Length_Changed(Nested(Length::Defined).File(), "\x08\x00\x10\x11SQ", Undefined_Length, 8),
         "0008,1110[I 0008,0100 0008,1115[I 0008,0100 /I|I 0008,0100 /I] /S 0008,1150|I 0008,0100] 0010,0020 0028,0010 "
         "0028,0011 7fe0,0010 / WARNING: (0010,0020) missing end of sequence tag!"},
        {"outer length too short", Length_Changed(Nested(Length::Defined).File(), "\x08\x00\x10\x11SQ", -20, 8),
         "0008,1110[I 0008,0100 0008,1115[I 0008,0100 /I|I 0008,0100 /I] /S 0008,1150] I 0008,0100 0010,0020 0028,0010 "
         "0028,0011 7fe0,0010"},
        {"item delimiter missing", Without(Nested(Length::Undefined).File(), Item_Delimiter_Bytes),
         "0008,1110[I 0008,0100 0008,1115[I 0008,0100|I 0008,0100 /I] /S 0008,1150 /I|I 0008,0100 /I] /S 0010,0020 "
         "0028,0010 0028,0011 7fe0,0010"},
        // The end of an item ends the sequences in it, and so does its delimiter: each frame keeps its position.
        {"frames' sequences without their delimiters in items of defined length",
         Without_Inner_Delimiters(Frames(Length::Defined).File(), Frames_Little, 2, Byte_Order::Little),
         "0010,0020 0028,0010 0028,0011 5200,9230[I 0008,0100 0020,9113[I 0020,0032 /I]|I 0008,0100 0020,9113[I "
         "0020,0032 /I]] 7fe0,0010 / WARNING: (fffe,e000) missing end of sequence tag! / WARNING: (7fe0,0010) missing "
         "end of sequence tag!"},
        {"implicit sequences without their delimiters in big-endian items of defined length",
         Without_Inner_Delimiters(Frames(Length::Defined, VR::UN).File(Syntax::Explicit_Big), Frames_Big, 2,
                                  Byte_Order::Big),
         "0010,0020 0028,0010 0028,0011 5200,9230[I 0008,0100 0009,0010 0009,1001[I 0020,0032 /I]|I 0008,0100 "
         "0009,0010 0009,1001[I 0020,0032 /I]] 7fe0,0010 / WARNING: (fffe,e000) missing end of sequence tag! / "
         "WARNING: (7fe0,0010) missing end of sequence tag!"},
        {"frames' sequences without their delimiters before their items' delimiters",
         Without_Inner_Delimiters(Frames(Length::Undefined).File(), Frames_Little, 2, Byte_Order::Little),
         "0010,0020 0028,0010 0028,0011 5200,9230[I 0008,0100 0020,9113[I 0020,0032 /I] /I|I 0008,0100 0020,9113[I "
         "0020,0032 /I] /I] /S 7fe0,0010 / WARNING: (fffe,e00d) missing end of sequence tag! / WARNING: (fffe,e00d) "
         "missing end of sequence tag!"},
        {"implicit sequences without their delimiters before big-endian items' delimiters",
         Without_Inner_Delimiters(Frames(Length::Undefined, VR::UN).File(Syntax::Explicit_Big), Frames_Big, 2,
                                  Byte_Order::Big),
         "0010,0020 0028,0010 0028,0011 5200,9230[I 0008,0100 0009,0010 0009,1001[I 0020,0032 /I] /I|I 0008,0100 "
         "0009,0010 0009,1001[I 0020,0032 /I] /I] /S 7fe0,0010 / WARNING: (fffe,e00d) missing end of sequence tag! / "
         "WARNING: (fffe,e00d) missing end of sequence tag!"},
        {"implicit items of VR UN in big endian", Private_UN(Length::Undefined).File(Syntax::Explicit_Big),
         "0009,0010 0009,1001[I 0008,0100 /I|I 0008,0100 /I] /S 0010,0020 0028,0010 0028,0011 7fe0,0010"},
        {"UN delimiter missing",
         Without_First_Sequence_Delimiter(Private_UN(Length::Undefined).File(Syntax::Explicit_Big)),
         "0009,0010 0009,1001[I 0008,0100 /I|I 0008,0100 /I] 0010,0020 0028,0010 0028,0011 7fe0,0010 / WARNING: "
         "(0010,0020) missing end of sequence tag!"},
        {"UN of defined length", Private_UN(Length::Defined).File(Syntax::Explicit_Big),
         "0009,0010 0009,1001 0010,0020 0028,0010 0028,0011 7fe0,0010"},
        {"standard tag of VR UN", standard_UN.File(Syntax::Explicit_Big),
         "0010,0020 0028,0010 0028,0011 0054,0016[I 0008,0100] 7fe0,0010"},
        {"explicit items of VR UN", explicit_UN,
         "0009,1001[I 0008,0100 /I] /S 0010,0020 0028,0010 0028,0011 7fe0,0010"},
        {"fragments", fragments, "0010,0020 0028,0010 0028,0011 7fe0,0010[I|I|I] /S"},
        {"fragment of undefined length", Length_Changed(fragments, Item_Bytes, Undefined_Length),
         "0010,0020 0028,0010 0028,0011 7fe0,0010 / The file is damaged in tag (fffe,e000), at byte 228 / WARNING: "
         "(7fe0,0010) Syntax Error! VR=OB Variable length tag should be followed by an \"item\" tag"},
        {"icon in a sequence", with_icon.File(),
         "0010,0020 0028,0010 0028,0011 0088,0200[I 0028,0010 0028,0011 7fe0,0010 /I] /S 0088,0904 7fe0,0010 / "
         "(0088,0904) Retired from DICOM (Topic Title)"},
        {"icon sequence delimiter missing", Without_First_Sequence_Delimiter(with_icon.File()),
         "0010,0020 0028,0010 0028,0011 0088,0200[I 0028,0010 0028,0011 7fe0,0010 /I] 0088,0904 7fe0,0010 / "
         "(0088,0904) Retired from DICOM (Topic Title) / WARNING: (0088,0904) missing end of sequence tag!"},
        {"private value like a sequence",
         Image()
             .text(0x00090010, VR::LO, "ACME")
             .raw(0x00091001, VR::OB, not_items.content())
             .File(Syntax::Implicit_Little),
         "0009,0010 0009,1001 0010,0020 0028,0010 0028,0011 7fe0,0010 / WARNING: Unable to read the items of tag "
         "(0009,1001)"},
        {"cut in a sequence", File_Builder(Nested(Length::Undefined).File()).resize(330),
         "0008,1110[I 0008,0100 0008,1115[I 0008,0100 /I|I 0008,0100 /I] /S 0008,1150 /I|I] / The file is cut off in "
         "tag (0008,0100), at byte 322"},
        {"out of order before the pixels", Joined(DICOM_Builder().text(0x00200013, VR::IS, "1").File(), bare),
         "0020,0013 0010,0020 0028,0010 0028,0011 7fe0,0010 / WARNING: (0010,0020) tags should be sorted!"},
        {"out of order after the pixels", Joined(Image().File(), Code().Data_Set(Mode::Explicit_VR)),
         "0010,0020 0028,0010 0028,0011 7fe0,0010"},
        {"padding after the pixels", File_Builder(Image().File()).resize(Image().File().size() + 40),
         "0010,0020 0028,0010 0028,0011 7fe0,0010"},
        {"two files", Joined(Image().File(Syntax::Explicit_Big), Nested(Length::Undefined).File()),
         "0010,0020 0028,0010 0028,0011 7fe0,0010 / next at 362 / WARNING: Multiple \"part 10\" images in one file"},
        {"two bare data sets", Joined(bare, bare),
         "0010,0020 0028,0010 0028,0011 7fe0,0010 / WARNING: Only the first data set of this file is shown"},
        {"deflated", Nested(Length::Undefined).File(Syntax::Deflated),
         "0008,1110[I 0008,0100 0008,1115[I 0008,0100 /I|I 0008,0100 /I] /S 0008,1150 /I|I 0008,0100 /I] /S 0010,0020 "
         "0028,0010 0028,0011 7fe0,0010"},
    };
    for (const auto& [name, file, outline] : cases) {
        EXPECT_EQ(Read_Outline(file), outline) << name;
    }
}

}  // namespace
}  // namespace pelm::test

namespace pelm::test {
namespace {

// The enhanced image that the nesting decides: each frame's plane position lacks its delimiter.
TEST(DICOM_Nesting, Each_Enhanced_Frame_Keeps_Its_Position_Where_Its_Sequences_Lack_Delimiters) {
    constexpr std::string_view Per_Frame{"\x00\x52\x30\x92SQ", 6};
    for (const Length length : {Length::Defined, Length::Undefined}) {
        DICOM_Builder image = DICOM_Enhanced_Few_Items();
        image.sequence(0x52009230, {DICOM_Frame_Groups(5), DICOM_Frame_Groups(9), DICOM_Frame_Groups(12)}, length);
        const Loaded loaded =
            Load(DICOM_Files(Without_Inner_Delimiters(image.File(), Per_Frame, 3, Byte_Order::Little)));
        ASSERT_EQ(loaded.images.size(), 3U) << loaded.messages;
        constexpr float Z[] = {5, 9, 12};
        for (size_t frame = 0; frame < 3; ++frame) EXPECT_EQ(loaded.images[frame].g1.position.z, Z[frame]);
    }
}

}  // namespace
}  // namespace pelm::test
