#include "formats/vendors/adac.h"

#include <algorithm>
#include <cmath>

#include "formats/common/checks.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/tables.h"
#include "foundation/allocate.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/orientation.h"

namespace pelm {
namespace {

constexpr std::string_view File_Start = "adac01";
constexpr int Entry_Count_At = 6;
constexpr int Entries_At = 10;

constexpr int Entry_Size = 6;
constexpr int Type_At = 2;
constexpr int Value_Offset_At = 4;
constexpr int Longest_Text = 79;

constexpr float Pixel_Size = 6.4F;
constexpr float Half_Energy_Window = 14;

struct Block_Layout {
    int entries;
    int size;
};
constexpr Block_Layout Block_Layouts[] = {{10, 128}, {65, 1664}, {88, 2048}};

enum class Value_Type : uint8_t { String, Short, Int, Float };
constexpr const char* Type_Labels[] = {"(string)", "(short) ", "(int)   ", "(float) "};
constexpr int Type_Sizes[] = {1, 2, 4, 4};

enum class Key : uint16_t {
    Patient_Name = 1,
    Patient_ID = 2,
    Sex = 3,
    Age = 4,
    Weight = 6,
    Series_Date = 7,
    Series_Time = 8,
    Study_Name = 9,
    Description = 10,
    Referring_Physician = 11,
    Physician_Of_Record = 12,
    Modality = 13,
    Hospital = 14,
    Study_Time = 16,
    Image_Type = 17,
    Image_ID = 18,
    Model = 19,
    Collimator = 21,
    Software_Version = 22,
    Radionuclide = 23,
    Energy_Centre = 28,
    Posture = 36,
    Columns = 39,
    Rows = 40,
    Frames = 41,
    Counts = 45,
    Frame_Duration = 46,
    Nominal_Interval = 50,
    Intervals_Acquired = 52,
    Start_Angle = 57,
    Scan_Angle = 58,
    Kernel = 70,
    Series_Number = 83,
    More_Headers = 86,
    Birth_Date = 109,
    Entry_Direction = 110,
    Low_RR = 112,
    High_RR = 113,
};

struct Key_Label {
    Key key;
    const char* label;
};
constexpr Key_Label Key_Labels[] = {
    {Key::Patient_Name, "patient name"},
    {Key::Patient_ID, "patient ID"},
    {Key::Sex, "patient sex"},
    {Key::Age, "patient age"},
    {Key::Weight, "patient weight"},
    {Key::Series_Date, "series date"},
    {Key::Series_Time, "series time"},
    {Key::Study_Name, "study name"},
    {Key::Description, "study/series desc"},
    {Key::Referring_Physician, "ref. physician name"},
    {Key::Physician_Of_Record, "physician of record"},
    {Key::Modality, "modality ?"},
    {Key::Hospital, "hosp. name"},
    {Key::Study_Time, "study time"},
    {Key::Image_Type, "image type"},
    {Key::Image_ID, "image ID"},
    {Key::Model, "model name"},
    {Key::Collimator, "colimator grid name"},
    {Key::Software_Version, "software version"},
    {Key::Radionuclide, "radionuclide"},
    {Key::Energy_Centre, "energy window cent ?"},
    {Key::Posture, "patient pos"},
    {Key::Columns, "x resolution"},
    {Key::Rows, "y resolution"},
    {Key::Frames, "z resolution"},
    {Key::Counts, "counts accumulated"},
    {Key::Frame_Duration, "frame duration"},
    {Key::Nominal_Interval, "nominal interval *"},
    {Key::Intervals_Acquired, "interval acquired *"},
    {Key::Start_Angle, "start angle"},
    {Key::Scan_Angle, "scan angle"},
    {Key::Kernel, "convolution kernel"},
    {Key::Series_Number, "series num"},
    {Key::More_Headers, "more headers"},
    {Key::Birth_Date, "patient DoB"},
    {Key::Entry_Direction, "patient pos"},
    {Key::Low_RR, "Low  R-R Value"},
    {Key::High_RR, "High  R-R Value"},
};

/// At most one of the three values is set, by the type.
struct Entry {
    Key key;
    Value_Type type;
    std::string text;
    int32_t integer = 0;
    float real = 0;

    bool Has_Known_Type() const { return type <= Value_Type::Float; }
    bool empty() const { return text.empty() && integer == 0 && real == 0; }

    // For keys that take a number of either kind.
    int32_t Whole() const { return type == Value_Type::Float ? Saturate<int32_t>(real) : integer; }
    float Number() const { return type == Value_Type::Float ? real : static_cast<float>(integer); }
};

/// What the blocks say that has no field, or that settles a field only once they are all read.
struct Acquisition {
    int block_index = 0;
    int32_t further_blocks = 0;
    int32_t x = 0, y = 0, z = 1, t = 1;
    int32_t first_count = 0;
    int64_t count_sum = 0;
    int32_t frame_duration = 0;
    int32_t intervals = 0;
    float start_angle = 0;
    float scan_angle = 0;
    int32_t energy_centre = 140;
    bool gated = false;
    bool reconstructed = false;
    bool has_radionuclide = false;
    bool has_start_angle = false;
};

// ---- Blocks ----

/// Nothing when the value lies outside the block.
std::optional<Entry> Read_Entry(Window_Handle context, const Bytes& block, int index) {
    const Bytes fields = block.sub(Entries_At + index * Entry_Size, Entry_Size);
    Entry entry{Key{fields.u16(0)}, Value_Type{fields.u8(Type_At)}};
    const int at = fields.u16(Value_Offset_At);
    Error_Fct(context, Level::Trace_2, "[%2d] id:%04X type:%d add:%04X", index, To_Number(entry.key),
              To_Number(entry.type), at);
    if (!entry.Has_Known_Type()) return entry;
    if (!block.has(at, Type_Sizes[To_Number(entry.type)])) {
        Report_Warning(context, "The value of key %d lies outside its header", To_Number(entry.key));
        return std::nullopt;
    }

    switch (entry.type) {
        case Value_Type::String: entry.text = block.text(at, std::min<int64_t>(Longest_Text, block.size() - at)); break;
        case Value_Type::Short: entry.integer = block.i16(at); break;
        case Value_Type::Int: entry.integer = block.i32(at); break;
        case Value_Type::Float: entry.real = block.f32(at); break;
    }
    return entry;
}

void Dump_Entry(Window_Handle context, const Entry& entry, bool is_first_block) {
    if (!Dump_Wanted() || !entry.Has_Known_Type()) return;
    const auto* known = Find_Row(Key_Labels, entry.key, &Key_Label::key);
    const char* label = known ? known->label : "?";
    if (entry.key == Key::Frames && !is_first_block) label = "t resolution";

    const std::string value = entry.type == Value_Type::String  ? '"' + entry.text + '"'
                              : entry.type == Value_Type::Float ? String_Format("%.4f", entry.real)
                                                                : std::to_string(entry.integer);
    Error_Fct(context, Header_Dump_Level, MARK_BLUE "%20s" MARK_BLACK " %04X " MARK_GREEN "%s" MARK_BLACK " = %s",
              label, To_Number(entry.key), Type_Labels[To_Number(entry.type)], value.c_str());
}

/// Two characters in base 34, from "00" for series 1.
int32_t Series_Number(std::string text) {
    text.resize(2);
    const auto digit = [](char c) { return Is_Digit(c) ? c - '0' : c - 'a' + 10; };
    return 34 * digit(text[0]) + digit(text[1]) + 1;
}

void Map_Patient(const Entry& entry, Image_Header& ima) {
    Image_Group_Patient& g3 = ima.g3.write();
    Image_NM_Info& nm = ima.g4.nm.write();
    const std::string& text = entry.text;
    switch (entry.key) {
        case Key::Patient_Name: Make_Pelm_Name_From_Str(g3.patient_name, text); break;
        case Key::Patient_ID: Set_If_Empty(g3.patient_ID, text); break;
        case Key::Sex: g3.patient_sex = text[0]; break;
        case Key::Age: g3.age_years = Saturate<uint16_t>(entry.Whole()); break;
        case Key::Weight: g3.patient_weight = static_cast<float>(entry.integer); break;
        case Key::Birth_Date: Pelm_Date_Set_Str(g3.birth_date, text, "yyyymmdd"); break;
        case Key::Referring_Physician: Make_Pelm_Name_From_Str(g3.referring_physician, text); break;
        case Key::Hospital: Set_If_Empty(g3.hospital_name, text); break;
        case Key::Posture:
            g3.patient_position = text == "SUPINE" ? Patient_Position::Supine : Patient_Position::Prone;
            Set_If_Empty(nm.patient_orientation.original_name, "recumbent");
            Set_If_Empty(nm.patient_orientation_modif.original_name, text == "SUPINE" ? "supine" : "prone");
            break;
        case Key::Entry_Direction:
            if (text != "H" && text != "F") break;
            g3.patient_entry = text == "H" ? Patient_Entry::Head_First : Patient_Entry::Feet_First;
            Set_If_Empty(nm.patient_gantry_relationship.original_name, text == "H" ? "head-first" : "feet-first");
            break;
        default: break;
    }
}

void Map_Study(const Entry& entry, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    Image_Group_Equipment& g4 = ima.g4;
    const std::string& text = entry.text;
    const auto set_interval = [&](std::vector<int32_t>& field) {
        g4.nm.write().RR_interval_count = 1;
        field = {entry.Whole()};
    };
    switch (entry.key) {
        case Key::Series_Date: Pelm_Date_Set_Str(g1.series_date, text, "yyyymmdd"); break;
        case Key::Series_Time: Pelm_Time_Set_Str(g1.series_time, text, "hh:mm:ss"); break;
        case Key::Study_Time: Pelm_Time_Set_Str(g1.study_time, text, "hh:mm:ss"); break;
        case Key::Series_Number: g1.series_num = Series_Number(text); break;
        case Key::Description:
            for (std::string* field : {&g1.study_ID, &g1.study_comment, &g1.series_comment}) Set_If_Empty(*field, text);
            break;
        case Key::Modality:
            if (text == "NM") ima.modality = Modality::NM;
            break;
        case Key::Image_Type:
            if (text == "SP") ima.modality = Modality::SC;
            break;
        case Key::Image_ID:
            Set_If_Empty(g1.image_comment, text);
            Set_If_Empty(g4.scan_protocol, text);
            break;
        case Key::Model: Set_If_Empty(g4.model, text); break;
        case Key::Collimator: Set_If_Empty(g4.collimator_name, text); break;
        case Key::Software_Version: Set_If_Empty(g4.software_version, text); break;
        case Key::Radionuclide: Set_If_Empty(g4.nm.write().radionuclide.original_name, text); break;
        case Key::Kernel: Set_If_Empty(g4.convolution_kernel, text); break;
        case Key::Nominal_Interval: set_interval(g4.nm.write().nominal_interval); break;
        case Key::Low_RR: set_interval(g4.nm.write().low_RR_value); break;
        case Key::High_RR: set_interval(g4.nm.write().high_RR_value); break;
        default: break;
    }
}

void Map_Acquisition(const Entry& entry, Acquisition& scan) {
    const bool is_first = scan.block_index == 0;
    switch (entry.key) {
        case Key::Columns: scan.x = entry.Whole(); break;
        case Key::Rows: scan.y = entry.Whole(); break;
        case Key::Frames: (is_first ? scan.z : scan.t) = entry.Whole(); break;
        case Key::Counts:
            if (is_first) scan.first_count = Saturate<int32_t>(entry.real);
            if (!is_first) scan.count_sum += Saturate<int32_t>(entry.real);
            break;
        case Key::Energy_Centre: scan.energy_centre = entry.integer; break;
        case Key::Intervals_Acquired: scan.intervals = entry.Whole(); break;
        case Key::Radionuclide: scan.has_radionuclide = true; break;
        case Key::Start_Angle: scan.has_start_angle = true; break;
        case Key::Kernel: scan.reconstructed = true; break;
        case Key::Low_RR: scan.gated = true; break;
        default: break;
    }
    if (!is_first) return;
    if (entry.key == Key::Frame_Duration) scan.frame_duration = entry.integer;
    if (entry.key == Key::Start_Angle) scan.start_angle = entry.Number();
    if (entry.key == Key::Scan_Angle) scan.scan_angle = entry.Number();
    if (entry.key == Key::More_Headers) scan.further_blocks = entry.Whole();
}

/// Leaves the input behind the block.
bool ADAC_Read_Header_Block(Window_Handle context, Input& input, Acquisition& scan, Image_Header& ima) {
    Dump_Heading(context, String_Format("------ ------ ADAC header[%d] ------ ------" MARK_BLUE, scan.block_index));
    const int64_t start = input.Position();
    const auto head = input.Read(Entries_At, Byte_Order::Big);
    if (!head) return false;
    if (!head->matches(0, File_Start)) {
        return Report_Error(context, "Reading header (str=%6.6s)", head->text(0, File_Start.size()).c_str());
    }
    const int count = head->u16(Entry_Count_At);
    const auto* layout = Find_Row(Block_Layouts, count, &Block_Layout::entries);
    if (!layout) return Report_Error(context, "Unkown header type (0x%02X)", count);
    const auto block = input.Read_At(start, layout->size, Byte_Order::Big);
    if (!block) return false;

    for (int index = 0; index < count; ++index) {
        const auto entry = Read_Entry(context, *block, index);
        if (!entry || (entry->Has_Known_Type() && entry->empty())) continue;
        if (entry->key == Key::Image_ID && entry->text == "AutoQUANT Result") {
            return Report_Error(context, "Not an image file (%s)", entry->text.c_str());
        }
        Map_Patient(*entry, ima);
        Map_Study(*entry, ima);
        Map_Acquisition(*entry, scan);
        Dump_Entry(context, *entry, scan.block_index == 0);
    }
    ++scan.block_index;
    return true;
}

// ---- The acquisition ----

bool Set_Size(Window_Handle context, const Acquisition& scan, Image_Header& ima) {
    return Image_Set_Size(context, ima, scan.x, scan.y, scan.z, scan.t) && Require_Nonzero_Size(context, ima);
}

/// A gated study has a further block for each view or time slot.
void Count_Gated_Frames(Acquisition& scan) {
    if (scan.z == 1) {
        scan.z = std::exchange(scan.t, scan.further_blocks);
    } else if (!scan.reconstructed && scan.further_blocks > 1) {
        scan.z = scan.further_blocks;
    }
}

/// An entry for each image: 1 to `count` over and over, each number `repeats` times in a row.
std::vector<uint16_t> Counting(const Image_Header& ima, int64_t count, int64_t repeats = 1) {
    std::vector<uint16_t> entries(static_cast<size_t>(Image_Frame_Count(ima)));
    for (int64_t i = 0; i < std::ssize(entries); ++i) entries[i] = Saturate<uint16_t>(i / repeats % count + 1);
    return entries;
}

void Describe_Frames(const Acquisition& scan, Image_Header& ima) {
    Image_NM_Info& nm = ima.g4.nm.write();
    nm.image_type_3 = std::string(scan.reconstructed ? "RECON " : "") + (scan.gated ? "GATED " : "") + "TOMO";
    nm.image_type_4 = "EMISSION";

    if (scan.reconstructed) {
        const int64_t slices = scan.gated ? ima.z : Image_Frame_Count(ima);
        nm.slice_vector = Counting(ima, slices);
        nm.slice_count = Saturate<uint16_t>(slices);
        ima.g1.voxel_size.z = ima.g1.spacing.z = Pixel_Size;
    } else {
        nm.energy_window_vector = nm.detector_vector = nm.rotation_vector = Counting(ima, 1);
        nm.angular_view_vector = Counting(ima, ima.z, scan.gated ? ima.t : 1);
    }
    if (!scan.gated) return;

    // Slices run fastest in a volume, time slots in a set of views.
    nm.time_slot_vector = Counting(ima, ima.t, scan.reconstructed ? ima.z : 1);
    nm.time_slot_count = ima.t;
    nm.time_slot_time.assign(ima.t, static_cast<float>(int64_t{scan.intervals} * scan.frame_duration));
    nm.RR_interval_vector = Counting(ima, 1);
    nm.interval_acquired = {scan.intervals};
    if (!scan.reconstructed) nm.rotation_count = 1;
}

void Describe_Rotation(const Acquisition& scan, Image_Header& ima) {
    const float start = scan.start_angle - (ima.g3->patient_position == Patient_Position::Supine ? 90.0F : 0.0F);
    const float angle = start * Radians_Per_Degree;
    ima.g1.direction_h = {-std::sin(angle), std::cos(angle), 0};
    ima.g1.direction_v = {0, 0, ima.g3->patient_entry == Patient_Entry::Head_First ? 1 : -1};

    Image_NM_Info& nm = ima.g4.nm.write();
    nm.rotation_count = 1;
    nm.start_angle = {start};
    nm.scan_arc = {scan.scan_angle};
    nm.frame_duration = {scan.frame_duration};
    nm.angular_step = {scan.scan_angle / static_cast<float>(ima.z)};
    nm.nb_frame_in_rotation = {ima.z};
}

void Describe_Acquisition(const Acquisition& scan, Image_Header& ima) {
    Image_NM_Info& nm = ima.g4.nm.write();
    Describe_Frames(scan, ima);
    ima.g4.scan_time = static_cast<float>(scan.frame_duration);
    if (scan.has_start_angle) Describe_Rotation(scan, ima);
    if (scan.has_radionuclide) {
        if (!nm.radionuclide.original_name.empty()) nm.energy_window_name = {nm.radionuclide.original_name};
        nm.energy_window_lower_limit = {static_cast<float>(scan.energy_centre) - Half_Energy_Window};
        nm.energy_window_upper_limit = {static_cast<float>(scan.energy_centre) + Half_Energy_Window};
    }
    if (nm.RR_interval_count != 0) nm.frame_time = {ima.g4.scan_time};
    nm.counts_accumulated = Saturate<int32_t>(std::max<int64_t>(scan.first_count, scan.count_sum));
    ima.g1.images_in_acquisition = Saturate<uint16_t>(Image_Frame_Count(ima));
    ima.g4.rotation_direction = ima.g3->patient_entry == Patient_Entry::Head_First
                                    ? Rotation_Direction::Clockwise
                                    : Rotation_Direction::Counter_Clockwise;
}

}  // namespace

bool ADAC_Read_Header(Window_Handle context, Header_List& list) {
    Trace_Entry(context, Level::Trace_3);
    Image_Header& ima = list.front();
    ima.modality = Modality::OT;
    ima.g4.manufacturer = "ADAC";
    ima.g4.detector_motion = "STEP AND SHOOT";
    ima.g4.nm.write().energy_window_count = ima.g4.nm.write().detector_count = 1;
    ima.g1.voxel_size.x = ima.g1.voxel_size.y = Pixel_Size;

    Acquisition scan;
    auto input = Image_Open(context, ima);
    if (!input || !ADAC_Read_Header_Block(context, *input, scan, ima) || !Set_Size(context, scan, ima)) return false;
    if (scan.further_blocks == 0) return Report_Error(context, "The header has no \"more headers\" entry");

    while (scan.further_blocks > 1 && scan.block_index <= scan.further_blocks) {
        if (!ADAC_Read_Header_Block(context, *input, scan, ima)) return false;
    }
    if (scan.gated) Count_Gated_Frames(scan);
    if (!Set_Size(context, scan, ima) || !Image_Set_Offset(context, ima, input->Position())) return false;

    // No key gives the depth of the pixels; only the size of the file does, once all blocks have given their frames.
    const bool has_bytes = input->Left() / static_cast<int64_t>(Image_Pixel_Count(ima)) == 1;
    ima.g2.pix_size = has_bytes ? 8 : 16;
    ima.g2.pix_swap = has_bytes ? Byte_Order::Little : Byte_Order::Big;

    // The file must hold the frames before each gets its entries.
    const int64_t size = Checked_Product({Image_Pixel_Count(ima), ima.g2.pix_size / 8}).value_or(INT64_MAX);
    if (!input->Require(ima.ima_offset, size)) return false;
    Describe_Acquisition(scan, ima);
    return true;
}

namespace {

using enum Format_Code;

void Notice_ADAC(Window_Handle context) { Warn_In_Development(context, "ADAC"); }

constexpr Format_Row ADAC_Rows[] = {
    {ADAC, ADAC_Read_Header},
};

constexpr Signature ADAC_Signatures[] = {
    {.head = Head::Short, .format = ADAC, .at = 0, .text = File_Start, .notice = Notice_ADAC},
};

}  // namespace

constexpr Format_Entry ADAC_Format = {ADAC_Rows, ADAC_Signatures};

}  // namespace pelm
