#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/buffer.h"
#include "foundation/date_time.h"
#include "foundation/matrix.h"
#include "foundation/name.h"
#include "foundation/shared.h"
#include "foundation/vect.h"
#include "image/codes.h"
#include "image/modality_info.h"

// The four groups of an image record. An empty text or array has no value. A per-image array has an entry for each 2-D
// image, slices first, but comes from a file: look at its length. Every reader stores the quantity that the tag names.

namespace pelm {

/// Study, series, position and time. Lengths are millimetres in patient axes.
struct Image_Group_Study {
    Vect position = Unset_Position;                 ///< of the first pixel, (0020,0032); t is a time offset
    Vect image_extent{Unset, Unset, Unset, Unset};  ///< the field of view
    Vect spacing{Unset, Unset, Unset, Unset};       ///< between columns, rows, slices and time points
    Vect voxel_size{Unset, Unset, Unset, Unset};    ///< z is the slice thickness, (0018,0050)
    std::vector<Vect> org_vect;                     ///< per-image `position`, each of which may be unset
    std::vector<Vect> dim_vect;                     ///< per-image `voxel_size`
    Orient_Code orient_code = Orient_Code::None;
    Vect direction_h;      ///< along a row, (0020,0037)
    Vect direction_v;      ///< down a column
    Vect direction_n;      ///< the normal; a non-zero t keeps `Image_Orientation` from replacing it
    float position_d = 0;  ///< the position along the normal
    Matrix orient_matrix;  ///< (column, row, slice) to patient position
    Matrix orient_matrix_inv;
    float aux_float = 0;  ///< volume ultrasound: the offset of the second axis
    Direction_Code slice_org_horiz = Direction_Code::None;
    Direction_Code slice_org_vert = Direction_Code::None;

    std::string study_ID;  ///< (0020,0010)
    int32_t study_num = 0;
    int32_t series_num = 0;              ///< (0020,0011)
    int32_t acquisition_num = 0;         ///< (0020,0012)
    int32_t image_num = 0;               ///< (0020,0013)
    std::string accession_num;           ///< (0008,0050)
    uint16_t series_in_study = 0;        ///< (0020,1000)
    uint16_t images_in_acquisition = 0;  ///< (0020,1002)
    uint16_t acquisitions_in_study = 0;  ///< (0020,1004)
    uint16_t frame_num = 0;              ///< from 1, within the record that was split
    uint16_t temporal_position = 0;      ///< (0020,0100)
    uint16_t temporal_positions = 0;     ///< (0020,0105)
    float temporal_resolution = 0;       ///< (0020,0110)
    float frame_time = 0;                ///< (0018,1063), ms
    std::vector<float> frame_time_vector;

    Pelm_Date study_date;
    Pelm_Time study_time;
    Pelm_Date series_date;
    Pelm_Time series_time;
    Pelm_Date acquisition_date;
    Pelm_Time acquisition_time;
    Pelm_Date image_date;
    Pelm_Time image_time;

    std::string study_comment;   ///< (0008,1030)
    std::string series_comment;  ///< (0008,103E)
    std::string image_comment;   ///< (0020,4000), (0018,4000)
    std::string patient_comment;

    std::vector<uint32_t> dimension_index_pt;   ///< (0020,9165)
    std::vector<uint16_t> dimension_index_val;  ///< (0020,9157)

    size_t dimension_count() const { return dimension_index_pt.size(); }
};

/// Who wrote the samples in `data`. The file's stored cells, copied or given back bit for bit by a lossless decoder,
/// may carry other bits above the high bit, which are not part of the value; values that a lossy or a vendor decoder
/// computed stand as written.
enum class Pixel_Origin : uint8_t { Decoded, Stored };

/// What the pixels are and how they are stored.
struct Image_Group_Pixel {
    Pixel_Type pix_type = Pixel_Type::None;
    std::string pix_photometric = "MONOCHROME2";  ///< (0028,0004)
    std::string pix_units;
    int32_t pix_fill = No_Fill;                 ///< the padding value, (0028,0120)
    uint16_t pix_store = 0;                     ///< bits allocated, (0028,0100)
    uint16_t pix_size = 0;                      ///< bits stored, (0028,0101)
    uint8_t pix_plane = 1;                      ///< samples per pixel, (0028,0002)
    Pixel_Kind pix_kind = Pixel_Kind::Integer;  ///< (0028,0006), or the kind of float
    bool pix_signed = false;                    ///< (0028,0103)
    Byte_Order pix_swap = Byte_Order::Little;   ///< of the samples in the file; for 8-bit colour, the channel order
    uint8_t high_bit = 0;                       ///< (0028,0102)
    Pixel_Origin pix_origin = Pixel_Origin::Decoded;  ///< set by the pixel read
    float intercept = 0;                              ///< (0028,1052)
    float slope = 1;                                  ///< (0028,1053)

    // A float sample f reads as the integer (f - float_offset) * float_scale.
    float float_offset = 0;
    float float_scale = 0;
    bool float_folded = false;  ///< `intercept` and `slope` already undo that mapping

    // Descriptors (0028,1101) to (0028,1103): entries (0 means 65536), first mapped value, bits per entry.
    uint16_t palette_red_count = 0, palette_red_first = 0, palette_red_bits = 0;
    uint16_t palette_grn_count = 0, palette_grn_first = 0, palette_grn_bits = 0;
    uint16_t palette_blu_count = 0, palette_blu_first = 0, palette_blu_bits = 0;

    // 16-bit words, which all the images of a split share.
    Buffer palette_red, palette_grn, palette_blu;              ///< (0028,1201) to (0028,1203)
    Buffer palette_seg_red, palette_seg_grn, palette_seg_blu;  ///< (0028,1221) to (0028,1223)

    int32_t image_min_stored = 0;  ///< as the header states it, (0028,0106)
    int32_t image_max_stored = 0;  ///< (0028,0107)
    float window_width = 0;        ///< (0028,1051), with its fractions: a rescaled image may have a window of 0.5
    float window_center = 0;       ///< (0028,1050)
    int32_t pix_min = 0;           ///< the range, as the pipeline's last step sets it (`Image_Image_Min_Max`)
    int32_t pix_max = 0;
    float float_min = 0;  ///< the real values of the range
    float float_max = 0;
    int32_t series_min = 0;  ///< (0028,0108); the viewer overwrites it
    int32_t series_max = 0;  ///< (0028,0109)

    Storage_Kind storage_kind = Storage_Kind::Plain;
    std::any storage;  ///< what the header reader leaves for its pixel reader: see `Image_Storage`

    size_t palette_seg_red_count() const { return palette_seg_red.size() / sizeof(uint16_t); }
    size_t palette_seg_grn_count() const { return palette_seg_grn.size() / sizeof(uint16_t); }
    size_t palette_seg_blu_count() const { return palette_seg_blu.size() / sizeof(uint16_t); }
};

struct Image_Group_Patient {
    Pelm_Name patient_name;  ///< (0010,0010)
    std::string patient_ID;  ///< (0010,0020)
    std::string patient_other_ID;
    std::string patient_history;
    std::string diagnostic;  ///< (0008,1080)
    char patient_sex = 0;    ///< the first letter of (0010,0040)
    Patient_Position patient_position = Patient_Position::Unknown;
    Patient_Entry patient_entry = Patient_Entry::Unknown;
    std::string hospital_name;  ///< (0008,0080)
    Pelm_Name physician_name;
    Pelm_Name radiologist_name;
    Pelm_Name referring_physician;
    std::string referring_physician_phone;  ///< (0008,0094)
    Pelm_Name operator_name;
    std::array<std::string, 10> comments;  ///< the first four are on the study, series, acquisition and image
    Pelm_Date birth_date;
    uint16_t age_years = 0;
    uint16_t age_months = 0;
    uint16_t age_days = 0;
    float patient_weight = 0;  ///< kg
    float patient_size = 0;    ///< metres
};

/// Equipment and acquisition.
struct Image_Group_Equipment {
    std::string manufacturer;           ///< (0008,0070)
    std::string model;                  ///< (0008,1090)
    std::string station;                ///< (0008,1010)
    std::string serial_number;          ///< (0018,1000)
    std::string software_version;       ///< (0018,1020)
    std::string scan_protocol;          ///< (0018,1030)
    float pixel_aspect = 1;             ///< (0028,0034)
    float table_position = Unset;       ///< the position's z, (0020,0050) or (0020,1041)
    std::vector<float> table_pos_vect;  ///< per-image `table_position`
    float table_height = Unset;
    float scan_time = 0;             ///< (0018,1150), (0018,9073)
    float repetition_frequency = 0;  ///< Hz
    float recon_diameter = Unset;    ///< (0018,1100)
    std::string scan_options;        ///< (0018,0022)

    Contrast_Route contrast_route = Contrast_Route::None;  ///< (0018,1040)
    std::string contrast_str;                              ///< (0018,0010)
    std::string contrast_oral;
    std::string contrast_IV;
    float contrast_volume = 0;  ///< (0018,1041)
    float contrast_dose = 0;    ///< (0018,1044)
    Pelm_Time contrast_start;   ///< (0018,1042)
    Pelm_Time contrast_stop;    ///< (0018,1043)

    std::string anatomical_location;   ///< (0018,0015)
    std::string anatomical_reference;  ///< (0020,1040)
    float slice_location = Unset;      ///< (0020,1041)
    std::string scanning_sequence;     ///< (0018,0020)
    bool lossy_compression = false;    ///< (0028,2110)
    float lossy_ratio = 0;             ///< (0028,2112)
    std::string pixel_int_relationship;

    float gantry_tilt = 0;                                                ///< (0018,1120), degrees
    float gantry_slew = 0;                                                ///< (0018,1121), degrees
    Rotation_Direction rotation_direction = Rotation_Direction::Unknown;  ///< (0018,1140)
    std::string detector_motion;
    float scan_diameter = 0;             ///< (0018,0090)
    float kvp = 0;                       ///< (0018,0060)
    float tube_current = 0;              ///< (0018,1151), mA
    float generator_power = 0;           ///< (0018,1170), kW
    float exposure = 0;                  ///< (0018,1152), mAs
    float distance_source_detector = 0;  ///< (0018,1110)
    float distance_source_patient = 0;   ///< (0018,1111)
    float focal_spot = 0;                ///< (0018,1190)
    std::string collimator_name;         ///< (0018,1180)
    std::string filter;                  ///< (0018,1160)
    std::string convolution_kernel;
    std::string image_correction;

    // Most records fill one of these at most, and the frames of a file share it: `write()` to change one.
    Shared<Image_US_Info> us;
    Shared<Image_CR_Info> cr;
    Shared<Image_MR_Info> mr;
    Shared<Image_NM_Info> nm;
    Shared<Image_SC_Info> sc;
    Shared<Image_Spectro_Info> spectro;
};

}  // namespace pelm
