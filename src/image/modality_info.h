#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/date_time.h"
#include "image/codes.h"

// The parts of an image record that only one modality fills. A count that a header states is a field, and the arrays
// that go with it may be shorter or absent; a count that is only an array's length is a function.

namespace pelm {

struct Coded_Entry {
    std::string code_value;
    std::string coding_scheme;
    std::string code_meaning;
    std::string original_name;  ///< the free text that the code stands for
};

/// One item of (0018,6011).
struct US_Region {
    static constexpr uint16_t Units_Centimetres = 3;

    uint32_t min_x0 = 0;                      ///< (0018,6018)
    uint32_t min_y0 = 0;                      ///< (0018,601A)
    uint32_t max_x1 = 0;                      ///< (0018,601C)
    uint32_t max_y1 = 0;                      ///< (0018,601E)
    uint16_t units_x = 0;                     ///< (0018,6024)
    uint16_t units_y = 0;                     ///< (0018,6026)
    float delta_x = 0;                        ///< (0018,602C)
    float delta_y = 0;                        ///< (0018,602E)
    int32_t reference_x0 = 0;                 ///< (0018,6020)
    int32_t reference_y0 = 0;                 ///< (0018,6022)
    float reference_value_x = 0;              ///< (0018,6028)
    float reference_value_y = 0;              ///< (0018,602A)
    uint16_t spatial_format = 0;              ///< (0018,6012)
    uint16_t data_type = 0;                   ///< (0018,6014)
    uint32_t flags = 0;                       ///< (0018,6016)
    uint32_t transducer_frequency = 0;        ///< (0018,6030)
    uint32_t pulse_repetition_frequency = 0;  ///< (0018,6032)
};

struct Image_US_Info {
    std::string acq_mode;
    std::string technique;
    std::vector<US_Region> region;

    size_t region_count() const { return region.size(); }
};

struct Image_CR_Info {
    std::string plate_ID;                         ///< (0018,1004)
    std::string radiation_setting;                ///< (0018,1155)
    std::string plate_type;                       ///< (0018,1260)
    std::string phosphor_type;                    ///< (0018,1261)
    std::string processing_desc;                  ///< (0018,1400)
    std::string processing_code;                  ///< (0018,1401)
    std::array<float, 2> imager_pixel_spacing{};  ///< (0018,1164)
    std::string cassette_orient;                  ///< (0018,1402)
    std::string cassette_size;                    ///< (0018,1403)
    int32_t exposures_on_plate = 0;               ///< (0018,1404)
    int32_t relative_exposure = 0;                ///< (0018,1405)
    float sensitivity = 0;                        ///< (0018,6000)
};

/// How a derived image was made.
enum class MR_Post_Processing : uint16_t { None = 0, MIP = 3, REG = 10 };

struct Image_MR_Info {
    std::string sequence_variant;  ///< (0018,0021)
    std::string acquisition_type;  ///< (0018,0023)
    std::string pulse_seq;         ///< (0018,0024)
    std::string angio_flag;        ///< (0018,0025)
    float repetition_time = 0;     ///< (0018,0080), ms
    float echo_time = 0;           ///< (0018,0081), ms
    float inversion_time = 0;      ///< (0018,0082), ms
    float averages = 0;            ///< (0018,0083)
    float imaging_frequency = 0;   ///< (0018,0084), in the unit of the header that it came from
    std::string imaging_nucleus;   ///< (0018,0085)
    uint16_t echo_number = 0;      ///< (0018,0086)
    uint16_t echo_count = 0;
    float field_strength = 0;           ///< (0018,0087), tesla
    uint16_t phase_encoding_steps = 0;  ///< (0018,0089)
    uint16_t echo_train_length = 0;     ///< (0018,0091)
    float percent_sampling = 0;         ///< (0018,0093)
    float pixel_bandwidth = 0;          ///< (0018,0095)
    std::string receiving_coil;
    std::string transmitting_coil;
    std::array<uint32_t, 4> acquisition_matrix{};  ///< (0018,1310)
    std::string phase_encoding_dir;                ///< (0018,1312)
    float flip_angle = 0;                          ///< (0018,1314), degrees
    MR_Post_Processing post_processing = MR_Post_Processing::None;
};

/// Each `_vector` has one entry per 2-D image.
struct Image_NM_Info {
    std::string image_type_3;         ///< the kind of series: "STATIC", "DYNAMIC", ...
    std::string image_type_4;         ///< "EMISSION" or "TRANSMISSION"
    Coded_Entry radiopharmaceutical;  ///< its name from (0018,0031)
    Coded_Entry radionuclide;         ///< its name from (0018,0030)
    Coded_Entry patient_orientation;
    Coded_Entry patient_orientation_modif;
    Coded_Entry patient_gantry_relationship;
    float radiopharmaceutical_volume = 0;  ///< (0018,1071)
    Pelm_Time radiopharmaceutical_start;   ///< (0018,1072)
    Pelm_Time radiopharmaceutical_stop;    ///< (0018,1073)
    float total_dose = 0;                  ///< (0018,1074), MBq
    float half_life = 0;                   ///< (0018,1075), seconds
    float positron_fraction = 0;           ///< (0018,1076)
    float specific_activity = 0;           ///< (0018,1077)
    int32_t slices_in_frame = 0;
    int32_t counts_accumulated = 0;  ///< (0018,0070)
    std::string units;
    std::string counts_source;
    std::string series_type;
    std::vector<std::string> image_correction;
    std::vector<std::string> decay_correction;

    std::vector<uint16_t> energy_window_vector;    ///< (0054,0010)
    uint16_t energy_window_count = 0;              ///< (0054,0011)
    std::vector<float> energy_window_lower_limit;  ///< (0054,0014)
    std::vector<float> energy_window_upper_limit;  ///< (0054,0015)
    std::vector<std::string> energy_window_name;   ///< (0054,0018)

    std::vector<uint16_t> detector_vector;  ///< (0054,0020)
    uint16_t detector_count = 0;            ///< (0054,0021)

    std::vector<uint16_t> phase_vector;        ///< (0054,0030)
    uint16_t phase_count = 0;                  ///< (0054,0031)
    std::vector<uint16_t> nb_frame_in_phases;  ///< (0054,0033)
    std::vector<int32_t> phase_delay;          ///< (0054,0036)
    std::vector<int32_t> frame_duration;       ///< (0018,1242), per phase or per rotation
    std::vector<int32_t> phase_pause;          ///< (0054,0038)

    std::vector<uint16_t> rotation_vector;       ///< (0054,0050)
    uint16_t rotation_count = 0;                 ///< (0054,0051)
    std::vector<float> start_angle;              ///< (0054,0200)
    std::vector<float> scan_arc;                 ///< (0018,1143)
    std::vector<float> angular_step;             ///< (0018,1144)
    std::vector<float> table_pos;                ///< (0018,1131)
    std::vector<float> table_height;             ///< (0018,1130)
    std::vector<uint16_t> nb_frame_in_rotation;  ///< (0054,0053)

    std::vector<uint16_t> RR_interval_vector;  ///< (0054,0060)
    uint16_t RR_interval_count = 0;            ///< (0054,0061)
    std::vector<int32_t> nominal_interval;
    std::vector<float> frame_time;
    std::vector<int32_t> low_RR_value;   ///< (0018,1081)
    std::vector<int32_t> high_RR_value;  ///< (0018,1082)
    std::vector<int32_t> interval_acquired;
    std::vector<int32_t> interval_rejected;

    std::vector<uint16_t> time_slot_vector;  ///< (0054,0070)
    uint16_t time_slot_count = 0;            ///< (0054,0071)
    std::vector<float> time_slot_time;       ///< (0054,0073)

    std::vector<uint16_t> slice_vector;         ///< (0054,0080)
    uint16_t slice_count = 0;                   ///< (0054,0081)
    std::vector<uint16_t> angular_view_vector;  ///< (0054,0090)
    std::vector<uint16_t> time_slice_vector;    ///< (0054,0100)
    uint16_t time_slice_count = 0;              ///< (0054,0101)

    size_t image_correction_count() const { return image_correction.size(); }
    size_t decay_correction_count() const { return decay_correction.size(); }
};

/// Secondary capture.
struct Image_SC_Info {
    Conversion_Type conversion_type = Conversion_Type::None;  ///< (0008,0064)
    std::string device_ID;
    std::string manufacturer;           ///< (0018,1016)
    std::string model;                  ///< (0018,1018)
    std::string software_version;       ///< (0018,1019)
    std::string image_format_acquired;  ///< (0018,1023)
    Pelm_Date date;
    Pelm_Time time;
};

/// One spectrum or curve: real parts `y` and imaginary parts `i` over `x`.
struct Spectro_Data {
    static constexpr uint16_t Kind_Time_Signal = 256;

    uint16_t kind = 0;
    std::vector<float> x, y, i;
    std::string title_x, title_y, title_i;
    std::string units_x, units_y, units_i;

    size_t n() const { return x.size(); }
};

struct Image_Spectro_Info {
    uint16_t rows = 0;
    uint16_t columns = 0;
    std::string name;
    std::vector<Spectro_Data> data;
    std::vector<std::string> associated_UID;
    std::array<float, 3> voi_position{};  ///< sagittal, coronal, transversal
    float pixel_spacing_row = 0;
    float pixel_spacing_col = 0;
    float slice_thickness = 0;
    std::string nucleus;
    std::string acq_type;
    std::string pulse_seq;
    float field_strength = 0;
    float frequency = 0;
    float dwell_time = 0;
    float TR = 0;
    float TE = 0;
    float TI = 0;
    float averages = 0;

    size_t data_count() const { return data.size(); }
    size_t associated_UID_count() const { return associated_UID.size(); }
};

}  // namespace pelm
