#include "toolkit/sliders.h"

namespace pelm {
namespace {

using enum Tool_Flag;

constexpr int Least_Thumb_Half = 8;
constexpr int Face_Gap = 2;  // between the frame width and the face, the arrows and the thumb

}  // namespace

void Sliders::Init(Window_Handle given) {
    if (!Init_Place(given, "Sliders::Init")) return;
    dragging_ = false;
    thumb_half = std::min(std::max(thumb_half, Least_Thumb_Half), Length() / 2 - Thickness());
    frame_width = std::max(frame_width, 1);
    if (step == 0) step = 1;
    Fill_Table(Track_Length(), Scale::Linear);
    Use_Supplied_Faces();
    Clamp_Value();
}

void Sliders::Draw() {
    if (Usable("Sliders::Draw")) Repaint(true);
}

void Sliders::Adjust() {
    if (Usable("Sliders::Adjust")) Repaint(false);
}

bool Sliders::Select(Select_Event event) {
    if (!Usable("Sliders::Select")) return false;
    const Point pointer = Pointer("Sliders::Select");
    event = Event_Kind(event);
    if (event == Select_Event::Hit_Test) return rect.Contains(pointer);

    const Reaction reaction = React(event, rect.Contains(pointer));
    if (reaction.held && event == Select_Event::Press) Step_At_Arrow(Offset_Of(pointer));
    if (reaction.repaint) Paint(reaction.held);
    return reaction.selected;
}

void Sliders::Deselect() {
    if (Usable("Sliders::Deselect") && Let_Go()) Paint(false);
}

float Sliders::Read() {
    if (!Usable("Sliders::Read") || Is(Disabled)) return 0;
    const int offset = Offset_Of(Pointer("Sliders::Read"));
    if (offset <= Thickness() || offset >= Length() - Thickness() || !Has_Table()) return value;
    return Table_Value(offset + 1 - Thickness() - thumb_half - Frame_Width());
}

float Sliders::Scroll(int steps) {
    if (!Usable("Sliders::Scroll")) return 0;
    if (Is(Disabled)) return value;
    value += Wheel_Change(steps, step);
    Adjust();
    return value;
}

void Sliders::Larg_Adjust(float visible, float total) {
    const int margins = 2 * Tools_Metrics.margin;
    if (2 * Thickness() + margins >= Length()) return;
    const int room = Length() - 2 * Thickness() - (Is(Vertical) ? 2 * frame_width : margins);
    thumb_half = Proportional_Thumb(room, visible, total, Least_Thumb_Half);
}

int Sliders::Arrow_Size() const {
    return arrow_size != 0 ? arrow_size : std::min(Thickness(), Length() / 2 - Tools_Metrics.bar_thickness);
}

int Sliders::Track_Length() const { return Length() - 2 * (Thickness() + Frame_Width() + thumb_half); }

void Sliders::Step_At_Arrow(int offset) {
    if (offset <= Arrow_Size()) {
        value += Wheel_Change(1, step);
    } else if (offset >= Length() - Arrow_Size()) {
        value += Wheel_Change(-1, step);
    }
    Clamp_Value();
}

void Sliders::Repaint(bool whole) {
    Clamp_Value();
    if (Is(Outline)) Paint_Outline();
    if (Is(Hidden)) return;

    if (whole) {
        Fill(flags, x, x + width, y, y + height);
    } else {
        Paint_Face(hover_ == Hover::Inside, Frame_Width() + Face_Gap);
    }
    Cadre(None, Bevel::Sunken, frame_width > 1 ? 2 : 1, x, x + width, y, y + height);
    if (Has_Supplied_Faces()) {
        hover_ = Hover::Unknown;
        Select(Idle_Event());
    } else {
        Paint_Parts();
    }
}

void Sliders::Paint(bool highlighted) const {
    Paint_Face(highlighted, Frame_Width() + Face_Gap);
    Paint_Parts();
}

void Sliders::Paint_Parts() const {
    if (Is(Hidden)) return;
    const int inset = Frame_Width() + Face_Gap;
    Arrow(Is(Vertical) ? Arrow_Kind::Down : Arrow_Kind::Left, inset, Arrow_Size(), Bounds());
    Arrow(Is(Vertical) ? Arrow_Kind::Up : Arrow_Kind::Right, inset, Arrow_Size(), Bounds());
    if (Length() < 2 * Thickness()) return;

    const Bracket bracket(*this, "Sliders::Cursor");
    const int start = Frame_Width() + Thickness() + Thumb_Position(Track_Length(), Scale::Linear);
    const int end = start + 2 * thumb_half - 1;
    if (Is(Vertical)) {
        Paint_Thumb_Block(x + inset, x + width - inset, y + start + 1, y + end + 1);
    } else {
        Paint_Thumb_Block(x + start, x + end, y + inset, y + height - inset);
    }
}

}  // namespace pelm
