#include "dicom/attribute_sort.h"

#include <algorithm>
#include <tuple>

#include "dicom/internal.h"

namespace pelm {
namespace {

constexpr Attribute_Flag Removal_Marks =
    Attribute_Flag::Delete_Prefix | Attribute_Flag::Deleted | Attribute_Flag::Invalid;

/// Among records of one tag the highest comes first, and so wins when the list is merged into another.
auto Precedence(const DICOM_Attribute& attribute) {
    return std::tuple(attribute.has(Attribute_Flag::Forced), !attribute.data.empty(),
                      !attribute.has(Attribute_Flag::Default), !attribute.description.empty());
}

void Trace_Sort(Window_Handle context, const Attribute_List& list) {
    Error_Fct(context, Level::Trace_5, "in DICOM_Attribute_Sort(level=%d)", list.front().depth);
}

/// A bubble sort, because records of one tag are reconciled as they meet. Whether this pass moved anything.
bool Bubble_Pass(Window_Handle context, Attribute_List& list) {
    bool moved = false;
    for (auto first = list.begin(), second = std::next(first); second != list.end(); second = std::next(first)) {
        if (DICOM_Attribute_Sort_Compare(context, *first, *second)) {
            list.splice(first, list, second);
            moved = true;
        } else {
            first = second;
        }
    }
    return moved;
}

}  // namespace

bool DICOM_Attribute_Sort(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list) {
    if (list.empty()) return false;
    Trace_Sort(context, list);
    Attribute_List* const current = DICOM_Attribute_Current_List(cursor, list);
    if (!current || current->empty()) return false;
    if (current != &list) Trace_Sort(context, *current);

    while (Bubble_Pass(context, *current)) {
    }
    for (DICOM_Attribute& attribute : *current) {
        For_Each_Item(context, cursor, attribute, Level::Trace_5,
                      [&](Attribute_List& item) { DICOM_Attribute_Sort(context, cursor, item); });
    }
    return true;
}

bool DICOM_Attribute_Sort_Compare(Window_Handle context, DICOM_Attribute& first, DICOM_Attribute& second) {
    if (first.tag() != second.tag()) return first.tag() > second.tag();

    first.type = second.type = std::min(first.type, second.type);
    if (first.has(Attribute_Flag::Forced) && second.has(Attribute_Flag::Forced)) {
        Report_Warning(context, MARKED_TAG " Tag is defined as OVERRIDE twice!", first.group, first.element);
        return false;
    }

    const Attribute_Flag marks = (first.flags | second.flags) & Removal_Marks;
    first.flags |= marks;
    second.flags |= marks;
    if (first.vr == VR::None) first.vr = second.vr;
    if (second.vr == VR::None) second.vr = first.vr;
    return Precedence(second) > Precedence(first);
}

}  // namespace pelm
