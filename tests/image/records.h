#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "image/pixels.h"
#include "image/range.h"
#include "image/reader.h"

namespace pelm::test {

template <class Sample>
Buffer Buffer_Of(const std::vector<Sample>& samples) {
    return Buffer({reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * sizeof(Sample)});
}

template <class Sample = uint8_t>
std::vector<Sample> Samples_Of(const Buffer& buffer) {
    return {buffer.samples<Sample>().begin(), buffer.samples<Sample>().end()};
}

/// A record that holds these samples, with all their bits in use, as one 2-D image of that many rows.
template <class Sample>
Image_Header Record_Of(Pixel_Type type, const std::vector<Sample>& samples, int rows = 1) {
    Image_Header ima;
    ima.data = Buffer_Of(samples);
    ima.x = static_cast<uint16_t>(ima.data.size() / Bytes_Per_Pixel(type) / rows);
    ima.y = static_cast<uint16_t>(rows);
    ima.g2.pix_type = type;
    Image_Set_Bits(ima, 8 * sizeof(Sample), 8 * sizeof(Sample), std::is_signed_v<Sample>);
    return ima;
}

inline std::vector<int32_t> Values_Of(const Image_Header& ima) {
    std::vector<int32_t> values(Image_Pixel_Count(ima));
    Image_Get_Pixels(ima, 0, values);
    return values;
}

inline std::pair<int, int> Range_Of(const Image_Header& ima) { return {ima.g2.pix_min, ima.g2.pix_max}; }

/// Maps floats and gives the record the range of its pixels, as the pipeline does.
inline void Set_Range_Of_Pixels(Image_Header& ima) {
    Image_Image_Float_Range({}, ima, ima.data);
    Image_Image_Min_Max({}, ima, Image_Scan_Range(ima));
}

}  // namespace pelm::test
