#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dicom/attribute.h"
#include "foundation/input.h"

// The syntax of module tables, macros and private dictionaries. A line is
//
//     [!][=][-][+] [>...] (gggg,eeee) [type=1C] [VR=LO] [VN=...] [desc="text"] ["value"]   ; comment
//     [>...] include "macro name"
//
// with one '>' for each level of nesting.

/// Begins the second line of a warning about a table, which says what is wrong.
#define TABLE_DETAIL "    " MARK_BOLD "\t\t" MARK_BLACK " "

namespace pelm {

struct Module_Line {
    std::string text;
    std::string comment;  ///< what follows the first ';'
};

/// Opens a file of `DICOM_Module_Dir`, whatever the case of its name; no message.
std::optional<Input> DICOM_Module_Open(Window_Handle context, std::string_view file_name);

/// The next line. Nothing when the file ends, which a form feed, an over-long line and a read error also make it do.
std::optional<Module_Line> DICOM_Module_Read_Line(Window_Handle context, Input& file, int number,
                                                  const std::string& file_name);

/// Appends a table's records to a flat list, with the item and delimiter records that express their nesting.
void DICOM_Module_Read_Attributes(Window_Handle context, Input& file, const std::string& file_name,
                                  Attribute_List& list);

/// The flat list of a macro, valid until `DICOM_Module_Include_Cleanup`; null, with a warning, if it cannot be read.
const Attribute_List* DICOM_Module_Include_Get(Window_Handle context, std::string name,
                                               const std::string& including_file, int line);

/// Forgets the macros that have been read.
void DICOM_Module_Include_Cleanup();

}  // namespace pelm
