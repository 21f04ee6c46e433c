#include "dicom/attribute.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <random>

#include "support/message_log.h"
#include "trees.h"

namespace pelm::test {
namespace {

using enum DICOM_Attribute_Flags;

TEST(Dicom_Cursor, Stays_Within_Its_Levels) {
    Message_Log log;
    DICOM_Sequence_Cursor cursor;
    EXPECT_EQ(DICOM_Attribute_Sequence_End(nullptr, cursor, 0), -1);
    EXPECT_EQ(DICOM_Attribute_Sequence_Stop(nullptr, cursor, Level::None), 0);
    EXPECT_EQ(log.Count("To many \"out of sequences\""), 1);

    for (int i = 0; i < 10; ++i) DICOM_Attribute_Sequence_Start(nullptr, cursor, 8, 0x1140, {}, Level::None);
    EXPECT_EQ(log.Count("To many \"sequences\""), 1);
    EXPECT_EQ(DICOM_Attribute_Sequence_Stop(nullptr, cursor, Level::None), 8);
    DICOM_Attribute_Sequence_End(nullptr, cursor);
    EXPECT_EQ(cursor.Sequence_Depth, 0);
    EXPECT_EQ(log.Count("8 \"sequences\" still open"), 1);
}

TEST(Dicom_Cursor, Banners_Frame_Every_Item) {
    Message_Log log;
    DICOM_Sequence_Cursor cursor;
    const auto sequence = Sequence(0x00081140, {{}});
    For_Each_Item(nullptr, cursor, sequence, Level::Report, [](const Attribute_List&) {});
    EXPECT_EQ(log.Text(),
              "------------------------ ---- Sequence in ----(depth=0)-----\n"
              "    ------------------------ ---- Item[1] in ---------------\n"
              "    ------------------------ ---- Item[1] out --------------\n"
              "------------------------ ---- Sequence out --------------\n");
}

TEST(Dicom_Tree, Insert_Makes_The_Way_To_The_Cursor) {
    Attribute_List list;
    auto cursor = Cursor_In({{0x00081140, 1}, {0x0040A170, 3}});
    DICOM_Attribute_Insert(nullptr, cursor, list, Record(0x00080102));
    DICOM_Attribute_Insert(nullptr, cursor, list, Record(0x00080100));
    cursor = Cursor_In({{0x00081140, 0}});  // before any item tag
    DICOM_Attribute_Insert(nullptr, cursor, list, Sequence(0x00400260, {{Record(0x00080104)}}));
    EXPECT_EQ(Outline(list), "00081140{0040A170{}{}{00080102 00080100} 00400260{00080104}}");
    EXPECT_EQ(list.front().vr_read, VR::SQ);
}

TEST(Dicom_Tree, Get_Or_Insert_Keeps_Order_Among_Delimiters) {
    Attribute_List list{Record(Item_Tag),   Record(0x00081140), Record(Sequence_Delimiter_Tag),
                        Record(0x00100020), Record(0x00100010), Record(Item_Delimiter_Tag)};
    DICOM_Sequence_Cursor cursor;
    const DICOM_Attribute* unsorted = DICOM_Attribute_Find(list, 0x00100010);
    EXPECT_EQ(&DICOM_Attribute_Get_Or_Insert(nullptr, cursor, list, 0x0010, 0x0010), unsorted);
    for (const uint16_t group : {0x0020, 0x0002, 0x0009})
        DICOM_Attribute_Get_Or_Insert(nullptr, cursor, list, group, 1);
    EXPECT_EQ(Outline(list), "item 00020001 00081140 close 00090001 00100020 00100010 00200001 end");
}

TEST(Dicom_Tree, Searches_Create_Nothing) {
    Attribute_List list{Record(0x00080010), Sequence(0x00081140, {{}, {Record(0x08080010), Record(0x00A80010)}})};
    const std::string before = Outline(list);
    const auto second = Cursor_In({{0x00081140, 2}});
    EXPECT_EQ(DICOM_Attribute_Get(nullptr, second, list, Any_Group, 0x0010)->group, 0x0808);
    EXPECT_EQ(DICOM_Attribute_Get(nullptr, second, list, "00??", "0010")->group, 0x00A8);
    EXPECT_EQ(DICOM_Attribute_Get(nullptr, second, list, "00a8", "0010"), nullptr);

    for (auto cursor : {Cursor_In({{0x00081140, 0}}), Cursor_In({{0x00081140, 3}}), Cursor_In({{0x00081111, 1}})}) {
        EXPECT_EQ(DICOM_Attribute_Get(nullptr, cursor, list, Any_Group, Any_Element), nullptr);
        EXPECT_FALSE(DICOM_Attribute_Delete(nullptr, cursor, list, Any_Group, Any_Element));
    }
    EXPECT_EQ(Outline(list), before);
}

TEST(Dicom_Tree, Delete_Reaches_Every_Item) {
    Attribute_List list{Record(0x00090010),
                        Sequence(0x00400260, {{Record(0x00110010)}, {Record(0x00080100), Record(0x00131001)}}),
                        Record(0x60023000)};
    DICOM_Sequence_Cursor cursor;
    EXPECT_TRUE(DICOM_Attribute_Delete(nullptr, cursor, list, Any_Odd_Group, Any_Element));
    EXPECT_EQ(Outline(list), "00400260{}{00080100} 60023000");
    EXPECT_TRUE(DICOM_Attribute_Delete(nullptr, cursor, list, 0x0008, 0x0100));
    EXPECT_TRUE(DICOM_Attribute_Delete(nullptr, cursor, list, "60??", "*"));
    EXPECT_EQ(Outline(list), "00400260{}{}");
    EXPECT_TRUE(DICOM_Attribute_Delete(nullptr, cursor, list, Any_Group, Any_Element));
    EXPECT_FALSE(DICOM_Attribute_Delete(nullptr, cursor, list, Any_Group, Any_Element));
}

TEST(Dicom_Merge, Flags_Decide_Between_Keeping_Replacing_And_Appending) {
    const struct {
        VR vr;
        const char* target;
        Attribute_Flag target_flags, source_flags;
        const char* expected;
        int warnings = 0;
    } cases[] = {
        {VR::CS, "", From_Data_Set, From_Module, "NEW"},       {VR::CS, "OLD ", None, From_Module, "NEW"},
        {VR::CS, "OLD ", From_Data_Set, From_Module, "OLD "},  {VR::CS, "OLD ", From_Data_Set, Append, "OLD \\NEW "},
        {VR::LT, "OLD ", From_Data_Set, Append, "OLD \nNEW "}, {VR::OB, "OLD ", From_Data_Set, Append, "OLD NEW"},
        {VR::DA, "OLD ", From_Data_Set, Append, "OLD ", 1},    {VR::CS, "", Forced, Append, ""},
    };
    for (const auto& row : cases) {
        Message_Log log;
        DICOM_Sequence_Cursor cursor;
        auto target = Record(0x00080008, row.vr, row.target, row.target_flags);
        ASSERT_TRUE(
            DICOM_Attribute_Copy_Tag(nullptr, cursor, target, Record(0x00080008, row.vr, "NEW", row.source_flags)));
        EXPECT_EQ(target.data, row.expected);
        EXPECT_EQ(target.length, std::ssize(target.data));
        EXPECT_EQ(log.Count("Unable to append to tag (0008,0008)"), row.warnings);
    }
}

TEST(Dicom_Merge, A_Value_That_Is_Not_In_Memory_Is_Not_Appended) {
    Message_Log log;
    DICOM_Sequence_Cursor cursor;
    auto target = Record(0x00291010, VR::OB, "abcd");
    auto source = Record(0x00291010, VR::OB, "", Append);
    source.length = 2000;
    ASSERT_TRUE(DICOM_Attribute_Copy_Tag(nullptr, cursor, target, source));
    EXPECT_EQ(target.length, 4);

    // Nor is anything appended to one.
    target.flags = Append;
    ASSERT_TRUE(DICOM_Attribute_Copy_Tag(nullptr, cursor, source, target));
    EXPECT_TRUE(source.is_deferred());
    EXPECT_EQ(log.Count("Unable to append"), 2);
}

TEST(Dicom_Merge, Items_Merge_Append_Or_Are_Only_Made) {
    const std::pair<Attribute_Flag, const char*> cases[] = {
        {From_Module, "00400260{00080102}{00080100}"},
        {Append, "00400260{00080102}{}{00080100}"},
        {Forced, "00400260{00080102}{}"},
    };
    for (const auto& [flags, expected] : cases) {
        DICOM_Sequence_Cursor cursor;
        Attribute_List target{Sequence(0x00400260, {{Record(0x00080102)}})};
        ASSERT_TRUE(
            DICOM_Attribute_Copy(nullptr, cursor, target, {Sequence(0x00400260, {{}, {Record(0x00080100)}}, flags)}));
        EXPECT_EQ(Outline(target), expected);
        EXPECT_EQ(cursor.Sequence_Depth, 0);
    }
}

TEST(Dicom_Merge, Copy_Sorts_And_Ends_At_The_Functional_Groups) {
    const Attribute_List source{Record(0x00280010),
                                Record(0x00080016, VR::UI, "1.2"),
                                Record(0x00080016, VR::UI, "9.9"),
                                Record(0x00291010, VR::IS, "12", Unknown_VR),
                                Record(0x52009229),
                                Record(Pixel_Data_Tag)};
    Attribute_List copy;
    DICOM_Sequence_Cursor cursor;
    ASSERT_TRUE(DICOM_Attribute_Copy(nullptr, cursor, copy, source));
    EXPECT_EQ(Outline(copy), "00080016 00280010 00291010");
    EXPECT_EQ(copy.front().data, "1.2");
    EXPECT_EQ(copy.back().vr, VR::UN);
}

TEST(Dicom_Merge, Sequences_Of_One_Tag_Become_One_Sorted_Sequence) {
    // Long enough for the item to be indexed, while the items move and the tags come twice and out of order.
    constexpr int Count = 40;
    Attribute_List source;
    std::string expected = "00400260{item";
    for (int index = 0; index < 2 * Count; ++index) {
        std::vector<Attribute_List> items(index < Count ? 1 : 2);
        items.front() = {Record(Item_Tag), Record(0x00080100 + index * 7 % Count), Record(Item_Delimiter_Tag)};
        source.push_back(Sequence(0x00400260, std::move(items)));
        if (index < Count) expected += String_Format(" %08X", 0x00080100 + index);
    }
    Attribute_List copy;
    DICOM_Sequence_Cursor cursor;
    ASSERT_TRUE(DICOM_Attribute_Copy(nullptr, cursor, copy, source));
    EXPECT_EQ(Outline(copy), expected + " end}{}");
}

/// The insertion rule as a plain search: the record of the tag, else a new one before the first greater tag that is
/// not an item or delimiter, else at the end of the records.
void Merge_By_Search(Attribute_List& target, const Attribute_List& source) {
    for (const auto& record : source) {
        if (DICOM_Attribute_Find(target, record.tag()) != nullptr) continue;
        const auto greater = std::ranges::find_if(target, [&](const DICOM_Attribute& other) {
            return other.group != Delimiter_Group && other.tag() > record.tag();
        });
        const bool ends_item = !target.empty() && target.back().tag() == Item_Delimiter_Tag;
        const auto end_of_records = ends_item ? std::prev(target.end()) : target.end();
        target.insert(greater != target.end() ? greater : end_of_records, Record(record.tag()));
    }
}

TEST(Dicom_Merge, Long_Lists_Take_Records_Where_The_Plain_Search_Puts_Them) {
    // Short and long targets, in order or not, with items and delimiters; the long ones are indexed.
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        const auto Random_List = [&](int count, bool in_order) {
            std::vector<DICOM_Tag> tags(count);
            for (auto& tag : tags) tag = 0x00080000 + random() % 64 * 0x10;
            if (in_order) std::ranges::sort(tags);
            Attribute_List list;
            if (random() % 4 == 0) list.push_back(Record(Item_Tag));
            for (const DICOM_Tag tag : tags) list.push_back(Record(tag));
            if (random() % 2 == 0) list.push_back(Record(Item_Delimiter_Tag));
            if (random() % 8 == 0) list.push_back(Record(0xFFFF0010));
            return list;
        };
        Attribute_List target = Random_List(static_cast<int>(random() % 48), random() % 4 != 0);
        const Attribute_List source = Random_List(static_cast<int>(random() % 48), random() % 2 == 0);
        Attribute_List expected = target;
        Merge_By_Search(expected, source);

        DICOM_Sequence_Cursor cursor;
        ASSERT_TRUE(DICOM_Attribute_Copy(nullptr, cursor, target, source));
        ASSERT_EQ(Outline(target), Outline(expected)) << "round " << round;
    }
}

TEST(Shared_Attributes, Copies_Share_One_Tree_Until_Written_To) {
    Shared_Attributes original(Attribute_List{Record(0x00100010, VR::PN, "A"), Record(0x52009230)});
    Shared_Attributes first = original.For_Copy(nullptr);
    const Shared_Attributes second = original.For_Copy(nullptr);
    EXPECT_EQ(Outline(first.list()), "00100010");
    EXPECT_EQ(&first.list(), &second.list());
    EXPECT_EQ(&first.For_Copy(nullptr).list(), &second.list());

    first.writable().front().set_value("B");
    EXPECT_EQ(second.list().front().data, "A");
    original.writable().front().set_value("C");
    EXPECT_EQ(original.For_Copy(nullptr).list().front().data, "C");
    EXPECT_TRUE(Shared_Attributes().writable().empty());
}

}  // namespace
}  // namespace pelm::test
