#include <utility>

#include "toolkit/tools.h"

namespace pelm {
namespace {

using enum Tool_Flag;

constexpr int Deepest_Shade = 80;
constexpr int Extra_Shadow = 40;  // on the dark sides of a sunken frame
constexpr size_t Longest_Vertical_Label = 128;

int Label_Padding(int rings) { return std::max(Tools_Metrics.margin, 2 * rings); }

Color Label_Color(Tool_Flag options) {
    if (Has(options, Outline)) return Tool_Colors::Focus;
    return Has(options, White_Text) ? Tool_Colors::White : Tool_Colors::Black;
}

/// Where something of `size` starts in `room`: at its start, at its end or in its middle.
int Aligned(bool at_start, bool at_end, int room, int size) {
    return at_start ? 0 : at_end ? room - size : (room - size) / 2;
}

std::vector<std::string_view> Characters_Of(std::string_view text, size_t most) {
    std::vector<std::string_view> characters;
    while (!text.empty() && characters.size() < most) {
        characters.push_back(text.substr(0, Character_Size(text)));
        text.remove_prefix(characters.back().size());
    }
    return characters;
}

void Paint_Polygon(Color color, std::initializer_list<Point> corners) {
    Y_Color = color;
    Y_Polygon(corners);
}

}  // namespace

void Tools::Cadre(Tool_Flag options, Bevel bevel, int rings, int x1, int x2, int y1, int y2) const {
    const Bracket bracket(*this, "Tools::Cadre");
    if (!Has(options, No_Border)) {
        Y_Color = Tool_Colors::Black;
        Y_Frame_Rect(x1, y2, x2, y1);
    }
    const bool sunken = bevel == Bevel::Sunken;
    for (int ring = 0; ring < rings; ++ring) {
        const int step = Deepest_Shade / rings;
        const int shade = sunken ? step * (ring + 1) : Deepest_Shade - step * ring;
        const int left = x1 + 1 + ring, right = x2 - 1 - ring, lower = y1 + 1 + ring, upper = y2 - 1 - ring;
        Y_Color = (sunken ? color + shade : color - shade).Packed();
        Y_Polyline({{left, lower}, {right, lower}, {right, upper}});
        Y_Color = (sunken ? color - (shade + Extra_Shadow) : color + shade).Packed();
        Y_Polyline({{left, lower}, {left, upper}, {right + 1, upper}});
    }
}

void Tools::Cadre_Outline(int x1, int x2, int y1, int y2) const {
    const Bracket bracket(*this, "Tools::Cadre_Outline");
    Y_Color = Tool_Colors::Focus;
    Y_Frame_Rect(x1 + 1, y2 - 1, x2 - 1, y1 + 1);
}

void Tools::Clear() {
    if (!Usable("Tools::Clear")) return;
    const Bracket bracket(*this, "Tools::Clear");
    Y_Color = color.Packed();
    Y_Fill_Rect(x, y - 1, x + width + 1, y + height);
}

void Tools::Clear(const Tools_Color& fill) {
    if (!Usable("Tools::Clear")) return;
    const Bracket bracket(*this, "Tools::Clear");
    Y_Color = fill.Packed();
    Y_Fill_Rect(x, y - 1, x + width + 1, y + height + 1);
}

void Tools::Fill_With(Color fill, const char* caller, int x1, int x2, int y1, int y2) const {
    if (Is(Hidden)) return;
    const Bracket bracket(*this, caller);
    Y_Color = fill;
    Y_Fill_Rect(x1, y1, x2, y2);
}

void Tools::Fill(Tool_Flag options, int x1, int x2, int y1, int y2) const {
    if (!Has(options, No_Face)) Fill_With(color.Packed(), "Tools::Fill", x1, x2, y1, y2);
}

void Tools::Fill_Grey(int x1, int x2, int y1, int y2) const {
    Fill_With(Tool_Colors::Face.Packed(), "Tools::Fill_Grey", x1, x2, y1, y2);
}

void Tools::Fill_Red(int x1, int x2, int y1, int y2) const {
    Fill_With(Tool_Colors::Red, "Tools::Fill_Red", x1, x2, y1, y2);
}

void Tools::Fill_Yellow(int x1, int x2, int y1, int y2) const {
    Fill_With(Tool_Colors::Yellow, "Tools::Fill_Yellow", x1, x2, y1, y2);
}

void Tools::Fill_Blue(int x1, int x2, int y1, int y2) const { Fill_With(Tool_Colors::Blue, nullptr, x1, x2, y1, y2); }
void Tools::Fill_Green(int x1, int x2, int y1, int y2) const { Fill_With(Tool_Colors::Green, nullptr, x1, x2, y1, y2); }

void Tools::Fill_Select(bool highlighted, const Tools_Face& face, Tool_Flag options, int inset, int x1, int x2, int y1,
                        int y2) const {
    const Rect part = {inset, inset - 1, x2 - x1 - 2 * inset + 1, y2 - y1 - 2 * inset + 1};
    if (Has(options, No_Face) || part.Empty()) return;

    const Bracket bracket(*this, "Tools::Fill_Select");
    // A supplied face no longer fits once the widget has been resized.
    if (face && std::cmp_equal(face->size(), int64_t{width} * height)) {
        draw_image({*face, {width, height}}, {x1 + inset, y1 + inset}, part);
    } else {
        Y_Color = (highlighted ? Tool_Colors::Highlight : color).Packed();
        Y_Fill_Rect(x1 + inset, y1 + inset - 1, x2 - inset + 1, y2 - inset);
    }
}

void Tools::Paint_Face(bool highlighted, int inset, Rect area) const {
    Fill_Select(highlighted, highlighted ? highlighted_face_in_use : normal_face_in_use, flags, inset, area.x,
                area.x + area.width, area.y, area.y + area.height);
}

void Tools::Text(const Font& label_font, std::string_view text, Tool_Flag options, Rect box, int rings) const {
    if (text.empty()) return;
    rings = std::max(rings, 2);
    const Bracket bracket(*this, "Tools::Text");
    Y_Text_Color(Label_Color(options));
    if (Has(options, Vertical)) return Vertical_Text(label_font, text, options, box, rings);

    const int pad = Label_Padding(rings);
    const Rect room = {box.x + pad, box.y + rings + 1, box.width - 2 * pad, box.height - 2 * rings - 1};
    if (room.Empty()) return;
    const int line_height = Y_Text_Height(label_font);
    const int left = room.x + Aligned(Has(options, Align_Left), Has(options, Align_Right), room.width,
                                      Y_Tabbed_Width(label_font, text));
    const int lower = room.y + Aligned(Has(options, Align_Bottom), Has(options, Align_Top), room.height, line_height);
    Y_Clip_Rect(Clipped(room));
    Y_Text_Out(label_font, left, lower, text, left);
}

void Tools::Vertical_Text(const Font& label_font, std::string_view text, Tool_Flag options, Rect box, int rings) const {
    const auto characters = Characters_Of(text, Longest_Vertical_Label);
    const int line_height = Y_Text_Height(label_font);
    const int total = static_cast<int>(characters.size()) * line_height;
    const int pad = Label_Padding(rings);
    const int average = label_font.Average_Width();

    Rect room = {box.x, box.y + box.height / 2 - total / 2, box.width, total / 2 * 2};
    if (Has(options, Align_Left | Align_Right)) {
        room.x = Has(options, Align_Left) ? box.x + pad - average : box.x + box.width - 2 * average - pad;
        room.width = 3 * average;
    }
    if (Has(options, Align_Bottom | Align_Top)) {
        room.y = box.y + rings;
        room.height = Has(options, Align_Bottom) ? total : box.height - 2 * rings;
    }
    if (room.Empty()) return;

    Y_Clip_Rect(Clipped(room));
    int lower = room.y + room.height;
    for (const std::string_view character : characters) {
        lower -= line_height;
        Y_Text_Out(label_font, room.x + (room.width - label_font.Text_Width(character)) / 2, lower, character);
    }
}

void Tools::Arrow(Arrow_Kind kind, int margin, int size, Rect box) const {
    if (margin >= size) return;
    const bool upright = kind == Arrow_Kind::Down || kind == Arrow_Kind::Up;
    const bool far_end = kind == Arrow_Kind::Right || kind == Arrow_Kind::Up;
    const int length = upright ? box.height : box.width;
    const int thickness = upright ? box.width : box.height;

    // One figure serves all four: `depth` counts from the arrow's end of the box, `across` from its lower or left side.
    const auto at = [&](int depth, int across) {
        const int along = far_end ? length - depth : depth;
        return upright ? Point{box.x + across, box.y + along} : Point{box.x + along, box.y + across};
    };
    const int low = (thickness - size) / 2 + margin;
    const int high = (thickness - size) / 2 + size - margin;
    const Point tip = at(margin, thickness / 2), inner_tip = at(margin + 3, thickness / 2);
    const Point low_corner = at(size, low), inner_low = at(size - 1, low + 2);
    const Point high_corner = at(size, high), inner_high = at(size - 1, high - 2);

    using namespace Tool_Colors;
    const Bracket bracket(*this, "Tools::Arrow");
    Paint_Polygon(Knob, {inner_tip, inner_low, inner_high});
    Paint_Polygon(upright ? Black : Knob_Light, {tip, high_corner, inner_high, inner_tip});
    Paint_Polygon(kind == Arrow_Kind::Left ? Black : Knob_Light, {high_corner, low_corner, inner_low, inner_high});
    Paint_Polygon(upright ? Knob_Light : Black, {tip, low_corner, inner_low, inner_tip});
}

}  // namespace pelm
