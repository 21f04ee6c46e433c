#include "dicom_reader/sequences.h"

#include <cmath>

namespace pelm {
namespace {

constexpr uint16_t Spatial_Format_2D = 1;
constexpr float Millimetres_Per_Centimetre = 10;

constexpr DICOM_Tag Energy_Window_Range_Tag = 0x00540013;
constexpr DICOM_Tag Data_Information_Tag = 0x00540063;
constexpr DICOM_Tag Time_Slot_Information_Tag = 0x00540072;

US_Region Read_Region(Window_Handle context, const Attribute_List& item) {
    const auto store = [&](DICOM_Tag tag, auto& field) { Store_From(context, item, tag, field); };
    US_Region region;
    store(0x00186012, region.spatial_format);
    store(0x00186014, region.data_type);
    store(0x00186016, region.flags);
    store(0x00186018, region.min_x0);
    store(0x0018601A, region.min_y0);
    store(0x0018601C, region.max_x1);
    store(0x0018601E, region.max_y1);
    store(0x00186020, region.reference_x0);
    store(0x00186022, region.reference_y0);
    store(0x00186024, region.units_x);
    store(0x00186026, region.units_y);
    store(0x00186028, region.reference_value_x);
    store(0x0018602A, region.reference_value_y);
    store(0x0018602C, region.delta_x);
    store(0x0018602E, region.delta_y);
    store(0x00186030, region.transducer_frequency);
    store(0x00186032, region.pulse_repetition_frequency);
    return region;
}

/// The others plot speed or depth over time.
bool Shows_Anatomy(const US_Region& region) {
    return region.spatial_format == Spatial_Format_2D && region.units_x == US_Region::Units_Centimetres &&
           region.units_y == US_Region::Units_Centimetres && region.delta_x != 0 && region.delta_y != 0;
}

/// One entry for each item of a sequence, from that item or from the first item of its sequence `within`.
template <class Entry>
void Store_Column(const Element_Value& sequence, DICOM_Tag tag, std::vector<Entry>& column, DICOM_Tag within = 0) {
    if (sequence.items().empty()) return;
    column.clear();
    for (const Attribute_List& item : sequence.items()) {
        Entry& entry = column.emplace_back();
        const Attribute_List* list = within != 0 ? First_Item(item, within) : &item;
        if (list) Store_From(sequence.context(), *list, tag, entry);
    }
}

}  // namespace

void Store_US_Regions(const Element_Value& sequence, Image_Header& ima) {
    std::vector<US_Region>& regions = ima.g4.us.write().region;
    regions.clear();
    for (const Attribute_List& item : sequence.items()) regions.push_back(Read_Region(sequence.context(), item));

    const auto anatomy = std::ranges::find_if(regions, Shows_Anatomy);
    if (anatomy == regions.end()) return;
    ima.g1.voxel_size.x = std::abs(anatomy->delta_x) * Millimetres_Per_Centimetre;
    ima.g1.voxel_size.y = std::abs(anatomy->delta_y) * Millimetres_Per_Centimetre;
}

void Store_Energy_Windows(const Element_Value& sequence, Image_Header& ima) {
    Image_NM_Info& nm = ima.g4.nm.write();
    Store_Column(sequence, 0x00540014, nm.energy_window_lower_limit, Energy_Window_Range_Tag);
    Store_Column(sequence, 0x00540015, nm.energy_window_upper_limit, Energy_Window_Range_Tag);
    Store_Column(sequence, 0x00540018, nm.energy_window_name);
}

void Store_Phases(const Element_Value& sequence, Image_Header& ima) {
    Image_NM_Info& nm = ima.g4.nm.write();
    Store_Column(sequence, 0x00181242, nm.frame_duration);
    Store_Column(sequence, 0x00540033, nm.nb_frame_in_phases);
    Store_Column(sequence, 0x00540036, nm.phase_delay);
    Store_Column(sequence, 0x00540038, nm.phase_pause);
}

void Store_Rotations(const Element_Value& sequence, Image_Header& ima) {
    Image_NM_Info& nm = ima.g4.nm.write();
    Store_Column(sequence, 0x00181130, nm.table_height);
    Store_Column(sequence, 0x00181131, nm.table_pos);
    Store_Column(sequence, 0x00181143, nm.scan_arc);
    Store_Column(sequence, 0x00181144, nm.angular_step);
    Store_Column(sequence, 0x00181242, nm.frame_duration);
    Store_Column(sequence, 0x00540053, nm.nb_frame_in_rotation);
    Store_Column(sequence, 0x00540200, nm.start_angle);
}

void Store_Gating(const Element_Value& sequence, Image_Header& ima) {
    Image_NM_Info& nm = ima.g4.nm.write();
    Store_Column(sequence, 0x00181062, nm.nominal_interval, Data_Information_Tag);
    Store_Column(sequence, 0x00181063, nm.frame_time, Data_Information_Tag);
    Store_Column(sequence, 0x00181081, nm.low_RR_value, Data_Information_Tag);
    Store_Column(sequence, 0x00181082, nm.high_RR_value, Data_Information_Tag);
    Store_Column(sequence, 0x00181083, nm.interval_acquired, Data_Information_Tag);
    Store_Column(sequence, 0x00181084, nm.interval_rejected, Data_Information_Tag);

    // The record has room for the time slots of one R-R interval.
    const auto* data = sequence.items().empty() ? nullptr : First_Item(sequence.items().front(), Data_Information_Tag);
    const DICOM_Attribute* slots = data ? DICOM_Attribute_Find(*data, Time_Slot_Information_Tag) : nullptr;
    if (slots) Store_Column({sequence.context(), *slots}, 0x00540073, nm.time_slot_time);
}

}  // namespace pelm
