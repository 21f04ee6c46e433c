#include "formats/other/varian.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "formats/common/companion.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/keywords.h"
#include "formats/common/units.h"
#include "formats/other/varian_parameters.h"
#include "foundation/allocate.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/path.h"
#include "foundation/program.h"
#include "foundation/strings.h"
#include "image/orientation.h"
#include "image/reformat.h"

namespace pelm {
namespace {

using Text = std::string_view;

constexpr const char* Rules_File = "Varian_rules.txt";

/// The state of one header read. A line works with what the lines before it have left here.
struct FDF_Header {
    Window_Handle context;
    Image_Header& ima;
    Varian_Names names = {};
    bool rank_3 = false;                     ///< then the file's first axis runs down the columns
    Vect scale{Millimetres_Per_Centimetre};  ///< millimetres per unit along the file's axes
    Vect origin = {};
    std::optional<Vect> location = {};  ///< the centre of the slice, or of the slab for rank 3
    std::string storage = {};
    std::optional<int> bits = {};
};

/// What became of a line. The dump marks those that were used.
enum class Outcome { Used, Unused, Unlisted, Refused };

// ---- Values ----

/// Leaves the words and numbers of a list such as {"cm", "cm"}; with blanks between them.
std::string Varian_Clean_Value(Text value) {
    std::string clean(value);
    std::ranges::replace_if(
        clean, [](char c) { return !Is_Letter_Or_Digit(c) && !Contains(".-+", c); }, ' ');
    return clean;
}

std::vector<float> Numbers_In(Text value) {
    const std::string clean = Varian_Clean_Value(value);
    std::vector<float> numbers;
    for (Text rest = clean; const auto number = Scan_Real(rest);) numbers.push_back(static_cast<float>(*number));
    return numbers;
}

std::string First_Word(Text value) {
    const std::string clean = Varian_Clean_Value(value);
    const auto words = Split_Words(clean);
    return std::string(words.empty() ? Text() : words.front().substr(0, Varian_Longest_Word));
}

std::string Quoted_Text(Text value) {
    value = Trim_Right(value);
    if (value.ends_with(';')) value.remove_suffix(1);
    return String_Unquote(String_Trim(value));
}

// ---- Size and pixels ----

Outcome Read_Matrix(FDF_Header& fdf, Text value) {
    const std::string clean = Varian_Clean_Value(value);
    std::vector<int64_t> sizes;
    for (Text rest = clean; const auto size = Scan_Int(rest);) sizes.push_back(*size);
    if (sizes.size() < 2) {
        Report_Error(fdf.context, "Problem with matrix dimentions: %s", std::string(value).c_str());
        return Outcome::Used;
    }
    if (fdf.rank_3) std::swap(sizes[0], sizes[1]);
    const int64_t z = sizes.size() > 2 ? sizes[2] : fdf.ima.z;
    const int64_t t = sizes.size() > 3 ? sizes[3] : fdf.ima.t;
    return Image_Set_Size(fdf.context, fdf.ima, sizes[0], sizes[1], z, t) ? Outcome::Used : Outcome::Refused;
}

Outcome Read_Bits(FDF_Header& fdf, Text value) {
    fdf.bits = To_Int(value);
    return Outcome::Unlisted;
}

void Set_Rank(FDF_Header& fdf, Text value) {
    if (To_Int(value) == 3) fdf.rank_3 = true;
}

void Set_Storage(FDF_Header& fdf, Text value) { fdf.storage = value; }

struct Storage {
    std::string_view word;
    int bits;  ///< when the header does not say
    bool may_be_unsigned = false;
    Pixel_Kind kind = Pixel_Kind::Integer;
};
constexpr Storage Storages[] = {
    {"float", 32, false, Pixel_Kind::Float_IEEE}, {"int", 32}, {"short", 16, true}, {"char", 8, true}};

Pixel_Type Signed_Type(Pixel_Kind kind, int bits) {
    if (kind == Pixel_Kind::Float_IEEE) return bits == 32 ? Pixel_Type::Float : Pixel_Type::None;
    switch (bits) {
        case 8: return Pixel_Type::Int8;
        case 16: return Pixel_Type::Int16;
        case 32: return Pixel_Type::Int32;
        default: return Pixel_Type::None;
    }
}

bool Report_Pixel_Size(const FDF_Header& fdf, const std::string& what) {
    return Report_Error(fdf.context, "unsupported pixel size (%s) in Varian header", what.c_str());
}

/// After the last line, since "storage" and "bits" come in either order.
bool Settle_Pixel_Type(FDF_Header& fdf) {
    const auto* storage =
        std::ranges::find_if(Storages, [&](const Storage& s) { return Contains(fdf.storage, s.word); });
    if (storage == std::end(Storages)) return Report_Pixel_Size(fdf, fdf.storage);
    const int bits = fdf.bits.value_or(storage->bits);
    const Pixel_Type type = Signed_Type(storage->kind, bits);
    if (type == Pixel_Type::None) return Report_Pixel_Size(fdf, String_Format("%s %d bits", fdf.storage.c_str(), bits));

    const bool is_signed = !(storage->may_be_unsigned && Contains(fdf.storage, "unsigned"));
    Image_Set_Bits(fdf.ima, static_cast<uint16_t>(bits), static_cast<uint16_t>(bits), is_signed);
    fdf.ima.g2.pix_kind = storage->kind;
    fdf.ima.g2.pix_type = With_Sign(type, is_signed);
    fdf.ima.image_flags |= Image_Flag::Trusted_Pixels | Image_Flag::Stated_Sign;
    return true;
}

// ---- Geometry ----

constexpr Named_Value<float> Units[] = {{"in", 25.3998F}, {"cm", Millimetres_Per_Centimetre}, {"mm", 1}};

void Set_Units(FDF_Header& fdf, Text value) {
    const std::string clean = Varian_Clean_Value(value);
    const auto words = Split_Words(clean);
    if (!words.empty() && words[0].starts_with("cm")) fdf.scale.z = Millimetres_Per_Centimetre;
    if (words.size() < 2) return;
    for (int axis = 0; axis < 3 && axis < std::ssize(words); ++axis) {
        Set_Named_Value(fdf.scale[axis], Units, words[axis].substr(0, 2));
    }
}

/// The first two numbers as millimetres along a row and down a column.
void Set_In_Plane(const FDF_Header& fdf, std::span<const float> numbers, Vect& target) {
    target.x = numbers[0] * fdf.scale.x;
    target.y = numbers[1] * fdf.scale.y;
    if (fdf.rank_3) std::swap(target.x, target.y);
}

void Set_Span(FDF_Header& fdf, Text value) {
    const auto numbers = Numbers_In(value);
    Vect& extent = fdf.ima.g1.image_extent;
    if (numbers.size() > 1) Set_In_Plane(fdf, numbers, extent);
    if (numbers.size() > 2) extent.z = numbers[2] * fdf.scale.z;
    if (numbers.size() > 3) extent.t = numbers[3];
}

void Set_Region(FDF_Header& fdf, Text value) {
    const auto numbers = Numbers_In(value);
    if (numbers.size() < 3) return;
    Set_In_Plane(fdf, numbers, fdf.ima.g1.image_extent);
    fdf.ima.g1.voxel_size.z = numbers[2] * fdf.scale.z;
}

void Set_Origin(FDF_Header& fdf, Text value) {
    const auto numbers = Numbers_In(value);
    if (numbers.size() < 2) return;
    Vect& origin = fdf.origin;
    Set_In_Plane(fdf, numbers, origin);
    if (fdf.rank_3) origin = {-origin.x, -origin.y, origin.z};
    if (numbers.size() > 2) origin.z = numbers[2] * fdf.scale.z;
}

void Set_Location(FDF_Header& fdf, Text value) {
    const auto numbers = Numbers_In(value);
    if (numbers.size() < 3) return;
    const Vect at = fdf.rank_3 ? Vect(-numbers[1], -numbers[0], numbers[2]) : Vect(numbers[0], numbers[1], numbers[2]);
    fdf.location = Vect(at.x * fdf.scale.x, at.y * fdf.scale.y, at.z * fdf.scale.z);
}

/// From the axes of the magnet to those of the patient who lies in it.
Vect In_Patient_Axes(Vect v, const Image_Group_Patient& patient) {
    if (patient.patient_entry == Patient_Entry::Feet_First) v = {-v.x, v.y, -v.z};
    switch (patient.patient_position) {
        case Patient_Position::Prone: return {-v.x, -v.y, v.z};
        case Patient_Position::Decubitus_Left: return {v.y, -v.x, v.z};
        case Patient_Position::Decubitus_Right: return {-v.y, v.x, v.z};
        default: return v;
    }
}

/// Where the first pixel lies along the row direction, the column direction and the normal.
Vect First_Pixel(const FDF_Header& fdf) {
    const auto known = [&](int axis) {
        const float extent = fdf.ima.g1.image_extent[axis];
        return Is_Set(extent) ? extent : 0;
    };
    // From the centre, to the first pixel's centre.
    if (const auto& centre = fdf.location) {
        const std::array counts = {std::max<int>(fdf.ima.x, 1), std::max<int>(fdf.ima.y, 1),
                                   std::max<int>(fdf.ima.z, 1)};
        const auto back = [&](int axis) {
            return Image_Centre_Offset(counts[axis]) * (known(axis) / static_cast<float>(counts[axis]));
        };
        return *centre - Vect(back(0), back(1), back(2));
    }
    // The origin is the first stored pixel, which for rank 3 becomes the last of its slice.
    return fdf.rank_3 ? fdf.origin - Vect(known(0), known(1), 0) : fdf.origin;
}

void Set_Orientation(FDF_Header& fdf, Text value) {
    const auto o = Numbers_In(value);
    if (o.size() < 6) return;
    Image_Group_Study& g1 = fdf.ima.g1;
    g1.direction_h =
        In_Patient_Axes(fdf.rank_3 ? Vect(o[4], o[3], o[5]) : Vect(o[0], -o[1], -o[2]), fdf.ima.g3.write());
    g1.direction_v =
        In_Patient_Axes(fdf.rank_3 ? Vect(-o[1], -o[0], -o[2]) : Vect(o[3], -o[4], -o[5]), fdf.ima.g3.write());
    g1.direction_n.Set_Direction(Vect_Cross(g1.direction_h, g1.direction_v));
    fdf.ima.image_flags |= Image_Flag::Directions_Given;

    const Vect at = First_Pixel(fdf);
    g1.position = at.x * g1.direction_h + at.y * g1.direction_v + at.z * g1.direction_n;
}

// ---- Patient and acquisition ----

Outcome Fill(std::string& field, Text text) {
    if (!field.empty()) return Outcome::Unused;
    field = text;
    return Outcome::Used;
}

Outcome Read_File_Name(FDF_Header& fdf, Text value) {
    Pelm_Name& patient = fdf.ima.g3.write().patient_name;
    if (patient.defined) return Outcome::Unused;
    Make_Pelm_Name_From_Str(patient, Path_Split(Quoted_Text(value)).name);
    return Outcome::Used;
}

template <void (*Set)(Image_Header&, Text)>
Outcome Read_Posture(FDF_Header& fdf, Text value) {
    Set(fdf.ima, Quoted_Text(value));
    return value.empty() ? Outcome::Unused : Outcome::Used;
}

void Set_Frequency(FDF_Header& fdf, Text value) {
    const auto numbers = Numbers_In(value);
    if (!numbers.empty()) fdf.ima.g4.mr.write().imaging_frequency = numbers.front();
}

// ---- Lines ----

/// The storage states the sign and this the byte order, each believed without the other.
void Set_Byte_Order(FDF_Header& fdf, Text value) {
    fdf.ima.g2.pix_swap = To_Int(value) ? Byte_Order::Big : Byte_Order::Little;
    fdf.ima.image_flags |= Image_Flag::Stated_Order;
}

/// These are always used.
constexpr Keyword<FDF_Header&, Text> Plain_Keys[] = {
    {"rank", Set_Rank},
    {"storage", Set_Storage},
    {"abscissa", Set_Units},
    {"bigendian", Set_Byte_Order},
    {"span", Set_Span},
    {"roi", Set_Region},
    {"origin", Set_Origin},
    {"location", Set_Location},
    {"orientation", Set_Orientation},
    {"slice_no", [](FDF_Header& f, Text v) { f.ima.g1.image_num = To_Int(v); }},
    {"display_order", [](FDF_Header& f, Text v) { f.ima.g1.image_num = Saturate<int32_t>(To_Int(v) + int64_t{1}); }},
    {"slices", [](FDF_Header& f, Text v) { f.ima.g1.images_in_acquisition = To_Count(v); }},
    {"echoes", [](FDF_Header& f, Text v) { f.ima.g4.mr.write().echo_count = To_Count(v); }},
    {"echo_no", [](FDF_Header& f, Text v) { f.ima.g4.mr.write().echo_number = To_Count(v); }},
    {"nucfreq", Set_Frequency},
    {"TE", [](FDF_Header& f, Text v) { f.ima.g4.mr.write().echo_time = To_Float(v); }},
    {"TR", [](FDF_Header& f, Text v) { f.ima.g4.mr.write().repetition_time = To_Float(v); }},
    {"TI", [](FDF_Header& f, Text v) { f.ima.g4.mr.write().inversion_time = To_Float(v); }},
};

struct Checked_Key {
    std::string_view key;
    Outcome (*read)(FDF_Header& fdf, Text value);
};
constexpr Checked_Key Checked_Keys[] = {
    {"matrix", Read_Matrix},
    {"bits", Read_Bits},
    {"nucleus", [](FDF_Header& f, Text v) { return Fill(f.ima.g4.mr.write().imaging_nucleus, First_Word(v)); }},
    {"sequence", [](FDF_Header& f, Text v) { return Fill(f.ima.g4.mr.write().pulse_seq, First_Word(v)); }},
    {"studyid", [](FDF_Header& f, Text v) { return Fill(f.ima.g1.study_ID, Quoted_Text(v)); }},
    {"file", Read_File_Name},
    {"position1", Read_Posture<Varian_Set_Patient_Entry>},
    {"position2", Read_Posture<Varian_Set_Patient_Position>},
};

Outcome Read_Key(FDF_Header& fdf, Text name, Text value) {
    if (const auto* row = Find_Keyword(Plain_Keys, name)) {
        row->apply(fdf, value);
        return Outcome::Used;
    }
    const Checked_Key* row = Find_Keyword(Checked_Keys, name);
    return row ? row->read(fdf, value) : Outcome::Unused;
}

/// "abscissa" of "char *abscissa[]".
Text Declared_Name(Text declaration) {
    constexpr size_t Longest_Name = 255;
    const auto words = Split_Words(declaration);
    Text name = words.size() > 1 ? words[1].substr(0, Longest_Name) : Text();
    if (name.ends_with(']')) name.remove_suffix(std::min<size_t>(name.size(), 2));
    if (name.starts_with('*')) name.remove_prefix(1);
    return name;
}

bool Varian_Read_Header_Line(FDF_Header& fdf, Text line) {
    const size_t at = line.find('=');
    if (at == Text::npos) return true;
    const std::string declaration(line.substr(0, at));
    const std::string value(line.substr(at + 1));
    const Text name = Declared_Name(declaration);

    if (!value.empty()) Varian_Set_Variables(fdf.context, fdf.names, name, value, Varian_Source::FDF_Header);
    const Outcome outcome = Read_Key(fdf, name, value);
    if (outcome != Outcome::Unlisted && Dump_Wanted()) {
        Varian_Dump_Line(fdf.context, outcome != Outcome::Unused,
                         String_Format("%25s = " MARK_BLUE "%s", declaration.c_str(), value.c_str()));
    }
    return outcome != Outcome::Refused;
}

/// Line feeds and blanks may pad the header between its form feed and its NUL.
bool Skip_Terminator(Input& input) {
    while (const auto next = input.Read(1)) {
        const uint8_t byte = next->u8(0);
        if (byte == '\n' || byte == ' ') continue;
        if (byte != 0) Report_Error(input.Context(), "last header char is not NULL (%02x)", byte);
        return true;
    }
    return false;
}

/// Leaves the input at the first pixel.
bool Varian_Read_Header_2(Input& input, FDF_Header& fdf) {
    Trace_Entry(fdf.context, Level::Trace_4);
    fdf.ima.g2.pix_plane = 1;
    Dump_Heading(fdf.context, "------ ------ Varian Header ------ ------");

    Line_Reader lines(input, {.longest = Varian_Longest_Line});
    while (const auto raw = lines.Next()) {
        const std::string line = Before_Nul(*raw);
        if (!Varian_Read_Header_Line(fdf, Take_Comment(fdf.context, line, "#").words)) return false;
    }
    return !lines.Failed() && Skip_Terminator(input) && Settle_Pixel_Type(fdf);
}

bool Read_Parameter_File(FDF_Header& fdf, const std::string& path, const char* title) {
    auto input = Image_File_Open(fdf.context, path);
    if (input) Varian_Read_Procpar(*input, title, fdf.names, fdf.ima);
    return input.has_value();
}

/// Most texts keep the first value that they get, so the study goes before the scan, and both before the FDF header.
bool Read_Parameter_Files(FDF_Header& fdf) {
    const std::string studypar = Companion_Path(fdf.ima, "../studypar");
    if (File_Exists(studypar) && !Read_Parameter_File(fdf, studypar, "studypar")) return false;

    const std::string procpar = Companion_Path(fdf.ima, "procpar");
    if (!File_Exists(procpar)) return true;
    Error_Fct(fdf.context, Level::Trace_3, "Readin procpar: \"%s\"...", procpar.c_str());
    if (!Read_Parameter_File(fdf, procpar, "procpar")) return false;
    Error_Fct(fdf.context, Level::Trace_3, "Readin procpar: Done");
    return true;
}

// ---- Volumes ----

/// Transposes a slice and reverses both its axes. Both spans hold `rows` x `columns` samples.
template <size_t Width>
void Turn_Slice(std::span<const uint8_t> stored, std::span<uint8_t> shown, size_t rows, size_t columns) {
    const size_t last = rows * columns - 1;
    for (size_t row = 0; row < rows; ++row) {
        for (size_t column = 0; column < columns; ++column) {
            std::memcpy(&shown[(row * columns + column) * Width], &stored[(last - row - column * rows) * Width], Width);
        }
    }
}

}  // namespace

bool Varian_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.z = ima.t = 1;
    ima.modality = Modality::MR;
    ima.g2.pix_swap = Byte_Order::Big;
    Set_If_Empty(ima.g4.manufacturer, "Varian");

    FDF_Header fdf{context, ima};
    if (!Inst_Path.empty()) Varian_Read_Rules(context, Inst_Path + Rules_File, fdf.names);
    if (!Application_Path.empty()) Varian_Read_Rules(context, Application_Path + Rules_File, fdf.names);
    if (ima.input_kind == Input_Kind::File && !Read_Parameter_Files(fdf)) return false;

    auto input = Image_Open(context, ima);
    if (!input || !Varian_Read_Header_2(*input, fdf)) return false;
    if (fdf.rank_3) ima.g2.storage_kind = Storage_Kind::Format_Own;
    return Image_Set_Offset(context, ima, input->Position());
}

bool Varian_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    const int bits = ima.g2.pix_store;  // a conversion rule may have changed it
    if (bits != 8 && bits != 16 && bits != 32) {
        return Report_Error(context, "unsupported pixel size (%d bits) in Varian header", bits);
    }
    const auto turn = bits == 8 ? Turn_Slice<1> : bits == 16 ? Turn_Slice<2> : Turn_Slice<4>;
    const int64_t slice_size = Image_Frame_Pixels(ima) * (bits / 8);
    const int64_t size = Checked_Product({slice_size, ima.z, ima.t}).value_or(INT64_MAX);

    auto input = Image_Open_Data(context, ima);
    if (!input || !input->Seek(ima.ima_offset) || !input->Require(ima.ima_offset, size)) return false;
    auto pixels = Allocate_Buffer(context, "buffer", {size}, Buffer::Fill::None);
    if (!pixels) return false;

    for (std::span<uint8_t> rest = pixels->writable(); !rest.empty(); rest = rest.subspan(slice_size)) {
        const auto stored = input->Read(slice_size);
        if (!stored) return false;
        turn(stored->span(), rest.first(slice_size), ima.y, ima.x);
    }
    return Image_Attach_Pixels(context, ima, std::move(*pixels));
}

namespace {

using enum Format_Code;

constexpr Format_Row Varian_Rows[] = {
    {Varian, Varian_Read_Header, Nothing_To_Prepare, Varian_Read_Image},
};

constexpr Signature Varian_Signatures[] = {
    {Head::Text, Varian, Anywhere, "*storage"},
};

}  // namespace

constexpr Format_Entry Varian_Format = {Varian_Rows, Varian_Signatures};

}  // namespace pelm
