#include "formats/ge/gems_pet_groups.h"

#include <algorithm>

#include "dicom/attribute_add.h"
#include "dicom/value_cleanup.h"
#include "formats/common/fields.h"
#include "formats/common/text_header.h"
#include "formats/common/units.h"
#include "foundation/numbers.h"

namespace pelm {
namespace {

using Value = std::string_view;
using Record = Image_Header;
using Frame = GEMS_PET_Frame;
using Image = GEMS_PET_Image;

template <class Target>
using Key = Keyword<Target&, Value>;

template <class Table, class Target>
void Apply(const Table& keys, Target& target, GEMS_PET_Fields fields) {
    for (const auto& [name, value] : fields) {
        if (const auto* row = Find_Keyword(keys, name)) row->apply(target, value);
    }
}

void GE_GEMS_PET_Date(Pelm_Date& date, Value text) { Pelm_Date_Set_Str(date, text, "yyyy-mm-dd"); }

/// The time follows the date and a blank.
void GE_GEMS_PET_Time(Pelm_Time& time, Value text) {
    constexpr size_t Longest_Date = 10;
    const size_t blank = text.find(' ');
    if (blank <= Longest_Date) Pelm_Time_Set_Str(time, text.substr(blank + 1), "hh:mm:ss");
}

void Set_Date_Time(Pelm_Date& date, Pelm_Time& time, Value text) {
    GE_GEMS_PET_Date(date, text);
    GE_GEMS_PET_Time(time, text);
}

/// Every image's record gets a copy, so a text that is as long as the file would cost the square of its size.
void Set_Shared_Text(std::string& field, Value text) {
    constexpr size_t Longest_Text = 1024;
    Set_If_Empty(field, text.substr(0, Longest_Text));
}

void Set_Person(Pelm_Name& name, Value text) {
    if (!text.empty()) Make_Pelm_Name_From_Str(name, text);
}

void Set_If_Given(float& field, Value text, float divisor = 1) {
    if (!text.empty()) field = To_Float(text) / divisor;
}

float From_Centimetres(Value text) { return To_Float(text) * Millimetres_Per_Centimetre; }

void Set_Sex(Record& ima, Value code) {
    if (!code.empty()) ima.g3.write().patient_sex = code.starts_with('1') ? 'F' : 'M';
}

// Elements of group 0020.
constexpr uint16_t Study_UID = 0x000D;
constexpr uint16_t Series_UID = 0x000E;
constexpr uint16_t Frame_Of_Reference_UID = 0x0052;

void Add_UID(Record& ima, uint16_t element, Value uid) {
    if (uid.empty()) return;
    DICOM_Sequence_Cursor cursor;
    DICOM_Attribute_Sequence_Reset(Main_Window, cursor);
    DICOM_Attribute_Add(Main_Window, cursor, ima.DICOM_attributes.writable(), 0x0020, element, VR::UI,
                        DICOM_Texts{std::string(uid)});
}

/// The last part of the UID numbers the series.
void Set_Image_Set(Record& ima, Value uid) {
    if (uid.empty()) return;
    Add_UID(ima, Series_UID, uid);
    Add_UID(ima, Frame_Of_Reference_UID, uid);
    const size_t stop = uid.rfind('.');
    ima.g1.series_num = To_Int(uid.substr(stop == Value::npos ? 1 : stop + 1));
}

constexpr Key<Record> Patient_Keys[] = {
    {"patient_name", [](Record& r, Value v) { Set_Person(r.g3.write().patient_name, v); }},
    {"patient_identifier", [](Record& r, Value v) { Set_Shared_Text(r.g3.write().patient_ID, v); }},
    {"birthdate", [](Record& r, Value v) { GE_GEMS_PET_Date(r.g3.write().birth_date, v); }},
    {"sex", Set_Sex},
};

constexpr Key<Record> Exam_Keys[] = {
    {"exam_id", [](Record& r, Value v) { Add_UID(r, Study_UID, v); }},
    {"exam_desc", [](Record& r, Value v) { Set_Shared_Text(r.g1.study_comment, v); }},
    {"exam_datetime", [](Record& r, Value v) { Set_Date_Time(r.g1.study_date, r.g1.study_time, v); }},
    {"scanner_desc", [](Record& r, Value v) { Set_Shared_Text(r.g4.model, v); }},
    {"manufacturer", [](Record& r, Value v) { Set_Shared_Text(r.g4.manufacturer, v); }},
    {"software_version", [](Record& r, Value v) { Set_Shared_Text(r.g4.software_version, v); }},
    {"hospital_name", [](Record& r, Value v) { Set_Shared_Text(r.g3.write().hospital_name, v); }},
    {"operator", [](Record& r, Value v) { Set_Person(r.g3.write().operator_name, v); }},
    {"ref_physician", [](Record& r, Value v) { Set_Person(r.g3.write().referring_physician, v); }},
    {"diagnostician", [](Record& r, Value v) { Set_Person(r.g3.write().radiologist_name, v); }},
    {"patient_id", [](Record& r, Value v) { Set_Shared_Text(r.g1.study_ID, v); }},
    {"patient_history", [](Record& r, Value v) { Set_Shared_Text(r.g3.write().patient_history, v); }},
    {"patient_ht", [](Record& r, Value v) { Set_If_Given(r.g3.write().patient_size, v, 100); }},
    {"patient_wt", [](Record& r, Value v) { Set_If_Given(r.g3.write().patient_weight, v); }},
};

constexpr Key<Record> Scan_Keys[] = {
    {"scan_datetime", [](Record& r, Value v) { Set_Date_Time(r.g1.series_date, r.g1.series_time, v); }},
    {"gantry_tilt_angle", [](Record& r, Value v) { r.g4.gantry_tilt = To_Float(v); }},
    {"scan_fov", [](Record& r, Value v) { r.g4.scan_diameter = From_Centimetres(v); }},
    {"landmark_name",
     [](Record& r, Value v) { Set_If_Empty(r.g4.anatomical_location, DICOM_Tag_Cleanup_Valid_CS(v)); }},
    {"tracer_name", [](Record& r, Value v) { Set_Shared_Text(r.g4.nm.write().radiopharmaceutical.original_name, v); }},
    {"radionuclide_name", [](Record& r, Value v) { Set_Shared_Text(r.g4.nm.write().radionuclide.original_name, v); }},
    {"tracer_activity", [](Record& r, Value v) { r.g4.nm.write().specific_activity = To_Float(v); }},
    {"post_inj_activity", [](Record& r, Value v) { r.g4.nm.write().specific_activity = To_Float(v); }},
    {"pre_inj_volume", [](Record& r, Value v) { r.g4.nm.write().radiopharmaceutical_volume = To_Float(v); }},
    {"half_life", [](Record& r, Value v) { r.g4.nm.write().half_life = To_Float(v); }},
    {"positron_fraction", [](Record& r, Value v) { r.g4.nm.write().positron_fraction = To_Float(v); }},
};

constexpr Key<Record> Imageset_Keys[] = {
    {"image_set_id", Set_Image_Set},
    {"is_description", [](Record& r, Value v) { Set_Shared_Text(r.g1.series_comment, v); }},
    {"ir_recon_fov", [](Record& r, Value v) { r.g4.recon_diameter = From_Centimetres(v); }},
};

constexpr Key<Record> Direction_Keys[] = {
    {"patient_row_cos_l", [](Record& r, Value v) { r.g1.direction_h.x = To_Float(v); }},
    {"patient_row_cos_p", [](Record& r, Value v) { r.g1.direction_h.y = To_Float(v); }},
    {"patient_row_cos_s", [](Record& r, Value v) { r.g1.direction_h.z = To_Float(v); }},
    {"patient_col_cos_l", [](Record& r, Value v) { r.g1.direction_v.x = To_Float(v); }},
    {"patient_col_cos_p", [](Record& r, Value v) { r.g1.direction_v.y = To_Float(v); }},
    {"patient_col_cos_s", [](Record& r, Value v) { r.g1.direction_v.z = To_Float(v); }},
};

constexpr Key<Frame> Frame_Keys[] = {
    {"frame_id", [](Frame& f, Value v) { Set_If_Empty(f.frame_id, v); }},
    {"table_height", [](Frame& f, Value v) { f.table_height = To_Float(v); }},
    {"table_z_position", [](Frame& f, Value v) { f.table_z_position = To_Float(v); }},
    {"start_location", [](Frame& f, Value v) { f.start_location = To_Float(v); }},
    {"slice_count", [](Frame& f, Value v) { f.slice_count = std::max(To_Int(v), 0); }},
    {"acq_start", [](Frame& f, Value v) { Set_Date_Time(f.date, f.time, v); }},
    {"acq_duration", [](Frame& f, Value v) { f.duration = To_Float(v) * 1000; }},
};

constexpr Key<Image> Image_Keys[] = {
    {"image_id", [](Image& i, Value v) { Set_If_Empty(i.image_id, v); }},
    {"image_set_id", [](Image& i, Value v) { Set_If_Empty(i.image_set_id, v); }},
    {"frame_id", [](Image& i, Value v) { Set_If_Empty(i.frame_id, v); }},
    {"slice_number", [](Image& i, Value v) { i.slice_number = To_Int(v); }},
    {"image_array_width", [](Image& i, Value v) { i.width = To_Int(v); }},
    {"image_array_height", [](Image& i, Value v) { i.height = To_Int(v); }},
    {"image_depth", [](Image& i, Value v) { i.depth = To_Int(v); }},
    {"image_location", [](Image& i, Value v) { i.location = To_Float(v); }},
    {"image_thickness", [](Image& i, Value v) { i.thickness = To_Float(v); }},
    {"pixel_width", [](Image& i, Value v) { i.pixel_width = To_Float(v); }},
    {"pixel_height", [](Image& i, Value v) { i.pixel_height = To_Float(v); }},
    {"image_time", [](Image& i, Value v) { i.index = Saturate<int32_t>(int64_t{To_Int(v)} + 1); }},
    {"image_datetime", [](Image& i, Value v) { Set_Date_Time(i.date, i.time, v); }},
    {"image_pixels", [](Image& i, Value v) { i.blob_number = GE_GEMS_PET_Blob_Number(v); }},
    {"patient_l", [](Image& i, Value v) { i.position.x = To_Float(v); }},
    {"patient_p", [](Image& i, Value v) { i.position.y = To_Float(v); }},
    {"patient_s", [](Image& i, Value v) { i.position.z = To_Float(v); }},
    {"scale_factor", [](Image& i, Value v) { i.scale_factor = To_Float(v); }},
    {"max_pixel_value", [](Image& i, Value v) { i.maximum = To_Float(v); }},
    {"min_pixel_value", [](Image& i, Value v) { i.minimum = To_Float(v); }},
    {"image_duration", [](Image& i, Value v) { i.duration = To_Float(v); }},
    {"total_counts", [](Image& i, Value v) { i.total_counts = Saturate<int32_t>(To_Double(v)); }},
    {"compression", [](Image& i, Value v) { i.compression = To_Int(v); }},
};

}  // namespace

void GE_GEMS_PET_Group_Patient(Image_Header& ima, GEMS_PET_Fields fields) { Apply(Patient_Keys, ima, fields); }
void GE_GEMS_PET_Group_Exam(Image_Header& ima, GEMS_PET_Fields fields) { Apply(Exam_Keys, ima, fields); }
void GE_GEMS_PET_Group_Scan(Image_Header& ima, GEMS_PET_Fields fields) { Apply(Scan_Keys, ima, fields); }

void GE_GEMS_PET_Group_Imageset(Image_Header& ima, GEMS_PET_Fields fields) {
    Apply(Imageset_Keys, ima, fields);
    Apply(Direction_Keys, ima, fields);
    const auto occurs = [&](const Key<Record>& row) {
        return std::ranges::find(fields, row.key, &GEMS_PET_Field::name) != fields.end();
    };
    if (std::ranges::all_of(Direction_Keys, occurs)) ima.image_flags |= Image_Flag::Directions_Given;
}

GEMS_PET_Frame GE_GEMS_PET_Group_Frame(GEMS_PET_Fields fields) {
    Frame frame;
    Apply(Frame_Keys, frame, fields);
    Error_Fct(Main_Window, Level::Trace_1, "slices:%2d  pos:%8.3f  date:%s", frame.slice_count, frame.start_location,
              Pelm_Date_Time_To_Str({}, frame.time).c_str());
    return frame;
}

GEMS_PET_Image GE_GEMS_PET_Group_Image(GEMS_PET_Fields fields) {
    Image image;
    Apply(Image_Keys, image, fields);
    Error_Fct(Main_Window, Level::Trace_1, "user_0:%d slice:%2d  pos:%8.3f  date:%s (id_frame:%s id_image:%s)",
              image.index, image.slice_number, image.position.z, Pelm_Date_Time_To_Str({}, image.time).c_str(),
              image.frame_id.c_str(), image.image_id.c_str());
    return image;
}

int32_t GE_GEMS_PET_Blob_Number(std::string_view name) {
    constexpr size_t Prefix_Size = 4;
    return name.size() > Prefix_Size ? To_Int(name.substr(Prefix_Size)) : 0;
}

}  // namespace pelm
