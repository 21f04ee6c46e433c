#include "formats/other/interfile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>

#include "formats/common/companion.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/keywords.h"
#include "foundation/allocate.h"
#include "foundation/strings.h"
#include "image/header_copy.h"
#include "image/load_scope.h"

namespace pelm {
namespace {

constexpr int32_t Block_Size = 2048;
constexpr const char* Date_Template = "yyyy-mm-dd";
constexpr Dump_Style Style{.label_width = 35, .before_value = " :=" MARK_BLUE " "};

// A few short lines can ask for thousands of records with long arrays in each, and the data file may not be known yet.
// So what they take is charged against an allowance that no honest header comes near.
constexpr int64_t Basic_Allowance = 4 << 20;
constexpr int64_t Allowance_Per_Byte = 1 << 10;
constexpr int64_t Cost_Per_Image = 8;
constexpr int64_t Cost_Per_Text = 40;

/// What lasts from line to line.
struct Scan {
    Header_List& list;
    int64_t allowance;
    size_t group = 0;
    int32_t index = 0;                         ///< of the last key that had one
    std::vector<float> separations = {Unset};  ///< between the slices of each record, in pixels
    size_t groups = 1;                         ///< stated; those past the room make no record
    /// The keys of a frame group past the room, whose images are only counted.
    std::optional<Image_Header> past_room = std::nullopt;
    std::map<size_t, int64_t> images_past_room = {};  ///< of each such group
};

struct Entry : Header_Entry {
    Entry(Window_Handle log, Image_Header& record, Scan& state) : Header_Entry(log, record), scan(state) {}

    Scan& scan;
};

bool Charge(Window_Handle context, Scan& scan, int64_t cost) {
    scan.allowance -= cost;
    return scan.allowance >= 0 || Report_Error(context, "Too many frame groups, images or windows in Interfile header");
}

/// Most keys may be there without a value, which then says nothing.
struct Key {
    std::string_view key;
    void (*apply)(Entry& entry);
    bool takes_empty = false;
};
constexpr bool Even_Empty = true;

void Refuse(Entry& e, const char* what, std::source_location where = std::source_location::current()) {
    Error_Fct(e.context, Level::Trace_4, "File:%s line:%d", Source_File_Name(where), static_cast<int>(where.line()));
    Error_Fct(e.context, Error_Level, "Error: unsupported %s (%s) in Interfile header", what,
              std::string(e.value).c_str());
    const std::string& name = e.scan.list.front().name;
    if (!name.empty()) Error_Fct(e.context, Level::Trace_4, "file %s", name.c_str());
    e.refused = true;
}

// ---- General keys, for the first record ----

constexpr Named_Value<Modality> Modalities[] = {{"nucmed", Modality::NM}};
constexpr Named_Value<Patient_Entry> Entries[] = {
    {"head_in", Patient_Entry::Head_First},
    {"feet_in", Patient_Entry::Feet_First},
};
constexpr Named_Value<Patient_Position> Postures[] = {
    {"prone", Patient_Position::Prone},
    {"supine", Patient_Position::Supine},
};
constexpr Named_Value<Scan_Type> Planes[] = {
    {"Transverse", Scan_Type::Axial},
    {"Coronal", Scan_Type::Coronal},
    {"Sagittal", Scan_Type::Sagittal},
};

void Check_Compression(Entry& e) {
    if (e.value != "none") Refuse(e, "compression");
}

void Check_Encoding(Entry& e) {
    if (e.value != "none") Refuse(e, "encoding");
}

/// "hh:mm:ss" or "hhmmss".
void Set_Study_Time(Entry& e) {
    const size_t step = e.value.size() > 5 && e.value[5] == ':' ? 3 : 2;
    const auto part = [&](size_t at, size_t width) {
        return To_Int(e.value.substr(std::min(at, e.value.size()), width));
    };
    Pelm_Time_Set(e.ima.g1.study_time, part(0, 2), part(step, 2), part(2 * step, std::string_view::npos));
}

/// A byte order that the key names is stated, as the number format states the sign: each is believed without the other.
/// Without the key the format's own default, big-endian, is stated. Writers differ in the case of the value.
void Set_Byte_Order(Entry& e) {
    const bool is_little = Equal_No_Case(e.value, "LITTLEENDIAN");
    e.ima.g2.pix_swap = is_little ? Byte_Order::Little : Byte_Order::Big;
    if (!is_little && !Equal_No_Case(e.value, "BIGENDIAN")) e.ima.image_flags &= ~Image_Flag::Stated_Order;
}

void Set_Separation(Entry& e) { e.scan.separations.front() = e.Real(); }

constexpr Key General_Keys[] = {
    {"imaging modality", [](Entry& e) { Set_Named_Value(e.ima.modality, Modalities, e.value); }},
    {"originating system", [](Entry& e) { Set_If_Empty(e.ima.g4.model, e.value); }},
    {"original institution", [](Entry& e) { Set_If_Empty(e.ima.g3.write().hospital_name, e.value); }},
    {"contact person", [](Entry& e) { Make_Pelm_Name_From_Str(e.ima.g3.write().radiologist_name, e.value); }},
    {"data description", [](Entry& e) { Set_If_Empty(e.ima.g3.write().comments[0], e.value); }},
    {"data starting block", [](Entry& e) { e.Set_Offset(e.ima.ima_offset, Block_Size); }},
    {"data offset in bytes", [](Entry& e) { e.Set_Offset(e.ima.ima_offset); }},
    {"name of data file", [](Entry& e) { e.Require(Image_Set_Named_Data_File(e.context, e.ima, e.value)); }},
    {"patient name", [](Entry& e) { Make_Pelm_Name_From_Str(e.ima.g3.write().patient_name, e.value); }},
    {"patient id", [](Entry& e) { Set_If_Empty(e.ima.g3.write().patient_ID, e.value); }},
    {"patient dob", [](Entry& e) { Pelm_Date_Set_Str(e.ima.g3.write().birth_date, e.value, Date_Template); }},
    {"patient sex", [](Entry& e) { e.ima.g3.write().patient_sex = Sex_From_Text(e.value); }},
    {"study id", [](Entry& e) { Set_If_Empty(e.ima.g1.study_ID, e.value); }},
    {"exam type", [](Entry& e) { Set_If_Empty(e.ima.g1.study_comment, e.value); }},
    {"data compression", Check_Compression},
    {"data encode", Check_Encoding},
    {"total number of images", [](Entry& e) { e.Set_Size(e.ima.z); }, Even_Empty},
    {"study date", [](Entry& e) { Pelm_Date_Set_Str(e.ima.g1.study_date, e.value, Date_Template); }},
    {"study time", Set_Study_Time},
    {"imagedata byte order", Set_Byte_Order, Even_Empty},
    {"study duration (sec)", [](Entry& e) { e.ima.g4.scan_time = e.Real(); }, Even_Empty},
    {"patient orientation", [](Entry& e) { Set_Named_Value(e.ima.g3.write().patient_entry, Entries, e.value); }},
    {"patient rotation", [](Entry& e) { Set_Named_Value(e.ima.g3.write().patient_position, Postures, e.value); }},
    {"filter name", [](Entry& e) { Set_If_Empty(e.ima.g4.filter, e.value); }},
    {"slice orientation", [](Entry& e) { Set_Named_Value(e.ima.scan_type, Planes, e.value); }},
    {"slice thickness (pixels)", [](Entry& e) { e.ima.g1.voxel_size.z = e.Real(); }, Even_Empty},
    {"centre-centre slice separation (pixels)", Set_Separation, Even_Empty},
    {"center-center slice separation (pixels)", Set_Separation, Even_Empty},
};

// ---- Keys of the current frame group ----

void Set_Energy_Window_Count(Entry& e) {
    const auto count = e.Int<uint16_t>();
    e.Require(Charge(e.context, e.scan, count * Cost_Per_Text));
    if (e.refused) return;

    Image_NM_Info& nm = e.ima.g4.nm.write();
    nm.energy_window_count = count;
    nm.energy_window_name.assign(count, {});
    nm.energy_window_lower_limit.assign(count, 0);
    nm.energy_window_upper_limit.assign(count, 0);
}

template <class T, class Value>
void Set_Indexed(const Entry& e, std::vector<T>& windows, const Value& value) {
    if (e.scan.index >= 1 && e.scan.index <= std::ssize(windows)) windows[e.scan.index - 1] = static_cast<T>(value);
}

void Add_Correction(Entry& e, const char* term) {
    if (e.value.starts_with('Y')) e.ima.g4.nm.write().image_correction.emplace_back(term);
}

bool Is_Axis(int32_t index) { return index >= 1 && index <= 3; }

void Set_Matrix_Size(Entry& e) {
    uint16_t* const sizes[] = {&e.ima.x, &e.ima.y, &e.ima.z};
    if (Is_Axis(e.scan.index)) e.Set_Size(*sizes[e.scan.index - 1]);
}

void Set_Scaling_Factor(Entry& e) {
    if (Is_Axis(e.scan.index)) e.ima.g1.spacing[e.scan.index - 1] = e.Real();
}

/// A short float is IEEE's, of 4 bytes.
void Set_Number_Format(Entry& e) {
    const bool is_float = Equal_No_Case(e.value, "short float");
    e.ima.g2.pix_signed = Equal_No_Case(e.value, "signed integer");
    if (!e.ima.g2.pix_signed && !is_float && !Equal_No_Case(e.value, "unsigned integer"))
        return Refuse(e, "pixel size");
    e.ima.g2.pix_kind = is_float ? Pixel_Kind::Float_IEEE : Pixel_Kind::Integer;
    e.ima.image_flags |= Image_Flag::Stated_Sign;
}

void Set_Bytes_Per_Pixel(Entry& e) {
    const auto bits = Saturate<uint16_t>(int64_t{e.Int()} * 8);
    Image_Set_Bits(e.ima, bits, bits, e.ima.g2.pix_signed);
}

void Make_Dynamic(Entry& e) {
    Image_Header& ima = e.ima;
    ima.z = 1;
    e.Set_Size(ima.t);
    e.Require(Charge(e.context, e.scan, ima.t * Cost_Per_Image));
    if (e.refused) return;

    Image_NM_Info& nm = ima.g4.nm.write();
    nm.image_type_3 = "DYNAMIC";
    ima.g1.temporal_positions = ima.t;
    const auto all_in_first = [&](std::vector<uint16_t>& per_image, uint16_t& count) {
        if (!per_image.empty()) return;
        count = std::max<uint16_t>(count, 1);
        per_image.assign(ima.t, 1);
    };
    all_in_first(nm.energy_window_vector, nm.energy_window_count);
    all_in_first(nm.detector_vector, nm.detector_count);
    all_in_first(nm.phase_vector, nm.phase_count);
    if (nm.time_slice_vector.empty()) {
        nm.time_slice_vector.resize(ima.t);
        std::iota(nm.time_slice_vector.begin(), nm.time_slice_vector.end(), uint16_t{1});
    }
}

void Set_Image_Duration(Entry& e) {
    const double milliseconds = To_Double(e.value) * 1000;
    e.ima.g1.frame_time = static_cast<float>(milliseconds);
    e.ima.g4.nm.write().frame_duration = {Saturate<int32_t>(std::round(milliseconds))};
}

void Set_Pause_Between_Images(Entry& e) {
    Image_Header& ima = e.ima;
    const float period = ima.g1.frame_time + 1000 * e.Real();
    ima.g4.scan_time = period / 1000 * static_cast<float>(ima.t);
    if (e.Real() == 0) return;

    e.Require(Charge(e.context, e.scan, ima.t * Cost_Per_Image));
    if (e.refused) return;
    ima.g1.frame_time_vector.resize(ima.t);
    for (size_t i = 0; i < ima.t; ++i) ima.g1.frame_time_vector[i] = period * static_cast<float>(i);
}

void Choose_Frame_Group(Entry& e) {
    const int32_t number = e.Int();
    Scan& scan = e.scan;
    e.Require((number >= 1 && number <= std::ssize(scan.list)) ||
              (number >= 1 && static_cast<size_t>(number) <= scan.groups) ||
              Report_Error(e.context, "Invalid frame group number (%d) in Interfile header", number));
    if (e.refused) return;
    scan.group = static_cast<size_t>(number - 1);
    if (scan.group < scan.list.size()) {
        scan.list[scan.group].g1.series_num = number;
        return;
    }
    scan.past_room.emplace();
    e.Require(Pelm_Image_Copy_Header(e.context, *scan.past_room, scan.list.front()));
    scan.images_past_room[scan.group] = 1;
}

constexpr Key Frame_Group_Keys[] = {
    {"number of energy windows", Set_Energy_Window_Count},
    {"energy window []", [](Entry& e) { Set_Indexed(e, e.ima.g4.nm.write().energy_window_name, e.value); }},
    {"energy window lower level []",
     [](Entry& e) { Set_Indexed(e, e.ima.g4.nm.write().energy_window_lower_limit, e.Int()); }, Even_Empty},
    {"energy window upper level []",
     [](Entry& e) { Set_Indexed(e, e.ima.g4.nm.write().energy_window_upper_limit, e.Int()); }, Even_Empty},
    {"flood corrected", [](Entry& e) { Add_Correction(e, "UNIF"); }},
    {"decay corrected", [](Entry& e) { Add_Correction(e, "DECY"); }},
    {"frame group number", Choose_Frame_Group, Even_Empty},
    {"matrix size []", Set_Matrix_Size, Even_Empty},
    {"number format", Set_Number_Format},
    {"number of bytes per pixel", Set_Bytes_Per_Pixel, Even_Empty},
    {"scaling factor (mm/pixel) []", Set_Scaling_Factor, Even_Empty},
    {"number of images this frame group", Make_Dynamic, Even_Empty},
    {"image duration (sec)", Set_Image_Duration, Even_Empty},
    {"pause between images (sec)", Set_Pause_Between_Images},
    {"pause between frame groups (sec)", [](Entry& e) { e.ima.g4.scan_time += e.Real(); }},
};

// ---- The list ----

int64_t Cost_Of_Copy(const Image_Header& ima) {
    const Image_NM_Info& nm = *ima.g4.nm;
    const int64_t images = Saturate<uint16_t>(Image_Frame_Count(ima)) + std::ssize(nm.time_slice_vector) +
                           std::ssize(ima.g1.frame_time_vector);
    const int64_t texts = std::ssize(nm.energy_window_name) + std::ssize(nm.image_correction);
    return int64_t{sizeof ima} + images * Cost_Per_Image + texts * Cost_Per_Text;
}

/// Not by `Pelm_Image_Header_Adjust_NbSlices`, which would take the images of the first record for the groups.
bool Set_Frame_Group_Count(Window_Handle context, Scan& scan, int32_t count) {
    if (count < 1) return Report_Error(context, "Invalid number of frame groups (%d) in Interfile header", count);
    // Each group holds an image at least, so those past the room are only counted.
    scan.groups = static_cast<size_t>(count);
    count = static_cast<int32_t>(std::min<int64_t>(count, std::max<int64_t>(Load_Scope::Room(), 1)));
    Header_List& list = scan.list;
    const int64_t copies = std::max<int64_t>(count - std::ssize(list), 0);
    if (!Charge(context, scan, Checked_Product({copies, Cost_Of_Copy(list.front())}).value_or(INT64_MAX))) return false;

    while (std::ssize(list) < count) {
        if (!Pelm_Image_Header_Append_Copy(context, list)) return false;
    }
    for (; std::ssize(list) > count; list.pop_back()) Pelm_Image_Free_Header(context, list.back());
    scan.separations.resize(list.size(), scan.separations.front());
    scan.group = std::min(scan.group, list.size() - 1);
    return true;
}

/// The unit of slice distances. Interfile leaves open which side of an oblong pixel it means; real files use the mean.
float Pixel_Length(const Vect& spacing) {
    const auto is_given = [](float side) { return Is_Set(side) && side != 0; };
    if (!is_given(spacing.x)) return 1;
    return is_given(spacing.y) ? std::midpoint(std::abs(spacing.x), std::abs(spacing.y)) : std::abs(spacing.x);
}

void Convert_Slice_Distances(Image_Group_Study& g1, float separation) {
    const float unit = Pixel_Length(g1.spacing);
    if (Is_Set(g1.voxel_size.z)) g1.voxel_size.z *= unit;
    if (Is_Set(separation) && !Is_Set(g1.spacing.z)) g1.spacing.z = separation * unit;
}

/// The frame groups follow one another in the data file.
bool Place_Records(Window_Handle context, Header_List& list, int64_t header_size) {
    int64_t offset = list.front().ima_offset;
    for (Image_Header& ima : list) {
        if (!Image_Set_Offset(context, ima, offset)) return false;
        if (Image_Data_In_Header_Input(ima) && offset < header_size)
            return Report_Error(context, "No data file in Interfile header");

        const auto size = Checked_Product({ima.x, ima.y, ima.z, ima.t, ima.g2.pix_store / 8});
        offset += Saturate<uint32_t>(size.value_or(INT64_MAX));
    }
    return true;
}

// ---- Lines ----

/// Takes the digits out of every "[2]", and leaves the last such number in `index`.
std::string Without_Indexes(std::string_view key, int32_t& index) {
    std::string plain;
    for (size_t open = key.find('['); open != std::string_view::npos; open = key.find('[')) {
        plain += key.substr(0, open + 1);
        key.remove_prefix(open + 1);
        const std::string_view digits = key.substr(0, key.find_first_not_of("0123456789"));
        index = To_Int(digits);
        key.remove_prefix(digits.size());
    }
    return plain.append(key);
}

std::optional<Key_Value> Split_Line(std::string_view line, int32_t& index) {
    line = line.substr(0, std::min(line.find(';'), line.find('\0')));
    if (line.starts_with('!')) line.remove_prefix(1);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    return Key_Value{Without_Indexes(Trim(line.substr(0, colon)), index),
                     String_Trim(line.substr(std::min(colon + 2, line.size())))};
}

bool Apply_Key(Window_Handle context, Scan& scan, std::string_view name, std::string_view value) {
    // This one moves the records, so no entry may hold one meanwhile.
    if (name == "number of frame groups") return value.empty() || Set_Frame_Group_Count(context, scan, To_Int(value));

    const Key* general = Find_Keyword(General_Keys, name);
    const Key* key = general ? general : Find_Keyword(Frame_Group_Keys, name);
    if (!key || (value.empty() && !key->takes_empty)) return true;

    const bool is_past_room = !general && scan.group >= scan.list.size();
    Entry entry(context, is_past_room ? *scan.past_room : scan.list[general ? 0 : scan.group], scan);
    entry.value = value;
    key->apply(entry);
    if (is_past_room) scan.images_past_room[scan.group] = Image_Frame_Count(*scan.past_room);
    return !entry.refused;
}

bool Interfile_Read_Header_2(Window_Handle context, Input& input, Header_List& list) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Heading(context, "------ ------ Interfile Header ------ ------");

    Scan scan{list, Basic_Allowance + Allowance_Per_Byte * input.Size()};
    Line_Reader lines(input);
    while (const auto line = lines.Next()) {
        const auto pair = Split_Line(*line, scan.index);
        if (!pair) continue;
        Dump_Value(context, Style, pair->key, "%s", pair->value.c_str());
        const std::string name = To_Lower(pair->key);
        if (name == "end of interfile") break;
        if (!Apply_Key(context, scan, name, pair->value)) return false;
    }
    if (lines.Failed()) return false;

    for (size_t i = 0; i < list.size(); ++i) Convert_Slice_Distances(list[i].g1, scan.separations[i]);
    // The byte order is the file's, even where its key follows the line that made the groups.
    const Byte_Order order = list.front().g2.pix_swap;
    const Image_Flag stated = list.front().image_flags & Image_Flag::Stated_Order;
    for (Image_Header& ima : list) {
        ima.g2.pix_swap = order;
        ima.image_flags = (ima.image_flags & ~Image_Flag::Stated_Order) | stated;
    }
    if (scan.groups > list.size()) {
        // A group that no key describes holds one image.
        int64_t images = static_cast<int64_t>(scan.groups) - std::ssize(list) - std::ssize(scan.images_past_room);
        for (const Image_Header& ima : list) images += Image_Frame_Count(ima);
        for (const auto& [group, count] : scan.images_past_room) images += count;
        static_cast<void>(Images_That_Fit(context, images));  // the loader keeps the images of the groups that fit
    }
    Dump_Rule(context);
    return true;
}

}  // namespace

bool Interfile_Read_Header(Window_Handle context, Header_List& list) {
    Trace_Entry(context, Level::Trace_3);
    Image_Header& first = list.front();
    first.z = first.t = 1;
    first.g2.pix_swap = Byte_Order::Big;
    first.image_flags |= Image_Flag::Stated_Order;
    auto input = Image_Open(context, list.front());
    return input && Interfile_Read_Header_2(context, *input, list) && Place_Records(context, list, input->Position());
}

namespace {

using enum Format_Code;

bool Refuse_Compressed_Interfile(Window_Handle context, Image_Header& ima) {
    return Refuse_Compressed(context, ima, "Interfile");
}

constexpr Format_Row Interfile_Rows[] = {
    {Interfile_3_2},
    {Interfile_3_3, Interfile_Read_Header, Refuse_Compressed_Interfile},
};

constexpr Signature Interfile_Signatures[] = {
    {Head::Short, Interfile_3_3, 0, "INTERFILE"},
    {Head::Short, Interfile_3_3, 1, "INTERFILE"},
};

}  // namespace

constexpr Format_Entry Interfile_Format = {Interfile_Rows, Interfile_Signatures};

}  // namespace pelm
