#pragma once

namespace pelm {

inline constexpr float Millimetres_Per_Centimetre = 10;
inline constexpr float Millimetres_Per_Metre = 1000;
inline constexpr float Gauss_Per_Tesla = 10000;

}  // namespace pelm
