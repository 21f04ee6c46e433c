#include "formats/other/imatron.h"

#include <algorithm>
#include <cstdlib>

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/tables.h"
#include "formats/common/text_header.h"
#include "foundation/format.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr int64_t Block_Size = 512;
constexpr int64_t Word_Size = 2;

/// Counted in blocks.
struct Area {
    int position;
    int size;
};

/// Block 0. A header is a table of entries, which name its values and point into a data area. The slices share one
/// table, and each has its own data.
struct Directory {
    explicit Directory(const Bytes& block)
        : own{block.u16(28), block.u16(16)},
          file_table{block.u16(0), block.u16(18)},
          file_data{block.u16(4), block.u16(20)},
          slice_table{block.u16(6), block.u16(22)},
          slice_pointers{block.u16(10), block.u16(24)},
          slice_data_size(block.u16(26)),
          file_entries(block.u16(2)),
          slice_entries(block.u16(8)),
          entry_words(block.u16(12)),
          version(block.u16(14)) {}

    Area own, file_table, file_data, slice_table, slice_pointers;
    int slice_data_size, file_entries, slice_entries, entry_words, version;
};

constexpr int Entries_Per_Block = 42;
constexpr int Entry_Size = 12;
constexpr int Name_Width = 7;
constexpr int Type_At = 7;
constexpr int Word_Index_At = 8;  // from 1
constexpr int Count_At = 10;
constexpr int Most_Values = 512;
constexpr int Longest_Text = 511;

enum class Value_Type : char { Text = 'B', Integer = 'I', Real = 'F' };
using enum Value_Type;

/// 0 for an unknown type.
constexpr int64_t Value_Size(Value_Type type) { return type == Text ? 1 : type == Integer ? 2 : type == Real ? 4 : 0; }

struct Entry {
    std::string name;
    Value_Type type;
    int count;
    Bytes values = {};

    std::string text() const { return String_Trim(values.text(0, std::min(count, Longest_Text))); }
    int integer(int index = 0) const { return values.i16(index * Value_Size(Integer)); }
    float real(int index = 0) const { return values.f32_vax(index * Value_Size(Real)); }
    float integer_as_real() const { return static_cast<float>(integer()); }
};

struct Header {
    Bytes table;
    Bytes data;
    int entry_count;
    int entry_words;
};

template <class Target>
struct Key {
    std::string_view key;
    Value_Type type;
    void (*store)(Target&, const Entry&);
};

template <class Target, size_t Count>
void Apply(const Key<Target> (&keys)[Count], const Entry& entry, Target& target) {
    const Key<Target>* key = Find_Keyword(keys, entry.name);
    if (key && key->type == entry.type && entry.count > 0) key->store(target, entry);
}

// The file header.

constexpr int Localization = 1;
constexpr Named_Code Study_Types[] = {
    {-1, "SCREEN SAVE"},
    {0, "SPECIAL STUDY"},
    {Localization, "LOCALIZATION"},
    {2, "FLOW STUDY"},
    {3, "MOVIE STUDY"},
    {4, "AVERAGE VOLUME"},
    {5, "VOLUME STUDY"},
    {6, "AVERAGE FLOW"},
    {7, "CONTINUOUS VOLUME"},
    {51, "IMAGE AVERAGING"},
    {52, "REFORMAT"},
    {53, "Func Image Proc: Max. Difference"},
    {54, "Func Image Proc: Time to Peak"},
    {55, "Func Image Proc: Area Under the Curve"},
    {56, "Func Image Proc: Center of Mass"},
    {102, "IMAGE SUBTRACTION FLOW"},
    {103, "IMAGE SUBTRACTION MOVIE"},
    {105, "IMAGE SUBTRACTION VOLUME"},
    {106, "IMAGE SUBTRACTION AVERAGE FLOW"},
};

void Set_Study_Type(Image_Header& ima, const Entry& entry) {
    if (!ima.g1.study_comment.empty()) return;
    ima.g1.study_comment = Code_Name(Study_Types, entry.integer(), "Test & Calibration");
    if (entry.integer() == Localization) ima.scan_type = Scan_Type::Scout;
}

void Set_Pixel_Format(Image_Header& ima, const Entry& entry) {
    constexpr uint16_t Float_Bits = 32;
    constexpr std::pair<uint16_t, uint16_t> Allocated_And_Stored[] = {
        {16, 16}, {16, 16}, {32, 32}, {16, 12}, {32, 32}, {16, 16}, {8, 8}, {16, 16}, {16, 12},
    };
    const auto* bits = Row_Of(Allocated_And_Stored, entry.integer());
    if (!bits) return;
    const auto [allocated, stored] = *bits;
    Image_Set_Bits(ima, allocated, stored, false);

    // Float pixels are IEEE, unlike the floats of the headers.
    ima.g2.pix_kind = allocated == Float_Bits ? Pixel_Kind::Float_IEEE : Pixel_Kind::Integer;
    ima.g2.pix_type = allocated == Float_Bits ? Pixel_Type::Float : Pixel_Type::None;
}

const char* Date_Template(std::string_view text) {
    if (text.size() >= 5 && std::ranges::all_of(text.substr(2, 3), Is_Letter)) return "ddmmmyyyy";
    const std::vector<std::string_view> fields = Split_Words(text, "-");
    if (!fields.empty() && fields[0].size() == 3) return "mmm-dd-yy";
    return fields.size() > 1 && fields[1].size() == 3 ? "dd-mmm-yy" : "mm-dd-yy";
}

void Set_Date(Pelm_Date& date, const Entry& entry) {
    const std::string text = entry.text();
    Pelm_Date_Set_Str(date, text, Date_Template(text));
}

void Set_Acquisition_Date(Image_Header& ima, const Entry& entry) {
    Set_Date(ima.g1.series_date, entry);
    Set_Date(ima.g1.image_date, entry);
}

void Set_Acquisition_Time(Image_Header& ima, const Entry& entry) {
    Pelm_Time_Set_Str(ima.g1.series_time, entry.text(), "hh:mm:ss");
    Pelm_Time_Set_Str(ima.g1.image_time, entry.text(), "hh:mm:ss");
}

void Set_Contrast(Image_Header& ima, const Entry& entry) {
    if (entry.text().empty() || !ima.g4.contrast_IV.empty()) return;
    ima.g4.contrast_route = Contrast_Route::Intravenous;
    ima.g4.contrast_IV = entry.text();
}

template <Pelm_Name Image_Group_Patient::*Person>
void Set_Person(Image_Header& ima, const Entry& entry) {
    Make_Pelm_Name_From_Str(ima.g3.write().*Person, entry.text());
}

constexpr Key<Image_Header> File_Keys[] = {
    {"IADATE", Text, Set_Acquisition_Date},
    {"IATIME", Text, Set_Acquisition_Time},
    {"IPATID", Text, [](Image_Header& ima, const Entry& e) { Set_If_Empty(ima.g3.write().patient_ID, e.text()); }},
    {"IPATNA", Text, Set_Person<&Image_Group_Patient::patient_name>},
    {"ISTUDY", Integer, Set_Study_Type},
    {"ICONTR", Text, Set_Contrast},
    {"DOSECN", Real, [](Image_Header& ima, const Entry& e) { ima.g4.contrast_dose = e.real(); }},
    {"IRPHYS", Text, Set_Person<&Image_Group_Patient::physician_name>},
    {"IRADIO", Text, Set_Person<&Image_Group_Patient::radiologist_name>},
    {"ITECH", Text, Set_Person<&Image_Group_Patient::operator_name>},
    {"IBDATE", Text, [](Image_Header& ima, const Entry& e) { Set_Date(ima.g3.write().birth_date, e); }},
    {"IDIAG", Text, [](Image_Header& ima, const Entry& e) { Set_If_Empty(ima.g1.patient_comment, e.text()); }},
    {"IHOSP", Text, [](Image_Header& ima, const Entry& e) { Set_If_Empty(ima.g3.write().hospital_name, e.text()); }},
    {"PIXLEN", Real, [](Image_Header& ima, const Entry& e) { ima.g1.voxel_size.x = ima.g1.voxel_size.y = e.real(); }},
    {"NLEVEL", Integer, [](Image_Header& ima, const Entry& e) { ima.z = static_cast<uint16_t>(e.integer()); }},
    {"IDATYP", Integer, Set_Pixel_Format},
    {"ISTHCF", Integer, [](Image_Header& ima, const Entry& e) { ima.g1.voxel_size.z = e.integer_as_real() / 100; }},
};

// The slice headers.

/// Negative codes are feet first. Codes beyond the four postures name them again, with the origin on the right.
void Set_Patient_Position(Image_Header& ima, const Entry& entry) {
    using enum Patient_Position;
    constexpr Patient_Position Postures[] = {Supine, Prone, Decubitus_Right, Decubitus_Left};
    constexpr int Posture_Count = 4;
    constexpr int Head_First_Prone_Right = 5;  // the only such code for head first, and out of turn

    const int code = entry.integer();
    if (code == 0 || code > Head_First_Prone_Right || code < -2 * Posture_Count) return;
    ima.g3.write().patient_entry = code > 0 ? Patient_Entry::Head_First : Patient_Entry::Feet_First;
    ima.g3.write().patient_position =
        code == Head_First_Prone_Right ? Prone : Postures[(std::abs(code) - 1) % Posture_Count];
    if (std::abs(code) > Posture_Count) ima.image_flags |= Image_Flag::SLICE_ORG_RIGHT;
}

void Set_Rotation(Image_Header& ima, const Entry& entry) {
    using enum Rotation_Direction;
    ima.g4.rotation_direction = entry.integer() > 0 ? Clockwise : Counter_Clockwise;
}

constexpr Key<Image_Header> First_Slice_Keys[] = {
    {"NCOLS", Integer, [](Image_Header& ima, const Entry& e) { ima.x = static_cast<uint16_t>(e.integer()); }},
    {"NROWS", Integer, [](Image_Header& ima, const Entry& e) { ima.y = static_cast<uint16_t>(e.integer()); }},
    {"IROTA", Integer, Set_Rotation},
    {"FVACT", Real, [](Image_Header& ima, const Entry& e) { ima.g4.kvp = e.real(); }},
    {"FCACT", Real, [](Image_Header& ima, const Entry& e) { ima.g4.tube_current = e.real(); }},
    {"PICRAD", Real, [](Image_Header& ima, const Entry& e) { ima.g4.scan_diameter = e.real(); }},
    {"IHITE", Integer, [](Image_Header& ima, const Entry& e) { ima.g4.table_height = e.integer_as_real(); }},
    {"ITILT", Integer, [](Image_Header& ima, const Entry& e) { ima.g4.gantry_tilt = e.integer_as_real(); }},
    {"ISLEW", Integer, [](Image_Header& ima, const Entry& e) { ima.g4.gantry_slew = e.integer_as_real(); }},
    {"IPATOR", Integer, Set_Patient_Position},
};

struct Slice_Place {
    Vect origin;
    int target = 0;
    int ring = 0;
    float couch_offset = 0;

    /// The beam sweeps one of the targets, lettered up to "D", onto one of two detector rings.
    float z() const {
        constexpr float Target_Pitch = 20;
        constexpr float Ring_Pitch = 8;
        return static_cast<float>('D' - target) * Target_Pitch - Target_Pitch + couch_offset +
               Ring_Pitch * static_cast<float>(ring % 2);
    }
};

constexpr Key<Slice_Place> Every_Slice_Keys[] = {
    {"XORG", Real, [](Slice_Place& place, const Entry& e) { place.origin.x = e.real(); }},
    {"YORG", Real, [](Slice_Place& place, const Entry& e) { place.origin.y = e.real(); }},
    {"ELAPSE", Real, [](Slice_Place& place, const Entry& e) { place.origin.t = e.real(); }},
    {"ITARGT", Integer, [](Slice_Place& place, const Entry& e) { place.target = e.integer(); }},
    {"IRING", Integer, [](Slice_Place& place, const Entry& e) { place.ring = e.integer(); }},
    {"INOUT", Integer, [](Slice_Place& place, const Entry& e) { place.couch_offset = e.integer_as_real() / 10; }},
};

// Walking a header.

void Dump_Entry(Window_Handle context, const Entry& entry) {
    if (!Dump_Wanted()) return;
    constexpr Dump_Style Named{.label_width = 6, .before_value = ": \t" MARK_BLUE};
    constexpr Dump_Style Continued{.label_width = 7, .before_value = "\t" MARK_BLUE};
    constexpr int Values_Per_Line = 8;

    const std::string name = entry.name.substr(0, Named.label_width);
    if (entry.type == Text) return Dump_Value(context, Named, name, "%s", entry.text().c_str());
    for (int first = 0; first < entry.count; first += Values_Per_Line) {
        std::string line;
        for (int i = first; i < std::min(first + Values_Per_Line, entry.count); ++i) {
            if (i > first) line += ", ";
            line += entry.type == Integer ? std::to_string(entry.integer(i)) : String_Format("%f", entry.real(i));
        }
        Dump_Value(context, first == 0 ? Named : Continued, first == 0 ? name : "", "%s", line.c_str());
    }
}

enum class Header_Kind { File, Slice };

void Report_Long_Entry(Window_Handle context, Header_Kind kind, int count) {
    Report_Error(context, "%sfile size(=" MARK_BLUE "%d" MARK_BLACK ") > " MARK_BLUE "%d" MARK_BLACK "%s",
                 kind == Header_Kind::File ? "Imatron " : "", count, Most_Values,
                 kind == Header_Kind::File ? "" : " in Imatron header");
}

void Report_Bad_Type(Window_Handle context, Header_Kind kind, const Entry& entry) {
    if (kind == Header_Kind::Slice) {
        Report_Error(context, "reading Imatron header");
        return;
    }
    const char letter = To_Number(entry.type);
    Report_Error(context,
                 "bad data type (=" MARK_BLUE "%c" MARK_BLACK ", tag=" MARK_BLUE "%s" MARK_BLACK ") in File Header",
                 Is_Printable(letter) ? letter : '?', entry.name.c_str());
}

std::optional<Entry> Read_Entry(Window_Handle context, const Header& header, Header_Kind kind, int index) {
    const int64_t at =
        index / Entries_Per_Block * Block_Size + index % Entries_Per_Block * Word_Size * header.entry_words;
    if (!header.table.has(at, Entry_Size)) {
        Report_Error(context, "Imatron entry " MARK_BLUE "%d" MARK_BLACK " lies outside its table", index);
        return std::nullopt;
    }
    const Bytes raw = header.table.sub(at, Entry_Size);
    Entry entry{raw.text(0, Name_Width), static_cast<Value_Type>(raw.get<char>(Type_At)), raw.u16(Count_At)};
    if (entry.count > Most_Values) {
        Report_Long_Entry(context, kind, entry.count);
        entry.count = Most_Values;
    }
    if (Value_Size(entry.type) == 0) {
        Report_Bad_Type(context, kind, entry);
        return std::nullopt;
    }
    if (entry.count == 0) return entry;

    const int64_t values_at = (raw.u16(Word_Index_At) - 1) * Word_Size;
    const int64_t size = entry.count * Value_Size(entry.type);
    if (!header.data.has(values_at, size)) {
        Report_Error(context, "The values of " MARK_BLUE "%s" MARK_BLACK " lie outside the Imatron header",
                     entry.name.c_str());
        return std::nullopt;
    }
    entry.values = header.data.sub(values_at, size);
    return entry;
}

bool Imatron_Read_Header_2(Window_Handle context, Image_Header& ima, const Header& header) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Heading(context, "------ ------ Imatron File Header ------ ------");
    for (int i = 0; i < header.entry_count; ++i) {
        const auto entry = Read_Entry(context, header, Header_Kind::File, i);
        if (!entry) return false;
        Dump_Entry(context, *entry);
        Apply(File_Keys, *entry, ima);
    }
    return true;
}

/// Appends the slice's origin to `org_vect`.
bool Imatron_Read_Slice_Header(Window_Handle context, Image_Header& ima, int slice, const Header& header) {
    Error_Fct(context, Level::Trace_4, "in Imatron_Read_Header_2()");
    if (slice == 0) Dump_Heading(context, "------ ------ Imatron Slice 0 Header ------ ------");
    Slice_Place place;
    for (int i = 0; i < header.entry_count; ++i) {
        const auto entry = Read_Entry(context, header, Header_Kind::Slice, i);
        if (!entry) return false;
        Apply(Every_Slice_Keys, *entry, place);
        if (slice > 0) continue;
        Dump_Entry(context, *entry);
        Apply(First_Slice_Keys, *entry, ima);
    }
    place.origin.z = place.z();
    ima.g1.org_vect.push_back(place.origin);
    return true;
}

void Trace_Directory(Window_Handle context, const Directory& d) {
    constexpr Level Trace = Level::Trace_1;
    Error_Fct(context, Trace, "--> Version: %d", d.version);
    Error_Fct(context, Trace, "--> %d words in header", d.entry_words);
    Error_Fct(context, Trace, "--> DO: pos:%d size:%d", d.own.position, d.own.size);
    Error_Fct(context, Trace, "--> FH: pos:%d size:%d (%d entries)", d.file_table.position, d.file_table.size,
              d.file_entries);
    Error_Fct(context, Trace, "--> FHD: pos:%d size:%d", d.file_data.position, d.file_data.size);
    Error_Fct(context, Trace, "--> SH: pos:%d size:%d (%d entries)", d.slice_table.position, d.slice_table.size,
              d.slice_entries);
    Error_Fct(context, Trace, "--> SHD: size:%d each", d.slice_data_size);
    Error_Fct(context, Trace, "--> SHPT: pos:%d size:%d", d.slice_pointers.position, d.slice_pointers.size);
}

std::optional<Bytes> Read_Area(Input& input, Area area) {
    return input.Read_At(area.position * Block_Size, area.size * Block_Size);
}

/// The table ends at a 0 or with its area.
int Count_Slices(const Bytes& pointers, int most) {
    int count = 0;
    while (count < most && pointers.has(count * Word_Size, Word_Size) && pointers.u16(count * Word_Size) != 0) ++count;
    return count;
}

bool Read_Slice_Headers(Window_Handle context, Input& input, const Directory& directory, Image_Header& ima) {
    const auto table = Read_Area(input, directory.slice_table);
    const auto pointers = table ? Read_Area(input, directory.slice_pointers) : std::nullopt;
    if (!pointers) return false;
    ima.z = static_cast<uint16_t>(Count_Slices(*pointers, ima.z));

    // Slices that all pointed at the same data could make a small file cost any time. A value takes a word at least.
    const int64_t slice_bytes = std::max(directory.slice_data_size * Block_Size, directory.slice_entries * Word_Size);
    if (!input.Require(0, ima.z * slice_bytes)) return false;

    ima.g1.org_vect.clear();
    for (int slice = 0; slice < ima.z; ++slice) {
        const Area area{pointers->u16(slice * Word_Size), directory.slice_data_size};
        Error_Fct(context, Level::Trace_1, "--> sice:%d SHD pos:%d size:%d", slice, area.position, area.size);
        const auto data = Read_Area(input, area);
        if (!data) return false;
        const Header header{*table, *data, directory.slice_entries, directory.entry_words};
        if (!Imatron_Read_Slice_Header(context, ima, slice, header)) return false;
    }
    return true;
}

}  // namespace

bool Imatron_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.image_flags |= Image_Flag::Directions_Given | Image_Flag::Trusted_Pixels;
    ima.z = ima.t = 1;
    ima.g2.pix_swap = Byte_Order::Little;
    ima.modality = Modality::CT;
    ima.scan_type = Scan_Type::Axial;
    ima.g2.intercept = -1000;
    Set_If_Empty(ima.g4.manufacturer, "Imatron");

    auto input = Image_Open(context, ima);
    const auto block = input ? input->Read(Block_Size) : std::nullopt;
    if (!block) return false;
    const Directory directory(*block);
    Trace_Directory(context, directory);

    const auto table = Read_Area(*input, directory.file_table);
    const auto data = table ? Read_Area(*input, directory.file_data) : std::nullopt;
    return data &&
           Imatron_Read_Header_2(context, ima, {*table, *data, directory.file_entries, directory.entry_words}) &&
           Read_Slice_Headers(context, *input, directory, ima) && Image_Set_Offset(context, ima, input->Position());
}

namespace {

using enum Format_Code;

/// Four entries of a field directory: a name, its terminator and a type letter.
bool Is_Imatron_Directory(const Detect_Subject& s) {
    constexpr int Entries[] = {512, 524, 536, 548};
    return std::ranges::all_of(Entries, [&](int at) {
        return Is_Between(s.head.u8(at), 'A', 'Z') && s.head.u8(at + 6) == 0 && Is_One_Of(s.head, at + 7, "IBF");
    });
}

constexpr Format_Row Imatron_Rows[] = {
    {Imatron, Imatron_Read_Header},
};

constexpr Signature Imatron_Signatures[] = {
    {Head::Long, Imatron, 512, "IFHLEN", nullptr, 560},
    {Head::Long, Imatron, 0, "", Is_Imatron_Directory, 560},
};

}  // namespace

constexpr Format_Entry Imatron_Format = {Imatron_Rows, Imatron_Signatures};

}  // namespace pelm
