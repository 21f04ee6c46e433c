#include "formats/common/keywords.h"

#include <algorithm>

#include "foundation/strings.h"
#include "image/reader.h"

namespace pelm {
namespace {

constexpr size_t Longest_Comment = 80;

constexpr Header_Keyword Geometry_Keywords[] = {
    {"x", [](Header_Entry& e) { e.Set_Size(e.ima.x); }},
    {"y", [](Header_Entry& e) { e.Set_Size(e.ima.y); }},
    {"z", [](Header_Entry& e) { e.Set_Size(e.ima.z); }},
    {"inc_x", [](Header_Entry& e) { e.ima.g1.spacing.x = e.Real(); }},
    {"inc_y", [](Header_Entry& e) { e.ima.g1.spacing.y = e.Real(); }},
    {"inc_z", [](Header_Entry& e) { e.ima.g1.spacing.z = e.Real(); }},
    {"dim_x", [](Header_Entry& e) { e.ima.g1.image_extent.x = e.Real(); }},
    {"dim_y", [](Header_Entry& e) { e.ima.g1.image_extent.y = e.Real(); }},
    {"dim_z", [](Header_Entry& e) { e.ima.g1.image_extent.z = e.Real(); }},
    {"org_x", [](Header_Entry& e) { e.ima.g1.position.x = e.Real(); }},
    {"org_y", [](Header_Entry& e) { e.ima.g1.position.y = e.Real(); }},
    {"org_z", [](Header_Entry& e) { e.ima.g1.position.z = e.Real(); }},
    {"dir_h_x", [](Header_Entry& e) { e.ima.g1.direction_h.x = e.Real(); }},
    {"dir_h_y", [](Header_Entry& e) { e.ima.g1.direction_h.y = e.Real(); }},
    {"dir_h_z", [](Header_Entry& e) { e.ima.g1.direction_h.z = e.Real(); }},
    {"dir_v_x", [](Header_Entry& e) { e.ima.g1.direction_v.x = e.Real(); }},
    {"dir_v_y", [](Header_Entry& e) { e.ima.g1.direction_v.y = e.Real(); }},
    {"dir_v_z", [](Header_Entry& e) { e.ima.g1.direction_v.z = e.Real(); }},
    {"epais", [](Header_Entry& e) { e.ima.g1.voxel_size.z = e.Real(); }},
};

}  // namespace

void Header_Entry::Set_Size(uint16_t& dimension) {
    const auto size = [&](const uint16_t& field) { return &field == &dimension ? Int<int64_t>() : field; };
    Require(Image_Set_Size(context, ima, size(ima.x), size(ima.y), size(ima.z), size(ima.t)));
}

void Header_Entry::Set_Offset(int32_t& field, int32_t unit) {
    const auto offset = Image_Checked_Offset(context, unit == 1 ? Int<int64_t>() : int64_t{Int()} * unit);
    if (offset) field = *offset;
    Require(offset.has_value());
}

void Image_Set_Pixel_Type(Image_Header& ima, const Named_Pixel_Type& type) {
    Image_Set_Bits(ima, type.bits, type.bits, type.is_signed);
    ima.g2.pix_kind = type.kind;
}

bool Read_Attached_Volume(Window_Handle context, Image_Header& ima, bool (*parse)(Window_Handle, Input&, Image_Header&),
                          std::source_location where) {
    ima.scan_type = Scan_Type::Axial;
    ima.z = ima.t = 1;
    ima.g2.pix_swap = Byte_Order::Little;
    ima.g1.direction_h = {1, 0, 0};
    ima.g1.direction_v = {0, -1, 0};
    ima.image_flags |= Image_Flag::SLICE_ORG_BOT;

    auto input = Image_Open(context, ima, where);
    if (!input) return false;
    if (ima.input_kind == Input_Kind::File) ima.g1.series_num = Series_Number_From_Name(ima.name);
    return parse(context, *input, ima) && Image_Set_Offset(context, ima, input->Position());
}

std::vector<std::string_view> Split_Quoted_Words(std::string_view line, std::string_view separators) {
    std::vector<std::string_view> words;
    for (line = Trim_Left(line, separators); !line.empty() && line.front() != '\0';) {
        size_t end = 0;
        for (bool quoted = false; end < line.size() && line[end] != '\0'; ++end) {
            if (line[end] == '"') quoted = !quoted;
            if (!quoted && Contains(separators, line[end])) break;
        }
        words.push_back(line.substr(0, end));
        line = Trim_Left(line.substr(std::min(end + 1, line.size())), separators);
    }
    return words;
}

char Sex_From_Text(std::string_view text) {
    if (text.empty()) return 0;
    return text == "Unknown" ? 'O' : text.front();
}

int32_t Series_Number_From_Name(std::string_view name) {
    while (!name.empty() && !Is_Digit(name.back())) name.remove_suffix(1);
    size_t start = name.size();
    while (start > 0 && Is_Digit(name[start - 1])) --start;
    return To_Int(name.substr(start));
}

void Report_Unknown_Keyword(Window_Handle context, std::string_view key, const char* header_name) {
    Report_Warning(context, "unknown key word (" MARK_BLUE "%s" MARK_BLACK ") in %s header", std::string(key).c_str(),
                   header_name);
}

bool Require_Size_And_Type(Window_Handle context, const Image_Header& ima, const char* header_name) {
    return (ima.x != 0 && ima.y != 0 && ima.g2.pix_size != 0) ||
           Report_Error(context, "missing X, Y or TYPE in %s header", header_name);
}

Commented_Line Take_Comment(Window_Handle context, std::string_view line, std::string_view markers) {
    const size_t marker = std::min(line.find_first_of(markers), line.size());
    const std::string comment = Before_Nul(line.substr(marker));
    if (comment.size() < 2) return {line.substr(0, marker), {}};
    Error_Fct(context, Header_Dump_Level, MARK_BLUE "%s", comment.c_str());
    return {line.substr(0, marker), comment};
}

void Add_Comment(Image_Header& ima, size_t& places_used, std::string_view comment) {
    if (comment.empty() || places_used >= ima.g3->comments.size()) return;
    ima.g3.write().comments[places_used++] = Trim(comment.substr(1, Longest_Comment), " ");
}

const Header_Keyword* Find_Geometry_Keyword(std::string_view key) { return Find_Keyword(Geometry_Keywords, key); }

}  // namespace pelm
