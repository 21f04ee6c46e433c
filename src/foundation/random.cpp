#include "foundation/random.h"

namespace pelm {
namespace {

constexpr int64_t Multiplier = 16807;
constexpr int64_t Modulus = 2147483647;
constexpr int Dropped_Bits = 16;

uint32_t state = 1;

}  // namespace

int Util_Random() {
    const int64_t next = state * Multiplier % Modulus;
    state = static_cast<uint32_t>(next == 0 ? Modulus : next);
    return static_cast<int>(state >> Dropped_Bits);
}

void Util_Random_Seed(uint32_t seed) { state = seed; }

}  // namespace pelm
