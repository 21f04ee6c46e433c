#pragma once

#include <array>
#include <deque>
#include <optional>

#include "foundation/message.h"
#include "toolkit/sliders.h"

namespace pelm {

enum class Read_State : uint8_t { Idle = 0, Pending = 1, Finished = 2, Changed = 4 };
template <>
inline constexpr bool Is_Flag_Set<Read_State> = true;

/// The markup that a text starts with, if any. The bytes of the fonts also start UTF-8 characters, which are none.
std::optional<Message_Markup> Leading_Markup(std::string_view text);

/// The text colour of each colour byte of the markup, from `MARK_BLUE` to `MARK_GREEN`; that of `MARK_BLACK` is the
/// normal one. These suit a light ground; a widget on another chooses its own, so that each stays readable.
using Markup_Colours = std::array<Color, 6>;
inline constexpr Markup_Colours Light_Ground_Markup = {Tool_Colors::Blue, Tool_Colors::Black,  Tool_Colors::White,
                                                       Tool_Colors::Red,  Tool_Colors::Yellow, Rgb(0, 160, 0)};

/// The colour of a colour byte; nothing for a font byte.
std::optional<Color> Markup_Colour(const Markup_Colours& colours, Message_Markup markup);

/// A scrolling console with the newest line at the bottom, which can also read a line of input. The `MARK_` bytes of
/// foundation/message.h choose the colour and the font up to the end of their line.
class Texts : public Tools {
public:
    static constexpr size_t Most_Lines = 4096;

    int bar_thickness = 0;  ///< 0 for the default
    Markup_Colours markup_colours = Light_Ground_Markup;

    void Init(Window_Handle given = nullptr);
    void Draw();

    /// Adds a line, and one more for each newline. Only the first 255 characters of one call are kept.
    [[gnu::format(printf, 2, 3)]] void Write(const char* format, ...);

    /// The same, in place of the newest line.
    [[gnu::format(printf, 2, 3)]] void OverWrite(const char* format, ...);

    /// Draws the lines.
    void Re_Write();

    /// Fits the scroll bars to the lines.
    void Rescale_Cursor();

    /// Follows the scroll bars; true while the pointer is inside, where the steps are added to the bars' values.
    bool Select(Select_Event event, int horizontal_step = 0, int vertical_step = 0);
    void Deselect();

    /// The wheel: a line a step. Negative steps go back to older lines, or to the right on the horizontal bar.
    void Scroll(int steps);

    /// Forgets the lines, the history and a pending read.
    void Cleanup();

    /// Starts to read a line, which may have an initial text.
    void Read();
    [[gnu::format(printf, 2, 3)]] void Read(const char* format, ...);

    /// Edits the line with a code from `Y_Key_Code`.
    void Input(int key_code);

    /// The line, once Enter has finished it; with `Report_Changes` also after each edit, while the read goes on.
    std::optional<std::string> Read_Done();

    /// Draws the input line, with the caret while the pointer is on the console.
    void Read_Echo(std::string_view text, size_t cursor);

    size_t Line_Count() const { return lines_.size(); }

    /// A line with its markup; 0 is the newest.
    const std::string& Line(size_t index) const { return lines_.at(index).text; }

    bool Reading() const { return Has(read_state_, Read_State::Pending); }
    const std::string& Input_Line() const { return input_; }
    size_t Input_Cursor() const { return cursor_; }
    const Sliders& Vertical_Slider() const { return vertical_bar_; }
    const Sliders& Horizontal_Slider() const { return horizontal_bar_; }

private:
    struct Stored_Line {
        std::string text;
        int width = 0;  ///< known once it has been drawn
    };

    struct Edges {
        int left = 0;
        int right = 0;
        int lower = 0;
        int upper = 0;
    };

    bool Takes_Text(const char* report_name);
    void Add_Text(std::string_view text, bool replace_newest);
    void Push_Line(std::string_view text);
    Rect Text_Area() const;
    int Paint_Line(std::string_view text, Point start) const;
    void Paint_Input_Box();
    void Fit_Bar(Sliders& bar, Tool_Flag direction, Rect place, int content);
    std::vector<Sliders*> Bars();
    void Move_Bar(Sliders& bar, float position);
    void Set_Hover(bool inside);
    bool Shows_Input() const { return Is(Tool_Flag::Reserve_Input) || read_state_ != Read_State::Idle; }

    void Start_Read(std::string_view initial);
    [[nodiscard]] bool Move_Cursor(int key_code);
    [[nodiscard]] bool Edit(int key_code);
    [[nodiscard]] bool Insert(int character);
    void Recall(size_t entry);
    void Paste();
    void Finish_Read();
    void Cancel_Read();

    Font bold_font_;
    Font oblique_font_;
    int char_width_ = 0;
    int line_height_ = 0;
    Hover hover_{};
    std::deque<Stored_Line> lines_;  ///< the newest first
    Sliders vertical_bar_;
    Sliders horizontal_bar_;

    Read_State read_state_{};
    std::string input_;
    size_t cursor_ = 0;
    Edges input_box_;
    std::deque<std::string> history_;  ///< the newest first
    size_t history_index_ = 0;
};

}  // namespace pelm
