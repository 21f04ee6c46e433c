#include "panel.h"

namespace pelm {

void PrintTo(const Rect& rect, std::ostream* out) {
    *out << rect.width << " x " << rect.height << " at " << rect.x << ", " << rect.y;
}

}  // namespace pelm

namespace pelm::test {
namespace {

Point Device(int x, int y) { return {x, Panel_Window::Client.height - 1 - y}; }

}  // namespace

void Panel_Window::On_Mouse(const Mouse_Event& event) {
    {
        const Y_Bracket bracket(this);
        Y_Set_Cursor_Pos(event.position.x, event.position.y);
    }
    const auto kind = event.message == Mouse_Message::Press     ? Select_Event::Press
                      : Y_Mouse_Button_Down(Mouse_Button::Left) ? Select_Event::Drag
                                                                : Select_Event::Move;
    if (select) selected = select(kind);
}

void Panel_Window::On_Key(const Key_Event& event) {
    const int code = Y_Key_Code(this, event);
    if (code != 0 && key) key(code);
}

Panel::Panel() {
    window.Show();
    application->Deliver_Events();
    Move(399, 0);
}

// Moving the pointer leaves an event in a queue of Qt's that outlives the application; the next test's application
// would take it up and name a device of this one.
Panel::~Panel() { application->Deliver_Events(); }

bool Panel::Move(int x, int y) {
    User_Moves(&window, Device(x, y));
    return window.selected;
}

bool Panel::Press(int x, int y) {
    User_Presses(&window, Device(x, y));
    return window.selected;
}

bool Panel::Drag(int x, int y) {
    User_Moves(&window, Device(x, y), Mouse_Button::Left);
    return window.selected;
}

Color Panel::At(int x, int y) { return Surface(&window).Color_At(Device(x, y)).value(); }

std::vector<Color> Panel::Pixels(Rect area) {
    std::vector<Color> pixels;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) pixels.push_back(At(x, y));
    }
    return pixels;
}

int Panel::Count(Color color, Rect area) {
    const std::vector<Color> pixels = Pixels(area);
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), color));
}

Rect Panel::Extent(Color color, Rect area) {
    return Extent_Of([=](Color found) { return found == color; }, area);
}

Rect Panel::Drawn_Extent() {
    return Extent_Of([](Color found) { return found != Ground; }, Everything);
}

Rect Panel::Extent_Of(const std::function<bool(Color)>& wanted, Rect area) {
    Point low = {INT32_MAX, INT32_MAX}, high = {-1, -1};
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            if (!wanted(At(x, y))) continue;
            low = {std::min(low.x, x), std::min(low.y, y)};
            high = {std::max(high.x, x), std::max(high.y, y)};
        }
    }
    return high.x < 0 ? Rect{} : Rect{low.x, low.y, high.x - low.x + 1, high.y - low.y + 1};
}

void Panel::Erase() { Surface(&window).Fill(Everything, Ground); }

}  // namespace pelm::test
