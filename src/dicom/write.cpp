#include "dicom/write.h"

#include <map>

#include "dicom/attribute_add.h"
#include "dicom/internal.h"

namespace pelm {
namespace {

/// By group; the first handler registered for one stays.
using Registry = std::map<uint16_t, DICOM_Write_Fn>;
Registry List_Group;
Registry List_Private;

}  // namespace

void DICOM_Write_Add_Group(uint16_t group, DICOM_Write_Fn handler) { List_Group.emplace(group, handler); }
void DICOM_Write_Add_Private(uint16_t group, DICOM_Write_Fn handler) { List_Private.emplace(group, handler); }

void DICOM_Write_Cleanup() {
    List_Group.clear();
    List_Private.clear();
}

bool DICOM_Attribute_Write_Tag(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                               const DICOM_Attribute& module_attribute, void* argument) {
    const uint16_t group = module_attribute.group;
    bool filled = false;
    for (const Registry* registry : {&List_Group, &List_Private}) {
        const auto entry = registry->find(group);
        if (entry != registry->end()) filled = entry->second(context, cursor, list, module_attribute, argument);
    }
    if (filled) return false;

    const Attribute_Type type = module_attribute.type;
    if (type == Attribute_Type::None) {
        Error_Fct(context, Level::Trace_1, MARK_BOLD MARK_RED "ERROR: " MARK_BLACK "Unknown tag type " MARKED_TAG,
                  group, module_attribute.element);
        return false;
    }
    if (type == Attribute_Type::Type_2 || type == Attribute_Type::Type_2C) {
        DICOM_Attribute_Add(context, cursor, list, group, module_attribute.element, module_attribute.vr);
    }
    return true;
}

}  // namespace pelm
