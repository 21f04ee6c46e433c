#include "dicom_reader/fields.h"

#include <algorithm>

#include "dicom/parse.h"
#include "dicom_reader/sequences.h"
#include "dicom_reader/value.h"
#include "foundation/strings.h"
#include "image/names.h"

namespace pelm {
namespace {

using Value = const Element_Value&;

using Study = Image_Group_Study;
using Pixel = Image_Group_Pixel;
using Patient = Image_Group_Patient;
using Equipment = Image_Group_Equipment;
using CR = Image_CR_Info;
using MR = Image_MR_Info;
using NM = Image_NM_Info;
using SC = Image_SC_Info;

// clang-format off
template <class T> T& Field(Image_Header& ima, T Image_Header::*member) { return ima.*member; }
template <class T> T& Field(Image_Header& ima, T Study::*member) { return ima.g1.*member; }
template <class T> T& Field(Image_Header& ima, T Pixel::*member) { return ima.g2.*member; }
template <class T> T& Field(Image_Header& ima, T Patient::*member) { return ima.g3.write().*member; }
template <class T> T& Field(Image_Header& ima, T Equipment::*member) { return ima.g4.*member; }
template <class T> T& Field(Image_Header& ima, T CR::*member) { return ima.g4.cr.write().*member; }
template <class T> T& Field(Image_Header& ima, T MR::*member) { return ima.g4.mr.write().*member; }
template <class T> T& Field(Image_Header& ima, T NM::*member) { return ima.g4.nm.write().*member; }
template <class T> T& Field(Image_Header& ima, T SC::*member) { return ima.g4.sc.write().*member; }
// clang-format on

// ---- Ways to store a value that many tags share ----

template <auto... Members>
void Into(Value value, Image_Header& ima) {
    (value.store(Field(ima, Members)), ...);
}

/// The first comments of a record repeat the descriptions of the study, series, acquisition and image. The text is read
/// once: a long one is loaded from the file, with its messages.
template <size_t Number, auto... Members>
void Comment(Value value, Image_Header& ima) {
    const std::string text = value.text();
    if (text.empty()) return;
    ima.g3.write().comments[Number] = text;
    ((Field(ima, Members) = text), ...);
}

/// These are 16-bit and signed as the pixels are, whatever VR the file gives them or leaves out.
template <auto Member>
void Pixel_Value(Value value, Image_Header& ima) {
    const auto number = value.number();
    if (!number) return;
    const auto word = static_cast<uint16_t>(Saturate<int64_t>(*number));
    ima.g2.*Member = ima.g2.pix_signed ? static_cast<int16_t>(word) : word;
}

template <auto Count, auto First, auto Bits>
void Palette_Descriptor(Value value, Image_Header& ima) {
    const std::vector<double> numbers = value.numbers();
    if (numbers.size() != 3) return;
    const auto word = [&](size_t index) { return static_cast<uint16_t>(Saturate<int64_t>(numbers[index])); };
    ima.g2.*Count = word(0);
    ima.g2.*First = word(1);
    ima.g2.*Bits = word(2);
}

template <auto Member>
void Original_Name(Value value, Image_Header& ima) {
    value.store(Field(ima, Member).original_name);
}

/// For a sequence whose first item holds tags of the table. The library bounds the depth.
void First_Item_Too(Value value, Image_Header& ima) {
    if (!value.items().empty()) Map_Item(value.context(), value.items().front(), ima);
}

template <class Code>
struct Term {
    std::string_view text;
    Code code;
};

template <class Code, size_t Count>
void Store_Term(std::string_view text, const Term<Code> (&terms)[Count], Code& field) {
    const auto* term = std::ranges::find(terms, text, &Term<Code>::text);
    if (term != std::end(terms)) field = term->code;
}

// ---- Identity ----

void Store_Modality(Value value, Image_Header& ima) {
    if (const std::string text = value.text(); !text.empty()) ima.modality = Image_Modality_From_Text(text);
}

void Store_Image_Type(Value value, Image_Header& ima) {
    value.store(ima.DICOM_type);
    const std::vector<std::string> parts = value.texts();
    if (parts.size() > 2) ima.g4.nm.write().image_type_3 = parts[2];
    if (parts.size() > 3) ima.g4.nm.write().image_type_4 = parts[3];
}

void Store_Conversion_Type(Value value, Image_Header& ima) {
    using enum Conversion_Type;
    constexpr Term<Conversion_Type> Terms[] = {{"DV", DV}, {"DI", DI}, {"DF", DF},   {"WSD", WSD},
                                               {"SD", SD}, {"SI", SI}, {"DRW", DRW}, {"SYN", SYN}};
    Store_Term(value.text(), Terms, ima.g4.sc.write().conversion_type);
}

void Store_Sex(Value value, Image_Header& ima) {
    if (const std::string text = value.text(); !text.empty()) ima.g3.write().patient_sex = text.front();
}

void Store_Age(Value value, Image_Header& ima) {
    const std::string text = value.text();
    if (text.empty()) return;
    ima.g3.write().age_years = ima.g3.write().age_months = ima.g3.write().age_days = 0;
    Image_Header_Set_Age(ima, text);
}

void Store_Study_ID(Value value, Image_Header& ima) {
    value.store(ima.g1.study_ID);
    ima.g1.study_num = To_Int(ima.g1.study_ID);
}

// ---- Acquisition ----

void Store_Contrast_Agent(Value value, Image_Header& ima) {
    value.store(ima.g4.contrast_str);
    const std::string& agent = ima.g4.contrast_str;
    if (!agent.empty() && !Equal_No_Case(agent, "NONE")) ima.g4.contrast_route |= Contrast_Route::Given;
}

void Store_Contrast_Route(Value value, Image_Header& ima) {
    const std::string route = To_Upper(value.text());
    Contrast_Route& flags = ima.g4.contrast_route;
    if (Contains(route, "IV") || Contains(route, "VENOUS"))
        flags |= Contrast_Route::Given | Contrast_Route::Intravenous;
    if (Contains(route, "ORAL")) flags |= Contrast_Route::Given | Contrast_Route::Oral;
}

void Store_Rotation_Direction(Value value, Image_Header& ima) {
    using enum Rotation_Direction;
    constexpr Term<Rotation_Direction> Terms[] = {{"CW", Clockwise}, {"CC", Counter_Clockwise}};
    Store_Term(value.text(), Terms, ima.g4.rotation_direction);
}

/// "HFS" is head first and supine.
void Store_Patient_Position(Value value, Image_Header& ima) {
    using enum Patient_Position;
    constexpr Term<Patient_Entry> Entries[] = {{"HF", Patient_Entry::Head_First}, {"FF", Patient_Entry::Feet_First}};
    constexpr Term<Patient_Position> Postures[] = {
        {"S", Supine}, {"P", Prone}, {"DL", Decubitus_Left}, {"DR", Decubitus_Right}};
    const std::string text = value.text();
    if (text.size() < 3) return;
    Store_Term(text.substr(0, 2), Entries, ima.g3.write().patient_entry);
    Store_Term(text.substr(2), Postures, ima.g3.write().patient_position);
}

/// The tag is in milliseconds and the spacing in seconds.
template <auto Member>
void Time_Step(Value value, Image_Header& ima) {
    value.store(ima.g1.*Member);
    if (ima.g1.*Member > 0) ima.g1.spacing.t = ima.g1.*Member / 1000;
}

void Store_Rotations_And_Direction(Value value, Image_Header& ima) {
    Store_Rotations(value, ima);
    First_Item_Too(value, ima);
}

// ---- Geometry ----

/// The distance between rows comes first.
void Store_Spacing(Value value, Image_Header& ima) {
    const std::vector<double> numbers = value.numbers();
    if (numbers.empty() || numbers.size() > 2 || numbers.front() <= 0 || numbers.back() <= 0) return;
    ima.g1.spacing.y = static_cast<float>(numbers.front());
    ima.g1.spacing.x = static_cast<float>(numbers.back());
}

void Store_Imager_Spacing(Value value, Image_Header& ima) {
    value.store(ima.g4.cr.write().imager_pixel_spacing);
    Store_Spacing(value, ima);
}

/// Writers put 0 where they do not know.
void Store_Unless_Zero(Value value, float& field) {
    if (value.number().value_or(0) != 0) value.store(field);
}
void Store_Thickness(Value value, Image_Header& ima) { Store_Unless_Zero(value, ima.g1.voxel_size.z); }
void Store_Slice_Spacing(Value value, Image_Header& ima) { Store_Unless_Zero(value, ima.g1.spacing.z); }
void Store_Recon_Diameter(Value value, Image_Header& ima) { Store_Unless_Zero(value, ima.g4.recon_diameter); }

/// Height over width.
void Store_Aspect(Value value, Image_Header& ima) {
    const std::vector<double> sizes = value.numbers();
    if (sizes.size() == 2 && sizes[0] > 0 && sizes[1] > 0)
        ima.g4.pixel_aspect = static_cast<float>(sizes[0] / sizes[1]);
}

void Store_Position(Value value, Image_Header& ima) {
    const std::vector<double> at = value.numbers();
    if (at.size() != 3) {
        if (!value.text().empty()) {
            Report_Warning(value.context(), "The image position is not three finite numbers: it is ignored");
        }
        return;
    }
    ima.g1.position = {at[0], at[1], at[2], ima.g1.position.t};
    ima.g4.table_position = ima.g1.position.z;
}

void Store_Time_Offset(Value value, Image_Header& ima) { value.store(ima.g1.position.t); }

void Store_Directions(Value value, Image_Header& ima) {
    const std::vector<double> cosines = value.numbers();
    if (cosines.size() != 6) return;
    const Vect along_row(cosines[0], cosines[1], cosines[2]);
    const Vect down_column(cosines[3], cosines[4], cosines[5]);
    if (along_row.Length() == 0 || down_column.Length() == 0) return;
    ima.g1.direction_h = along_row;
    ima.g1.direction_v = down_column;
    ima.image_flags |= Image_Flag::Directions_Given;
}

/// Projections name the side of the patient towards which their rows and columns run, the main one first.
void Store_Direction_Letters(Value value, Image_Header& ima) {
    using enum Direction_Code;
    constexpr Term<Direction_Code> Sides[] = {{"R", Minus_X}, {"L", Plus_X},  {"A", Minus_Y},
                                              {"P", Plus_Y},  {"F", Minus_Z}, {"H", Plus_Z}};
    const std::vector<std::string> letters = value.texts();
    if (letters.size() != 2) return;
    Direction_Code along_row = None;
    Direction_Code down_column = None;
    Store_Term(letters[0].substr(0, 1), Sides, along_row);
    Store_Term(letters[1].substr(0, 1), Sides, down_column);
    if (along_row == None || down_column == None) return;
    ima.g1.slice_org_horiz = along_row;
    ima.g1.slice_org_vert = down_column;
    ima.image_flags |= Image_Flag::Directions_Given;
}

void Store_Dimension_Pointers(Value value, Image_Header& ima) {
    constexpr DICOM_Tag Index_Pointer_Tag = 0x00209165;
    ima.g1.dimension_index_pt.clear();
    for (const Attribute_List& item : value.items()) {
        Store_From(value.context(), item, Index_Pointer_Tag, ima.g1.dimension_index_pt.emplace_back());
    }
}

/// A reconstructed NM volume has its place in the item of its only detector.
void Store_Detectors(Value value, Image_Header& ima) {
    constexpr DICOM_Tag Collimator_Tag = 0x00181180;
    if (value.items().empty()) return;
    Store_From(value.context(), value.items().front(), Collimator_Tag, ima.g4.collimator_name);
    if (value.items().size() == 1 || ima.g4.nm->image_type_3.starts_with("RECON")) First_Item_Too(value, ima);
}

// ---- Pixels ----

/// The same byte would make a float of a single 32-bit sample.
void Store_Planar(Value value, Image_Header& ima) {
    const bool is_planar = ima.g2.pix_plane > 1 && value.number().value_or(0) != 0;
    ima.g2.pix_kind = is_planar ? Pixel_Kind::Planar : Pixel_Kind::Interleaved;
}

void Store_Slope(Value value, Image_Header& ima) { Store_Unless_Zero(value, ima.g2.slope); }

void Store_Rescale_Type(Value value, Image_Header& ima) {
    constexpr std::string_view Unspecified = "US";
    if (value.text() != Unspecified) value.store(ima.g2.pix_units);
}

void Store_Lossy(Value value, Image_Header& ima) { ima.g4.lossy_compression = To_Int(value.text()) != 0; }

void Store_Corrections(Value value, Image_Header& ima) {
    value.store(ima.g4.image_correction);
    value.store(ima.g4.nm.write().image_correction);
}

void Store_Patient_Orientation_Code(Value value, Image_Header& ima) {
    value.store(ima.g4.nm.write().patient_orientation);
    First_Item_Too(value, ima);
}

struct Tag_Field {
    DICOM_Tag tag;
    void (*store)(Value value, Image_Header& ima);
};

// Sorted by tag. Where several tags fill one field, the last that a file has holds.
constexpr Tag_Field Fields[] = {
    {0x00080008, Store_Image_Type},
    {0x00080020, Into<&Study::study_date>},
    {0x00080021, Into<&Study::series_date>},
    {0x00080022, Into<&Study::acquisition_date>},
    {0x00080023, Into<&Study::image_date>},
    {0x0008002A, Into<&Study::acquisition_date, &Study::acquisition_time>},
    {0x00080030, Into<&Study::study_time>},
    {0x00080031, Into<&Study::series_time>},
    {0x00080032, Into<&Study::acquisition_time>},
    {0x00080033, Into<&Study::image_time>},
    {0x00080050, Into<&Study::accession_num>},
    {0x00080060, Store_Modality},
    {0x00080064, Store_Conversion_Type},
    {0x00080070, Into<&Equipment::manufacturer>},
    {0x00080080, Into<&Patient::hospital_name>},
    {0x00080090, Into<&Patient::referring_physician>},
    {0x00080094, Into<&Patient::referring_physician_phone>},
    {0x00081010, Into<&Equipment::station>},
    {0x00081030, Comment<0, &Study::study_comment>},
    {0x0008103E, Comment<1, &Study::series_comment>},
    {0x00081050, Into<&Patient::physician_name>},
    {0x00081060, Into<&Patient::radiologist_name>},
    {0x00081070, Into<&Patient::operator_name>},
    {0x00081080, Into<&Patient::diagnostic>},
    {0x00081090, Into<&Equipment::model>},
    {0x00089007, Into<&Image_Header::DICOM_type>},

    {0x00100010, Into<&Patient::patient_name>},
    {0x00100020, Into<&Patient::patient_ID>},
    {0x00100030, Into<&Patient::birth_date>},
    {0x00100040, Store_Sex},
    {0x00101000, Into<&Patient::patient_other_ID>},
    {0x00101010, Store_Age},
    {0x00101020, Into<&Patient::patient_size>},
    {0x00101030, Into<&Patient::patient_weight>},
    {0x001021B0, Into<&Patient::patient_history>},
    {0x00104000, Into<&Study::patient_comment>},

    {0x00180010, Store_Contrast_Agent},
    {0x00180015, Into<&Equipment::anatomical_location>},
    {0x00180020, Into<&Equipment::scanning_sequence>},
    {0x00180021, Into<&MR::sequence_variant>},
    {0x00180022, Into<&Equipment::scan_options>},
    {0x00180023, Into<&MR::acquisition_type>},
    {0x00180024, Into<&MR::pulse_seq>},
    {0x00180025, Into<&MR::angio_flag>},
    {0x00180030, Original_Name<&NM::radionuclide>},
    {0x00180031, Original_Name<&NM::radiopharmaceutical>},
    {0x00180050, Store_Thickness},
    {0x00180060, Into<&Equipment::kvp>},
    {0x00180070, Into<&NM::counts_accumulated>},
    {0x00180080, Into<&MR::repetition_time>},
    {0x00180081, Into<&MR::echo_time>},
    {0x00180082, Into<&MR::inversion_time>},
    {0x00180083, Into<&MR::averages>},
    {0x00180084, Into<&MR::imaging_frequency>},
    {0x00180085, Into<&MR::imaging_nucleus>},
    {0x00180086, Into<&MR::echo_number>},
    {0x00180087, Into<&MR::field_strength>},
    {0x00180088, Store_Slice_Spacing},
    {0x00180089, Into<&MR::phase_encoding_steps>},
    {0x00180090, Into<&Equipment::scan_diameter>},
    {0x00180091, Into<&MR::echo_train_length>},
    {0x00180093, Into<&MR::percent_sampling>},
    {0x00180095, Into<&MR::pixel_bandwidth>},
    {0x00181000, Into<&Equipment::serial_number>},
    {0x00181004, Into<&CR::plate_ID>},
    {0x00181010, Into<&SC::device_ID>},
    {0x00181012, Into<&SC::date>},
    {0x00181014, Into<&SC::time>},
    {0x00181016, Into<&SC::manufacturer>},
    {0x00181018, Into<&SC::model>},
    {0x00181019, Into<&SC::software_version>},
    {0x00181020, Into<&Equipment::software_version>},
    {0x00181023, Into<&SC::image_format_acquired>},
    {0x00181030, Into<&Equipment::scan_protocol>},
    {0x00181040, Store_Contrast_Route},
    {0x00181041, Into<&Equipment::contrast_volume>},
    {0x00181042, Into<&Equipment::contrast_start>},
    {0x00181043, Into<&Equipment::contrast_stop>},
    {0x00181044, Into<&Equipment::contrast_dose>},
    {0x00181063, Time_Step<&Study::frame_time>},
    {0x00181071, Into<&NM::radiopharmaceutical_volume>},
    {0x00181072, Into<&NM::radiopharmaceutical_start>},
    {0x00181073, Into<&NM::radiopharmaceutical_stop>},
    {0x00181074, Into<&NM::total_dose>},
    {0x00181075, Into<&NM::half_life>},
    {0x00181076, Into<&NM::positron_fraction>},
    {0x00181077, Into<&NM::specific_activity>},
    {0x00181100, Store_Recon_Diameter},
    {0x00181110, Into<&Equipment::distance_source_detector>},
    {0x00181111, Into<&Equipment::distance_source_patient>},
    {0x00181120, Into<&Equipment::gantry_tilt>},
    {0x00181121, Into<&Equipment::gantry_slew>},
    {0x00181130, Into<&Equipment::table_height>},
    {0x00181140, Store_Rotation_Direction},
    {0x00181150, Into<&Equipment::scan_time>},
    {0x00181151, Into<&Equipment::tube_current>},
    {0x00181152, Into<&Equipment::exposure>},
    {0x00181155, Into<&CR::radiation_setting>},
    {0x00181160, Into<&Equipment::filter>},
    {0x00181164, Store_Imager_Spacing},
    {0x00181170, Into<&Equipment::generator_power>},
    {0x00181180, Into<&Equipment::collimator_name>},
    {0x00181190, Into<&Equipment::focal_spot>},
    {0x00181210, Into<&Equipment::convolution_kernel>},
    {0x00181250, Into<&MR::receiving_coil>},
    {0x00181251, Into<&MR::transmitting_coil>},
    {0x00181260, Into<&CR::plate_type>},
    {0x00181261, Into<&CR::phosphor_type>},
    {0x00181310, Into<&MR::acquisition_matrix>},
    {0x00181312, Into<&MR::phase_encoding_dir>},
    {0x00181314, Into<&MR::flip_angle>},
    {0x00181400, Into<&CR::processing_desc>},
    {0x00181401, Into<&CR::processing_code>},
    {0x00181402, Into<&CR::cassette_orient>},
    {0x00181403, Into<&CR::cassette_size>},
    {0x00181404, Into<&CR::exposures_on_plate>},
    {0x00181405, Into<&CR::relative_exposure>},
    {0x00182010, Store_Spacing},
    {0x00184000, Comment<2, &Study::image_comment>},
    {0x00185100, Store_Patient_Position},
    {0x00186000, Into<&CR::sensitivity>},
    {0x00186011, Store_US_Regions},
    {0x00189073, Into<&Equipment::scan_time>},
    {0x00189082, Into<&MR::echo_time>},

    {0x00200010, Store_Study_ID},
    {0x00200011, Into<&Study::series_num>},
    {0x00200012, Into<&Study::acquisition_num>},
    {0x00200013, Into<&Study::image_num>},
    {0x00200020, Store_Direction_Letters},
    {0x00200030, Store_Position},
    {0x00200032, Store_Position},
    {0x00200035, Store_Directions},
    {0x00200037, Store_Directions},
    {0x00200050, Into<&Equipment::table_position>},
    {0x00200100, Into<&Study::temporal_position>},
    {0x00200105, Into<&Study::temporal_positions>},
    {0x00200110, Time_Step<&Study::temporal_resolution>},
    {0x00201000, Into<&Study::series_in_study>},
    {0x00201002, Into<&Study::images_in_acquisition>},
    {0x00201004, Into<&Study::acquisitions_in_study>},
    {0x00201040, Into<&Equipment::anatomical_reference>},
    {0x00201041, Into<&Equipment::slice_location, &Equipment::table_position>},
    {0x00204000, Comment<3, &Study::image_comment>},
    {0x00209128, Into<&Study::acquisition_num>},
    {0x00209157, Into<&Study::dimension_index_val>},
    {0x00209222, Store_Dimension_Pointers},
    {0x00209301, Store_Position},
    {0x00209302, Store_Directions},
    {0x0020930D, Store_Time_Offset},

    // The number of frames may not fit its field, so it is read with the pixel data.
    {0x00280002, Into<&Pixel::pix_plane>},
    {0x00280004, Into<&Pixel::pix_photometric>},
    {0x00280006, Store_Planar},
    {0x00280010, Into<&Image_Header::y>},
    {0x00280011, Into<&Image_Header::x>},
    {0x00280030, Store_Spacing},
    {0x00280034, Store_Aspect},
    {0x00280051, Store_Corrections},
    {0x00280100, Into<&Pixel::pix_store>},
    {0x00280101, Into<&Pixel::pix_size>},
    {0x00280102, Into<&Pixel::high_bit>},
    {0x00280103, Into<&Pixel::pix_signed>},
    {0x00280106, Pixel_Value<&Pixel::image_min_stored>},
    {0x00280107, Pixel_Value<&Pixel::image_max_stored>},
    {0x00280108, Pixel_Value<&Pixel::series_min>},
    {0x00280109, Pixel_Value<&Pixel::series_max>},
    {0x00280120, Pixel_Value<&Pixel::pix_fill>},
    {0x00281040, Into<&Equipment::pixel_int_relationship>},
    {0x00281050, Into<&Pixel::window_center>},
    {0x00281051, Into<&Pixel::window_width>},
    {0x00281052, Into<&Pixel::intercept>},
    {0x00281053, Store_Slope},
    {0x00281054, Store_Rescale_Type},
    {0x00281101, Palette_Descriptor<&Pixel::palette_red_count, &Pixel::palette_red_first, &Pixel::palette_red_bits>},
    {0x00281102, Palette_Descriptor<&Pixel::palette_grn_count, &Pixel::palette_grn_first, &Pixel::palette_grn_bits>},
    {0x00281103, Palette_Descriptor<&Pixel::palette_blu_count, &Pixel::palette_blu_first, &Pixel::palette_blu_bits>},
    {0x00281201, Into<&Pixel::palette_red>},
    {0x00281202, Into<&Pixel::palette_grn>},
    {0x00281203, Into<&Pixel::palette_blu>},
    {0x00281221, Into<&Pixel::palette_seg_red>},
    {0x00281222, Into<&Pixel::palette_seg_grn>},
    {0x00281223, Into<&Pixel::palette_seg_blu>},
    {0x00282110, Store_Lossy},
    {0x00282112, Into<&Equipment::lossy_ratio>},

    {0x00540010, Into<&NM::energy_window_vector>},
    {0x00540011, Into<&NM::energy_window_count>},
    {0x00540012, Store_Energy_Windows},
    {0x00540016, First_Item_Too},  // the radiopharmaceutical
    {0x00540020, Into<&NM::detector_vector>},
    {0x00540021, Into<&NM::detector_count>},
    {0x00540022, Store_Detectors},
    {0x00540030, Into<&NM::phase_vector>},
    {0x00540031, Into<&NM::phase_count>},
    {0x00540032, Store_Phases},
    {0x00540050, Into<&NM::rotation_vector>},
    {0x00540051, Into<&NM::rotation_count>},
    {0x00540052, Store_Rotations_And_Direction},
    {0x00540060, Into<&NM::RR_interval_vector>},
    {0x00540061, Into<&NM::RR_interval_count>},
    {0x00540062, Store_Gating},
    {0x00540070, Into<&NM::time_slot_vector>},
    {0x00540071, Into<&NM::time_slot_count>},
    {0x00540080, Into<&NM::slice_vector>},
    {0x00540081, Into<&NM::slice_count>},
    {0x00540090, Into<&NM::angular_view_vector>},
    {0x00540100, Into<&NM::time_slice_vector>},
    {0x00540101, Into<&NM::time_slice_count>},
    {0x00540202, Into<&Equipment::detector_motion>},
    {0x00540300, Into<&NM::radionuclide>},
    {0x00540304, Into<&NM::radiopharmaceutical>},
    {0x00540410, Store_Patient_Orientation_Code},
    {0x00540412, Into<&NM::patient_orientation_modif>},
    {0x00540414, Into<&NM::patient_gantry_relationship>},
    {0x00541000, Into<&NM::series_type>},
    {0x00541001, Into<&NM::units, &Pixel::pix_units>},
    {0x00541002, Into<&NM::counts_source>},
    {0x00541102, Into<&NM::decay_correction>},
};
static_assert(std::ranges::is_sorted(Fields, {}, &Tag_Field::tag));

constexpr uint16_t Groups[] = {0x0008, 0x0010, 0x0018, 0x0020, 0x0028, 0x0054};

/// The size and kind of the pixels are the same for all frames, so an item has no say in them.
constexpr bool Describes_Layout(DICOM_Tag tag) {
    return (tag >= 0x00280002 && tag <= 0x00280011) || (tag >= 0x00280100 && tag <= 0x00280103);
}

/// Whether the tag has a field.
bool Map_Attribute(Window_Handle context, const DICOM_Attribute& attribute, Image_Header& ima) {
    const Tag_Field* field = std::ranges::lower_bound(Fields, attribute.tag(), {}, &Tag_Field::tag);
    if (field == std::end(Fields) || field->tag != attribute.tag()) return false;
    field->store({context, attribute}, ima);
    return true;
}

bool Parse_Standard_Tag(Window_Handle context, DICOM_Sequence_Cursor&, DICOM_Attribute& attribute, Header_List& list) {
    if (Map_Attribute(context, attribute, list.front())) attribute.flags |= Attribute_Flag::Used;
    return true;
}

}  // namespace

void Register_Group_Handlers() {
    for (const uint16_t group : Groups) DICOM_Attribute_Parse_Add_Group(group, Parse_Standard_Tag);
}

void Map_Item(Window_Handle context, const Attribute_List& item, Image_Header& ima) {
    for (const DICOM_Attribute& attribute : item) {
        if (!Describes_Layout(attribute.tag())) Map_Attribute(context, attribute, ima);
    }
}

}  // namespace pelm
