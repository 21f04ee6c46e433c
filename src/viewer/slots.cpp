#include "viewer/slots.h"

#include <algorithm>
#include <span>
#include <utility>

#include "convert/load.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/header_copy.h"

namespace pelm {
namespace {

constexpr DICOM_Tag Series_UID_Tag = 0x0020000E;
constexpr double Micrometres_Per_Millimetre = 1000;

std::string Series_UID(const Image_Header& ima) {
    const DICOM_Attribute* attribute = DICOM_Attribute_Find(ima.DICOM_attributes.list(), Series_UID_Tag);
    return attribute ? String_Trim(Before_Nul(attribute->data)) : "";
}

}  // namespace

Image_Slots::~Image_Slots() {
    for (const Slot& slot : slots_) Pelm_Image_Free_Header(Main_Window, *slot.image);
}

int Image_Slots::Room() const { return Image_Slot_Count - static_cast<int>(slots_.size()); }

Image_Slots::Series_Key Image_Slots::Series_Key_Of(const Image_Header& ima, int file) {
    Series_Key key = {.patient_name = To_Upper(Pelm_Name_To_DICOM(ima.g3->patient_name)),
                      .patient_ID = ima.g3->patient_ID,
                      .study_date = Pelm_Date_Key(ima.g1.study_date),
                      .study_ID = ima.g1.study_ID,
                      .study_num = ima.g1.study_num,
                      .series_num = ima.g1.series_num,
                      .series_UID = Series_UID(ima),
                      .modality = ima.modality,
                      .colour = Is_Colour(ima.g2.pix_type)};
    if (key.patient_name.empty() && key.patient_ID.empty() && key.series_UID.empty()) key.file = file;
    return key;
}

void Image_Slots::Add(Header_List images) {
    const int file = ++files_;
    const bool is_volume = images.size() > 1;
    for (Image_Header& ima : images) {
        if (Room() == 0) break;
        // The frames of one file may pass the same position many times.
        const int64_t position = is_volume ? 0 : Saturate<int64_t>(ima.g1.position_d * Micrometres_Per_Millimetre);
        const Image_Key order = {is_volume ? file : 0, ima.g1.acquisition_num, ima.g1.image_num, position};
        const auto series = series_.try_emplace(Series_Key_Of(ima, file)).first;
        slots_.push_back({std::make_unique<Image_Header>(std::move(ima)), series, order});
    }
}

std::optional<size_t> Image_Slots::Sort() {
    std::stable_sort(slots_.begin(), slots_.end(), [](const Slot& a, const Slot& b) {
        return a.series == b.series ? a.order < b.order : a.series->first < b.series->first;
    });

    std::optional<size_t> last_new;
    for (auto& [key, series] : series_) series.count = 0;
    for (size_t slot = 0; slot < slots_.size(); ++slot) {
        if (Series& series = Series_Of(slot); series.count++ == 0) series.first = slot;
        if (std::exchange(slots_[slot].is_new, false)) last_new = slot;
    }
    for (auto& [key, series] : series_) Harmonise(series);
    return last_new;
}

void Image_Slots::Harmonise(Series& series) {
    const auto members = std::span(slots_).subspan(series.first, series.count);
    Grey_Range common = Image_Grey_Range(*members.front().image);
    for (const Slot& slot : members) {
        const Grey_Range own = Image_Grey_Range(*slot.image);
        common = {std::min(common.low, own.low), std::max(common.high, own.high)};
    }
    for (const Slot& slot : members) Image_Set_Series_Range(*slot.image, common);
    // A series of one value would otherwise show black, with the window's ends stuck on it.
    series.range = Grey_Range_With_Width(common);
}

}  // namespace pelm
