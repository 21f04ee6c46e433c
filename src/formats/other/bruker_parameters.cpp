#include "formats/other/bruker_parameters.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>

#include "formats/common/fields.h"
#include "formats/common/tables.h"
#include "formats/common/text_header.h"
#include "formats/common/units.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/header_copy.h"
#include "image/load_scope.h"
#include "image/orientation.h"
#include "image/reader.h"

namespace pelm {
namespace {

using Data_Set = Bruker_Data_Set;
using Entry = Bruker_Entry;
using Text = std::string_view;

/// What the image count of a record can hold.
constexpr int64_t Most_Images = UINT16_MAX;

/// An interrupted scan declares more images than it stored, so this many records may lie beyond the pixel file.
constexpr int64_t Spare_Records = 1024;

/// Every record gets a copy of a text.
constexpr size_t Longest_Text = 1024;

/// Gives every record the value without its brackets.
using Text_Key = Keyword<Image_Header&, Text>;

/// Gives every record its own number of an array.
using Array_Key = Keyword<Image_Header&, float>;

/// Acts on the data set, unless the value is no integer.
using Integer_Key = Keyword<Data_Set&, int64_t>;

/// Acts on the data set, unless the value holds no number.
using Numbers_Key = Keyword<Data_Set&, std::span<const float>>;

/// The numbers that are really there, up to the declared count.
std::vector<float> Bruker_Read_Floats(int64_t count, std::string_view text) {
    std::vector<float> numbers;
    for (const std::string_view word : Split_Words(text)) {
        const auto number = Parse_Real(word);
        if (!number || std::ssize(numbers) >= count) break;
        numbers.push_back(static_cast<float>(*number));
    }
    return numbers;
}

std::string Text_Of(const Entry& entry) { return String_Strip_Brackets(entry.value).substr(0, Longest_Text); }

void Apply(std::span<const Text_Key> keys, Data_Set& set, const Entry& entry) {
    const Text_Key* row = Find_Keyword(keys, entry.key);
    if (!row) return;
    const std::string text = Text_Of(entry);
    for (Image_Header& ima : set.list) row->apply(ima, text);
}

void Apply(std::span<const Integer_Key> keys, Data_Set& set, const Entry& entry) {
    const Integer_Key* row = Find_Keyword(keys, entry.key);
    const auto number = row ? Parse_Int(entry.value) : std::nullopt;
    if (number) row->apply(set, *number);
}

void Apply(std::span<const Numbers_Key> keys, Data_Set& set, const Entry& entry) {
    const Numbers_Key* row = Find_Keyword(keys, entry.key);
    if (!row) return;
    const std::vector<float> numbers = Bruker_Read_Floats(entry.count, entry.value);
    if (!numbers.empty()) row->apply(set, numbers);
}

/// A short array starts over.
void Distribute(const Array_Key& row, Header_List& list, std::span<const float> numbers) {
    for (size_t i = 0; i < list.size(); ++i) row.apply(list[i], numbers[i % numbers.size()]);
}

// ---- Sizes and the number of records ----

int64_t Images_In(const Header_List& list) {
    int64_t images = 0;
    for (const Image_Header& ima : list) images += Image_Frame_Count(ima);
    return images;
}

int Slices_Of(const Image_Header& ima) { return std::max<int>(ima.z, 1); }

/// The records of `wanted` that there is room for: a data set of more images shows its first ones, after one warning
/// that gives its count. The last record kept may hold more slices than fit, which the loader leaves.
int64_t Records_That_Fit(Data_Set& set, int64_t wanted) {
    const int64_t slices = Slices_Of(set.list.front());
    const int64_t room = Load_Scope::Room();
    if (wanted * slices <= room) return wanted;
    Warn_Image_Count(set.context, wanted * slices);
    return std::max<int64_t>((room + slices - 1) / slices, 1);
}

/// Counts all records ever made, so that shrinking and growing in turn cannot go on for long either. The pixel file
/// must hold the images that the parameters give, not only those that fit: a count beyond it is damage.
bool Claim_Records(Data_Set& set, int64_t wanted) {
    const int64_t added = std::max<int64_t>(wanted - std::ssize(set.list), 0);
    const int64_t stored = set.pixel_file_size / std::max<int64_t>(Image_Frame_Pixels(set.list.front()), 1);
    return added == 0 || added <= std::min(stored, Most_Images) + Spare_Records - set.records_made ||
           Report_Error(set.context, "\"2dseq\" is missing or too short for " MARK_BLUE "%" PRId64 MARK_BLACK " images",
                        wanted);
}

/// Resizes the list to the records of `wanted` that fit, and remembers the count that the parameters give.
bool Resize(Data_Set& set, int64_t wanted) {
    if (!Claim_Records(set, wanted)) return false;
    const int64_t kept = Records_That_Fit(set, wanted);
    Header_List& list = set.list;
    set.records_made += std::max<int64_t>(kept - std::ssize(list), 0);
    for (; std::ssize(list) > kept; list.pop_back()) Pelm_Image_Free_Header(set.context, list.back());
    while (std::ssize(list) < kept) {
        if (!Pelm_Image_Header_Append_Copy(set.context, list)) return false;
    }
    set.records_given = wanted;
    return true;
}

/// After a failure, which is reported, the list at hand will do. The later counts of the data set grow and shrink
/// this list, and count on its records' being those that they give.
void Grow(Data_Set& set, int64_t wanted) {
    if (wanted <= set.Records_Given() || wanted == Images_In(set.list)) return;
    static_cast<void>(Resize(set, wanted));
}

bool Set_Image_Count(Data_Set& set, int64_t images) {
    Header_List& list = set.list;
    const int slices = Slices_Of(list.front());
    if (images < 1 || images > Most_Images || images % slices != 0) {
        return Report_Error(set.context,
                            "Invalid number of images (IM_SIZ=" MARK_BLUE "%" PRId64 MARK_BLACK ", z:" MARK_BLUE
                            "%d" MARK_BLACK ")",
                            images, slices);
    }
    list.front().g1.images_in_acquisition = static_cast<uint16_t>(images);
    if (images == Images_In(list)) return true;

    // A count of slices, where the list's may be one of volumes.
    return Resize(set, images / slices);
}

struct Size {
    int64_t x, y, z, t;
};

/// Lets `change` alter the size of each record, and refuses the data set for one that a record cannot hold.
void Change_Sizes(Data_Set& set, auto change) {
    for (Image_Header& ima : set.list) {
        Size size{ima.x, ima.y, ima.z, ima.t};
        change(size);
        if (!Image_Set_Size(set.context, ima, size.x, size.y, size.z, size.t)) {
            set.refused = true;
            return;
        }
    }
}

template <int64_t Size::*Axis>
void Set_Dimension(Data_Set& set, int64_t number) {
    Change_Sizes(set, [number](Size& size) { size.*Axis = number; });
}

template <Pelm_Date Image_Group_Study::*Date, Pelm_Time Image_Group_Study::*Time>
void Set_Moment(Data_Set& set, int64_t seconds) {
    for (Image_Header& ima : set.list) Set_Instant(ima.g1.*Date, ima.g1.*Time, seconds);
}
constexpr auto Set_Study_Moment = Set_Moment<&Image_Group_Study::study_date, &Image_Group_Study::study_time>;
constexpr auto Set_Series_Moment = Set_Moment<&Image_Group_Study::series_date, &Image_Group_Study::series_time>;
constexpr auto Set_Image_Moment = Set_Moment<&Image_Group_Study::image_date, &Image_Group_Study::image_time>;

// ---- What several files set ----

void Set_Study_Comment(Image_Header& ima, Text text) { Set_If_Empty(ima.g1.study_comment, text); }
void Set_Nucleus(Image_Header& ima, Text text) { Set_If_Empty(ima.g4.mr.imaging_nucleus, text); }
void Set_Echo_Time(Image_Header& ima, float time) { ima.g4.mr.echo_time = time; }
void Set_Repetition_Time(Image_Header& ima, float time) { ima.g4.mr.repetition_time = time; }
void Set_Inversion_Time(Image_Header& ima, float time) { ima.g4.mr.inversion_time = time; }

// The thickness and gap of a volume are those of its whole slab.
void Set_Thickness(Image_Header& ima, float slab) { ima.g1.voxel_size.z = slab / static_cast<float>(Slices_Of(ima)); }
/// A spacing that no other parameter gave: a new record holds none, and some writers wrote 0 for none.
bool Has_No_Spacing(const Image_Header& ima) { return !Is_Set(ima.g1.spacing.z) || ima.g1.spacing.z == 0; }

/// The separation runs from centre to centre.
void Set_Separation(Image_Header& ima, float separation) {
    if (Has_No_Spacing(ima) && separation > 0) ima.g1.spacing.z = separation / static_cast<float>(Slices_Of(ima));
}

/// The gap runs from one slice's edge to the next's, so it gives a spacing only with the thickness, which the files
/// state before it.
void Set_Gap(Image_Header& ima, float slab_gap) {
    const float gap = slab_gap / static_cast<float>(Slices_Of(ima));
    const float thickness = ima.g1.voxel_size.z;
    if (Has_No_Spacing(ima) && Is_Set(thickness) && thickness > 0 && gap >= 0) ima.g1.spacing.z = thickness + gap;
}

/// The offset of the slice's centre along its normal, which a later parameter may still give.
void Set_Offset(Image_Header& ima, float offset) { ima.g1.position_d = offset; }

bool Names_An_Agent(Text text) { return !Trim(text).empty() && !text.starts_with("No"); }

void Set_Integer_Pixels(Image_Header& ima, uint16_t bits) {
    ima.g2.pix_plane = 1;
    ima.g2.pix_store = ima.g2.pix_size = bits;
    ima.g2.pix_signed = bits > 8;
}

Byte_Order Big_If(bool is_big) { return is_big ? Byte_Order::Big : Byte_Order::Little; }

// ---- subject ----

void Set_Patient_Name(Image_Header& ima, Text text) { Set_Name_Parts(ima.g3.patient_name, text); }

void Set_Birth_Date(Image_Header& ima, Text text) {
    constexpr std::string_view Form = "dd/mm/yyyy";
    if (text.size() >= Form.size()) Pelm_Date_Set_Str(ima.g3.birth_date, text, Form);
}

void Set_Patient_Entry(Image_Header& ima, Text text) {
    if (text.starts_with("SUBJ_ENTRY_FeetFir")) ima.g3.patient_entry = Patient_Entry::Feet_First;
    if (text.starts_with("SUBJ_ENTRY_HeadFir")) ima.g3.patient_entry = Patient_Entry::Head_First;
}

void Set_Patient_Position(Image_Header& ima, Text text) {
    if (text.starts_with("SUBJ_POS_Pro")) ima.g3.patient_position = Patient_Position::Prone;
    if (text.starts_with("SUBJ_POS_Sup")) ima.g3.patient_position = Patient_Position::Supine;
}

constexpr Text_Key Subject_Texts[] = {
    {"subject_id", [](Image_Header& ima, Text text) { Set_If_Empty(ima.g3.patient_ID, text); }},
    {"subject_name_string", Set_Patient_Name},
    {"subject_dbirth", Set_Birth_Date},
    {"subject_sex", [](Image_Header& ima, Text text) { ima.g3.patient_sex = text.empty() ? '\0' : text.front(); }},
    {"subject_study_name", Set_Study_Comment},
    {"subject_entry", Set_Patient_Entry},
    {"subject_position", Set_Patient_Position},
};
constexpr Integer_Key Subject_Integers[] = {{"subject_abs_date", Set_Study_Moment}};

// ---- imnd ----

/// "1h2m30s".
void Set_Total_Time(Image_Header& ima, Text text) {
    const auto number_after = [&text](char letter) {
        const size_t at = text.find(letter);
        text = at == Text::npos ? Text() : text.substr(at + 1);
        return static_cast<float>(To_Int(text));
    };
    const auto hours = static_cast<float>(To_Int(text));
    const float minutes = number_after('h');
    const float seconds = number_after('m');
    ima.g4.scan_time = hours * 60 * 60 + minutes * 60 + seconds;
}

constexpr Named_Value<Scan_Type> Planes[] = {
    {"Transverse", Scan_Type::Axial}, {"Coronal", Scan_Type::Coronal}, {"Sagital", Scan_Type::Sagittal}};

constexpr Named_Value<Direction_Code> Sides[] = {
    {"Left", Direction_Code::From_Left},           {"Right", Direction_Code::From_Right},
    {"Posterior", Direction_Code::From_Posterior}, {"Anterior", Direction_Code::From_Anterior},
    {"Head", Direction_Code::From_Head},           {"Foot", Direction_Code::From_Feet},
};

/// "Transverse_Left_Right".
void Set_Slice_Orientation(Image_Header& ima, Text text) {
    const auto words = Split(text, '_');
    if (words[0] == "Arbitrary") ima.scan_type = Scan_Type::Oblique;
    const auto* plane = Find_Keyword(Planes, words[0]);
    const auto* side = words.size() > 1 ? Find_Keyword(Sides, words[1]) : nullptr;
    if (!plane || !side) return;
    ima.scan_type = plane->value;
    ima.g1.slice_org_vert = side->value;
}

void Set_Contrast_Flag(Image_Header& ima, Text text) {
    if (Names_An_Agent(text)) ima.g4.contrast_route = Contrast_Route::Given;
}

void Read_Square_Matrix(Data_Set& set, int64_t side) {
    Change_Sizes(set, [side](Size& size) {
        if (size.x == 0) size.x = size.y = side;
    });
}

void Read_Matrix(Data_Set& set, std::span<const float> numbers) {
    Change_Sizes(set, [numbers](Size& size) {
        if (size.x == 0) size.x = Saturate<int64_t>(numbers[0]);
        if (size.y == 0 && numbers.size() > 1) size.y = Saturate<int64_t>(numbers[1]);
    });
    if (set.list.front().z == 0 && numbers.size() > 2) Grow(set, Saturate<int32_t>(numbers[2]));
}

void Read_Frequency(Data_Set& set, std::span<const float> numbers) {
    for (Image_Header& ima : set.list) ima.g4.mr.imaging_frequency = numbers[0];
}

/// As for the spacing: a new record holds none, and 0 is none too.
bool Has_No_Extent(float extent) { return !Is_Set(extent) || extent == 0; }

void Read_Square_Extent(Data_Set& set, std::span<const float> numbers) {
    for (Image_Header& ima : set.list) {
        Vect& extent = ima.g1.image_extent;
        if (Has_No_Extent(extent.x)) extent.x = extent.y = numbers[0] * Millimetres_Per_Centimetre;
    }
}

int Axes_In(std::span<const float> numbers) { return static_cast<int>(std::min<size_t>(numbers.size(), 3)); }

void Read_Missing_Extents(Data_Set& set, std::span<const float> numbers) {
    for (Image_Header& ima : set.list) {
        for (int axis = 0; axis < Axes_In(numbers); ++axis) {
            float& extent = ima.g1.image_extent[axis];
            if (Has_No_Extent(extent)) extent = numbers[axis] * Millimetres_Per_Centimetre;
        }
    }
}

Vect Triple(std::span<const float> numbers, size_t index) {
    const auto component = [&](size_t axis) { return numbers[(3 * index + axis) % numbers.size()]; };
    return {component(0), component(1), component(2)};
}

void Read_Normals(Data_Set& set, std::span<const float> numbers) {
    set.normals = std::ssize(numbers) / 3;
    Grow(set, set.normals);
    for (size_t i = 0; i < set.list.size(); ++i) set.list[i].g1.direction_n = Triple(numbers, i);
}

void Read_Directions(Data_Set& set, std::span<const float> numbers) {
    set.read_directions = std::ssize(numbers) / 3;
    Grow(set, set.read_directions);
    for (size_t i = 0; i < set.list.size(); ++i) {
        Image_Group_Study& g1 = set.list[i].g1;
        Matrix turn;
        turn.Rotate(-set.slice_angle * Radians_Per_Degree, g1.direction_n, Matrix_Mode::Replace);
        g1.direction_h = -Triple(numbers, i) * turn;
        g1.direction_v = Vect_Cross(g1.direction_n, g1.direction_h);
    }
}

constexpr Text_Key Imnd_Texts[] = {
    {"owner", [](Image_Header& ima, Text text) { Make_Pelm_Name_From_Str(ima.g3.physician_name, text); }},
    {"imnd_method_display_name", Set_Study_Comment},
    {"imnd_total_time", Set_Total_Time},
    {"imnd_contrast_agent", Set_Contrast_Flag},
    {"imnd_nucleus", Set_Nucleus},
    {"imnd_nuc1", Set_Nucleus},
    {"imnd_slice_orient", Set_Slice_Orientation},
};
constexpr Integer_Key Imnd_Integers[] = {
    {"imnd_matrix_eq", Read_Square_Matrix},
    {"imnd_slice_angle_eq", [](Data_Set& set, int64_t angle) { set.slice_angle = static_cast<float>(angle); }},
};
constexpr Numbers_Key Imnd_Numbers[] = {
    {"imnd_matrix", Read_Matrix},
    {"imnd_bf1", Read_Frequency},
    {"imnd_fov_eq", Read_Square_Extent},
    {"imnd_fov", Read_Missing_Extents},
    {"imnd_slicepack_vector", Read_Normals},
    {"imnd_read_vector", Read_Directions},
};

template <uint16_t Image_MR_Info::*Field>
void Set_Count(Image_Header& ima, float count) {
    ima.g4.mr.*Field = Saturate<uint16_t>(count);
}

/// These grow the list until each number has a record.
constexpr Array_Key Imnd_Arrays[] = {
    {"imnd_echo_time", Set_Echo_Time},
    {"imnd_pulse_length", Set_Count<&Image_MR_Info::echo_train_length>},
    {"imndq_recov_time", Set_Repetition_Time},
    {"acq_inversion_time", Set_Inversion_Time},
    {"imnd_n_averages", [](Image_Header& ima, float count) { ima.g4.mr.averages = count; }},
    {"imnd_n_echo_images", Set_Count<&Image_MR_Info::phase_encoding_steps>},
    {"imnd_n_echoes", Set_Count<&Image_MR_Info::echo_number>},
    {"imnd_slice_sepn", [](Image_Header&, float) {}},
    {"imnd_slicepack_gap", [](Image_Header&, float) {}},
    {"imnd_slice_thick", Set_Thickness},
    {"imnd_slice_gap", Set_Gap},
    {"imnd_slice_offset", Set_Offset},
};

// ---- acqp ----

void Set_Contrast_Agent(Image_Header& ima, Text text) {
    if (!Names_An_Agent(text) || text.starts_with("no")) return;
    ima.g4.contrast_route = Contrast_Route::Given;
    Set_If_Empty(ima.g4.contrast_str, text);
}

constexpr Text_Key Acqp_Texts[] = {
    {"acq_scan_name", [](Image_Header& ima, Text text) { Set_If_Empty(ima.g1.series_comment, text); }},
    {"acq_transmitter_coil", [](Image_Header& ima, Text text) { Set_If_Empty(ima.g4.mr.transmitting_coil, text); }},
    {"acq_receiver_coil", [](Image_Header& ima, Text text) { Set_If_Empty(ima.g4.mr.receiving_coil, text); }},
    {"acq_contrast_agent", Set_Contrast_Agent},
    {"acq_operator", [](Image_Header& ima, Text text) { Make_Pelm_Name_From_Str(ima.g3.radiologist_name, text); }},
    {"acq_institution", [](Image_Header& ima, Text text) { Set_If_Empty(ima.g3.hospital_name, text); }},
    {"acq_station", [](Image_Header& ima, Text text) { Set_If_Empty(ima.g4.station, text); }},
    {"blip_epi", [](Image_Header& ima, Text) { ima.g2.pix_swap = Byte_Order::Big; }},
    {"nucleus", Set_Nucleus},
    {"gs_image_type", [](Image_Header& ima, Text text) { Set_If_Empty(ima.g1.image_comment, text); }},
};
constexpr Integer_Key Acqp_Integers[] = {{"acq_abs_time", Set_Series_Moment}};

/// These count only when they hold one number for each record.
constexpr Array_Key Acqp_Arrays[] = {
    {"acq_inter_echo_time", Set_Echo_Time},
    {"acq_echo_time", Set_Echo_Time},
    {"acq_repetition_time", Set_Repetition_Time},
    {"acq_inversion_time", Set_Inversion_Time},
    {"acq_scan_time", [](Image_Header& ima, float time) { ima.g4.scan_time = time; }},
    {"acq_slice_offset", Set_Offset},
};

/// These count with one number for each record, or with one for all: the slices of a package share them.
constexpr Array_Key Acqp_Slice_Sizes[] = {
    {"acq_slice_thick", Set_Thickness},
    {"acq_slice_gap", Set_Gap},
    {"acq_slice_sepn", Set_Separation},
};

// ---- reco ----

void Set_Word_Type(Image_Header& ima, Text text) {
    const bool is_16 = text == "_16BIT_SGN_INT" || text == "16BIT_SGN_INT";
    if (text != "_32BIT_SGN_INT" && !is_16) return;
    Set_Integer_Pixels(ima, is_16 ? 16 : 32);
    ima.image_flags |= Image_Flag::Stated_Sign;
}

void Read_Size(Data_Set& set, std::span<const float> numbers) {
    Change_Sizes(set, [numbers](Size& size) {
        size.x = Saturate<int64_t>(numbers[0]);
        if (numbers.size() > 1) size.y = Saturate<int64_t>(numbers[1]);
        if (numbers.size() > 2) size.z = Saturate<int64_t>(numbers[2]);
    });
}

void Read_Extents(Data_Set& set, std::span<const float> numbers) {
    for (Image_Header& ima : set.list) {
        for (int axis = 0; axis < Axes_In(numbers); ++axis) {
            ima.g1.image_extent[axis] = numbers[axis] * Millimetres_Per_Centimetre;
        }
    }
}

void Read_Reconstruction_Time(Data_Set& set, int64_t seconds) {
    Set_Series_Moment(set, seconds);
    Set_Image_Moment(set, seconds);
}

/// The word type states the sign and this the byte order, each believed without the other.
void Set_Byte_Order(Image_Header& ima, Text text) {
    ima.g2.pix_swap = Big_If(text == "bigEndian");
    if (text == "bigEndian" || text == "littleEndian") ima.image_flags |= Image_Flag::Stated_Order;
}

constexpr Text_Key Reco_Texts[] = {
    {"reco_wordtype", Set_Word_Type},
    {"reco_byte_order", Set_Byte_Order},
};
constexpr Integer_Key Reco_Integers[] = {{"reco_abs_time", Read_Reconstruction_Time}};
constexpr Numbers_Key Reco_Numbers[] = {{"reco_size", Read_Size}, {"reco_fov", Read_Extents}};

// ---- d3proc ----

struct Data_Type {
    std::string_view key;  ///< the first six characters of its name
    uint16_t bits;
    std::optional<int> code = {};
};
constexpr Data_Type Data_Types[] = {{"ip_byt", 8, 2}, {"ip_cha", 8}, {"ip_sho", 16, 3}, {"ip_int", 32, 5}};

void Read_Data_Type(Data_Set& set, std::string_view value) {
    const Data_Type* named = Find_Keyword(Data_Types, value.substr(0, 6));
    const int code = To_Int(value);
    const Data_Type* type = named ? named : Find_Row(Data_Types, std::optional(code), &Data_Type::code);
    if (!type) {
        Report_Warning(set.context, "Unrecognized value for DATTYPE (=" MARK_BLUE "%d" MARK_BLACK ") !", code);
        return;
    }
    for (Image_Header& ima : set.list) {
        Set_Integer_Pixels(ima, type->bits);
        if (named && type->bits == 8) ima.g2.pix_swap = Byte_Order::Little;
    }
}

/// PR_STA: the extents in centimetres along x, y and z, and in sixteenth place a 0 for little-endian pixels.
void Read_Extents_And_Byte_Order(Data_Set& set, std::span<const float> numbers) {
    constexpr size_t Byte_Order_Index = 15;
    const bool is_big = numbers.size() <= Byte_Order_Index || numbers[Byte_Order_Index] != 0;
    for (Image_Header& ima : set.list) ima.g2.pix_swap = Big_If(is_big && ima.g2.pix_size > 8);

    // A scanner may write "1 1 1" whatever the field of view was, and that must not replace the one in "reco".
    constexpr float Placeholder[] = {1, 1, 1};
    const bool is_placeholder = std::ranges::equal(numbers.first(Axes_In(numbers)), Placeholder);
    if (is_placeholder && Is_Set(set.list.front().g1.image_extent.x)) return;

    Read_Extents(set, numbers.first(std::min<size_t>(numbers.size(), 2)));
    const float depth = numbers.size() > 2 ? numbers[2] * Millimetres_Per_Centimetre : 0;
    const float images = set.list.front().g1.images_in_acquisition;
    if (depth == 0 || images == 0) return;
    for (Image_Header& ima : set.list) ima.g1.spacing.z = depth / images;
}

void Read_Scale_Exponent(Data_Set& set, int64_t exponent) {
    const float slope = std::ldexp(1.0F, Saturate<int>(exponent));
    if (slope == 0 || !std::isfinite(slope)) return;
    for (Image_Header& ima : set.list) ima.g2.slope = slope;
}

constexpr Integer_Key D3proc_Integers[] = {
    {"im_six", Set_Dimension<&Size::x>},
    {"im_siy", Set_Dimension<&Size::y>},
    {"im_siz", [](Data_Set& set, int64_t images) { set.refused = !Set_Image_Count(set, images); }},
    {"im_sit", Set_Dimension<&Size::t>},
    {"nc_proc", Read_Scale_Exponent},
};

}  // namespace

void Bruker_Read_Subject_Entry(Bruker_Data_Set& set, const Bruker_Entry& entry) {
    Apply(Subject_Texts, set, entry);
    Apply(Subject_Integers, set, entry);
}

void Bruker_Read_Imnd_Entry(Bruker_Data_Set& set, const Bruker_Entry& entry) {
    Apply(Imnd_Texts, set, entry);
    Apply(Imnd_Integers, set, entry);
    Apply(Imnd_Numbers, set, entry);
    if (const Array_Key* row = Find_Keyword(Imnd_Arrays, entry.key)) {
        const std::vector<float> numbers = Bruker_Read_Floats(entry.count, entry.value);
        Grow(set, std::ssize(numbers));
        if (!numbers.empty()) Distribute(*row, set.list, numbers);
        if (!numbers.empty() && entry.key == "imnd_slice_offset") set.has_offsets = true;
    }
}

void Bruker_Read_Acqp_Entry(Bruker_Data_Set& set, const Bruker_Entry& entry) {
    Apply(Acqp_Texts, set, entry);
    Apply(Acqp_Integers, set, entry);
    if (const Array_Key* row = Find_Keyword(Acqp_Arrays, entry.key)) {
        const std::vector<float> numbers = Bruker_Read_Floats(entry.count, entry.value);
        const bool each_record = std::ssize(numbers) == set.Records_Given();
        if (each_record) Distribute(*row, set.list, numbers);
        if (each_record && entry.key == "acq_slice_offset") set.has_offsets = true;
    }
    if (entry.key == "acq_grad_matrix") set.gradient_frames = Bruker_Read_Floats(entry.count, entry.value);
    if (entry.key == "acq_read_offset" || entry.key == "acq_phase1_offset") {
        const std::vector<float> numbers = Bruker_Read_Floats(entry.count, entry.value);
        if (std::ranges::any_of(numbers, [](float offset) { return offset != 0; })) set.has_in_plane_offsets = true;
    }
    if (const Array_Key* row = Find_Keyword(Acqp_Slice_Sizes, entry.key)) {
        const std::vector<float> numbers = Bruker_Read_Floats(entry.count, entry.value);
        if (std::ssize(numbers) == set.Records_Given() || numbers.size() == 1) Distribute(*row, set.list, numbers);
    }
}

void Bruker_Read_Reco_Entry(Bruker_Data_Set& set, const Bruker_Entry& entry) {
    Apply(Reco_Texts, set, entry);
    Apply(Reco_Integers, set, entry);
    Apply(Reco_Numbers, set, entry);
}

void Bruker_Read_D3proc_Entry(Bruker_Data_Set& set, const Bruker_Entry& entry) {
    Apply(D3proc_Integers, set, entry);
    if (entry.key == "dattype") Read_Data_Type(set, entry.value);
    if (entry.key == "pr_sta") {
        // It has sixteen places, whatever count it declares.
        const std::vector<float> numbers = Bruker_Read_Floats(16, entry.value);
        if (!numbers.empty()) Read_Extents_And_Byte_Order(set, numbers);
    }
}

}  // namespace pelm
