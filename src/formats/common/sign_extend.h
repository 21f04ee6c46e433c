#pragma once

#include <cstdint>

namespace pelm {

/// The low `width` bits of a code as a two's-complement number; the others do not count.
constexpr int32_t Sign_Extend(int32_t bits, int width) { return bits << (32 - width) >> (32 - width); }

}  // namespace pelm
