#include "toolkit/buttons.h"

#include <cstdlib>

namespace pelm {
namespace {

using enum Tool_Flag;

constexpr int Pressed_Shade = 40;
constexpr int Indicator_Width = 8;

}  // namespace

void Buttons::Init(Window_Handle given) {
    if (!Init_Place(given, "Buttons::Init")) return;
    Init_Font();
    drawn_state_ = state;
    hover_ = Hover::Unknown;
    if (Is(No_Face)) return;

    const Stale_Faces stale = Check_Faces(given);
    if (stale.normal) normal_faces_ = Make_Faces(normal_face, color);
    if (stale.highlighted) highlighted_faces_ = Make_Faces(highlighted_face, Tool_Colors::Highlight);
    Use_State_Faces();
}

void Buttons::Draw() {
    if (!Usable("Button::Draw")) return;
    drawn_state_ = state;
    if (Is(Outline)) {
        Paint_Outline();
        Paint_Label();
    }
    if (Is(Outline | Hidden)) return;

    Cadre(flags, state ? Bevel::Sunken : Bevel::Raised, Rings(), x, x + width, y, y + height);
    Paint_Indicator();
    Paint_Label();
    if (Is(No_Face)) return;
    Use_State_Faces();
    hover_ = Hover::Unknown;
    Select(Select_Event::Move);
}

bool Buttons::Select(Select_Event event) {
    if (!Usable("Button::Select")) return false;
    const bool inside = rect.Contains(Pointer("Buttons::Select"));
    if (Event_Kind(event) == Select_Event::Hit_Test) return inside;
    if (Is(Disabled)) {
        if (Shows_Face() && !Is(Outline)) {
            Paint_Face(false, Rings() + 1);
            Paint_Label();
        }
        return false;
    }
    if (Track_Hover(hover_, inside)) Paint(inside);
    return inside;
}

void Buttons::Adjust() {
    if (Usable("Button::Adjust") && !Is(Hidden) && (state != drawn_state_ || Is(Indicator))) Draw();
}

void Buttons::Deselect() {
    if (Untouched() || Inert() || !Shows_Face() || hover_ != Hover::Inside) return;
    hover_ = Hover::Unknown;
    Paint(false);
}

bool Buttons::Read() {
    static_cast<void>(Usable("Button::Read"));
    return state;
}

int Buttons::Rings() const { return std::abs(Frame_Width()); }

Buttons::State_Faces Buttons::Make_Faces(const Tools_Face& supplied, const Tools_Color& base) const {
    if (supplied || Is(Keep_Faces)) return {supplied, supplied};
    return {Shaded_Face(base), Shaded_Face(base - Pressed_Shade)};
}

void Buttons::Use_State_Faces() {
    normal_face_in_use = state ? normal_faces_.on : normal_faces_.off;
    highlighted_face_in_use = state ? highlighted_faces_.on : highlighted_faces_.off;
}

void Buttons::Paint_Indicator() const {
    if (!Is(Indicator)) return;
    const int size = std::min(height, Tools_Metrics.row_height) - (2 * Rings() + 4);
    const int left = x + Tools_Metrics.margin, right = left + Indicator_Width;
    const int lower = y + (height - size) / 2, upper = y + (height + size) / 2;
    const int rings = std::max(Rings() - 1, 1);

    using enum Indicator_Color;
    const Indicator_Color shown = indicator == Grey || Is(Colored_Indicator) ? indicator : Yellow;
    const auto fill = shown == Grey     ? &Tools::Fill_Grey
                      : shown == Green  ? &Tools::Fill_Green
                      : shown == Blue   ? &Tools::Fill_Blue
                      : shown == Yellow ? &Tools::Fill_Yellow
                                        : &Tools::Fill_Red;
    (this->*fill)(left + rings, right - rings, lower + rings, upper - rings);
    Cadre(flags, Bevel::Sunken, rings, left, right, lower, upper);
}

void Buttons::Paint_Label() const {
    const int indent = Is(Indicator) ? Indicator_Width : 0;
    Text(font, name, state ? flags | White_Text : flags & ~White_Text, {x + indent, y, width - indent, height},
         frame_width);
}

void Buttons::Paint(bool highlighted) const {
    if (Is(Outline)) return;
    Paint_Face(highlighted, Rings() + 1);
    Paint_Indicator();
    Paint_Label();
}

}  // namespace pelm
