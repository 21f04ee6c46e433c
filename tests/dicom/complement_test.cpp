#include "dicom/complement.h"

#include <gmock/gmock.h>

#include "dicom/library.h"
#include "dicom/value_cleanup.h"
#include "foundation/parallel.h"
#include "support/message_log.h"
#include "trees.h"

namespace pelm::test {
namespace {

TEST(Dicom_Complement, Describes_Records_At_Every_Depth) {
    const struct {
        DICOM_Attribute record;
        VR vr;
        const char* description;
    } cases[] = {
        {Record(0x00100000), VR::UL, MARK_BOLD MARK_BLACK "===== Group 0010 (Patient) ==========="},
        {Record(0x00100010), VR::PN, ""},
        {Record(0x00130000, VR::None, "1234"), VR::UL, MARK_BOLD MARK_BLACK "===== Group 0013 ====================="},
        {Record(0x00150000, VR::None, "12"), VR::None, ""},
        {Record(0x00290010, VR::None, "100%s%n "), VR::LO, "Private Creator Data Element"},
        {Record(0x00290110), VR::None, ""},
        {Record(0x00291010, VR::OB), VR::OB, "100%s%n"},
        {Record(0x10000013, VR::None, "", Attribute_Flag::Private), VR::SS, "Huffman Values:"},
        {Record(0x7F020011, VR::None, "", Attribute_Flag::Private), VR::OW, "Siemens Compression: Next Group"},
        {Record(0x7F040011), VR::None, ""},
        {Record(Pixel_Data_Tag, VR::UN), VR::OB, "Pixel Data"},
        {Record(Item_Tag), VR::Item, MARK_BLUE "Item"},
    };
    Attribute_List item;
    for (const auto& row : cases) item.push_back(row.record);
    Attribute_List tree{Sequence(0x00081140, {{}, item})};
    DICOM_Sequence_Cursor cursor;
    EXPECT_EQ(DICOM_Attribute_Complement(nullptr, cursor, tree), 0);

    auto record = tree.front().items[1].begin();
    for (const auto& row : cases) {
        EXPECT_EQ(record->vr, row.vr) << std::hex << record->tag();
        EXPECT_EQ(record++->description, row.description);
    }
    DICOM_Cleanup();
}

/// What the complement gives each record, at every depth.
std::string Complemented(const Attribute_List& list) {
    std::string text;
    for (const auto& record : list) {
        text += String_Format("%08X %s %d \"%s\" %x;", record.tag(), VR_Text(record.vr).data(), record.entry != nullptr,
                              record.description.c_str(), static_cast<unsigned>(record.flags));
        for (const auto& item : record.items) text += '{' + Complemented(item) + '}';
    }
    return text;
}

// Each item of a long sequence is complemented as soon as it is clean, unless a private record or its depth leaves it
// to the complement after the cleanup: either way the tree and the messages are those of one step after the other.
TEST(Dicom_Complement, With_The_Cleanup_Gives_What_It_Gives_After_It) {
    constexpr int Items = 200;
    const auto item = [](int index) {
        return Attribute_List{
            Record(0x00080000, VR::None, "1234"), Record(0x00080060, VR::CS, index % 7 != 0 ? "MR" : "mr"),
            Sequence(0x00289145, {{Record(0x00281053, VR::DS, index % 5 != 0 ? "2" : "0,5"), Record(Item_Tag)}})};
    };
    Attribute_List deep{Record(0x00100010, VR::PN, "x")};
    for (int level = 0; level < Deepest_Sequence; ++level) deep = {Sequence(0x00400260, {deep})};
    const struct {
        int odd_one;
        Attribute_List odd;
    } cases[] = {
        {-1, {}},
        {130, {Record(0x00290010, VR::LO, "ACME"), Record(0x00291010, VR::OB, "ab")}},
        {Items - 1, {Record(0x10000013, VR::None, "", Attribute_Flag::Private)}},
        {70, deep},
    };
    for (const auto& [odd_one, odd] : cases) {
        std::vector<Attribute_List> items;
        for (int index = 0; index < Items; ++index) {
            items.push_back(item(index));
            if (index == odd_one) items.back().insert(items.back().end(), odd.begin(), odd.end());
        }
        const Attribute_List tree{Record(0x00080060, VR::CS, "ct"), Sequence(0x52009230, std::move(items)),
                                  Record(0x00100010, VR::PN, "a")};
        for (const size_t threads : {1, 4}) {
            SCOPED_TRACE(testing::Message() << odd_one << " on " << threads);
            Set_Pool_Threads(threads);
            Message_Log log;
            Attribute_List apart = tree;
            DICOM_Sequence_Cursor cursor;
            DICOM_Attribute_Cleanup(nullptr, cursor, apart);
            EXPECT_EQ(DICOM_Attribute_Complement(nullptr, cursor, apart), 0);
            const std::string messages = log.Text();
            log.Clear();

            Attribute_List together = tree;
            DICOM_Sequence_Cursor own;
            EXPECT_EQ(DICOM_Attribute_Cleanup_And_Complement(nullptr, own, together), 0);
            EXPECT_EQ(log.Text(), messages);
            EXPECT_EQ(Complemented(together), Complemented(apart));
        }
    }
    Set_Pool_Threads(0);
}

TEST(Dicom_Complement, Every_Item_Is_Held_Against_The_Modules_One_Item) {
    auto code = Record(0x00080100, VR::SH);
    code.type = Attribute_Type::Type_1C;
    const Attribute_List module{Sequence(0x00400260, {{code}})};
    Attribute_List tree{Sequence(0x00081140, {{Record(0x00080100)}}),
                        Sequence(0x00400260, {{Record(0x00080100, VR::LO)}, {Record(0x00080100)}})};
    DICOM_Sequence_Cursor cursor;
    DICOM_Attribute_Complement_Module(nullptr, cursor, module, tree);

    const auto& items = tree.back().items;
    EXPECT_EQ(items[0].front().vr, VR::LO);
    EXPECT_EQ(items[1].front().vr, VR::SH);
    EXPECT_EQ(items[1].front().type, Attribute_Type::Type_1C);
    EXPECT_EQ(tree.front().items[0].front().type, Attribute_Type::None);
}

TEST(Dicom_Remove, Filters_The_Whole_Tree_And_Keeps_Item_Numbers) {
    using enum Remove_Filter;
    const auto item = Record(Item_Tag, VR::Item);
    const auto flagged = [](DICOM_Tag tag, Attribute_Flag flags) { return Record(tag, VR::LO, "", flags); };
    const Attribute_List tree{
        flagged(0x00080001, Attribute_Flag::Retired), flagged(0x00090010, Attribute_Flag::Private),
        Sequence(0x00400260,
                 {{item}, {item, Record(0x00080000), flagged(0x00080100, Attribute_Flag::Deleted)}, {item}}),
        Record(Sequence_Delimiter_Tag, VR::Delimiter), flagged(Invalid_Tag, Attribute_Flag::Invalid)};
    const std::pair<Remove_Filter, const char*> cases[] = {
        {Group_Lengths | Delimiters, "00080001 00090010 00400260{}{00080100!}"},
        {Deleted | Retired | Private, "00400260{item}{item 00080000}{item} close"},
    };
    for (const auto& [filter, expected] : cases) {
        Attribute_List copy = tree;
        EXPECT_EQ(DICOM_Attribute_Remove(nullptr, copy, filter), 0);
        EXPECT_EQ(Outline(copy), expected);
    }
}

}  // namespace
}  // namespace pelm::test
