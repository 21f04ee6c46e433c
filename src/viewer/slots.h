#pragma once

#include <compare>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "viewer/grey_levels.h"

namespace pelm {

/// What the images of a series share.
struct Series {
    size_t first = 0;  ///< its slots are consecutive
    size_t count = 0;
    Grey_Range range;                  ///< of its pixels, widened around the value if they have but one
    std::optional<Grey_Range> window;  ///< once the user has chosen one
};

/// The images in memory. A record stays at its address for as long as the slots live.
class Image_Slots {
public:
    Image_Slots() = default;
    Image_Slots(const Image_Slots&) = delete;
    Image_Slots& operator=(const Image_Slots&) = delete;
    ~Image_Slots();

    size_t Count() const { return slots_.size(); }

    /// How many more images fit.
    int Room() const;

    /// Stores the 2-D images of one file, as far as they fit, behind the others. `Sort` must follow.
    void Add(Header_List images);

    /// Orders by patient, study, series and image, and gives each series its grey range.
    /// The result is the last slot among those of the images added since the previous call.
    std::optional<size_t> Sort();

    const Image_Header& Image(size_t slot) const { return *slots_[slot].image; }
    const Series& Series_Of(size_t slot) const { return slots_[slot].series->second; }
    Series& Series_Of(size_t slot) { return slots_[slot].series->second; }

private:
    struct Series_Key {
        std::string patient_name;
        std::string patient_ID;
        int study_date = 0;
        std::string study_ID;
        int32_t study_num = 0;
        int32_t series_num = 0;
        std::string series_UID;
        Modality modality{};
        bool colour = false;
        int file = 0;  ///< for images that do not say where they belong

        auto operator<=>(const Series_Key&) const = default;
    };

    /// Within a series. Images that tie stay in the order in which they came.
    struct Image_Key {
        int volume = 0;  ///< keeps the images of a multi-frame file together
        int32_t acquisition_num = 0;
        int32_t image_num = 0;
        int64_t position = 0;

        auto operator<=>(const Image_Key&) const = default;
    };

    using Series_Map = std::map<Series_Key, Series>;

    struct Slot {
        std::unique_ptr<Image_Header> image;
        Series_Map::iterator series;
        Image_Key order;
        bool is_new = true;
    };

    static Series_Key Series_Key_Of(const Image_Header& ima, int file);
    void Harmonise(Series& series);

    Series_Map series_;
    std::vector<Slot> slots_;
    int files_ = 0;
};

}  // namespace pelm
