#pragma once

#include <gmock/gmock.h>

#include <functional>

#include "platform/application.h"
#include "platform/window.h"
#include "support/message_log.h"
#include "support/user.h"
#include "toolkit/keys.h"
#include "toolkit/tools.h"

namespace pelm::test {

inline constexpr Color Ground = Rgb(1, 2, 3);
inline constexpr Color Grey = Tool_Colors::Face.Packed();
inline constexpr Color Lit = Tool_Colors::Highlight.Packed();

constexpr Color Grey_Level(uint8_t level) { return Rgb(level, level, level); }

/// A window that hands its events to the widgets as the viewer does.
class Panel_Window : public Window {
public:
    static constexpr Size Client = {400, 300};

    Panel_Window() : Window({.size = Client, .background = Ground}) {}
    void On_Mouse(const Mouse_Event& event) override;
    void On_Key(const Key_Event& event) override;

    std::function<bool(Select_Event)> select;
    bool selected = false;
    std::function<void(int)> key;
};

/// All positions are logical.
class Panel : public testing::Test {
protected:
    Panel();
    ~Panel() override;

    /// Places a widget, draws it and sends it the mouse events.
    template <class Widget>
    void Show(Widget& widget, Rect place) {
        widget.Place(place);
        widget.Init(&window);
        widget.Draw();
        window.select = [&widget](Select_Event event) { return widget.Select(event); };
    }

    /// Each gives the result of `Select`.
    bool Move(int x, int y);
    bool Press(int x, int y);
    bool Drag(int x, int y);

    Color At(int x, int y);
    std::vector<Color> Pixels(Rect area);
    int Count(Color color, Rect area);

    /// The smallest rectangle around the pixels of a colour, or around all that has been drawn.
    Rect Extent(Color color, Rect area = Everything);
    Rect Drawn_Extent();

    void Erase();

    static constexpr Rect Everything = {0, 0, Panel_Window::Client.width, Panel_Window::Client.height};

    std::unique_ptr<Application> application = Application::Start("test");
    Panel_Window window;
    Message_Log log;
    Scoped<int8_t> trace_level{Trace_Level, 1};

private:
    Rect Extent_Of(const std::function<bool(Color)>& wanted, Rect area);
};

}  // namespace pelm::test

namespace pelm {
void PrintTo(const Rect& rect, std::ostream* out);
}
