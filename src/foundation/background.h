#pragma once

#include <cstdint>

namespace pelm {

// The colour behind an ultrasound picture. The conversion rules set it and the colour maps read it; neither sees the
// other, so it lives here.
inline uint8_t Background_R = 0;
inline uint8_t Background_G = 0;
inline uint8_t Background_B = 0;

}  // namespace pelm
