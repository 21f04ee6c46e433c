#include "dicom/complement.h"

#include <algorithm>
#include <cstdarg>

#include "dicom/dictionary.h"
#include "dicom/internal.h"
#include "dicom/module_tables.h"
#include "foundation/format.h"

namespace pelm {
namespace {

constexpr size_t Longest_Description = 279;

/// What a record is given whose tag, group or element equals the key.
struct Description {
    uint32_t key;
    VR vr;
    std::string_view text;
};

#define GROUP_BANNER MARK_BOLD MARK_BLACK "===== Group "

constexpr Description Group_Lengths[] = {
    {0x0002, VR::UL, GROUP_BANNER "0002 (File) =============="},
    {0x0008, VR::UL, GROUP_BANNER "0008 (Identifying) ======="},
    {0x0010, VR::UL, GROUP_BANNER "0010 (Patient) ==========="},
    {0x0018, VR::UL, GROUP_BANNER "0018 (Acquisition) ======="},
    {0x0020, VR::UL, GROUP_BANNER "0020 (Relationship) ======"},
    {0x0028, VR::UL, GROUP_BANNER "0028 (Presentation) ======"},
    {0x7FE0, VR::UL, GROUP_BANNER "7FE0 (Image Data) ========"},
};

constexpr Description Special_Tags[] = {
    {Pixel_Data_Tag, VR::OB, "Pixel Data"},
    {Item_Tag, VR::None, MARK_BLUE "Item"},
    {Item_Delimiter_Tag, VR::None, MARK_BLUE "Item Delimitation Item"},
    {Sequence_Delimiter_Tag, VR::None, MARK_BLUE "Sequence Delimitation Item"},
};

constexpr Description Compression_Info[] = {
    {0x0000, VR::LT, MARK_BOLD MARK_BLACK "---- ---- Group 1000: Compression Info ---- ----" MARK_NORMAL MARK_BLUE},
    {0x0010, VR::US, "Huffman:"},
    {0x0012, VR::US, "Nb. Huffman Values:"},
    {0x0013, VR::SS, "Huffman Values:"},
};

constexpr Description Compressed_Data[] = {
    {0x0000, VR::UL, "Siemens Compression: Group Name"},
    {0x0010, VR::OB, "Siemens Compression: Data"},
    {0x0011, VR::OW, "Siemens Compression: Next Group"},
};

void Describe(DICOM_Attribute& attribute, VR vr, std::string_view text) {
    if (vr != VR::None) attribute.vr = vr;
    attribute.description = text.substr(0, Longest_Description);
}

bool Describe_From(std::span<const Description> table, uint32_t key, DICOM_Attribute& attribute) {
    for (const auto& row : table) {
        if (row.key != key) continue;
        Describe(attribute, row.vr, row.text);
        return true;
    }
    return false;
}

void Describe_Group_Length(DICOM_Attribute& attribute) {
    if (Describe_From(Group_Lengths, attribute.group, attribute) || attribute.length != 4) return;
    DICOM_Attribute_Set_Description(attribute, VR::UL, GROUP_BANNER "%04x =====================", attribute.group);
}

void Describe_Private(Window_Handle context, Private_Creators& creators, DICOM_Attribute& attribute) {
    if (Is_Private_Creator(attribute)) {
        Describe(attribute, VR::LO, "Private Creator Data Element");
    } else if (const std::string* creator = creators.Of(attribute)) {
        if (!DICOM_Module_Read_Private(context, *creator, attribute)) Describe(attribute, VR::None, *creator);
    }
}

void Complement_From_Dictionary(DICOM_Attribute& attribute) {
    if (attribute.entry == nullptr) attribute.entry = NEMA_db_Get(attribute.group, attribute.element);
    if (attribute.entry != nullptr && attribute.vr == VR::None) attribute.vr = attribute.entry->vr[0];
    if (attribute.element == 0 && attribute.description.empty()) Describe_Group_Length(attribute);
}

void Complement_Record(Window_Handle context, Private_Creators& creators, DICOM_Attribute& attribute) {
    const uint16_t group = attribute.group;
    DICOM_TRACE(context, Level::Trace_5, "DICOM_Attribute_Complement (%04x,%04x)", group, attribute.element);
    Complement_From_Dictionary(attribute);
    if (Is_Odd(group)) Describe_Private(context, creators, attribute);
    if (attribute.has(Attribute_Flag::Private)) {
        if (group == 0x1000) SPI_Complement_1000(context, attribute);
        if (group >= 0x7F00 && group <= 0x7FDF) SPI_Complement_7Fxx(context, attribute);
    }
    Describe_From(Special_Tags, attribute.tag(), attribute);
}

/// `described` is the module tree's list for the same place as `list`.
void Complement_From(Window_Handle context, DICOM_Sequence_Cursor& cursor, const Attribute_List& described,
                     Attribute_List& list) {
    for (auto& attribute : list) {
        const DICOM_Attribute* model = DICOM_Attribute_Find(described, attribute.tag());
        if (model == nullptr) continue;
        attribute.type = model->type;
        if (attribute.vr == VR::None) attribute.vr = model->vr;

        // A module describes one item, which stands for all.
        if (model->items.empty()) continue;
        For_Each_Item(context, cursor, attribute, Level::Trace_5,
                      [&](Attribute_List& item) { Complement_From(context, cursor, model->items.front(), item); });
    }
}

}  // namespace

int DICOM_Attribute_Complement(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                               std::span<const DICOM_Attribute* const> complemented) {
    DICOM_TRACE(context, Level::Trace_4, "in DICOM_Attribute_Complement()");
    Private_Creators creators(&list);
    for (auto& attribute : list) {
        Complement_Record(context, creators, attribute);
        if (std::ranges::find(complemented, &attribute) != complemented.end()) continue;
        For_Each_Item(context, cursor, attribute, Level::Trace_5,
                      [&](Attribute_List& item) { DICOM_Attribute_Complement(context, cursor, item); });
    }
    return 0;
}

bool DICOM_Attribute_Complement_Silently(Attribute_List& item, int depth) {
    for (auto& attribute : item) {
        if (Is_Odd(attribute.group) || attribute.has(Attribute_Flag::Private)) return false;
        Complement_From_Dictionary(attribute);
        Describe_From(Special_Tags, attribute.tag(), attribute);
        if (attribute.items.empty()) continue;
        if (depth + 1 >= Deepest_Sequence) return false;
        for (Attribute_List& inner : attribute.items) {
            if (!DICOM_Attribute_Complement_Silently(inner, depth + 1)) return false;
        }
    }
    return true;
}

void DICOM_Attribute_Complement_Private(Window_Handle context, const DICOM_Sequence_Cursor& cursor,
                                        const Attribute_List& list, DICOM_Attribute& attribute) {
    Private_Creators creators(DICOM_Attribute_Current_List(cursor, list));
    Describe_Private(context, creators, attribute);
}

void DICOM_Attribute_Set_Description(DICOM_Attribute& attribute, VR vr, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Describe(attribute, vr, String_Format_List(format, arguments));
    va_end(arguments);
}

void SPI_Complement_1000(Window_Handle context, DICOM_Attribute& attribute) {
    Error_Fct(context, Level::Trace_5, "in SPI_Complement_1000(%04x,%04x)", attribute.group, attribute.element);
    Describe_From(Compression_Info, attribute.element, attribute);
}

void SPI_Complement_7Fxx(Window_Handle context, DICOM_Attribute& attribute) {
    Error_Fct(context, Level::Trace_5, "in SPI_Complement_7Fxx(%04x,%04x)", attribute.group, attribute.element);
    Describe_From(Compressed_Data, attribute.element, attribute);
}

void DICOM_Attribute_Complement_Module(Window_Handle context, DICOM_Sequence_Cursor& cursor,
                                       const Attribute_List& module_tree, Attribute_List& list) {
    if (const Attribute_List* described = DICOM_Attribute_Current_List(cursor, module_tree)) {
        Complement_From(context, cursor, *described, list);
    }
}

bool DICOM_Attribute_Remove_Filter(const DICOM_Attribute& attribute, Remove_Filter filter) {
    return attribute.has(Attribute_Flag::Invalid) ||
           (Has(filter, Remove_Filter::Group_Lengths) && attribute.element == 0) ||
           (Has(filter, Remove_Filter::Deleted) && attribute.has(Attribute_Flag::Deleted)) ||
           (Has(filter, Remove_Filter::Retired) && attribute.has(Attribute_Flag::Retired)) ||
           (Has(filter, Remove_Filter::Delimiters) && (attribute.vr == VR::Item || attribute.vr == VR::Delimiter)) ||
           (Has(filter, Remove_Filter::Private) && attribute.has(Attribute_Flag::Private));
}

int DICOM_Attribute_Remove(Window_Handle context, Attribute_List& list, Remove_Filter filter) {
    DICOM_TRACE(context, Level::Trace_5, "in DICOM_Attribute_Remove()");
    for (auto record = list.begin(); record != list.end();) {
        if (DICOM_Attribute_Remove_Filter(*record, filter)) {
            DICOM_TRACE(context, Level::Trace_3, "DICOM_Attribute_Remove(%04x,%04x) Removing tag", record->group,
                        record->element);
            record = Erase_Record(context, list, record);
            continue;
        }
        auto& items = record->items;
        for (auto& item : items) DICOM_Attribute_Remove(context, item, filter);
        while (!items.empty() && items.back().empty()) items.pop_back();
        ++record;
    }
    return 0;
}

}  // namespace pelm
