#include "foundation/format.h"
#include "platform/clipboard.h"
#include "toolkit/keys.h"
#include "toolkit/texts.h"

namespace pelm {
namespace {

using enum Tool_Flag;

constexpr size_t Longest_Typed_Line = 254;
constexpr size_t Longest_Initial_Text = 255;
constexpr size_t History_Size = 50;

struct Filter {
    Tool_Flag flag;
    std::string_view accepted;
};

constexpr Filter Filters[] = {
    {Integer_Filter, "0123456789+-"},
    {Number_Filter, "0123456789+-.e"},
    {Hexadecimal_Filter, "0123456789abcdefABCDEF"},
};

/// The key of the main block that does the same as a keypad key.
int Without_Keypad(int key_code) {
    using namespace Key_Code;
    switch (key_code) {
        case Keypad | Virtual_Key::Enter: return Enter;
        case Keypad | Virtual_Key::Delete: return Delete;
        case Keypad | Virtual_Key::Decimal: return '.';
        case Keypad_Key(1): return End;
        case Keypad_Key(2): return Down;
        case Keypad_Key(4): return Left;
        case Keypad_Key(6): return Right;
        case Keypad_Key(7): return Home;
        case Keypad_Key(8): return Up;
        default: return key_code;
    }
}

}  // namespace

void Texts::Read() { Start_Read({}); }

void Texts::Read(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Start_Read(format ? String_Format_List(format, arguments) : "");
    va_end(arguments);
}

void Texts::Start_Read(std::string_view initial) {
    if (!Usable("Text::Read")) return;
    input_ = initial.substr(0, Longest_Initial_Text);
    cursor_ = Is(Report_Changes) && Reading() ? std::min(cursor_, input_.size()) : input_.size();
    read_state_ = Read_State::Pending;
    history_index_ = 0;
    Rescale_Cursor();  // the bars make way for the input box
    Draw();
}

void Texts::Input(int key_code) {
    if (!Usable("Text::Input") || !Reading() || Has(read_state_, Read_State::Finished) || Is(Hidden | Disabled)) return;
    key_code = Without_Keypad(key_code);
    if (key_code == Key_Code::Enter) return Finish_Read();
    if (key_code == Key_Code::Escape) return Cancel_Read();

    const bool edited = Edit(key_code);
    if (!edited && !Move_Cursor(key_code)) return;
    if (!Reading()) return;  // a pasted Escape has cancelled it
    if (edited && Is(Report_Changes)) read_state_ |= Read_State::Changed;
    Read_Echo(input_, cursor_);
}

bool Texts::Move_Cursor(int key_code) {
    switch (key_code) {
        case Key_Code::Home: cursor_ = 0; return true;
        case Key_Code::End: cursor_ = input_.size(); return true;
        case Key_Code::Left: cursor_ -= cursor_ > 0 ? 1 : 0; return true;
        case Key_Code::Right: cursor_ += cursor_ < input_.size() ? 1 : 0; return true;
        default: return false;
    }
}

bool Texts::Edit(int key_code) {
    switch (key_code) {
        case Key_Code::Backspace:
            if (cursor_ > 0) input_.erase(--cursor_, 1);
            return true;
        case Key_Code::Delete: input_.erase(cursor_, 1); return true;
        case Key_Code::Paste: Paste(); return true;
        case Key_Code::Up:
            if (history_index_ < history_.size()) Recall(history_index_++);
            return true;
        case Key_Code::Down:
            input_.clear();
            cursor_ = 0;
            if (history_index_ > 0) Recall(--history_index_);
            return true;
        default: return Insert(key_code);
    }
}

bool Texts::Insert(int character) {
    if (character < ' ' || character > 0xFF || input_.size() >= Longest_Typed_Line) return false;
    const auto byte = static_cast<char>(character);
    for (const Filter& filter : Filters) {
        if (Is(filter.flag) && filter.accepted.find(byte) == std::string_view::npos) return false;
    }
    input_.insert(cursor_++, 1, byte);
    return true;
}

void Texts::Recall(size_t entry) {
    input_ = history_[entry];
    for (char& character : input_) {
        if (character < ' ' || character > '~') character = ' ';
    }
    cursor_ = input_.size();
}

void Texts::Paste() {
    for (const char character : Clipboard_Text().value_or("")) {
        Input(character == '\n' ? Key_Code::Enter : static_cast<uint8_t>(character));
    }
}

void Texts::Finish_Read() {
    if (!Is(Hidden_Input)) {
        if (!Is(One_Line)) Push_Line(input_);
        if (history_.size() == History_Size) history_.pop_back();
        history_.push_front(input_);
    }
    read_state_ |= Read_State::Finished;
    vertical_bar_.value = 0;
}

void Texts::Cancel_Read() {
    read_state_ = Read_State::Idle;
    Rescale_Cursor();
    Draw();
}

std::optional<std::string> Texts::Read_Done() {
    if (!Usable("Text::Read_Done") || !Has(read_state_, Read_State::Finished | Read_State::Changed))
        return std::nullopt;
    read_state_ = Has(read_state_, Read_State::Finished) ? Read_State::Idle : Read_State::Pending;
    return input_;
}

void Texts::Read_Echo(std::string_view text, size_t cursor) {
    if (!Usable("Text::Read_Echo")) return;
    const int rings = Frame_Width();
    const auto [left, right, lower, upper] = input_box_;
    Fill_Select(hover_ == Hover::Inside, nullptr, flags, rings + 1, left, right, lower, upper);

    const Y_Bracket bracket(window, "Texts::Read_Echo");
    // No further than the face, or nothing would erase the letters again.
    const Rect face = {left + rings + 1, lower + rings, right - left - 2 * rings - 1, upper - lower - 2 * rings - 1};
    if (face.Empty()) return;
    Y_Clip_Rect(Clipped(face));

    const std::string shown = Is(Hidden_Input) ? std::string(text.size(), '#') : std::string(text);
    cursor = std::min(cursor, shown.size());
    const auto width_to_cursor = [&](size_t from) {
        return Y_Text_Width(bold_font_, std::string_view(shown).substr(from, cursor - from));
    };
    size_t first = 0;
    while (first < cursor && width_to_cursor(first) > right - left - 4 * rings) ++first;

    const int start = left + rings + 3;
    if (hover_ == Hover::Inside) {
        const int caret = start + width_to_cursor(first);
        Y_Color = Tool_Colors::Yellow;
        for (const int at : {caret, caret + 1}) Y_Polyline({{at, lower + rings + 2}, {at, upper - rings - 2}});
    }
    Y_Text_Color(Tool_Colors::Black);
    Y_Text_Out(bold_font_, start, lower + rings, std::string_view(shown).substr(first));
}

}  // namespace pelm
