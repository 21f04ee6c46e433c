#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/drawing.h"
#include "toolkit/tool_flags.h"

// The base of all widgets. They have no virtual functions, but share one protocol:
//   - fill the public fields, call `Init` with the window, then `Draw`; again after a move or a resize;
//   - on each mouse event record the pointer with `Y_Set_Cursor_Pos`, then call `Select`. A click is a
//     `Select(Select_Event::Press)` that gives true;
//   - `Read` gives the value that a click at the pointer means; store it, and call `Adjust` to show it.
// Each method opens its own drawing brackets, so none may be called inside one.

namespace pelm {

/// Components may lie outside 0..255; they are clamped when packed.
struct Tools_Color {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 0;

    /// Lighter by `shade`, or darker when it is negative.
    constexpr Tools_Color operator+(int shade) const { return {red + shade, green + shade, blue + shade, alpha}; }
    constexpr Tools_Color operator-(int shade) const { return *this + -shade; }

    constexpr Color Packed() const {
        const auto byte = [](int value) { return static_cast<Color>(std::clamp(value, 0, 255)); };
        return byte(red) | byte(green) << 8 | byte(blue) << 16 | byte(alpha) << 24;
    }
};

namespace Tool_Colors {
inline constexpr Tools_Color Face = {170, 170, 170};
inline constexpr Tools_Color Highlight = {230, 100, 100};
inline constexpr Color Black = Rgb(0, 0, 0);
inline constexpr Color White = Rgb(255, 255, 255);
inline constexpr Color Red = Rgb(255, 0, 0);
inline constexpr Color Yellow = Rgb(255, 255, 0);
inline constexpr Color Green = Rgb(0, 255, 0);
inline constexpr Color Blue = Rgb(0, 0, 255);
inline constexpr Color Focus = Rgb(64, 64, 230);
inline constexpr Color Knob = Rgb(110, 110, 110);  ///< of thumbs and arrows
inline constexpr Color Knob_Light = Rgb(216, 216, 216);
}  // namespace Tool_Colors

/// The sizes that widgets and layouts share.
inline constexpr struct {
    int frame_width = 3;
    int margin = 6;
    int bar_thickness = 16;
    int row_height = 25;  ///< also the most that a button's indicator takes
    int large_height = 48;
    int title_height = 26;
    int small_height = 18;
    int end_mark = -1;
} Tools_Metrics;

/// Only the low four bits count.
enum class Select_Event {
    Move = 0,  ///< no button is held; it ends a drag
    Drag = 1,  ///< a move with the left button held
    Press = 2,
    Hit_Test = 4,  ///< only asks whether the pointer is on the widget
};

/// How a widget was last painted.
enum class Hover { Unknown, Inside, Outside };

enum class Init_State : uint8_t { None = 0, Initialised = 1, Misuse_Reported = 2, Name_Set = 4 };
template <>
inline constexpr bool Is_Flag_Set<Init_State> = true;

enum class Bevel { Raised, Sunken };
enum class Arrow_Kind { Left, Right, Down, Up };

/// A picture of a widget's width and height, top row first; null for none.
using Tools_Face = std::shared_ptr<const std::vector<Pixel>>;

class Tools {
public:
    Tool_Flag flags{};
    std::string name;
    int x = 0;  ///< the lower-left corner; the frame's outline is at x + width and y + height
    int y = 0;
    int width = 0;
    int height = 0;
    std::string font_face;  ///< as for `Y_Create_Font`
    std::string font_weight;
    std::string font_style;
    int font_size = 0;
    Tools_Color color;  ///< black stands for the default grey; for black itself make a component negative
    Rect clip;          ///< no clip while its width is 0
    Tools_Face highlighted_face;
    Tools_Face normal_face;
    int frame_width = 0;  ///< 0 for the default
    Window_Handle window = nullptr;

    // Made by `Init`.
    Font font;
    Rect region;
    Rect rect;  ///< what the pointer hits
    Tools_Face highlighted_face_in_use;
    Tools_Face normal_face_in_use;
    Init_State init_state{};

    /// A widget without a size does nothing.
    bool Inert() const { return width < 1 || height < 1; }

    /// Sets x, y, width and height.
    void Place(Rect place);

    /// Keeps the first 1023 characters. The result says whether there is a name.
    [[gnu::format(printf, 2, 3)]] bool Set_Name(const char* format, ...);
    bool Set_Name(std::nullptr_t);

    /// The form with three components resets alpha; the others leave it alone.
    void Set_Color(Color packed);
    void Set_Color(int red, int green, int blue);
    void Set_Color(const Tools_Color& other);

    /// Supply a face of one pixel value.
    [[nodiscard]] bool Set_Face(Pixel value);
    [[nodiscard]] bool Set_Face_Select(Pixel value);

    // The parts that widgets are painted from. x1, x2, y1 and y2 are the left, right, lower and upper edges.

    /// A black outline, and inside it a bevel of `rings` pixels.
    void Cadre(Tool_Flag options, Bevel bevel, int rings, int x1, int x2, int y1, int y2) const;
    void Cadre_Outline(int x1, int x2, int y1, int y2) const;

    /// Erases the widget, frame included.
    void Clear();
    void Clear(const Tools_Color& fill);

    void Fill(Tool_Flag options, int x1, int x2, int y1, int y2) const;
    void Fill_Grey(int x1, int x2, int y1, int y2) const;
    void Fill_Red(int x1, int x2, int y1, int y2) const;
    void Fill_Yellow(int x1, int x2, int y1, int y2) const;
    void Fill_Blue(int x1, int x2, int y1, int y2) const;
    void Fill_Green(int x1, int x2, int y1, int y2) const;

    /// Paints all that lies `inset` or more inside the edges: from `face`, or without one in a plain colour.
    void Fill_Select(bool highlighted, const Tools_Face& face, Tool_Flag options, int inset, int x1, int x2, int y1,
                     int y2) const;

    /// A label, aligned in `box` as `options` say and clipped to it.
    void Text(const Font& label_font, std::string_view text, Tool_Flag options, Rect box, int rings) const;

    /// An arrow button in a square of `size` at one end of `box`.
    void Arrow(Arrow_Kind kind, int margin, int size, Rect box) const;

    /// A face that runs from dark at the upper left to light at the lower right.
    Tools_Face Shaded_Face(const Tools_Color& base) const;

    /// A face with a TARGA or IGB picture in its middle, reduced if it is too large; null if it cannot be read.
    Tools_Face Picture_Face(const std::string& directory, const std::string& file_name, const Tools_Color& base) const;

    /// Paints the face in use over the whole widget.
    void Paint_Face(bool highlighted, int inset) const { Paint_Face(highlighted, inset, Bounds()); }

protected:
    /// A drawing bracket on the widget's window, within its clip rectangle.
    class Bracket : Y_Bracket {
    public:
        Bracket(const Tools& widget, const char* caller);
    };

    /// What has changed since the faces were last made.
    struct Stale_Faces {
        bool normal = false;
        bool highlighted = false;
    };

    /// The common start of `Init`: false when the widget is inert or has no window.
    [[nodiscard]] bool Init_Place(Window_Handle given, const char* report_name);
    void Init_Font();

    /// Which faces `Init` must take or build again. It remembers what they are made from.
    Stale_Faces Check_Faces(Window_Handle given);

    /// The start of every other method: reports a use before `Init`, once. False when the widget is inert.
    [[nodiscard]] bool Usable(const char* report_name);
    bool Untouched() const { return init_state == Init_State::None; }

    static Select_Event Event_Kind(Select_Event event) { return static_cast<Select_Event>(To_Number(event) & 0xF); }
    Point Pointer(const char* caller) const;

    /// Notes where the pointer is; true when the face must be painted again for it.
    [[nodiscard]] bool Track_Hover(Hover& hover, bool inside) const;

    bool Is(Tool_Flag any) const { return Has(flags, any); }
    bool Shows_Face() const { return !Is(Tool_Flag::Hidden | Tool_Flag::No_Face); }
    int Frame_Width() const { return frame_width != 0 ? frame_width : Tools_Metrics.frame_width; }
    Bevel Frame_Bevel() const { return Is(Tool_Flag::Raised) ? Bevel::Raised : Bevel::Sunken; }
    Rect Bounds() const { return {x, y, width, height}; }

    /// The part of `area` that the clip rectangle leaves.
    Rect Clipped(Rect area) const { return clip.width != 0 ? Intersection(area, clip) : area; }

    void Paint_Outline() const { Cadre_Outline(x, x + width, y, y + height); }
    void Paint_Face(bool highlighted, int inset, Rect area) const;

    /// Gives a widget that is part of this one the same font and clip rectangle.
    void Pass_Style(Tools& part) const;

private:
    struct Face_Source {
        Size size;
        Color color = 0;
        Tools_Face normal;
        Tools_Face highlighted;
    };

    void Fill_With(Color fill, const char* caller, int x1, int x2, int y1, int y2) const;
    void Vertical_Text(const Font& label_font, std::string_view text, Tool_Flag options, Rect box, int rings) const;
    Tools_Face Flat_Face(Pixel value) const;

    int font_size_made_ = 0;
    Face_Source face_source_;
};

/// Lets go of a face.
inline void Tools_Face_Release(Tools_Face& face) { face.reset(); }

/// Options for the program's own use. Setting or clearing option 1, 2 or 3 gives its bit; any other number comes back.
extern uint32_t Tools_Options;
int Tools_Option_Set(int option);
int Tools_Option_Clear(int option);
void Tools_Options_Set(uint32_t word);

/// The toolkit's banner; nothing when another revision than its own is required.
std::optional<std::string> Pelm_Tools_Version(std::optional<std::string_view> required = std::nullopt);

}  // namespace pelm
