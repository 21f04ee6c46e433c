#include "convert/split.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>

#include "convert/guards.h"
#include "convert/image_read.h"
#include "image/generic_read.h"
#include "image/header_copy.h"
#include "image/orientation.h"
#include "image/pixels.h"
#include "image/reader.h"
#include "image/reformat.h"

namespace pelm {
namespace {

/// Attributes that describe the whole set of frames: its dates, numbers, timing and frame count.
constexpr DICOM_Tag Whole_Set_Tags[] = {
    0x00080022, 0x00080023, 0x00080032, 0x00080033, 0x00200012, 0x00200013, 0x00082142, 0x00082143, 0x00082144,
    0x00180040, 0x00180072, 0x00181063, 0x00181065, 0x00181066, 0x00181242, 0x00181244, 0x00280008, 0x00280009,
};

using NM = Image_NM_Info;
using NM_Vector = std::vector<uint16_t> NM::*;

struct Per_Image_NM {
    NM_Vector vector;
    DICOM_Tag tag;
};
constexpr Per_Image_NM NM_Vectors[] = {
    {&NM::energy_window_vector, 0x00540010}, {&NM::detector_vector, 0x00540020},
    {&NM::phase_vector, 0x00540030},         {&NM::rotation_vector, 0x00540050},
    {&NM::RR_interval_vector, 0x00540060},   {&NM::time_slot_vector, 0x00540070},
    {&NM::slice_vector, 0x00540080},         {&NM::angular_view_vector, 0x00540090},
    {&NM::time_slice_vector, 0x00540100},
};

/// The vectors that number the images and series of each kind of NM acquisition.
struct NM_Numbering {
    std::string_view series_type;
    NM_Vector image_num;
    NM_Vector series_num;  ///< null for a single series
    bool series_needs_image = false;
};
constexpr NM_Numbering NM_Numberings[] = {
    {"STATIC", &NM::detector_vector, &NM::energy_window_vector},
    {"WHOLE BODY", &NM::detector_vector, &NM::energy_window_vector},
    {"DYNAMIC", &NM::time_slice_vector, &NM::phase_vector},
    {"GATED", &NM::time_slot_vector, &NM::RR_interval_vector},
    {"TOMO", &NM::angular_view_vector, &NM::rotation_vector, true},
    {"GATED TOMO", &NM::angular_view_vector, &NM::time_slot_vector},
    {"RECON TOMO", &NM::slice_vector, nullptr},
    {"RECON GATED TOMO", &NM::slice_vector, &NM::time_slot_vector},
};

/// Which 2-D image of the source.
struct Frame {
    const Image_Header& source;
    int64_t index;

    int slice() const { return static_cast<int>(index % source.z); }
    int time() const { return static_cast<int>(index / source.z); }

    /// Its entry of a per-image array. An array that is too short belongs to other dimensions and counts as absent.
    template <class T>
    std::optional<T> entry(const std::vector<T>& per_image) const {
        return std::ssize(per_image) >= Image_Frame_Count(source) ? std::optional(per_image[index]) : std::nullopt;
    }
};

void Delete_Attribute(Window_Handle context, Image_Header& ima, DICOM_Tag tag) {
    if (ima.DICOM_attributes.empty()) return;
    DICOM_Sequence_Cursor cursor;
    DICOM_Attribute_Delete(context, cursor, ima.DICOM_attributes.writable(), tag >> 16, tag & 0xFFFF);
}

/// Whether each frame can be found in the input without reading those before it.
bool Frames_Are_Addressable(const Image_Header& source) {
    if (!source.ima_offset_vect.empty()) return true;
    return source.g2.storage_kind == Storage_Kind::Plain && Image_Raw_Frame_Bits(source) % 8 == 0;
}

bool Read_Source(Window_Handle context, Image_Header& source) {
    if (Pelm_Image_Get_Image(context, source)) return true;
    Report_Error(context, "Unable to read image data.");
    Error_Fct(context, Error_Level, MARK_BOLD MARK_BLUE "\t\t file: " MARK_BLACK "%s ", source.file_data.c_str());
    Error_Fct(context, Level::Trace_1, "ERROR: in Pelm_Image_Image_Split() !");
    return false;
}

/// The defaults give a dynamic series as many phases as it has slices, though all its images belong to the first.
void Drop_Unused_Phases(NM& nm) {
    if (nm.phase_vector.empty()) return;
    const size_t used = std::max<size_t>(std::ranges::max(nm.phase_vector), 1);
    const auto shorten = [used](auto&... per_phase) { (per_phase.resize(std::min(per_phase.size(), used)), ...); };
    shorten(nm.nb_frame_in_phases, nm.phase_delay, nm.phase_pause);
    if (nm.rotation_count == 0) shorten(nm.frame_duration);
}

/// What all the 2-D images have in common. Copying from this, and not from the source with its per-image arrays and
/// attributes, keeps the split linear in their number.
Image_Header Common_Record(Window_Handle context, const Image_Header& source) {
    Image_Header ima = source;
    ima.z = ima.t = 1;
    ima.ima_offset_vect.clear();
    ima.g1.org_vect.clear();
    ima.g1.dim_vect.clear();
    ima.g1.frame_time_vector.clear();
    ima.g4.table_pos_vect.clear();
    if (ima.g4.nm.is_set()) Drop_Unused_Phases(ima.g4.nm.write());
    if (!source.data.empty() || Is_Plain(source.g2.storage_kind)) ima.g2.storage.reset();  // no reader will ask

    ima.DICOM_attributes = source.DICOM_attributes.For_Copy(context);
    for (const DICOM_Tag tag : Whole_Set_Tags) Delete_Attribute(context, ima, tag);
    for (const auto& [vector, tag] : NM_Vectors) {
        if (ima.g4.nm.is_set()) (ima.g4.nm.write().*vector).clear();
        if (source.modality == Modality::NM) Delete_Attribute(context, ima, tag);
    }
    return ima;
}

/// How far a frame lies from the record's first along the normal, if the record gives a slice spacing.
float Slice_Step(const Frame& frame) {
    const Image_Group_Study& g1 = frame.source.g1;
    return Is_Set(g1.spacing.z) ? static_cast<float>(frame.slice()) * g1.spacing.z : 0;
}

/// A record without a position gives its frames none.
Vect Stepped_Position(const Frame& frame) {
    const Image_Group_Study& g1 = frame.source.g1;
    Vect position = g1.position;
    if (Is_Set(position)) position += Slice_Step(frame) * g1.direction_n;
    position.t = g1.position.t + (Is_Set(g1.spacing.t) ? static_cast<float>(frame.time()) * g1.spacing.t : 0);
    return position;
}

/// The position's coordinate on the normal's main axis, in units of the normal.
std::optional<float> Distance_On_Main_Axis(const Vect& position, const Vect& normal) {
    const float x = std::abs(normal.x);
    const float y = std::abs(normal.y);
    const float z = std::abs(normal.z);
    if (x > y && x > z) return position.x / normal.x;
    if (y > x && y > z) return position.y / normal.y;
    return z > 0x1p-39F ? std::optional(position.z / normal.z) : std::nullopt;
}

void Place_Frame(const Frame& frame, Image_Header& ima) {
    const Image_Header& source = frame.source;
    Image_Group_Study& g1 = ima.g1;
    g1.position = frame.entry(source.g1.org_vect).value_or(Stepped_Position(frame));
    g1.voxel_size = frame.entry(source.g1.dim_vect).value_or(g1.voxel_size);
    ima.g4.table_position = frame.entry(source.g4.table_pos_vect).value_or(ima.g4.table_position);
    if (Is_Set(g1.position)) {
        g1.position_d = Distance_On_Main_Axis(g1.position, g1.direction_n).value_or(g1.position_d);
    } else {
        g1.position_d += Slice_Step(frame);
    }
    Image_Build_Orient_Matrix(g1);
}

template <class Value>
void Fill_From_Each_Other(Value& a, Value& b) {
    if (!Is_Set(a)) {
        a = b;
    } else if (!Is_Set(b)) {
        b = a;
    }
}

void Number_Frame(const Frame& frame, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    g1.frame_num = Saturate<uint16_t>(frame.index + 1);
    ima.index_in_file = Saturate<int32_t>(frame.index);
    ima.slice_num = frame.source.z > 1 ? frame.slice() + 1 : 0;
    ima.time_num = frame.source.t > 1 ? frame.time() + 1 : 0;

    // What was one image of a series becomes an acquisition of several.
    if (g1.acquisition_num == 0) {
        g1.acquisition_num = std::exchange(g1.image_num, 1);
        Fill_From_Each_Other(g1.acquisition_date, g1.image_date);
        Fill_From_Each_Other(g1.acquisition_time, g1.image_time);
    }
    g1.image_num = Saturate<int32_t>(g1.image_num + frame.index);
}

/// The time from which those of the images count, as numbers.
Time_Numbers Start_Time(const Image_Header& source) {
    const Image_Group_Study& g1 = source.g1;
    Pelm_Time start = Is_Set(g1.image_time) ? g1.image_time : Is_Set(g1.series_time) ? g1.series_time : g1.study_time;
    Pelm_Time_Check(start);  // it may still be a text
    return Pelm_Time_Get(start).value_or(Time_Numbers{});
}

void Time_Frame(const Frame& frame, const Time_Numbers& at, Image_Header& ima) {
    const Image_Group_Study& g1 = frame.source.g1;
    Pelm_Time_Set_Float(ima.g1.image_time, at.hour, at.minute, at.second + ima.g1.position.t);
    Pelm_Time_Check(ima.g1.image_time);

    // Readers give this one per image or per time point.
    if (const auto time = frame.entry(g1.frame_time_vector)) {
        ima.g1.frame_time_vector = {*time};
    } else if (frame.time() < std::ssize(g1.frame_time_vector)) {
        ima.g1.frame_time_vector = {g1.frame_time_vector[frame.time()]};
    }
}

void Take_NM_Entries(const Frame& frame, Image_Header& ima) {
    for (const Per_Image_NM& per_image : NM_Vectors) {
        const std::vector<uint16_t>& all = (*frame.source.g4.nm).*per_image.vector;
        if (!all.empty())
            ima.g4.nm.write().*per_image.vector = {frame.index < std::ssize(all) ? all[frame.index] : uint16_t{1}};
    }
}

void Number_By_NM_Type(Image_Header& ima) {
    const NM& nm = *ima.g4.nm;
    const auto* numbering = std::ranges::find(NM_Numberings, nm.image_type_3, &NM_Numbering::series_type);
    if (numbering == std::end(NM_Numberings)) return;

    const std::vector<uint16_t>& image = nm.*numbering->image_num;
    if (!image.empty()) ima.g1.image_num = image.front();
    if (image.empty() && numbering->series_needs_image) return;
    if (!numbering->series_num) {
        ima.g1.series_num = 1;
    } else if (const std::vector<uint16_t>& series = nm.*numbering->series_num; !series.empty()) {
        ima.g1.series_num = series.front();
    }
}

void Give_Pixels(Window_Handle context, const Frame& frame, Image_Header& ima) {
    const Image_Header& source = frame.source;
    if (const auto offset = frame.entry(source.ima_offset_vect)) {
        ima.ima_offset = *offset;
    } else if (source.g2.storage_kind == Storage_Kind::Plain) {
        // An offset that saturates lies beyond any input, so reading that frame fails as it should.
        const int64_t step = Saturate<int32_t>(source.frame_gap + Image_Raw_Frame_Size(source));
        ima.ima_offset = Saturate<int32_t>(source.ima_offset + frame.index * step);
    }
    if (source.data.empty()) return;

    const int64_t pixels = Image_Frame_Pixels(source);
    const int pixel_size = Bytes_Per_Pixel(source.g2.pix_type);
    Error_Fct(context, Level::Trace_1, "Split[%" PRId64 "] %" PRId64 " x %d", frame.index, pixels, pixel_size);
    ima.data = source.data.slice(frame.index * pixels * pixel_size, pixels * pixel_size);
}

bool Ready_To_Split(Window_Handle context, Image_Header& source) {
    if (source.data.empty() && !Frames_Are_Addressable(source) && !Read_Source(context, source)) return false;
    if (!source.ima_offset_vect.empty() && std::ssize(source.ima_offset_vect) < Image_Frame_Count(source)) {
        return Report_Missing_Frame_Offsets(context, source);
    }
    return source.data.empty() || Image_Has_All_Pixels(source) || Report_Unsupported_Pixels(context, source);
}

Header_List Split_Record(Window_Handle context, Image_Header& source) {
    Delete_Attribute(context, source, Make_Tag(Any_Odd_Group, Any_Element));

    // Counted only now: reading the pixels can change the dimensions.
    if (!Ready_To_Split(context, source) || Image_Frame_Count(source) <= 1) return {};
    const Time_Numbers start = Start_Time(source);
    // Each step writes only its own record.
    const auto finish = [&](Image_Header& ima, size_t index) {
        const Frame frame = {source, static_cast<int64_t>(index)};
        Number_Frame(frame, ima);
        Place_Frame(frame, ima);
        Time_Frame(frame, start, ima);
        Take_NM_Entries(frame, ima);
        if (ima.modality == Modality::NM && ima.g1.series_num == 0) Number_By_NM_Type(ima);
        Give_Pixels(context, frame, ima);
    };
    auto images = Pelm_Image_Header_Copies_Side_By_Side(context, Common_Record(context, source),
                                                        Image_Frame_Count(source), finish, 0.1F);
    if (!images) {
        Error_Fct(context, Level::Trace_2, "--> error in Pelm_Image_Header_Copy()");
        return {};
    }
    Error_Fct(context, Level::Trace_2, "--> created %zu images", images->size());
    return std::move(*images);
}

}  // namespace

Header_List Pelm_Image_Image_Split(Window_Handle context, Image_Header& source) {
    Error_Fct(context, Level::Trace_2, "in Pelm_Image_Image_Split(%dx%d)", source.z, source.t);
    if (Image_Frame_Count(source) <= 1) return {};
    return Catch_Memory_Error(context, "ima_out[k]", [&] { return Split_Record(context, source); });
}

}  // namespace pelm
