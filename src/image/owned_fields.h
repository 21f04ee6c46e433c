#pragma once

#include <tuple>

#include "image/image_header.h"

// The texts and arrays of each part of a record, and the parts that have more of them: what a record copy merges and
// counts. A field that owns memory and is not listed here is copied whole, even when the source has none of it.

namespace pelm {

inline auto Owned_Fields(const Coded_Entry&) {
    using T = Coded_Entry;
    return std::tuple{&T::code_value, &T::coding_scheme, &T::code_meaning, &T::original_name};
}

inline auto Owned_Fields(const Image_US_Info&) {
    using T = Image_US_Info;
    return std::tuple{&T::acq_mode, &T::technique, &T::region};
}

inline auto Owned_Fields(const Image_CR_Info&) {
    using T = Image_CR_Info;
    return std::tuple{&T::plate_ID,        &T::radiation_setting, &T::plate_type,      &T::phosphor_type,
                      &T::processing_desc, &T::processing_code,   &T::cassette_orient, &T::cassette_size};
}

inline auto Owned_Fields(const Image_MR_Info&) {
    using T = Image_MR_Info;
    return std::tuple{&T::sequence_variant, &T::acquisition_type, &T::pulse_seq,         &T::angio_flag,
                      &T::imaging_nucleus,  &T::receiving_coil,   &T::transmitting_coil, &T::phase_encoding_dir};
}

inline auto Owned_Fields(const Image_NM_Info&) {
    using T = Image_NM_Info;
    return std::tuple{&T::image_type_3,
                      &T::image_type_4,
                      &T::radiopharmaceutical,
                      &T::radionuclide,
                      &T::patient_orientation,
                      &T::patient_orientation_modif,
                      &T::patient_gantry_relationship,
                      &T::units,
                      &T::counts_source,
                      &T::series_type,
                      &T::image_correction,
                      &T::decay_correction,
                      &T::energy_window_vector,
                      &T::energy_window_lower_limit,
                      &T::energy_window_upper_limit,
                      &T::energy_window_name,
                      &T::detector_vector,
                      &T::phase_vector,
                      &T::nb_frame_in_phases,
                      &T::phase_delay,
                      &T::frame_duration,
                      &T::phase_pause,
                      &T::rotation_vector,
                      &T::start_angle,
                      &T::scan_arc,
                      &T::angular_step,
                      &T::table_pos,
                      &T::table_height,
                      &T::nb_frame_in_rotation,
                      &T::RR_interval_vector,
                      &T::nominal_interval,
                      &T::frame_time,
                      &T::low_RR_value,
                      &T::high_RR_value,
                      &T::interval_acquired,
                      &T::interval_rejected,
                      &T::time_slot_vector,
                      &T::time_slot_time,
                      &T::slice_vector,
                      &T::angular_view_vector,
                      &T::time_slice_vector};
}

inline auto Owned_Fields(const Image_SC_Info&) {
    using T = Image_SC_Info;
    return std::tuple{&T::device_ID, &T::manufacturer, &T::model, &T::software_version, &T::image_format_acquired};
}

inline auto Owned_Fields(const Spectro_Data&) {
    using T = Spectro_Data;
    return std::tuple{&T::x,       &T::y,       &T::i,       &T::title_x, &T::title_y,
                      &T::title_i, &T::units_x, &T::units_y, &T::units_i};
}

inline auto Owned_Fields(const Image_Spectro_Info&) {
    using T = Image_Spectro_Info;
    return std::tuple{&T::name, &T::data, &T::associated_UID, &T::nucleus, &T::acq_type, &T::pulse_seq};
}

inline auto Owned_Fields(const Image_Group_Study&) {
    using T = Image_Group_Study;
    return std::tuple{&T::org_vect,          &T::dim_vect,           &T::study_ID,           &T::accession_num,
                      &T::frame_time_vector, &T::study_comment,      &T::series_comment,     &T::image_comment,
                      &T::patient_comment,   &T::dimension_index_pt, &T::dimension_index_val};
}

inline auto Owned_Fields(const Image_Group_Pixel&) {
    using T = Image_Group_Pixel;
    return std::tuple{&T::pix_photometric, &T::pix_units,       &T::palette_red,     &T::palette_grn,
                      &T::palette_blu,     &T::palette_seg_red, &T::palette_seg_grn, &T::palette_seg_blu};
}

inline auto Owned_Fields(const Image_Group_Patient&) {
    using T = Image_Group_Patient;
    return std::tuple{&T::patient_name,        &T::patient_ID,
                      &T::patient_other_ID,    &T::patient_history,
                      &T::diagnostic,          &T::hospital_name,
                      &T::physician_name,      &T::radiologist_name,
                      &T::referring_physician, &T::referring_physician_phone,
                      &T::operator_name,       &T::comments};
}

inline auto Owned_Fields(const Image_Group_Equipment&) {
    using T = Image_Group_Equipment;
    return std::tuple{&T::manufacturer,
                      &T::model,
                      &T::station,
                      &T::serial_number,
                      &T::software_version,
                      &T::scan_protocol,
                      &T::table_pos_vect,
                      &T::scan_options,
                      &T::contrast_str,
                      &T::contrast_oral,
                      &T::contrast_IV,
                      &T::anatomical_location,
                      &T::anatomical_reference,
                      &T::scanning_sequence,
                      &T::pixel_int_relationship,
                      &T::detector_motion,
                      &T::collimator_name,
                      &T::filter,
                      &T::convolution_kernel,
                      &T::image_correction,
                      &T::us,
                      &T::cr,
                      &T::mr,
                      &T::nm,
                      &T::sc,
                      &T::spectro};
}

inline auto Owned_Fields(const Image_Header&) {
    using T = Image_Header;
    return std::tuple{&T::ima_offset_vect, &T::path, &T::name, &T::ext, &T::file_data, &T::file_TAG,
                      &T::coded_entry,     &T::icon, &T::g1,   &T::g2,  &T::g3,        &T::g4};
}

template <class Value>
inline constexpr bool Is_Shared = false;
template <class Part>
inline constexpr bool Is_Shared<Shared<Part>> = true;

template <class Value>
concept Has_Fields = requires(const Value& value) {
    Owned_Fields(value);
};

}  // namespace pelm
