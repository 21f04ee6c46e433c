#include "formats/other/nrrd.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "formats/common/dump.h"
#include "formats/common/keywords.h"
#include "foundation/strings.h"
#include "image/orientation.h"

namespace pelm {
namespace {

constexpr int Fewest_Dimensions = 2;
constexpr int Most_Dimensions = 4;

struct Entry : Header_Entry {
    using Header_Entry::Header_Entry;

    int dimensions = 0;
    // Placed once the header is read, since these may come in any order.
    std::string space, directions, origin;
};

constexpr Named_Pixel_Type Types[] = {
    {"signed char|int8|int8_t", 8, true},
    {"unsigned char|uchar|uint8|uint8_t", 8},
    {"short|short int|signed short|signed short int|int16|int16_t", 16, true},
    {"ushort|unsigned short|unsigned short int|uint16|uint16_t", 16},
    {"int|signed int|int32|int32_t", 32, true},
    {"uint|unsigned int|uint32|uint32_t", 32},
    {"float", 32, false, Pixel_Kind::Float_IEEE},
};
constexpr Named_Value<const char*> Refused_Types[] = {{"double", "Double"}, {"block", "block"}};
constexpr std::string_view Types_Of_64_Bits =
    "longlong|long long|long long int|signed long long|signed long long int|int64|int64_t|"
    "ulonglong|unsigned long long|unsigned long long int|uint64|uint64_t";

bool Report_Unsupported_Type(Window_Handle context, const char* name) {
    return Report_Error(context, "unsupported pixel size (%s) in NRRD header", name);
}

void Set_Type(Entry& e) {
    const std::string name = To_Lower(e.value);
    const auto is_among = [&](std::string_view names) { return std::ranges::count(Split(names, '|'), name) != 0; };

    if (const auto* type = std::ranges::find_if(Types, is_among, &Named_Pixel_Type::key); type != std::end(Types)) {
        Image_Set_Pixel_Type(e.ima, *type);
        e.ima.image_flags |= Image_Flag::Stated_Sign;
        e.ima.g2.pix_type = type->kind == Pixel_Kind::Float_IEEE ? Pixel_Type::Float : Pixel_Type::None;
    } else if (const auto* refused = Find_Keyword(Refused_Types, name)) {
        e.Require(Report_Unsupported_Type(e.context, refused->value));
    } else if (is_among(Types_Of_64_Bits)) {
        Report_Unsupported_Type(e.context, name.c_str());
    }
}

void Set_Dimensions(Entry& e) {
    e.dimensions = e.Int();
    e.Require((e.dimensions >= Fewest_Dimensions && e.dimensions <= Most_Dimensions) ||
              Report_Error(e.context, "Dimension (=%d) must be between 2 and 4  in NRRD header", e.dimensions));
}

void Set_Sizes(Entry& e) {
    const auto words = Split_Words(e.value);
    if (e.dimensions == 0 || std::ssize(words) < e.dimensions) {
        return e.Require(Report_Error(e.context, "\"sizes\" must follow \"dimension\" and match it in NRRD header"));
    }
    std::array<int64_t, Most_Dimensions> sizes{1, 1, 1, 1};
    for (int axis = 0; axis < e.dimensions; ++axis) sizes[axis] = Parse_Int(words[axis]).value_or(0);
    e.Require(Image_Set_Size(e.context, e.ima, sizes[0], sizes[1], sizes[2], sizes[3]));
}

/// The number as our fields hold it, which may be too large for them; nothing for a word that is none, such as the
/// "nan" that writers put for an axis without such a value.
std::optional<float> Real_In(std::string_view word) {
    const auto value = Parse_Real(String_Trim(word));
    return value ? std::optional(static_cast<float>(*value)) : std::nullopt;
}

/// A spacing of zero or infinity is no spacing.
void Set_Spacings(Entry& e) {
    const auto words = Split_Words(e.value);
    const auto count = std::min<int64_t>(std::max(e.dimensions, Fewest_Dimensions), std::ssize(words));
    for (int axis = 0; axis < count; ++axis) {
        const auto spacing = Real_In(words[axis]);
        if (!spacing) continue;
        if (*spacing != 0 && std::isfinite(*spacing)) {
            e.ima.g1.spacing[axis] = *spacing;
        } else {
            Report_Warning(e.context, "NRRD spacing of %g: ignored", *spacing);
        }
    }
}

/// "(x,y,z)", or nothing when a component is missing or not a number.
std::optional<Vect> Parse_Vector(std::string_view text, int components) {
    const std::string list = String_Strip_Brackets(text);
    const auto parts = Split(list, ',');
    if (std::ssize(parts) < components) return std::nullopt;
    Vect vector;
    for (int axis = 0; axis < components; ++axis) {
        const auto value = Real_In(parts[axis]);
        if (!value || !std::isfinite(*value)) return std::nullopt;
        vector[axis] = *value;
    }
    return vector;
}

/// How each patient-frame space turns into ours, whose x goes to the patient's left and y to the back. The other
/// spaces ("scanner-xyz", "3D-right-handed" and their kin) place the samples in no patient frame.
struct Patient_Space {
    std::string_view names;
    Vect signs;
};
constexpr Patient_Space Patient_Spaces[] = {
    {"right-anterior-superior|ras|right-anterior-superior-time|rast", {-1, -1, 1}},
    {"left-anterior-superior|las|left-anterior-superior-time|last", {1, -1, 1}},
    {"left-posterior-superior|lps|left-posterior-superior-time|lpst", {1, 1, 1}},
};

std::optional<Vect> Space_Signs(std::string_view space) {
    const std::string name = To_Lower(space);
    for (const Patient_Space& known : Patient_Spaces) {
        if (std::ranges::count(Split(known.names, '|'), name) != 0) return known.signs;
    }
    return std::nullopt;
}

Vect Turned(const Vect& vector, const Vect& signs) {
    return {vector.x * signs.x, vector.y * signs.y, vector.z * signs.z};
}

/// The "(x,y,z)" or "none" of each axis, in the order of the sizes; a vector that is not one counts as none.
std::vector<std::optional<Vect>> Axis_Directions(Window_Handle context, std::string_view text) {
    std::vector<std::optional<Vect>> axes;
    for (size_t at = 0; at < text.size();) {
        if (text[at] == '(') {
            const size_t end = std::min(text.find(')', at), text.size());
            axes.push_back(Parse_Vector(text.substr(at, end + 1 - at), 3));
            if (!axes.back()) Report_Warning(context, "NRRD space direction that is not a vector: ignored");
            at = end + 1;
        } else if (text.substr(at).starts_with("none")) {
            axes.emplace_back();
            at += 4;
        } else {
            ++at;
        }
    }
    return axes;
}

/// A slice step off the normal, as of a tilted gantry, moves each slice within the plane too, which no spacing along
/// the normal tells: each slice gets its own place. No more places than the file has pixels for.
void Place_Sheared_Slices(const Vect& step, const Vect& normal, Image_Header& ima) {
    const int64_t frames = Image_Frame_Count(ima);
    const bool sheared = Vect_Cross(step, normal).Length() > 1e-4F * step.Length();
    if (!sheared || frames * ima.x * ima.y > ima.file_size) return;
    Image_Group_Study& g1 = ima.g1;
    g1.org_vect.resize(frames);
    for (int64_t frame = 0; frame < frames; ++frame) {
        const auto slice = static_cast<float>(frame % ima.z), time = static_cast<float>(frame / ima.z);
        g1.org_vect[frame] = g1.position + slice * step;
        g1.org_vect[frame].t = g1.position.t + (Is_Set(g1.spacing.t) ? time * g1.spacing.t : 0);
    }
}

/// "space directions" give each axis its step in the space: its direction and, by its length, its spacing; "space
/// origin" is the centre of the first sample, which is the first pixel shown.
void Place_By_Directions(Entry& e) {
    Image_Header& ima = e.ima;
    // Turned first: a space of one negated axis is a mirror, which reverses the normal.
    const auto signs = Space_Signs(e.space);
    const auto axes = Axis_Directions(e.context, e.directions);
    if (std::ssize(axes) != e.dimensions) {
        Report_Warning(e.context, "NRRD \"space directions\" for %zu of %d axes: ignored", axes.size(), e.dimensions);
        return;
    }
    const auto step = [&](size_t axis) {
        const bool given = axis < axes.size() && axes[axis];
        return given ? std::optional(Turned(*axes[axis], signs.value_or(Vect(1)))) : std::nullopt;
    };
    const auto i = step(0), j = step(1), k = step(2);
    const Vect h = i ? i->Normalize() : Vect(), v = j ? j->Normalize() : Vect();
    const Vect n = Vect_Cross(h, v).Normalize();
    if (Is_Zero(h) || Is_Zero(v) || Is_Zero(n)) {
        Report_Warning(e.context, "NRRD \"space directions\" with no extent along a row or a column: ignored");
        return;
    }
    const float slice_step = k ? Vect_Dot(*k, {n.x, n.y, n.z}) : 0;
    ima.g1.spacing.x = i->Length();
    ima.g1.spacing.y = j->Length();
    if (k && std::abs(slice_step) > 1e-6F * k->Length()) {
        ima.g1.spacing.z = slice_step;
    } else if (k) {
        Report_Warning(e.context, "NRRD slice direction lies in the image plane: no slice spacing");
    }
    if (!signs) {
        Report_Warning(e.context, "NRRD space \"%s\" is no patient frame: the images are not placed", e.space.c_str());
        return;
    }
    ima.g1.direction_h = h;
    ima.g1.direction_v = v;
    ima.image_flags = (ima.image_flags & ~Image_Flag::Slice_Origin_Mask) | Image_Flag::Directions_Given;
    if (e.origin.empty()) return;
    if (const auto origin = Parse_Vector(e.origin, 3)) {
        ima.g1.position = Turned(*origin, *signs);
        if (k) Place_Sheared_Slices(*k, n, ima);
    } else {
        Report_Warning(e.context, "NRRD \"space origin\" that is not a point: ignored");
    }
}

/// Without directions, the origin places the images as the defaults orient them.
void Set_Origin(Entry& e) {
    const std::string list = String_Strip_Brackets(e.origin);
    const auto parts = Split(list, ',');
    const auto count = std::min<int>(std::max(e.dimensions, Fewest_Dimensions), std::ssize(parts));
    if (const auto origin = Parse_Vector(e.origin, count)) {
        for (int axis = 0; axis < count; ++axis) e.ima.g1.position[axis] = (*origin)[axis];
    } else {
        Report_Warning(e.context, "NRRD \"space origin\" that is not a point: ignored");
    }
}

void Place(Entry& e) {
    if (!e.directions.empty()) return Place_By_Directions(e);
    if (!e.origin.empty()) Set_Origin(e);
}

/// The type states the sign and this the byte order, each believed without the other.
void Set_Byte_Order(Entry& e) {
    if (e.value != "little") e.ima.g2.pix_swap = Byte_Order::Big;
    e.ima.image_flags |= Image_Flag::Stated_Order;
}

void Check_Encoding(Entry& e) {
    e.Require(e.value == "raw" || Report_Error(e.context, "We only support \"raw\" encoding in NRRD header"));
}

void Check_Units(Entry& e) {
    e.Require(e.value.starts_with("\"mm\"") ||
              Report_Error(e.context, "We only support \"mm\" as spacing units in NRRD header"));
}

void Check_Skip(Entry& e) {
    e.Require(e.Int() == 0 ||
              Report_Error(e.context, "We do not support \"byte skip\" or \"line skip\" in NRRD header"));
}

void Refuse_Data_File(Entry& e) {
    e.Require(Report_Error(e.context, "We do not support a separate \"data file\" in NRRD header"));
}

/// Kinds of axis along which the pixels of one image lie, or that have one sample. Any other kind holds the
/// components of a colour, vector or matrix, which would show as images a few pixels wide.
constexpr std::string_view Image_Axis_Kinds = "domain|space|time|scalar|stub|none|???";

void Check_Kinds(Entry& e) {
    const auto kinds = Split(Image_Axis_Kinds, '|');
    for (const std::string_view kind : Split_Words(e.value)) {
        if (std::ranges::count(kinds, kind) != 0) continue;
        return e.Require(
            Report_Error(e.context, "We do not support axes of kind \"%s\" in NRRD header", std::string(kind).c_str()));
    }
}

constexpr Keyword<Entry&> Keywords[] = {
    {"type", Set_Type},
    {"dimension", Set_Dimensions},
    {"encoding", Check_Encoding},
    {"space units", Check_Units},
    {"sizes", Set_Sizes},
    {"spacings", Set_Spacings},
    {"space", [](Entry& e) { e.space = e.value; }},
    {"space dimension", [](Entry&) {}},
    {"space directions", [](Entry& e) { e.directions = e.value; }},
    {"space origin", [](Entry& e) { e.origin = e.value; }},
    {"min", [](Entry& e) { e.ima.g2.image_min_stored = Saturate<int32_t>(To_Double(e.value)); }},
    {"max", [](Entry& e) { e.ima.g2.image_max_stored = Saturate<int32_t>(To_Double(e.value)); }},
    {"endian", Set_Byte_Order},
    {"centers", [](Entry&) {}},
    {"byte skip", Check_Skip},
    {"byteskip", Check_Skip},
    {"line skip", Check_Skip},
    {"lineskip", Check_Skip},
    {"data file", Refuse_Data_File},
    {"datafile", Refuse_Data_File},
    {"kinds", Check_Kinds},
};

bool Apply_Line(Entry& entry, const std::string& line, int number) {
    const auto fields = Split(line, ':');
    const std::string key = String_Trim(fields[0]);
    const std::string value = fields.size() > 1 ? String_Trim(fields[1]) : "";
    if (value.empty()) {
        Error_Fct(entry.context, Level::Warning, WARNING_HEADING " Problem with line[%d] \"%s\"", number,
                  std::string(fields[0]).c_str());
        return true;
    }
    Dump_Key_Value(entry.context, key, value);

    entry.value = value;
    if (const auto* keyword = Find_Keyword(Keywords, key)) {
        keyword->apply(entry);
    } else {
        Report_Unknown_Keyword(entry.context, key, " NRRD");
    }
    return !entry.refused;
}

/// Leaves the input at the first pixel.
bool NRRD_Read_Header_2(Window_Handle context, Input& input, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Heading(context, "------ ------ NRRD Header ------ ------");
    ima.g2.pix_plane = 1;

    Entry entry(context, ima);
    Line_Reader lines(input, {.longest = SIZE_MAX, .report_bad = nullptr, .form_feed_ends = false});
    for (auto line = lines.Next(); line && !line->empty(); line = lines.Next()) {
        if (line->starts_with('#') || line->starts_with("NRRD")) continue;
        if (!Apply_Line(entry, *line, lines.Number())) return false;
    }
    Place(entry);
    return !lines.Failed() && Require_Size_And_Type(context, ima, "NRRD");
}

}  // namespace

bool NRRD_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.modality = Modality::OT;
    return Read_Attached_Volume(context, ima, NRRD_Read_Header_2);
}

namespace {

using enum Format_Code;

constexpr Format_Row NRRD_Rows[] = {
    {NRRD, NRRD_Read_Header},
};

constexpr Signature NRRD_Signatures[] = {
    {Head::Short, NRRD, 0, "NRRD"},
};

}  // namespace

constexpr Format_Entry NRRD_Format = {NRRD_Rows, NRRD_Signatures};

}  // namespace pelm
