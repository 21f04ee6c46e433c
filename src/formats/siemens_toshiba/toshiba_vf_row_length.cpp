#include "formats/siemens_toshiba/toshiba_vf_row_length.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/message.h"
#include "foundation/numbers.h"

namespace pelm {
namespace {

constexpr int Usual_Width = 256;
constexpr int16_t Ignored_Value = 254;
constexpr float Clear_Difference = 3000;

/// How much every `step`th row of the middle half differs from the row below it.
float Row_Differences(std::span<const int16_t> pixels, size_t width, size_t step) {
    const size_t quarter = pixels.size() / width / 4;
    float sum = 0;
    for (size_t row = quarter; row < 3 * quarter; row += step) {
        const int16_t* upper = pixels.subspan(row * width, 2 * width).data();
        const int16_t* lower = upper + width;
        int64_t row_sum = 0;
        for (size_t i = 0; i < width; ++i) {
            row_sum += upper[i] != Ignored_Value && lower[i] != Ignored_Value ? std::abs(upper[i] - lower[i]) : 0;
        }
        sum += static_cast<float>(row_sum);
    }
    return sum;
}

}  // namespace

int Toshiba_VF_Guess_Row_Length(Window_Handle context, const Bytes& pixels) {
    const int64_t count = pixels.size() / 4 * 2;
    if (count == int64_t{Usual_Width} * Usual_Width) return Usual_Width;

    std::vector<int16_t> values(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) values[i] = pixels.i16(2 * i);

    const int narrowest = Saturate<int>(std::sqrt(count / 4)) / 2 * 2;
    const int row_step = std::max(8, narrowest / 64);  // beyond 1024 x 1024, keeps the time in proportion to the size
    int best = 4 * narrowest;
    float least = 1e10F;
    float most = -1;
    for (int width = narrowest; width < 4 * narrowest; width += 2) {
        const float sum = Row_Differences(values, width, row_step);
        most = std::max(most, sum);
        if (sum < least) {
            least = sum;
            best = width;
        }
    }

    Error_Fct(context, Level::Trace_2, "x:%d delta:%.4f", best, most - least);
    if (most - least > Clear_Difference) return best;
    Error_Fct(context, Level::Trace_2, "min -> x:%d coher:%.4f", best, least);
    return 0;
}

}  // namespace pelm
