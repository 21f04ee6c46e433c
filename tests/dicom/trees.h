#pragma once

#include <string>
#include <vector>

#include "dicom/attribute.h"
#include "foundation/format.h"

// Small attribute trees, built and shown in a line.

namespace pelm::test {

inline DICOM_Attribute Record(DICOM_Tag tag, VR vr = VR::None, std::string value = {},
                              Attribute_Flag flags = Attribute_Flag::From_Data_Set) {
    DICOM_Attribute record{
        .flags = flags, .group = static_cast<uint16_t>(tag >> 16), .element = static_cast<uint16_t>(tag), .vr = vr};
    record.set_value(std::move(value));
    return record;
}

inline void Deepen(Attribute_List& list) {
    for (auto& record : list) {
        ++record.depth;
        for (auto& item : record.items) Deepen(item);
    }
}

inline DICOM_Attribute Sequence(DICOM_Tag tag, std::vector<Attribute_List> items,
                                Attribute_Flag flags = Attribute_Flag::From_Data_Set) {
    DICOM_Attribute record = Record(tag, VR::SQ, {}, flags);
    record.items = std::move(items);
    for (auto& item : record.items) Deepen(item);
    return record;
}

/// "00081140{item 00081150 end}{} close 00100010": braces for each item, "!" after a record marked deleted, and "?"
/// after one whose depth is wrong.
inline std::string Outline(const Attribute_List& list, int depth = 0) {
    std::string text;
    for (const auto& record : list) {
        if (!text.empty()) text += ' ';
        switch (record.tag()) {
            case Item_Tag: text += "item"; break;
            case Item_Delimiter_Tag: text += "end"; break;
            case Sequence_Delimiter_Tag: text += "close"; break;
            default: text += String_Format("%08X", record.tag());
        }
        if (record.has(Attribute_Flag::Deleted)) text += '!';
        if (record.depth != depth) text += '?';
        for (const auto& item : record.items) text += '{' + Outline(item, depth + 1) + '}';
    }
    return text;
}

/// A cursor in the given item of each of the sequences, outermost first.
inline DICOM_Sequence_Cursor Cursor_In(std::initializer_list<std::pair<DICOM_Tag, int>> path) {
    DICOM_Sequence_Cursor cursor;
    for (const auto& [tag, item] : path) {
        DICOM_Attribute_Sequence_Start(nullptr, cursor, static_cast<uint16_t>(tag >> 16), static_cast<uint16_t>(tag),
                                       {}, Level::None);
        for (int number = 0; number < item; ++number) DICOM_Attribute_Item_Start(nullptr, cursor, Level::None);
    }
    return cursor;
}

}  // namespace pelm::test
