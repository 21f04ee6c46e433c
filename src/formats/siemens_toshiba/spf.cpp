#include "formats/siemens_toshiba/spf.h"

#include <algorithm>

#include "formats/common/checks.h"
#include "formats/common/geometry.h"
#include "formats/common/text_header.h"
#include "formats/siemens_toshiba/siemens_common.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

using namespace siemens;

constexpr size_t Longest_Line = 1023;
constexpr int Dump_Key_Width = 25;

/// The values of the keys that we use; empty for one that the header lacks.
struct Values {
    std::string last_name, first_name, middle_name, ID;
    std::string birth_month, birth_day, birth_year, weight;
    std::string physician, diagnosis, operator_name, image_number;
    std::string voxel_width, voxel_height, voxel_depth;
    std::string width, height, depth, data;

    int64_t end = 0;  ///< of the last line that gave one
};

enum class Quotes { Dropped, Kept };

struct Value_Key {
    std::string_view key;
    std::string Values::*value;
    Quotes quotes = Quotes::Dropped;
};
constexpr Value_Key Keywords[] = {
    {"lastName", &Values::last_name},
    {"firstName", &Values::first_name},
    {"middleName", &Values::middle_name},
    {"ID", &Values::ID},
    {"birthMonth", &Values::birth_month},
    {"birthDay", &Values::birth_day},
    {"birthYear", &Values::birth_year},
    {"referringPhysician", &Values::physician},
    {"admittingDiagnosis", &Values::diagnosis},
    {"operatorName", &Values::operator_name},
    {"imageNumber", &Values::image_number},
    {"weight", &Values::weight},
    {"voxelWidth", &Values::voxel_width, Quotes::Kept},
    {"voxelHeight", &Values::voxel_height, Quotes::Kept},
    {"voxelDepth", &Values::voxel_depth, Quotes::Kept},
    {"volumeWidth", &Values::width, Quotes::Kept},
    {"volumeHeight", &Values::height, Quotes::Kept},
    {"volumeDepth", &Values::depth, Quotes::Kept},
    {"data", &Values::data, Quotes::Kept},
};

std::optional<Key_Value> Split_Line(std::string_view text) {
    std::string line = String_Trim(text);
    line.erase(std::unique(line.begin(), line.end(), [](char a, char b) { return a == ' ' && b == ' '; }), line.end());
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) return std::nullopt;
    return Key_Value{line.substr(0, blank), line.substr(blank + 1)};
}

/// NULs may pad the header up to the voxels, for longer than any line.
bool At_Padding(Input& input) {
    const int64_t position = input.Position();
    const auto next = input.Read_Up_To(1);
    return input.Seek(position) && next && !next->empty() && next->u8(0) == 0;
}

std::optional<Values> Read_Values(Window_Handle context, Input& input) {
    Values values;
    Line_Reader lines(input, {.longest = Longest_Line});
    while (!At_Padding(input)) {
        const std::string line = Before_Nul(lines.Next().value_or(""));
        if (line.empty()) break;
        const auto pair = line.starts_with("3DVol") ? std::nullopt : Split_Line(line);
        if (!pair) continue;

        Dump_Key_Value(context, pair->key, pair->value, Dump_Key_Width);
        const Value_Key* keyword = Find_Keyword(Keywords, pair->key);
        if (!keyword) continue;
        const std::string value = keyword->quotes == Quotes::Kept ? pair->value : String_Unquote(pair->value);
        if (!value.empty()) values.*keyword->value = value;
        values.end = input.Position();
    }
    if (lines.Failed()) return std::nullopt;
    return values;
}

void Set_Patient(const Values& values, Image_Group_Patient& g3) {
    Make_Pelm_Name(g3.patient_name, values.last_name, values.first_name, values.middle_name);
    Make_Pelm_Name(g3.referring_physician, values.physician);
    Make_Pelm_Name(g3.operator_name, values.operator_name);
    g3.patient_ID = values.ID;
    g3.diagnostic = values.diagnosis;
    g3.patient_weight = To_Float(values.weight);
    if (!values.birth_year.empty() || !values.birth_month.empty() || !values.birth_day.empty()) {
        Pelm_Date_Set(g3.birth_date, To_Int(values.birth_year), To_Int(values.birth_month), To_Int(values.birth_day));
    }
}

void Set_Axis(uint16_t& size, float& spacing, const std::string& size_text, const std::string& spacing_text) {
    if (!size_text.empty()) size = Narrow<uint16_t>(To_Int(size_text)).value_or(0);
    if (!spacing_text.empty()) spacing = To_Float(spacing_text);
}

bool Siemens_SPF_Read_Header_2(Window_Handle context, Input& input, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Heading(context, "------ ------ Siemens SPF Header ------ ------");
    const auto values = Read_Values(context, input);
    if (!values) return false;

    Set_Patient(*values, ima.g3.write());
    ima.g1.series_num = To_Int(values->image_number);
    Set_Axis(ima.x, ima.g1.spacing.x, values->width, values->voxel_width);
    Set_Axis(ima.y, ima.g1.spacing.y, values->height, values->voxel_height);
    Set_Axis(ima.z, ima.g1.spacing.z, values->depth, values->voxel_depth);
    return Image_Set_Offset(context, ima, Parse_Int(values->data, 16).value_or(ima.ima_offset)) &&
           Require_Pixels_Behind(context, ima.ima_offset, values->end);
}

}  // namespace

bool Siemens_SPF_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    Start_Record(ima, Modality::US);
    ima.image_flags |= Position_Is_Centre;
    auto input = Image_Open(context, ima);
    return input && Siemens_SPF_Read_Header_2(context, *input, ima);
}

namespace {

using enum Format_Code;

constexpr Format_Row Siemens_SPF_Rows[] = {
    {Siemens_SPF, Siemens_SPF_Read_Header},
};

constexpr Signature Siemens_SPF_Signatures[] = {
    {Head::Short, Siemens_SPF, 0, "3DVolume {"},
};

}  // namespace

constexpr Format_Entry Siemens_SPF_Format = {Siemens_SPF_Rows, Siemens_SPF_Signatures};

}  // namespace pelm
