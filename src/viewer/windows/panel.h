#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"
#include "toolkit/check_lists.h"
#include "toolkit/texts.h"
#include "toolkit/valuators.h"
#include "viewer/windows/theme.h"

namespace pelm {

/// A window of toolkit widgets in the viewer's style, which passes the mouse on to them.
/// Places are in device pixels, y down, as one reads a layout; they are turned over for the toolkit here.
class Panel : public Window {
public:
    explicit Panel(const Window_Options& options);

    /// A key, as `Y_Key_Code` gives it.
    virtual void On_Key_Code(int) {}

    void On_Key(const Key_Event& event) override;
    void On_Mouse(const Mouse_Event& event) override { Offer_To_Widgets(event); }

    /// What a valuator shows. Without a range it is disabled.
    struct Scale {
        double low = 0;
        double high = 0;
        double value = 0;
        std::string format;
    };

    /// Gives a widget the viewer's font and frame.
    static void Style(Tools& widget, const Tools_Color& color, Tool_Flag flags = Tool_Flag::None);

    void Add(Buttons& button, const char* name, std::function<void()> click);
    void Add(Valuators& valuator, std::function<void(double)> change, std::function<void(int)> wheel = {});
    void Add(CheckLists& list, std::function<void()> change);

    /// For a widget that does more with the mouse; `select` tells whether the event was for it.
    void Add(Tools& widget, std::function<bool(Select_Event)> select, std::function<void(int)> wheel = {});

    /// `Show_State` or the widget's own `Init` and `Draw` must follow.
    void Place(Tools& widget, Rect place) const;

    /// These draw only what has changed, unless the widget has just been placed.
    void Show_State(Buttons& button, bool enabled, bool pressed = false);
    void Show_State(Valuators& valuator, const Scale& scale);

    void Draw_Group(Boxs& box, const char* title, Rect place, int title_height = Theme::Title_Height);

    /// One line, at the left of its place and in the middle of its height, shortened if need be.
    void Draw_Label(std::string_view text, Rect place, Color color = Theme::Text, bool bold = false);

    void Fill(Rect area, const Tools_Color& color);

    const Font& Text_Font(bool bold = false) const { return bold ? bold_font_ : font_; }

protected:
    /// True when a widget took the event.
    bool Offer_To_Widgets(const Mouse_Event& event);

    /// The pointer of the last mouse event, in the toolkit's coordinates.
    Point Pointer() const { return pointer_; }

    Rect Device_Place(const Tools& widget) const;

private:
    struct Control {
        Tools* widget;
        std::function<bool(Select_Event)> select;
        std::function<void(int)> wheel;
    };

    bool Select_All(Select_Event event);
    bool Turn_Wheel(int steps);

    Font font_;
    Font bold_font_;
    std::vector<Control> controls_;
    Point pointer_;
    const Tools* pressed_ = nullptr;  ///< the only one that a drag is for
};

/// Part `index` of `count` equal ones, side by side.
Rect Column_Of(Rect row, int index, int count, int gap = Theme::Gap);

/// The text, or as much of its start as fits with an ellipsis.
std::string Elided(const Font& font, std::string_view text, int width);

}  // namespace pelm
