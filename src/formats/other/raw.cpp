#include "formats/other/raw.h"

#include <algorithm>

#include "formats/common/companion.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/keywords.h"
#include "foundation/strings.h"
#include "image/names.h"

namespace pelm {
namespace {

using Entry = Header_Entry;

constexpr size_t Longest_Line = 509;
constexpr std::string_view Separators = " \t,;";

// Only the first letters of these words count.
constexpr size_t Stem_Length = 5;
constexpr Named_Value<Scan_Type> Planes[] = {
    {"trans", Scan_Type::Axial},    {"axial", Scan_Type::Axial},   {"coron", Scan_Type::Coronal},
    {"sagit", Scan_Type::Sagittal}, {"obliq", Scan_Type::Oblique},
};
constexpr Named_Value<Patient_Entry> Entries[] = {
    {"head_", Patient_Entry::Head_First},
    {"feet_", Patient_Entry::Feet_First},
};
constexpr Named_Value<Patient_Position> Postures[] = {
    {"prone", Patient_Position::Prone},
    {"supin", Patient_Position::Supine},
    {"left_", Patient_Position::Decubitus_Left},
    {"right", Patient_Position::Decubitus_Right},
};

std::string Stem(const Entry& e) { return String_Lower(e.value.substr(0, Stem_Length)); }

/// The low bits of the value, for a field that holds a code.
template <class Enum>
Enum Code(const Entry& e) {
    return static_cast<Enum>(static_cast<std::underlying_type_t<Enum>>(e.Int()));
}

void Check_Magic(Entry& e) {
    e.Require(e.value == "RAW_DATA" ||
              Report_Error(e.context, "bad magic (%s) in RAW header", std::string(e.value).c_str()));
}

void Set_Bits_Allocated(Entry& e) {
    Image_Group_Pixel& g2 = e.ima.g2;
    g2.pix_store = e.Int<uint16_t>();
    if (g2.pix_size == 0) g2.pix_size = g2.pix_store;
    if (g2.high_bit == 0) g2.high_bit = Saturate<uint8_t>(g2.pix_store - 1);
}

void Set_Bits_Stored(Entry& e) {
    Image_Group_Pixel& g2 = e.ima.g2;
    g2.pix_size = e.Int<uint16_t>();
    g2.pix_store = std::max(g2.pix_store, g2.pix_size);
    if (g2.high_bit == 0) g2.high_bit = Saturate<uint8_t>(g2.pix_size - 1);
}

constexpr Named_Value<std::string_view> Synonyms[] = {
    {"inc_h", "inc_x"}, {"inc_v", "inc_y"}, {"inc_d", "inc_z"},     {"dim_h", "dim_x"},
    {"dim_v", "dim_y"}, {"dim_d", "dim_z"}, {"thickness", "epais"}, {"serie_num", "series_num"},
};

constexpr Header_Keyword Keywords[] = {
    {"magic", Check_Magic},
    {"image_type", [](Entry& e) { e.ima.modality = Image_Modality_From_Text(String_Upper(e.value)); }},

    {"pixel_store", Set_Bits_Allocated},
    {"pixel_size", Set_Bits_Stored},
    {"pixel_sign", [](Entry& e) { e.ima.g2.pix_signed = e.Int() != 0; }},
    {"pixel_high_bit", [](Entry& e) { e.ima.g2.high_bit = e.Int<uint8_t>(); }},
    {"pixel_swap", [](Entry& e) { e.ima.g2.pix_swap = Code<Byte_Order>(e); }},
    {"pixel_plane", [](Entry& e) { e.ima.g2.pix_plane = e.Int<uint8_t>(); }},
    {"pixel_config", [](Entry& e) { e.ima.g2.pix_kind = Code<Pixel_Kind>(e); }},
    {"pixel_pading", [](Entry& e) { e.ima.g2.pix_fill = e.Int(); }},
    {"pixel_offset", [](Entry& e) { e.ima.g2.intercept = e.Real(); }},
    {"pixel_scale", [](Entry& e) { e.ima.g2.slope = e.Real(); }},
    {"float_offset", [](Entry& e) { e.ima.g2.float_offset = e.Real(); }},
    {"float_scale", [](Entry& e) { e.ima.g2.float_scale = e.Real(); }},

    {"file_offset", [](Entry& e) { e.Set_Offset(e.ima.ima_offset); }},
    {"image_offset", [](Entry& e) { e.Set_Offset(e.ima.frame_gap); }},
    {"file_name", [](Entry& e) { e.Require(e.value.empty() || Image_Set_Named_Data_File(e.context, e.ima, e.value)); }},

    {"axis_syst", [](Entry& e) { e.ima.g1.orient_code = Code<Orient_Code>(e); }},
    {"axis_trust", [](Entry& e) { e.ima.image_flags |= Image_Flag::Directions_Given; }},
    {"slice_orientation", [](Entry& e) { Set_Named_Value(e.ima.scan_type, Planes, Stem(e)); }},

    {"study_num", [](Entry& e) { e.ima.g1.study_num = e.Int(); }},
    {"series_num", [](Entry& e) { e.ima.g1.series_num = e.Int(); }},
    {"image_num", [](Entry& e) { e.ima.g1.image_num = e.Int(); }},
    {"patient_name", [](Entry& e) { Make_Pelm_Name_From_Str(e.ima.g3.write().patient_name, e.value); }},
    {"patient_id", [](Entry& e) { Set_If_Empty(e.ima.g3.write().patient_ID, e.value); }},
    {"patient_age", [](Entry& e) { Image_Header_Set_Age(e.ima, e.value); }},
    {"patient_sex", [](Entry& e) { e.ima.g3.write().patient_sex = Sex_From_Text(e.value); }},
    {"patient_weight", [](Entry& e) { e.ima.g3.write().patient_weight = e.Real(); }},
    {"hospital", [](Entry& e) { Set_If_Empty(e.ima.g3.write().hospital_name, e.value); }},
    {"physician", [](Entry& e) { Make_Pelm_Name_From_Str(e.ima.g3.write().physician_name, e.value); }},
    {"radiologist", [](Entry& e) { Make_Pelm_Name_From_Str(e.ima.g3.write().radiologist_name, e.value); }},
    {"patient_orientation", [](Entry& e) { Set_Named_Value(e.ima.g3.write().patient_entry, Entries, Stem(e)); }},
    {"patient_rotation", [](Entry& e) { Set_Named_Value(e.ima.g3.write().patient_position, Postures, Stem(e)); }},
};

bool Apply_Word(Entry& entry, std::string_view key, std::string_view value) {
    if (value.ends_with('"')) value.remove_suffix(1);
    if (value.starts_with('"')) value.remove_prefix(1);
    Dump_Key_Value(entry.context, key, value);

    Set_Named_Value(key, Synonyms, key);
    const Header_Keyword* keyword = Find_Keyword(Keywords, key);
    if (!keyword) keyword = Find_Geometry_Keyword(key);

    entry.value = value;
    if (keyword) {
        keyword->apply(entry);
    } else {
        Report_Unknown_Keyword(entry.context, key, "RAW");
    }
    return !entry.refused;
}

bool Apply_Words(Entry& entry, std::string_view line) {
    for (const std::string_view word : Split_Quoted_Words(line, Separators)) {
        if (std::ranges::count(word, '"') % 2 != 0) {
            return Report_Error(entry.context, "bad number of quotes (%s) in RAW header!", std::string(word).c_str());
        }
        const size_t colon = word.find(':');
        if (colon == std::string_view::npos) break;
        if (!Apply_Word(entry, String_Lower(word.substr(0, colon)), word.substr(colon + 1))) return false;
    }
    return true;
}

void Fold_Float_Mapping(Image_Group_Pixel& g2) {
    if (g2.float_scale == 0) return;
    g2.intercept += g2.float_offset * g2.slope;
    g2.slope *= 1 / g2.float_scale;
    g2.float_folded = true;
}

bool Raw_Read_Header_2(Window_Handle context, Input& input, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Heading(context, "------ ------ Raw Header ------ ------");

    Entry entry(context, ima);
    size_t comments = 0;
    Line_Reader lines(input, {.longest = Longest_Line});
    while (const auto line = lines.Next()) {
        const auto [words, comment] = Take_Comment(context, *line);
        Add_Comment(ima, comments, comment);
        if (!Apply_Words(entry, words)) return false;
    }
    if (lines.Failed() || !Require_Size_And_Type(context, ima, "RAW")) return false;

    Fold_Float_Mapping(ima.g2);
    ima.image_flags |= Image_Flag::Trusted_Pixels | Image_Flag::Stated_Pixels;
    if (ima.g1.direction_h.Length() != 0 && ima.g1.direction_v.Length() != 0) {
        ima.image_flags |= Image_Flag::Directions_Given;
    }
    return true;
}

}  // namespace

bool Raw_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.z = ima.t = 1;
    ima.g2.pix_swap = Byte_Order::Little;
    ima.modality = Modality::OT;
    auto input = Image_Open(context, ima);
    return input && Raw_Read_Header_2(context, *input, ima);
}

namespace {

using enum Format_Code;

constexpr Format_Row Raw_Rows[] = {
    {Raw, Raw_Read_Header},
};

constexpr Signature Raw_Signatures[] = {
    {Head::Short, Raw, Anywhere, "RAW_DATA"},
};

}  // namespace

constexpr Format_Entry Raw_Format = {Raw_Rows, Raw_Signatures};

}  // namespace pelm
