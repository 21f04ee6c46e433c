#pragma once

#include <cstdint>

namespace pelm {

/// The next number, 0 to 32767, of the minimal-standard generator. Every run gives the same sequence.
int Util_Random();

/// The seed is 1 at the start.
void Util_Random_Seed(uint32_t seed);

}  // namespace pelm
