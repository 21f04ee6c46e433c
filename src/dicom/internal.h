#pragma once

#include <map>
#include <optional>
#include <string>

#include "dicom/attribute.h"

// What the tree operations share. Not for use outside this folder.

/// A trace line on a path that every record takes: unless it is wanted, not even its arguments are worked out.
#define DICOM_TRACE(context, level, ...) \
    (Trace_Level >= Trace_Depth(level) ? static_cast<void>(Error_Fct(context, level, __VA_ARGS__)) : void())

/// A group and an element in a message.
#define MARKED_TAG "(" MARK_BLUE "%04x" MARK_BLACK "," MARK_BLUE "%04x" MARK_BLACK ")"

namespace pelm {

constexpr bool Is_Odd(uint16_t group) { return group % 2 != 0; }

/// Whether this is the element that names the creator of a private block.
inline bool Is_Private_Creator(const DICOM_Attribute& attribute) {
    return Is_Odd(attribute.group) && attribute.element >= 0x10 && attribute.element <= 0xFF;
}

/// The VR for a tag whose dictionary entry names none.
constexpr VR VR_For_Length(int32_t length) { return length == 2 ? VR::US : length == 4 ? VR::UL : VR::OB; }

/// The list of the cursor's item, made if it is missing. An empty `list` is taken to be of depth `level`.
Attribute_List& Make_Current_List(const DICOM_Sequence_Cursor& cursor, Attribute_List& list, int level);

/// The end of a list, but ahead of the delimiter that closes an item.
Attribute_List::iterator End_Of_Records(Attribute_List& list);

/// Where a new record goes to keep the tag order, in a list that may still hold item and delimiter records.
Attribute_List::iterator Place_In_Order(Attribute_List& list, DICOM_Tag tag);

/// A new empty record of the cursor's depth.
Attribute_List::iterator Insert_Empty(const DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                                      Attribute_List::iterator before, uint16_t group, uint16_t element);

/// Makes a record without items, which has just been moved into the cursor's item, what an insertion of it would be.
void Settle_Inserted(Window_Handle context, DICOM_Sequence_Cursor& cursor, DICOM_Attribute& attribute);

/// Frees and unlinks a record, and gives the next.
Attribute_List::iterator Erase_Record(Window_Handle context, Attribute_List& list, Attribute_List::iterator record);

/// The private creators of one list, gathered at the first question so that a long list is searched only once.
class Private_Creators {
public:
    explicit Private_Creators(const Attribute_List* list) : list_(list) {}

    /// The trimmed name of the creator of the block that the record is in; null if there is none.
    const std::string* Of(const DICOM_Attribute& attribute);

private:
    const Attribute_List* list_;  ///< until it has been searched
    std::map<DICOM_Tag, std::optional<std::string>> names_;
};

}  // namespace pelm
