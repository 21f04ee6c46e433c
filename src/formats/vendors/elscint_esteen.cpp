#include "formats/vendors/elscint_esteen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "formats/common/companion.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "formats/common/text_header.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/whole_file.h"

namespace pelm {
namespace {

// ---- Lines ----

constexpr size_t Most_Tokens = 10;
constexpr size_t Longest_Token = 79;
constexpr size_t Most_Values = 4;
constexpr size_t Longest_Value = 39;

using Tokens = std::vector<std::string>;

/// keyword (unit) = [index] values (comment)
struct Line {
    std::string keyword;
    std::optional<std::string> unit;
    std::optional<std::string> index;
    Tokens values;
    std::optional<std::string> comment;

    const std::string& text() const { return values.front(); }
    float real() const { return To_Float(text()); }
    int32_t integer(size_t i = 0) const { return i < values.size() ? To_Int(values[i]) : 0; }
};

/// The file that is being read.
struct Source {
    Window_Handle context;
    bool warns;
};

const char* Shown(const Tokens& tokens, size_t i) { return i < tokens.size() ? tokens[i].c_str() : "--"; }
const char* Shown(const std::optional<std::string>& part) { return part ? part->c_str() : "--"; }

/// For lines such as "bits=16" and "size=256 256": every "=" is a token of its own.
Tokens Split_At_Equals(std::string_view text) {
    Tokens tokens;
    for (const std::string_view word : Split_Words(text)) {
        for (size_t at = 0; at < word.size();) {
            const size_t length = word[at] == '=' ? 1 : std::min(word.find('=', at), word.size()) - at;
            tokens.emplace_back(word.substr(at, length));
            at += length;
        }
    }
    return tokens;
}

/// None for a line that does not look like a setting.
Tokens Tokens_Of(std::string_view text) {
    auto words = Split_Words(text);
    words.resize(std::min(words.size(), Most_Tokens));
    if (words.size() >= 3) {
        const bool is_setting = words[1].starts_with('(') || words[1].starts_with('=');
        return is_setting ? Tokens(words.begin(), words.end()) : Tokens();
    }
    Tokens tokens = Split_At_Equals(text);
    tokens.resize(std::min(tokens.size(), Most_Tokens));
    return tokens.size() >= 3 ? tokens : Tokens();
}

/// Takes off the last token if it opens with this bracket, and gives what is between its ends.
std::optional<std::string> Take_Bracketed(Tokens& tokens, char bracket) {
    if (tokens.empty() || !tokens.back().starts_with(bracket)) return std::nullopt;
    std::string inside = tokens.back().substr(1);
    if (!inside.empty()) inside.pop_back();
    tokens.pop_back();
    return inside;
}

bool Any_Longer(const Tokens& tokens, size_t longest) {
    return std::ranges::any_of(tokens, [&](const std::string& token) { return token.size() > longest; });
}

std::optional<Line> Esteen_Parse_Line(const Source& source, const std::string& text) {
    const auto reject = [&](const std::string& detail) {
        if (source.warns) {
            Report_Warning(source.context, "Error parsing line: " MARK_BLUE "%s" MARK_BLACK " %s", text.c_str(),
                           detail.c_str());
        }
        return std::nullopt;
    };
    Tokens tokens = Tokens_Of(text);
    if (tokens.empty()) return std::nullopt;
    Error_Fct(source.context, Level::Trace_3, "nb:%zu %s %s %s %s %s %s", tokens.size(), Shown(tokens, 0),
              Shown(tokens, 1), Shown(tokens, 2), Shown(tokens, 3), Shown(tokens, 4), Shown(tokens, 5));
    if (Any_Longer(tokens, Longest_Token)) return reject("");

    Line line;
    line.comment = Take_Bracketed(tokens, '(');
    while (tokens.size() > 1 && !tokens.back().starts_with('[') && !tokens.back().starts_with('=')) {
        line.values.insert(line.values.begin(), tokens.back());
        tokens.pop_back();
    }
    if (tokens.size() > 1) line.index = Take_Bracketed(tokens, '[');
    if (!tokens.back().starts_with('=')) return reject("(" MARK_BLUE + tokens.back() + MARK_BLACK "!=\"=\")");
    tokens.pop_back();
    line.unit = Take_Bracketed(tokens, '(');
    if (tokens.size() != 1) return reject(String_Format("(%td!=0)", std::ssize(tokens) - 1));
    if (line.values.empty() || line.values.size() > Most_Values || Any_Longer(line.values, Longest_Value)) {
        return reject("");
    }

    line.keyword = tokens.front();
    Error_Fct(source.context, Level::Trace_1, "%s (%s) = [%s] %s %s %s (%s)", line.keyword.c_str(), Shown(line.unit),
              Shown(line.index), Shown(line.values, 0), Shown(line.values, 1), Shown(line.values, 2),
              Shown(line.comment));
    return line;
}

// ---- Keywords ----

void Set_Bits(Image_Header& ima, const Line& line) {
    ima.g2.pix_store = ima.g2.pix_size = Saturate<uint16_t>(line.integer());
    ima.image_flags |= Image_Flag::Trusted_Pixels;
}

void Set_Scale(Image_Header& ima, const Line& line) {
    if (std::isnormal(line.real())) ima.g2.slope = 1 / line.real();
}

void Set_First_Cosine(Image_Header& ima, const Line& line) {
    ima.g1.direction_v.x = -line.real();
    ima.image_flags |= Image_Flag::Direction_H_Given;
}

void Set_Posture(Image_Header& ima, const Line& line) {
    if (line.text() == "supine") ima.g3.write().patient_position = Patient_Position::Supine;
    if (line.text() == "prone") ima.g3.write().patient_position = Patient_Position::Prone;
}

void Set_Entry(Image_Header& ima, const Line& line) {
    if (line.text() == "head_first") ima.g3.write().patient_entry = Patient_Entry::Head_First;
    if (line.text() == "feet_first") ima.g3.write().patient_entry = Patient_Entry::Feet_First;
}

template <class Number>
void Set_If_Positive(Number& field, const Line& line) {
    if (line.integer() <= 0) return;
    if constexpr (std::is_floating_point_v<Number>) {
        field = static_cast<Number>(line.integer());
    } else {
        field = Saturate<Number>(line.integer());
    }
}

// clang-format off
/// The offsets of the centre along each direction state the position between them.
void Move_Position(Image_Header& ima, const Vect& offset) { ima.g1.position = Origin_If_Unset(ima.g1.position) + offset; }

constexpr Keyword<Image_Header&, const Line&> Keywords[] = {
    {"weight", [](auto& ima, auto& line) { ima.g3.write().patient_weight = line.real(); }},
    {"sex", [](auto& ima, auto& line) { ima.g3.write().patient_sex = String_Unquote(line.text())[0]; }},
    {"bdate", [](auto& ima, auto& line) {
        Pelm_Date_Set_Str(ima.g3.write().birth_date, String_Unquote(line.text()), "dd/mm/yyyy");
    }},
    {"patient_id", [](auto& ima, auto& line) {
        Make_Pelm_Name_From_Str(ima.g3.write().patient_name, String_Unquote(line.text()));
    }},
    {"bits", Set_Bits},
    {"scale_factor", Set_Scale},
    {"t11", Set_First_Cosine},
    {"t12", [](auto& ima, auto& line) { ima.g1.direction_v.y = -line.real(); }},
    {"t13", [](auto& ima, auto& line) { ima.g1.direction_v.z = -line.real(); }},
    {"t21", [](auto& ima, auto& line) { ima.g1.direction_h.x = line.real(); }},
    {"t22", [](auto& ima, auto& line) { ima.g1.direction_h.y = line.real(); }},
    {"t23", [](auto& ima, auto& line) { ima.g1.direction_h.z = line.real(); }},
    {"t31", [](auto& ima, auto& line) { ima.g1.direction_n.x = -line.real(); }},
    {"t32", [](auto& ima, auto& line) { ima.g1.direction_n.y = -line.real(); }},
    {"t33", [](auto& ima, auto& line) { ima.g1.direction_n.z = -line.real(); }},
    {"read_fov", [](auto& ima, auto& line) { ima.g1.image_extent.x = ima.g1.image_extent.y = line.real(); }},
    {"o14", [](auto& ima, auto& line) { Move_Position(ima, line.real() * ima.g1.direction_v); }},
    {"o24", [](auto& ima, auto& line) { Move_Position(ima, -line.real() * ima.g1.direction_h); }},
    {"o34", [](auto& ima, auto& line) { Move_Position(ima, line.real() * ima.g1.direction_n); }},
    {"slice_number", [](auto& ima, auto& line) { Set_If_Positive(ima.g1.image_num, line); }},
    {"slices_in_stack", [](auto& ima, auto& line) { Set_If_Positive(ima.g1.images_in_acquisition, line); }},
    {"slices_per_stack", [](auto& ima, auto& line) { Set_If_Positive(ima.g1.images_in_acquisition, line); }},
    {"def_window", [](auto& ima, auto& line) { Set_If_Positive(ima.g2.window_width, line); }},
    {"def_level", [](auto& ima, auto& line) { Set_If_Positive(ima.g2.window_center, line); }},
    {"coil_name", [](auto& ima, auto& line) { Set_If_Empty(ima.g4.mr.write().receiving_coil, line.text()); }},
    {"slice_thickness", [](auto& ima, auto& line) { ima.g1.voxel_size.z = line.real(); }},
    {"repetition_time", [](auto& ima, auto& line) { ima.g4.mr.write().repetition_time = line.real(); }},
    {"echo_time", [](auto& ima, auto& line) { ima.g4.mr.write().echo_time = line.real(); }},
    {"echo_time1", [](auto& ima, auto& line) { ima.g4.mr.write().echo_time = line.real(); }},
    {"patient_position", Set_Posture},
    {"patient_orientation", Set_Entry},
};

constexpr std::string_view Ignored_Keywords[] = {
    "ncaarank", "type", "bands", "format", "max_pixel", "slice_offset", "phase_offset", "read_offset", "phase_fov",
    "stack_number", "total_stacks", "slice_num_in_stack", "total_slices", "left_label", "right_label", "bottom_label",
    "top_label", "slice_center", "swap", "dl1", "dl2", "min_data", "max_data", "invert", "aspect_policy",
    "rst_aspect_policy", "view_policy", "bottom", "top", "left", "right", "init_bottom", "init_top", "init_left",
    "init_right", "scale_x_view", "trans_x_view", "delta_x_view", "scale_y_view", "trans_y_view", "delta_y_view",
    "ruler_type", "filter", "disp_pixel", "pixel_x", "pixel_y", "mpr_image", "viewport_top", "viewport_left",
    "hide_img", "window", "level", "time_of_day", "x_axis_type", "y_axis_type", "scan_time", "stack_orientation",
    "scan_mode", "image_matrix", "flow_compensation", "nr_of_phase_encodes", "gating", "field_of_view",
    "phase_encode_dir", "foldover_supp", "fatsat", "slice_gap", "ap_offset", "echo_time2", "partial_nex", "lr_offset",
    "water_fat_shift", "cc_offset", "flip_angle", "coil_mode", "ap_angle", "presat_flip", "lr_angle", "averaging_mode",
    "ETL", "cc_angle", "nr_of_excitations", "aspect_ratio", "save_raw", "dummy_scans", "interleave", "macro1", "macro2",
    "im_rg", "ph_rg", "interEchoTE", "multislice", "fermi_flag", "fermi_weight", "fermi_radius", "excite_flip",
    "refocus_flip", "fse_prescan", "flip_angle180", "fatsat_freq", "fatsat_flip", "awinfactor", "awinmagic",
    "awinmodifier", "scan_repeat",
};
// clang-format on

void Dump_Line(Window_Handle context, const Line& line) {
    if (!Dump_Wanted()) return;
    std::string values;
    for (const std::string& value : line.values) values += value + ' ';
    const std::string comment = line.comment ? '(' + *line.comment + ')' : "";
    Error_Fct(context, Header_Dump_Level, MARK_BLACK "%20.20s: " MARK_BLUE "%s" MARK_BLACK "%s", line.keyword.c_str(),
              values.c_str(), comment.c_str());
}

/// False only for a value that rules the image out.
bool Esteen_Set_Keyword(const Source& source, Image_Header& ima, const Line& line) {
    Dump_Line(source.context, line);
    if (line.keyword == "size") return Image_Set_Size(source.context, ima, line.integer(0), line.integer(1));

    if (const auto* keyword = Find_Keyword(Keywords, line.keyword)) {
        keyword->apply(ima, line);
    } else if (source.warns && std::ranges::count(Ignored_Keywords, line.keyword) == 0) {
        Report_Warning(source.context, "Unknown argument: " MARK_BLUE "%s", line.keyword.c_str());
    }
    return true;
}

bool Esteen_Read_Lines(const Source& source, std::string_view content, Image_Header& ima) {
    for (const std::string_view piece : Split_Words(content.substr(0, content.find('\0')), ";\r\n")) {
        const std::string text = String_Trim(piece);
        Error_Fct(source.context, Level::Trace_3, "line (%s)", text.c_str());
        if (text.empty() || text.starts_with('#') || text.starts_with('$')) continue;
        const auto line = Esteen_Parse_Line(source, text);
        if (line && !Esteen_Set_Keyword(source, ima, *line)) return false;
    }
    return true;
}

// ---- Files ----

struct Text_File {
    const char* name;
    bool follows_image_name;
    bool warns = true;
};
constexpr Text_File Text_Files[] = {
    {"m1log.txt", false, false}, {"scan.pv", false}, {"scan.acq", false}, {"_disp", true}, {".rot", true},
};

constexpr std::string_view Header_End = "\f ";

void Dump_Title(Window_Handle context, const char* file) {
    Dump_Heading(context, String_Format("------ ------ Esteen %s header ------ ------", file));
}

/// True too when there is no such file.
bool Read_Text_File(Window_Handle context, const Text_File& file, Image_Header& ima) {
    const std::string path = Companion_Path(ima, file.follows_image_name ? ima.name + file.name : file.name);
    auto content = Conv_Get_File(context, path);
    if (!content) return true;

    Dump_Title(context, file.name);
    if (file.follows_image_name) Image_List_File_Add(ima, path);
    const bool read = Esteen_Read_Lines({context, file.warns}, content->chars(), ima);
    Conv_Free_File(*content);
    return read;
}

bool Read_VFF_Header(Window_Handle context, std::string_view content, Image_Header& ima) {
    size_t pixels_at = content.size();
    if (const size_t end = content.find(Header_End[0]); end != content.npos) {
        pixels_at = end + Header_End.size();
        const char found = pixels_at <= content.size() ? content[end + 1] : '\0';
        if (found != Header_End[1]) {
            return Report_Error(context, "reading " MARK_BLUE "%s.  Expecting 0x%02X but got" MARK_BLUE " 0x%02X",
                                ima.file_data.c_str(), Header_End[1], static_cast<uint8_t>(found));
        }
    }
    if (pixels_at < Header_End.size()) return Report_Error(context, "reading " MARK_BLUE "%s", ima.file_data.c_str());

    ima.file_size = Saturate<int32_t>(content.size());
    return Image_Set_Offset(context, ima, static_cast<int64_t>(pixels_at)) &&
           Esteen_Read_Lines({context, true}, content.substr(0, pixels_at - Header_End.size()), ima);
}

bool Read_VFF_File(Window_Handle context, Image_Header& ima) {
    const std::string path = Companion_Path(ima, ima.name + ".vff");
    auto content = Conv_Get_File(context, path);
    if (!content) return Report_Missing_Files(context, R"(files ".rot", ".vff", or "_disp")");

    Dump_Title(context, "vff");
    Image_Set_Data_File(ima, path);
    const bool read = Read_VFF_Header(context, content->chars(), ima);
    Conv_Free_File(*content);
    return read;
}

/// What follows the first `mark`; nothing if there is none.
std::string_view After(std::string_view text, std::string_view mark) {
    const size_t at = text.find(mark);
    return at == text.npos ? std::string_view() : text.substr(at + mark.size());
}

/// An image is named as "scan_1234/sl7_ec2": study, slice and echo.
void Set_From_Path(Image_Header& ima) {
    constexpr std::string_view Display_Suffix = "_disp";
    constexpr size_t Most_Digits = 4;
    if (ima.name.ends_with(Display_Suffix)) ima.name.resize(ima.name.size() - Display_Suffix.size());

    const std::string_view slice = After(ima.name, "sl").substr(0, Most_Digits);
    if (!slice.empty() && !slice.starts_with('_')) ima.g1.image_num = To_Int(slice);
    const std::string_view echo = After(ima.name, "ec").substr(0, Most_Digits);
    if (!echo.empty()) ima.g1.series_num = To_Int(echo);
    const std::string_view study = After(ima.path, "scan_");
    if (!study.empty()) Set_If_Empty(ima.g1.study_ID, study.substr(0, study.size() - 1));
}

}  // namespace

bool Elscint_Esteen_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    if (!Require_File_Input(context, ima)) return false;

    ima.image_flags |= Position_Is_Centre;
    ima.z = ima.t = 1;
    ima.modality = Modality::MR;
    ima.scan_type = Scan_Type::Axial;
    ima.g1.position = Unset_Position;
    ima.g2.pix_swap = Byte_Order::Big;
    ima.g2.pix_plane = 1;
    ima.g2.pix_signed = false;
    Set_If_Empty(ima.g4.manufacturer, "Elscint");
    Set_If_Empty(ima.g4.model, "Esteen");
    Set_From_Path(ima);

    for (const Text_File& file : Text_Files) {
        if (!Read_Text_File(context, file, ima)) return false;
    }
    return Read_VFF_File(context, ima);
}

namespace {

using enum Format_Code;

constexpr Format_Row Elscint_Esteen_Rows[] = {
    {Elscint_Esteen, Elscint_Esteen_Read_Header},
};

constexpr Signature Elscint_Esteen_Signatures[] = {
    {Head::Short, Elscint_Esteen, 0, "t11 = "},
    {Head::Short, Elscint_Esteen, 0, "ncaara"},
    {Head::Short, Elscint_Esteen, 0, "dl1 = "},
};

}  // namespace

constexpr Format_Entry Elscint_Esteen_Format = {Elscint_Esteen_Rows, Elscint_Esteen_Signatures};

}  // namespace pelm
