#pragma once

#include "formats/common/dump.h"

// The names of the codes in Signa 4.x and Genesis 5.x headers, and the dump lines that show them.

namespace pelm {

// "Unknow" for any other code, a combination of two included.
const char* GE_SIGNA_Sfov_Type_Name(int code);
const char* GE_SIGNA_Plane_Name(int code);
const char* GE_SIGNA_Recon_Algo_Name(int code);
const char* GE_SIGNA_Scan_Mode_Name(int code);

namespace signa {

inline constexpr const char* No_Yes[] = {"No", "Yes"};
inline constexpr const char* Off_On[] = {"Off", "On"};
inline constexpr const char* Contrast_Modes[] = {"No Contrast", "oral", "intravenous", "oral and intravenous"};
inline constexpr const char* Detector_Types[] = {"?", "Xenon Det", "Hilight Det"};
inline constexpr const char* Patient_Entries[] = {"?", "Head First", "Feet First"};
inline constexpr const char* Scout_Types[] = {"Not a Scout", "Vertical", "Horizontal"};
inline constexpr const char* Sexes[] = {"?", "Male", "Female"};
inline constexpr const char* Scan_Types[] = {"", "Scout", "Axial", "Screen Save"};
// clang-format off
inline constexpr const char* Serie_Types[] = {
    "", "Prospective", "Retrospective", "Scout Series", "Reformatted", "Scrnsave", "Xenon", "Three", "Service",
    "Projected"};
inline constexpr const char* Exam_Formats[] = {
    "Foreign", "Genesis Image", "Technicare HPS1440", "Technicare Delta Scan 2010", "Technicare Delta Scan 2020",
    "Technicare Delta Scan 2060", "Signa", "CT9800", "CT9800 Q", "CT9800 QHL", "EMI_9800", "CT_8800_9800", "CT9600",
    "Jupiter", "Zeus", "CT HiSpeed", "RESONA", "VECTRA", "MRMAX", "CTMAX", "CTPACE", "CTSYTEC 2000", "CTSYTEC 3000",
    "CTSYTEC 4000", "CTSYTEC 6000", "CTSYTEC 8000"};
// clang-format on

/// The name of the code, or "(invalid!)" and its number.
std::optional<std::string> Code_Text(const Bytes& block, const Dump_Field& field);

/// A number and the code of its unit.
std::optional<std::string> Age_Text(const Bytes& block, const Dump_Field& field);

/// Unsigned, and of a 32-bit field its low half.
inline int Code_At(const Bytes& block, const Dump_Field& field) {
    return field.type.size == 4 ? static_cast<uint16_t>(block.i32(field.offset)) : block.u16(field.offset);
}

template <const char* (*Name)(int)>
std::optional<std::string> Name_Text(const Bytes& block, const Dump_Field& field) {
    return Name(Code_At(block, field));
}

// Rows for a dump table.

constexpr Dump_Field Real(int at, const char* label, const char* format = "%.2f") {
    return {at, field::F32, label, format};
}
constexpr Dump_Field Coded(int at, const char* label, Code_Names names, Field_Type type = field::I16) {
    return {.offset = at, .type = type, .label = label, .names = names, .to_text = Code_Text};
}
constexpr Dump_Field Shown(int at, Field_Type type, const char* label, Dump_Field::To_Text to_text) {
    return {.offset = at, .type = type, .label = label, .to_text = to_text};
}

}  // namespace signa
}  // namespace pelm
