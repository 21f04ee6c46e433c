#include "toolkit/valuators.h"

#include <cmath>

#include "foundation/format.h"
#include "toolkit/padlocks.h"

namespace pelm {
namespace {

using enum Tool_Flag;

constexpr int Least_Thumb_Half = 16;
constexpr size_t Longest_Value_Text = 15;
constexpr float Default_Steps = 50;

}  // namespace

void Valuators::Init(Window_Handle given) {
    init_state |= Init_State::Initialised;
    if (text_width < 0 || !Init_Place(given, "Valuators::Init")) return;
    Init_Font();
    thumb_half = std::max(thumb_half, Least_Thumb_Half);
    if (Is(Vertical)) format.clear();
    if (format.empty()) text_width = 0;
    Fill_Table(Track_Length(), Value_Scale());
    Use_Supplied_Faces();
    Clamp_Value();
}

void Valuators::Draw() {
    if (!Usable("Valuator::Draw")) return;
    Clamp_Value();
    if (Is(Outline)) {
        Paint_Outline();
        Paint_Name();
    }
    if (Is(Hidden)) return;

    Paint_Frames();
    Paint_Name();
    if (Has_Supplied_Faces() || dragging_) {
        hover_ = Hover::Unknown;
        Select(Idle_Event());
    } else {
        Cursor();
    }
}

void Valuators::Adjust() {
    if (!Usable("Valuator::Adjust")) return;
    if (Is(Outline)) Paint_Outline();
    if (Is(Hidden)) return;
    Clamp_Value();

    // The thumb reaches beyond the face, into the frames, and would leave a trail on them.
    Paint_Frames();
    Paint(hover_ == Hover::Inside);
    if (Has_Supplied_Faces()) Select(Idle_Event());
}

bool Valuators::Select(Select_Event event) {
    if (Untouched() || !Usable("Valuator::Select")) return false;
    const bool inside = rect.Contains(Pointer("Valuators::Select"));
    event = Event_Kind(event);
    if (event == Select_Event::Hit_Test) return inside;

    const Reaction reaction = React(event, inside);
    if (reaction.repaint) Paint(reaction.held);
    return reaction.selected;
}

void Valuators::Deselect() {
    if (Usable("Valuator::Deselect") && Let_Go()) Paint(false);
}

float Valuators::Read() {
    if (!Usable("Valuator::Read") || Is(Disabled)) return 0;
    if (Is(Locked)) return value;
    return Table_Value(Offset_Of(Pointer("Valuators::Read")) - thumb_half - Frame_Width() + 1);
}

float Valuators::Scroll(int steps) {
    if (!Usable("Valuators::Scroll")) return 0;
    if (Is(Disabled | Locked)) return value;

    const Scale scale = Value_Scale();
    const float amount = step != 0 ? step : std::abs(To_Scale(scale, high) - To_Scale(scale, low)) / Default_Steps;
    value = From_Scale(scale, To_Scale(scale, value) + Wheel_Change(steps, amount));
    Clamp_Value();
    Adjust();
    return value;
}

void Valuators::Cursor() {
    if (!Usable("Valuators::Cursor")) return;
    const Bracket bracket(*this, "Valuators::Cursor");
    const int inset = Inset();
    const int start = inset + Thumb_Position(Track_Length(), Value_Scale());
    const int end = start + 2 * thumb_half - 1;
    const auto paint = Is(Locked) ? &Valuators::Paint_Locked_Thumb : &Valuators::Paint_Thumb_Block;

    // On a short widget the thumb would stick out, where nothing erases it.
    Y_Clip_Rect(Clipped(Bounds()));
    if (Is(Vertical)) {
        (this->*paint)(x + inset, x + width - inset, y + start, y + end);
    } else {
        (this->*paint)(x + start, x + end, y + inset, y + height - inset);
    }
}

void Valuators::Larg_Adjust(float visible, float total) {
    static_cast<void>(Usable("Valuators::Larg_Adjust"));
    const int room = Length() - 2 * Tools_Metrics.margin - (Is(Vertical) ? 0 : text_width);
    if (room > 0) thumb_half = Proportional_Thumb(room, visible, total, Least_Thumb_Half);
}

void Valuators::Lock(Lock_Mode mode) {
    switch (mode) {
        case Lock_Mode::Unlock: flags &= ~Locked; break;
        case Lock_Mode::Lock: flags |= Locked; break;
        case Lock_Mode::Toggle: flags ^= Locked; break;
    }
}

Range_Tools::Scale Valuators::Value_Scale() const {
    return Is(Log10_Scale) ? Scale::Log10 : Is(Natural_Log_Scale) ? Scale::Natural_Log : Scale::Linear;
}

int Valuators::Inset() const { return Frame_Width() + (format.empty() ? 0 : 2); }

int Valuators::Track_Length() const {
    return Length() - 2 * (thumb_half + Frame_Width()) - (Is(Vertical) ? 0 : text_width);
}

void Valuators::Paint_Frames() const {
    const int rings = Frame_Width();
    Fill(flags, x, x + width, y, y + height);
    Cadre(flags, Frame_Bevel(), rings, x, x + width, y, y + height);
    if (format.empty()) return;

    const int track_end = x + width - text_width - rings - 1;
    if (frame_width != 0)
        Cadre(flags, Bevel::Sunken, 1, x + rings + 1, track_end, y + rings + 1, y + height - rings - 1);
    const std::string text = String_Format(format.c_str(), static_cast<double>(value)).substr(0, Longest_Value_Text);
    Text(font, text, flags & (Outline | White_Text), {track_end, y, text_width, height}, frame_width);
}

void Valuators::Paint_Name() const { Text(font, name, flags, Track(), frame_width); }

void Valuators::Paint_Locked_Thumb(int left, int right, int lower, int upper) const {
    Y_Color = Tool_Colors::Knob_Light;
    Y_Fill_Rect(left, lower - 1, right + 1, upper);

    // A horizontal thumb must be higher than its padlock.
    const Picture_View padlock = Padlock_Within(upper - lower - (Is(Vertical) ? 0 : 1));
    const int size = padlock.size.width;
    // A narrow upright thumb has it in its middle instead.
    const int centre = left + thumb_half + size / 2 <= right ? left + thumb_half : (left + right + 1) / 2;
    Y_Clip_Rect(Clipped(Intersection(Bounds(), {left, lower - 1, right - left + 1, upper - lower + 1})));
    draw_image(padlock, {centre - size / 2, (lower + upper) / 2 - size / 2}, {0, 0, size, size});

    Y_Color = Tool_Colors::Focus;
    Y_Frame_Rect(left + 1, lower + 1, right - 1, upper - 1);
}

void Valuators::Paint(bool highlighted) {
    Paint_Face(highlighted, Inset() + 1, Track());
    Paint_Name();
    Cursor();
}

}  // namespace pelm
