#include "toolkit/boxs.h"

#include <utility>

namespace pelm {

using enum Tool_Flag;

void Boxs::Init(Window_Handle given) {
    if (!Init_Place(given, "Boxs::Init")) return;
    Init_Font();
    hover_ = Hover::Unknown;
    if (Is(No_Face)) return;

    const auto face = [&](const Tools_Face& supplied, const Tools_Color& base) {
        return supplied || Is(Keep_Faces) ? supplied : Shaded_Face(base);
    };
    const Stale_Faces stale = Check_Faces(given);
    if (stale.normal) normal_face_in_use = face(normal_face, color);
    if (stale.highlighted) highlighted_face_in_use = face(highlighted_face, Tool_Colors::Highlight);
}

void Boxs::Draw() {
    if (!Usable("Box::Draw")) return;
    if (Is(Outline)) {
        Paint_Outline();
        Paint_Title();
    }
    if (Is(Hidden)) return;

    Cadre(flags, Frame_Bevel(), Frame_Width(), x, x + width, y, y + height);
    if (Is(Inner_Frame)) {
        const Point from = Is(Raised) ? Point{x + 6, y + 5} : Point{x + 5, y + 6};
        Cadre(flags, Bevel::Raised, Frame_Width(), from.x, x + width - 6, from.y, y + height - 6);
    }
    Paint_Title();
    if (!Is(No_Face)) Adjust();
}

bool Boxs::Select(Select_Event event) {
    if (!Usable("Box::Select")) return false;
    const bool inside = rect.Contains(Pointer("Boxs::Select"));
    if (Event_Kind(event) == Select_Event::Hit_Test) return inside;
    if (Is(Disabled)) {
        if (Shows_Face()) Paint(false);
        return false;
    }
    if (Track_Hover(hover_, inside)) Paint(inside);
    return inside;
}

void Boxs::Adjust() {
    if (!Usable("Box::Adjust")) return;
    hover_ = Hover::Unknown;
    Select(Select_Event::Move);
}

void Boxs::Deselect() {
    if (!Untouched() && !Inert() && hover_ == Hover::Inside && Track_Hover(hover_, false)) Paint(false);
}

int Boxs::Read() {
    static_cast<void>(Usable("Box::Read"));
    return 0;
}

void Boxs::Restore(Rect area) {
    area = Clipped(area);
    if (area.Empty() || !Shows_Face()) return;
    const Rect whole = std::exchange(clip, area);
    Paint(false);
    clip = whole;
}

void Boxs::Paint_Title() const {
    Text(font, name, Is(Align_Middle | Align_Bottom) ? flags : flags | Align_Top, Bounds(), frame_width);
}

void Boxs::Paint(bool highlighted) const {
    if (Is(Inner_Frame)) {
        Paint_Face(highlighted, Tools_Metrics.frame_width + 1, {x + 5, y + 6, width - 10, height - 11});
    } else {
        Paint_Face(highlighted, Frame_Width() + 1);
    }
    Paint_Title();
}

}  // namespace pelm
