#include "formats/other/materialise.h"

#include <algorithm>

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/keywords.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

using Entry = Header_Entry;

constexpr std::string_view Separators = ": ";
constexpr int Key_Width = 25;

void Report_Long(Window_Handle context, const std::string&) {
    Report_Error(context, "line too long (>80) in Materialise header");
}

void Report_Bad(Window_Handle context, char character) {
    Report_Error(context, " Non print. caract. 0x%02X in header", static_cast<uint8_t>(character));
}

constexpr Line_Rules Rules{
    .longest = 79, .report_long = Report_Long, .report_bad = Report_Bad, .bad_becomes = '_', .form_feed_ends = false};

constexpr Named_Pixel_Type Types[] = {{"UB", 8}, {"UC", 8}, {"US", 16}, {"S", 16, true}, {"UI", 32}, {"I", 32, true}};

void Set_Type(Entry& e) {
    if (const auto* type = Find_Keyword(Types, e.value)) Image_Set_Pixel_Type(e.ima, *type);
}

constexpr Header_Keyword Keywords[] = {
    {"X_SIZE", [](Entry& e) { e.Set_Size(e.ima.x); }},
    {"Y_SIZE", [](Entry& e) { e.Set_Size(e.ima.y); }},
    {"Z_SIZE", [](Entry& e) { e.Set_Size(e.ima.z); }},
    {"HEADER_SIZE", [](Entry& e) { e.Set_Offset(e.ima.ima_offset); }},
    {"PIXEL_TYPE", Set_Type},
    {"PIXEL_SIZE", [](Entry& e) { e.ima.g1.spacing.x = e.ima.g1.spacing.y = e.Real(); }},
    {"GANTRY_TILT", [](Entry& e) { e.ima.g4.gantry_tilt = e.Real(); }},
    {"SLICE_POS", [](Entry& e) { e.ima.g1.position.z = e.Real(); }},
    {"PATIENT_NAME", [](Entry& e) { Make_Pelm_Name_From_Str(e.ima.g3.write().patient_name, e.value); }},
    {"IMAGE_NAME", [](Entry& e) { Set_If_Empty(e.ima.g1.image_comment, String_Trim(e.value)); }},
    {"INSTITUTE", [](Entry& e) { Set_If_Empty(e.ima.g3.write().hospital_name, String_Trim(e.value)); }},
};

/// Whether the line read last ran into the end of the input.
bool Is_Cut_Short(Input& input) {
    if (!input.At_End()) return false;
    const auto last = input.Read_At(input.Size() - 1, 1);
    return !last || last->u8(0) != '\n';
}

bool Materialise_Read_Header_2(Window_Handle context, Input& input, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Heading(context, "------ ------ Materialise Header ------ ------");

    Entry entry(context, ima);
    Line_Reader lines(input, Rules);
    for (auto line = lines.Next(); line && !Is_Cut_Short(input); line = lines.Next()) {
        std::string text = Before_Nul(*line);
        std::ranges::replace(text, '\t', ':');
        const std::string_view key = std::string_view(text).substr(0, text.find_first_of(Separators));
        if (key.empty()) return true;

        entry.value = Trim_Left(std::string_view(text).substr(key.size()), Separators);
        Dump_Key_Value(context, key, entry.value, Key_Width);
        if (key == "HEADER_END") return true;
        if (const auto* keyword = Find_Keyword(Keywords, key)) keyword->apply(entry);
        if (entry.refused) return false;
    }
    // The header has no end: this gives the end-of-file message.
    return !lines.Failed() && input.Require(input.Size(), 1);
}

}  // namespace

bool Materialise_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.z = ima.t = 1;
    ima.modality = Modality::OT;
    ima.g2.pix_swap = Byte_Order::Little;
    auto input = Image_Open(context, ima);
    return input && Materialise_Read_Header_2(context, *input, ima);
}

namespace {

using enum Format_Code;

constexpr Format_Row Materialise_Rows[] = {
    {Materialise, Materialise_Read_Header},
};

constexpr Signature Materialise_Signatures[] = {
    {Head::Short, Materialise, Anywhere, "MATERIALISE_IMAGE_FILE"},
};

}  // namespace

constexpr Format_Entry Materialise_Format = {Materialise_Rows, Materialise_Signatures};

}  // namespace pelm
