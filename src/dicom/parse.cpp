#include "dicom/parse.h"

#include <string>

#include "dicom/internal.h"

namespace pelm {
namespace {

struct Group_Entry {
    uint16_t group;
    DICOM_Parse_Fn handler;
};

struct Creator_Entry {
    std::string creator;
    DICOM_Parse_Fn handler;
};

std::vector<Group_Entry> List_Group;
std::vector<Creator_Entry> List_Private;
std::vector<Group_Entry> List_SPI;

const DICOM_Parse_Fn* Group_Handler(const std::vector<Group_Entry>& registry, uint16_t group) {
    for (const auto& entry : registry) {
        if (entry.group == group) return &entry.handler;
    }
    return nullptr;
}

const DICOM_Parse_Fn* Creator_Handler(Private_Creators& creators, const DICOM_Attribute& attribute) {
    const std::string* name = creators.Of(attribute);
    if (name == nullptr) return nullptr;
    for (const auto& entry : List_Private) {
        if (name->starts_with(entry.creator)) return &entry.handler;
    }
    return nullptr;
}

const DICOM_Parse_Fn* Handler_Of(Private_Creators& creators, const DICOM_Attribute& attribute) {
    if (attribute.has(Attribute_Flag::Private)) {
        if (const auto* handler = Group_Handler(List_SPI, attribute.group)) return handler;
    }
    return Is_Odd(attribute.group) ? Creator_Handler(creators, attribute) : Group_Handler(List_Group, attribute.group);
}

}  // namespace

void DICOM_Attribute_Parse_Add_Group(uint16_t group, DICOM_Parse_Fn handler) {
    List_Group.push_back({group, std::move(handler)});
}

void DICOM_Attribute_Parse_Add_Private(std::string_view creator, DICOM_Parse_Fn handler) {
    List_Private.push_back({std::string(creator), std::move(handler)});
}

void DICOM_Attribute_Parse_Add_SPI(uint16_t group, DICOM_Parse_Fn handler) {
    List_SPI.push_back({group, std::move(handler)});
}

void DICOM_Attribute_Parse_Cleanup() {
    List_Group = std::vector<Group_Entry>();
    List_Private = std::vector<Creator_Entry>();
    List_SPI = std::vector<Group_Entry>();
}

bool DICOM_Attribute_Parse(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                           std::vector<Image_Header>& images) {
    Trace_Entry(context, Level::Trace_4);
    Private_Creators creators(&list);
    for (auto next = list.begin(); next != list.end();) {
        DICOM_Attribute& attribute = *next++;  // a handler may delete its own record
        DICOM_TRACE(context, Level::Trace_4, "DICOM_Attribute_Parse (%04x,%04x)", attribute.group, attribute.element);
        const auto* handler = Handler_Of(creators, attribute);
        if (handler != nullptr && !(*handler)(context, cursor, attribute, images)) return false;
    }
    return true;
}

bool DICOM_Attribute_Parse_Tag(Window_Handle context, DICOM_Sequence_Cursor& cursor, const Attribute_List& list,
                               DICOM_Attribute& attribute, std::vector<Image_Header>& images) {
    Private_Creators creators(DICOM_Attribute_Current_List(cursor, list));
    const auto* handler = Handler_Of(creators, attribute);
    return handler == nullptr || (*handler)(context, cursor, attribute, images);
}

bool DICOM_Attribute_Parse_Private(Window_Handle context, DICOM_Sequence_Cursor& cursor, const Attribute_List& list,
                                   DICOM_Attribute& attribute, std::vector<Image_Header>& images) {
    Private_Creators creators(DICOM_Attribute_Current_List(cursor, list));
    const auto* handler = Creator_Handler(creators, attribute);
    return handler == nullptr || (*handler)(context, cursor, attribute, images);
}

}  // namespace pelm
