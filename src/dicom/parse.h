#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "dicom/attribute.h"

// Hands each top-level attribute of a data set to the handler that maps it into the image records.

namespace pelm {

struct Image_Header;

/// A handler may grow the list of images; false ends the parse. One that maps a sequence walks it itself.
using DICOM_Parse_Fn = std::function<bool(Window_Handle context, DICOM_Sequence_Cursor& cursor,
                                          DICOM_Attribute& attribute, std::vector<Image_Header>& images)>;

// In each registry the first entry that matches wins. A handler must not change the registries.

/// For an even group.
void DICOM_Attribute_Parse_Add_Group(uint16_t group, DICOM_Parse_Fn handler);

/// For the elements of every private creator whose name begins with `creator`.
void DICOM_Attribute_Parse_Add_Private(std::string_view creator, DICOM_Parse_Fn handler);

/// For the attributes of a vendor's group that are flagged private.
void DICOM_Attribute_Parse_Add_SPI(uint16_t group, DICOM_Parse_Fn handler);

void DICOM_Attribute_Parse_Cleanup();

/// Empties the registries at the end of its scope, so that no handler outlives its file, however the read ends.
class DICOM_Parse_Scope {
public:
    DICOM_Parse_Scope() = default;
    ~DICOM_Parse_Scope() { DICOM_Attribute_Parse_Cleanup(); }
    DICOM_Parse_Scope(const DICOM_Parse_Scope&) = delete;
    DICOM_Parse_Scope& operator=(const DICOM_Parse_Scope&) = delete;
};

/// Dispatches every record of `list`, until a handler fails.
[[nodiscard]] bool DICOM_Attribute_Parse(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                                         std::vector<Image_Header>& images);

/// Dispatches one record, whose private creator is looked for in `list`. Having no handler is no failure.
[[nodiscard]] bool DICOM_Attribute_Parse_Tag(Window_Handle context, DICOM_Sequence_Cursor& cursor,
                                             const Attribute_List& list, DICOM_Attribute& attribute,
                                             std::vector<Image_Header>& images);

/// The same, by its private creator alone.
[[nodiscard]] bool DICOM_Attribute_Parse_Private(Window_Handle context, DICOM_Sequence_Cursor& cursor,
                                                 const Attribute_List& list, DICOM_Attribute& attribute,
                                                 std::vector<Image_Header>& images);

}  // namespace pelm
