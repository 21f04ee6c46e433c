#include "toolkit/range_tools.h"

#include <cmath>

#include "foundation/numbers.h"

namespace pelm {
namespace {

using enum Tool_Flag;

constexpr int Largest_Table = 4096;

}  // namespace

float Range_Tools::To_Scale(Scale scale, float linear) {
    return scale == Scale::Log10 ? std::log10(linear) : scale == Scale::Natural_Log ? std::log(linear) : linear;
}

float Range_Tools::From_Scale(Scale scale, float scaled) {
    return scale == Scale::Log10 ? std::pow(10.0F, scaled) : scale == Scale::Natural_Log ? std::exp(scaled) : scaled;
}

void Range_Tools::Clamp_Value() {
    const float least = Is(Reversed) ? high : low;
    const float most = Is(Reversed) ? low : high;
    value = value > least ? std::min(value, most) : least;
}

float Range_Tools::Wheel_Change(int steps, float amount) const {
    return static_cast<float>(steps) * (Is(Reversed) ? amount : -amount);
}

void Range_Tools::Fill_Table(int track_length, Scale scale) {
    table_.clear();
    if (track_length < 0) return;

    const int count = std::min(track_length + 2, Largest_Table);
    const float first = To_Scale(scale, low);
    const float increment = (To_Scale(scale, high) - first) / static_cast<float>(count - 1);
    float sum = low;
    for (int i = 0; i < count; ++i, sum += increment) {
        const float entry = scale == Scale::Linear ? sum : From_Scale(scale, first + static_cast<float>(i) * increment);
        table_.push_back(std::isfinite(entry) ? entry : low);
    }
}

float Range_Tools::Table_Value(int index) const {
    return Has_Table() ? table_[std::clamp(index, 0, static_cast<int>(table_.size()) - 1)] : low;
}

int Range_Tools::Thumb_Position(int track_length, Scale scale) const {
    const float first = To_Scale(scale, low);
    const float fraction = (To_Scale(scale, value) - first) / (To_Scale(scale, high) - first);
    if (!std::isfinite(fraction) || track_length < 0) return 0;
    return Saturate<int>(std::clamp(fraction, 0.0F, 1.0F) * static_cast<float>(track_length) + 0.5F);
}

int Range_Tools::Proportional_Thumb(int room, float visible, float total, int least) {
    if (std::abs(visible) >= std::abs(total)) return room / 2;
    return std::max(least, Saturate<int>(std::abs(visible) / std::abs(total) * static_cast<float>(room) * 0.5F));
}

void Range_Tools::Paint_Thumb_Block(int left, int right, int lower, int upper) const {
    if (right <= left || upper <= lower) return;
    Y_Color = Tool_Colors::Knob;
    Y_Fill_Rect(left, lower, right, upper);

    const int middle = (Is(Vertical) ? lower : left) + thumb_half;
    const auto groove = [&](int at) {
        Is(Vertical) ? Y_Polyline({{left + 1, at}, {right - 1, at}}) : Y_Polyline({{at, lower + 2}, {at, upper}});
    };
    Y_Color = Tool_Colors::Knob_Light;
    Y_Polyline({{left, lower}, {left, upper}, {right, upper}});
    groove(Is(Vertical) ? middle - 1 : middle);

    Y_Color = Tool_Colors::Black;
    Y_Polyline({{right, upper}, {right, lower}, {left, lower}});
    Y_Polyline({{right - 1, upper - 1}, {right - 1, lower + 1}, {left, lower + 1}});
    groove(Is(Vertical) ? middle : middle - 1);
}

void Range_Tools::Use_Supplied_Faces() {
    if (!Shows_Face()) return;
    normal_face_in_use = normal_face;
    highlighted_face_in_use = highlighted_face;
}

Range_Tools::Reaction Range_Tools::React(Select_Event event, bool inside) {
    if (event == Select_Event::Move) dragging_ = false;
    if (Is(Disabled)) return {.repaint = Shows_Face()};

    const bool held = inside || (dragging_ && Is(Drag_Mode));
    if (held && event == Select_Event::Press && Is(Drag_Mode)) dragging_ = true;
    const bool active = Is(Drag_Mode) ? dragging_ : event == Select_Event::Drag || event == Select_Event::Press;
    return {.held = held, .selected = held && active, .repaint = Track_Hover(hover_, held)};
}

bool Range_Tools::Let_Go() {
    dragging_ = false;
    return hover_ == Hover::Inside && Track_Hover(hover_, false);
}

}  // namespace pelm
