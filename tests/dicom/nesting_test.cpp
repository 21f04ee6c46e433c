#include "dicom/nesting.h"

#include <gmock/gmock.h>

#include <random>

#include "dicom/dictionary.h"
#include "support/message_log.h"
#include "trees.h"

namespace pelm::test {
namespace {

using namespace std::string_literals;

/// An element that takes eight bytes of the stream; `holds` is how many of those that follow lie inside it.
struct Element {
    DICOM_Tag tag;
    VR vr = VR::LO;
    int holds = 0;
};

constexpr int Open = -1;
constexpr DICOM_Tag Outer = 0x00400260, Inner = 0x00400440, Code = 0x00080100, Name = 0x00500010;
constexpr Element Item{Item_Tag, VR::Item, Open};
constexpr Element End{Item_Delimiter_Tag, VR::Delimiter};
constexpr Element Close{Sequence_Delimiter_Tag, VR::Delimiter};
constexpr Element Item_Of(int holds) { return {Item_Tag, VR::Item, holds}; }

Attribute_List Flat(const std::vector<Element>& elements) {
    Attribute_List flat;
    for (const auto& element : elements) {
        auto& record = flat.emplace_back(Record(element.tag, element.vr));
        record.value_offset = 8 * static_cast<int32_t>(flat.size());
        record.element_offset = record.value_offset - 8;
        record.length = element.holds == Open ? Undefined_Length : 8 * element.holds;
    }
    return flat;
}

TEST(Dicom_Nesting, Follows_Delimiters_And_Extents_And_Repairs_Faults) {
    const struct {
        std::vector<Element> stream;
        const char* tree;
        const char* warning = nullptr;
    } cases[] = {
        {{{Outer, VR::SQ, Open}, Item, {Code}, End, Item, End, Close, {Name}},
         "00400260{item 00080100 end}{item end} close 00500010"},
        {{{Outer, VR::SQ, 5}, Item_Of(0), Item_Of(3), {Inner, VR::SQ, 2}, Item_Of(1), {Code}, {Name}},
         "00400260{item}{item 00400440{item 00080100}} 00500010"},
        {{{Outer, VR::SQ, 0}, {Inner, VR::SQ, 1}, {Code}, {Name}}, "00400260 00400440{00080100} 00500010"},
        // Without a VR: a sequence if an item follows, unless that is the next item of the sequence around it.
        {{{Outer, VR::None, 3}, Item_Of(1), {Inner, VR::None}, Item_Of(0), {Name}},
         "00400260{item 00400440}{item} 00500010"},
        {{{Outer, VR::SQ, Open}, Item, {Code, VR::UN, Open}, Close, {Inner, VR::None, Open}, Close, End, Close},
         "00400260{item 00080100 close 00400440 close end} close"},
        {{{Pixel_Data_Tag, VR::OB, Open}, Item_Of(0), Item_Of(0), Close}, "7FE00010{item}{item} close"},
        // A sequence of defined length ends by its extent, which holds a delimiter written as well; that extent does
        // not end the next one.
        {{{Outer, VR::SQ, 2}, Item_Of(0), Close, {Inner, VR::SQ, Open}, Item, {Code}},
         "00400260{item close} 00400440{item 00080100}"},
        {{{Outer, VR::SQ, 4}, Item_Of(0), Close, Item_Of(1), {Code}, {Name}},
         "00400260{item close}{item 00080100} 00500010"},
        {{{Outer, VR::SQ, Open}, Item, {Code}, {0x00080050}}, "00400260{item 00080100} 00080050", "missing end of"},
        {{{Outer, VR::SQ, Open}, Item_Of(2), {Name}, {Code}, Close}, "00400260{item 00500010 00080100} close"},
        {{{Outer, VR::SQ, Open}, Item_Of(1), {Name}, {Code}}, "00400260{item 00500010} 00080100", "missing end of"},
        {{{Name}, {Inner}, {Outer}}, "00500010 00400440 00400260", "tags should be sorted!"},
        {{{Outer, VR::SQ, Open}, {Name}}, "00400260! 00500010", "VR=SQ should be followed"},
        {{{Outer, VR::UT, Open}, {Name}}, "00400260! 00500010", "not allowed for VR=UT"},
        {{{Outer, VR::OW, Open}, {Name}}, "00400260! 00500010", "VR=OW Variable length tag should be followed"},
        {{{Outer, VR::SQ, Open}, Item, {Code, VR::OB, Open}, Close, {Inner}, End, Close},
         "00400260{item 00080100! close 00400440 end} close",
         "VR=OB Variable length tag should be followed"},
        {{Close, {Name}}, "close 00500010", "out of sequences"},

        // A delimited sequence without its delimiter ends where a record other than an item stands between its items.
        {{{Outer, VR::SQ, Open}, Item_Of(1), {Code}, {Name}}, "00400260{item 00080100} 00500010", "missing end of"},
        {{{Outer, VR::SQ, Open}, Item, {Code}, End, {Name}}, "00400260{item 00080100 end} 00500010", "missing end of"},
        {{{Outer, VR::SQ, Open}, Item_Of(1), {Code}, {Pixel_Data_Tag, VR::OB, Open}, Item_Of(0), Close},
         "00400260{item 00080100} 7FE00010{item} close",
         "missing end of"},
        {{{Pixel_Data_Tag, VR::OB, Open}, Item_Of(0), {0xFFFCFFFC, VR::OB}},
         "7FE00010{item} FFFCFFFC",
         "missing end of"},
        // Within an item, a record belongs to it; in the item around the sequence too, where that has no length.
        {{{Outer, VR::SQ, Open}, Item, {Inner, VR::SQ, Open}, Item_Of(1), {Code}, {Name}, End, Close},
         "00400260{item 00400440{item 00080100} 00500010 end} close",
         "missing end of"},
        {{{Outer, VR::SQ, 6}, Item_Of(5), {Inner, VR::SQ, Open}, Item, {Code}, End, {Name}},
         "00400260{item 00400440{item 00080100 end} 00500010}",
         "missing end of"},
        // The end of an item ends the sequences in it that lack their delimiters, and so does its delimiter.
        {{{Outer, VR::SQ, Open}, Item_Of(3), {Inner, VR::SQ, Open}, Item_Of(1), {Code}, Item_Of(1), {Name}, Close},
         "00400260{item 00400440{item 00080100}}{item 00500010} close",
         "missing end of"},
        {{{Outer, VR::SQ, Open}, Item, {Inner, VR::SQ, Open}, Item_Of(1), {Code}, End, Close},
         "00400260{item 00400440{item 00080100} end} close",
         "missing end of"},
        // A delimiter that lies beyond the item that holds its sequence still closes that sequence.
        {{{Outer, VR::SQ, Open},
          Item_Of(3),
          {Inner, VR::SQ, Open},
          Item_Of(1),
          {Code},
          Close,
          Item_Of(1),
          {Name},
          Close},
         "00400260{item 00400440{item 00080100} close}{item 00500010} close"},
    };
    for (const auto& row : cases) {
        Attribute_List flat = Flat(row.stream);
        Message_Log log;
        EXPECT_EQ(Outline(DICOM_Attribute_Format(nullptr, flat)), row.tree);
        EXPECT_TRUE(row.warning ? log.Count(row.warning) == 1 : log.Entries().empty()) << row.tree << log.Text();
        EXPECT_EQ(Outline(DICOM_Attribute_Format(nullptr, std::move(flat))), row.tree);
    }
}

TEST(Dicom_Nesting, A_Record_Beyond_The_Items_Of_Two_Unended_Sequences_Closes_Both) {
    const std::vector<Element> stream = {
        {Outer, VR::SQ, Open}, Item_Of(3), {Inner, VR::SQ, Open}, Item_Of(1), {Code}, {Name}};
    Message_Log log;
    EXPECT_EQ(Outline(DICOM_Attribute_Format(nullptr, Flat(stream))),
              "00400260{item 00400440{item 00080100}} 00500010");
    EXPECT_EQ(log.Count("missing end of sequence tag!"), 2) << log.Text();
}

TEST(Dicom_Nesting, Contents_Beyond_The_Deepest_Level_Are_Left_Out) {
    std::string expected = "00400260 00500010";
    for (int depth = 0; depth < Deepest_Sequence; ++depth) expected = "00400260{item " + expected + "} 00500010";

    for (const bool delimited : {true, false}) {
        std::vector<Element> stream{{Code}};
        for (int depth = 0; depth < 12; ++depth) {
            const int size = static_cast<int>(stream.size());
            stream.insert(stream.begin(),
                          {{Outer, VR::SQ, delimited ? Open : size + 1}, delimited ? Item : Item_Of(size)});
            if (delimited) stream.insert(stream.end(), {End, Close});
            stream.push_back({Name});
        }
        Message_Log log;
        Attribute_List tree = DICOM_Attribute_Format(nullptr, Flat(stream));
        DICOM_Sequence_Cursor cursor;
        DICOM_Attribute_Delete(nullptr, cursor, tree, "FFFE", "E0?D");
        EXPECT_EQ(Outline(tree), expected);
        EXPECT_EQ(log.Count("WARNING"), 1);
    }
}

TEST(Dicom_Nesting, Any_Records_Give_A_Sound_Tree) {
    const Scoped silent(Error_Fct_Off, true);
    constexpr DICOM_Tag Tags[] = {Outer, Inner, Code, Item_Tag, Item_Tag, Item_Delimiter_Tag, Sequence_Delimiter_Tag};
    constexpr VR VRs[] = {VR::SQ, VR::SQ, VR::SQ, VR::None, VR::UN, VR::OB, VR::LO};
    std::minstd_rand random(1);
    for (int round = 0; round < 200; ++round) {
        std::vector<Element> stream(150);
        for (auto& element : stream) {
            element = {Tags[random() % 7], VRs[random() % 7], random() % 2 ? Open : static_cast<int>(random() % 99)};
        }
        const Attribute_List tree = DICOM_Attribute_Format(nullptr, Flat(stream));
        Attribute_List copy;
        DICOM_Sequence_Cursor cursor;
        ASSERT_TRUE(DICOM_Attribute_Copy(nullptr, cursor, copy, tree));
        ASSERT_EQ((Outline(tree) + Outline(copy)).find('?'), std::string::npos);
    }
}

TEST(Dicom_Nesting, Marks_Records_And_Keeps_Guesses_Out_Of_The_Tree) {
    Message_Log log;
    const NEMA_db_Entry retired{.vr_count = -1, .name = "Length to End", .vr = {VR::UL}};
    Attribute_List flat{Record(0x00080001, VR::UL), Record(0x00091001, VR::None, "512 ")};
    flat.front().entry = &retired;
    const Attribute_List tree = DICOM_Attribute_Format(nullptr, flat);
    EXPECT_TRUE(tree.front().has(Attribute_Flag::Retired));
    EXPECT_EQ(log.Text(), "    (0008,0001) Retired from DICOM (Length to End)\n");
    EXPECT_TRUE(tree.back().has(Attribute_Flag::Private));
    EXPECT_EQ(flat.back().vr, VR::IS);
    EXPECT_EQ(tree.back().vr, VR::UN);
}

TEST(Dicom_Check_VR, Guesses_From_The_Value) {
    const std::tuple<DICOM_Tag, std::string, VR> cases[] = {
        {0x00291001, "1.2.840.10008.5.1.4.1.1.2", VR::UI},
        {0x00291001, "1.2.840.10008.1.2\0"s, VR::UI},
        {0x00291001, "NONE\0\0"s, VR::CS},
        {0x00291001, "ABC\0"s, VR::FL},  // as short as a number
        {0x00291001, "0.5\\0.5", VR::DS},
        {0x00291001, "DERIVED\\PRIMARY", VR::CS},
        {0x00291001, "HEAD FIRST\\Left side", VR::SH},
        {0x00291001, "Left side", VR::ST},
        {0x00291001, std::string(1026, '1'), VR::OB},
        {0x00291001, "\x01\x02", VR::SS},
        {0x00291001, "\xFE\xFF\xFF\xFF", VR::SL},
        {0x00291001, "\0\0\xC0\x3F"s, VR::FL},
        {0x00291001, "\0\0\0\x80"s, VR::None},
        {0x00290000, "abcd", VR::UL},
        {0x00290010, "12", VR::LO},
    };
    for (const auto& [tag, value, vr] : cases) {
        auto record = Record(tag, VR::None, value);
        EXPECT_EQ(DICOM_Attribute_Check_VR(nullptr, record), vr != VR::None) << value;
        EXPECT_EQ(record.vr, vr) << value;
        EXPECT_TRUE(record.has(Attribute_Flag::Unknown_VR));
    }
}

TEST(Dicom_Check_VR, Settles_The_VR_Read) {
    Message_Log log;
    const std::pair<VR, VR> cases[] = {
        {VR::UT, VR::UT}, {VR::OF, VR::OF}, {VR::OX, VR::OW}, {Make_VR('Z', 'Z'), VR::None}};
    for (const auto& [read, kept] : cases) {
        DICOM_Attribute record{.group = 9, .element = 0x1001, .vr_read = read};
        EXPECT_TRUE(DICOM_Attribute_Check_VR(nullptr, record));
        EXPECT_EQ(record.vr_read, kept);
        EXPECT_EQ(record.has(Attribute_Flag::Syntax_Error), read == VR::OX);
    }
    EXPECT_EQ(log.Count("(0009,1001) Explicit VR=OX is invalid!"), 1);

    const NEMA_db_Entry entry{.vr_count = -3, .vr = {VR::US, VR::SS, VR::OW}};
    DICOM_Attribute record{.vr_read = VR::OW, .entry = &entry};
    EXPECT_TRUE(DICOM_Attribute_Check_VR(nullptr, record));
    record.vr_read = VR::UL;
    EXPECT_FALSE(DICOM_Attribute_Check_VR(nullptr, record));
    EXPECT_EQ(log.Count("Explicit VR (=UL) does not match definition! (=US, SS or OW)"), 1);
}

}  // namespace
}  // namespace pelm::test
