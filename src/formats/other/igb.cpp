#include "formats/other/igb.h"

#include <algorithm>

#include "formats/common/dump.h"
#include "formats/common/keywords.h"
#include "foundation/allocate.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr size_t Longest_Line = 259;
constexpr int64_t Standard_Lines = 8;
constexpr std::string_view Separators = " \t,;";

struct Entry : Header_Entry {
    using Header_Entry::Header_Entry;

    int64_t lines_left = Standard_Lines;
    bool counts_lines = false;  ///< without a "sup" key, only a form feed ends the header
    bool has_positions = false;
    size_t comments = 0;
};

// ---- Words ----

constexpr size_t Type_Letters = 3;

constexpr Named_Pixel_Type Types[] = {
    {"byt", 8},
    {"cha", 8},
    {"sho", 16, true},
    {"lon", 32},
    {"flo", 32, false, Pixel_Kind::Float_IEEE},
    {"rgb", 8, false, Pixel_Kind::Interleaved},
};
constexpr Named_Value<const char*> Refused_Types[] = {{"dou", "Double"}, {"com", "Complex"}, {"d_c", "D_Complex"}};

void Set_Type(Entry& e) {
    const std::string_view stem = e.value.substr(0, Type_Letters);
    if (const auto* refused = Find_Keyword(Refused_Types, stem)) {
        e.Require(Report_Error(e.context, "unsupported pixel size (%s) in GLI header", refused->value));
    } else if (const auto* type = Find_Keyword(Types, stem)) {
        Image_Set_Pixel_Type(e.ima, *type);
        const bool is_colour = stem == "rgb";
        e.ima.g2.pix_plane = is_colour ? 4 : 1;
        e.ima.g2.pix_swap = is_colour ? Byte_Order::Big : Byte_Order::Little;  // colours are stored alpha first
    }
}

void Add_Lines(Entry& e) {
    e.counts_lines = true;
    e.lines_left += e.Int();
}

void Set_Tilt(Entry& e) {
    e.ima.g4.gantry_tilt = e.Real();
    e.ima.modality = Modality::CT;
}

template <class Unsigned>
Unsigned Hex(const Entry& e) {
    return static_cast<Unsigned>(Parse_Int(e.value, 16).value_or(0));
}

constexpr Keyword<Entry&> Keywords[] = {
    {"t", [](Entry& e) { e.Set_Size(e.ima.t); }},
    {"sup", Add_Lines},
    {"vect_z", [](Entry& e) { e.has_positions = true; }},
    {"type", Set_Type},
    {"uid", [](Entry& e) { e.ima.group_key = Hex<uint32_t>(e); }},
    {"chksum", [](Entry& e) { e.ima.image_key = Hex<uint32_t>(e); }},
    {"inc_t", [](Entry& e) { e.ima.g1.spacing.t = e.Real(); }},
    {"dim_t", [](Entry& e) { e.ima.g1.image_extent.t = e.Real(); }},
    {"tilt", Set_Tilt},
    {"fill", [](Entry& e) { e.ima.g2.pix_fill = e.Int(); }},
    {"axis", [](Entry& e) { e.ima.g1.orient_code = Orient_Code{Hex<uint16_t>(e)}; }},
};
constexpr std::string_view Ignored_Keys[] = {
    "system", "bin", "num",     "comp",     "lut",      "facteur",  "date",
    "id",     "aut", "systeme", "unites_x", "unites_y", "unites_z", "unites",
};

bool Apply_Words(Entry& entry, std::string_view line) {
    const std::string lower = To_Lower(Before_Nul(line));
    for (const std::string_view word : Split_Words(lower, Separators)) {
        const size_t colon = word.find(':');
        if (colon == std::string_view::npos) break;
        const std::string_view key = word.substr(0, colon);
        entry.value = word.substr(colon + 1);
        Dump_Key_Value(entry.context, key, entry.value);

        if (const auto* own = Find_Keyword(Keywords, key)) {
            own->apply(entry);
        } else if (const auto* shared = Find_Geometry_Keyword(key)) {
            shared->apply(entry);
        } else if (std::ranges::count(Ignored_Keys, key) == 0) {
            Report_Unknown_Keyword(entry.context, key, " GLI");
        }
        if (entry.refused) return false;
    }
    return true;
}

// ---- Comments, some of which are fields in fixed columns ----

constexpr size_t Label_At = 2;
constexpr size_t Value_At = 18;
constexpr size_t Name_Width = 40;
constexpr size_t Description_Width = 62;

std::string_view Text(const Entry& e, size_t width) { return Trim(e.value.substr(0, width), " "); }

void Set_Sex(Entry& e) {
    if (!e.value.empty()) e.ima.g3.write().patient_sex = e.Int() == 1 ? 'M' : 'F';
}

void Set_Series_Description(Entry& e) {
    e.ima.g1.series_comment = Text(e, Description_Width);
    ++e.comments;
}

/// Each key is as much of its label as is compared.
constexpr Keyword<Entry&> Labels[] = {
    {"Hospi", [](Entry& e) { e.ima.g3.write().hospital_name = Text(e, Name_Width); }},
    {"Patient Na", [](Entry& e) { Make_Pelm_Name_From_Field(e.ima.g3.write().patient_name, Name_Width, e.value); }},
    {"Patient ID", [](Entry& e) { e.ima.g3.write().patient_ID = Text(e, Name_Width); }},
    {"Series num", [](Entry& e) { e.ima.g1.series_num = e.Int(); }},
    {"Image numb", [](Entry& e) { e.ima.g1.image_num = e.Int(); }},
    {"Patient se", Set_Sex},
    {"Serie desc", Set_Series_Description},
    {"anatomical", [](Entry& e) { e.ima.g4.anatomical_reference = Text(e, Description_Width); }},
    {"scan proto", [](Entry& e) { e.ima.g4.scan_protocol = Text(e, Description_Width); }},
};

void Apply_Comment(Entry& entry, std::string_view comment) {
    const auto from = [&](size_t column) { return comment.substr(std::min(column, comment.size())); };
    for (const auto& label : Labels) {
        if (!Starts_With_No_Case(from(Label_At), label.key)) continue;
        entry.value = from(Value_At);
        return label.apply(entry);
    }
    Add_Comment(entry.ima, entry.comments, comment);
}

// ---- The header ----

bool Read_Slice_Positions(Window_Handle context, Input& input, Image_Header& ima) {
    constexpr int64_t Step = sizeof(float);
    const auto table = input.Read(ima.z * Step);
    // Every image takes a byte at least.
    if (!table || !input.Require(input.Position(), Image_Frame_Count(ima))) return false;
    auto positions = Allocate<Vect>(context, "ima->g1.org_vect", {ima.z, ima.t});
    if (!positions) return false;

    const Vect origin = Origin_If_Unset(ima.g1.position);
    for (int64_t i = 0; i < std::ssize(*positions); ++i)
        (*positions)[i].Set(origin.x, origin.y, table->f32(i % ima.z * Step), 0);
    ima.g1.org_vect = std::move(*positions);
    return true;
}

/// Leaves the input at the first pixel.
bool IGB_Read_Header_2(Window_Handle context, Input& input, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    ima.g2.pix_plane = 1;
    Dump_Heading(context, "------ ------ GLI Header ------ ------");

    Entry entry(context, ima);
    Line_Reader lines(input, {.longest = Longest_Line});
    while (const auto line = lines.Next()) {
        const auto [words, comment] = Take_Comment(context, *line);
        Apply_Comment(entry, comment);
        if (!Apply_Words(entry, words)) return false;
        if (--entry.lines_left == 0 && entry.counts_lines) break;
    }
    return !lines.Failed() && Require_Size_And_Type(context, ima, "GLI") &&
           (!entry.has_positions || Read_Slice_Positions(context, input, ima));
}

}  // namespace

bool IGB_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.modality = Modality::MR;
    return Read_Attached_Volume(context, ima, IGB_Read_Header_2);
}

namespace {

using enum Format_Code;

bool Is_IGB(const Detect_Subject& s) { return Head_Contains(s.head, "y:") && Head_Contains(s.head, "type:"); }

bool Refuse_Compressed_IGB(Window_Handle context, Image_Header& ima) { return Refuse_Compressed(context, ima, "IGB"); }

constexpr Format_Row IGB_Rows[] = {
    {IGB, IGB_Read_Header, Refuse_Compressed_IGB},
};

constexpr Signature IGB_Signatures[] = {
    {Head::Short, IGB, Anywhere, "x:", Is_IGB},
};

}  // namespace

constexpr Format_Entry IGB_Format = {IGB_Rows, IGB_Signatures};

}  // namespace pelm
