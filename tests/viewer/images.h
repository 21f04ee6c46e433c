#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

#include "image/range.h"
#include "image/reader.h"
#include "image/records.h"
#include "support/message_log.h"
#include "viewer/grey_levels.h"

namespace pelm {

inline void PrintTo(const Grey_Range& range, std::ostream* out) { *out << range.low << " to " << range.high; }

}  // namespace pelm

namespace pelm::test {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

/// One row of pixels, as the pipeline leaves it.
template <class Sample = int16_t>
Image_Header Row_Image(const std::vector<Sample>& samples, Pixel_Type type = Pixel_Type::Int16) {
    Image_Header ima;
    ima.g2.pix_type = type;
    ima.g2.pix_plane = static_cast<uint8_t>(Bytes_Per_Pixel(type) / sizeof(Sample));
    ima.x = static_cast<uint16_t>(samples.size() / ima.g2.pix_plane);
    ima.y = 1;
    Image_Set_Bits(ima, 8 * sizeof(Sample), 8 * sizeof(Sample), std::is_signed_v<Sample>);
    ima.data = Buffer(samples.size() * sizeof(Sample));
    std::ranges::copy(samples, ima.data.writable<Sample>().begin());
    Set_Range_Of_Pixels(ima);
    return ima;
}

}  // namespace pelm::test
