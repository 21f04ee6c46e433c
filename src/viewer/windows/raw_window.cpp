#include "viewer/windows/raw_window.h"

#include <utility>

#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/program.h"
#include "foundation/strings.h"
#include "toolkit/keys.h"

namespace pelm {
namespace {

using namespace Theme;

enum List { Pixel_List, Sign_List, Byte_Order_List, Colour_List, Row_List };

struct List_Row {
    const char* title;
    const char* items;
    bool Raw_Layout::*second_item;
};

/// By `List`.
constexpr List_Row List_Rows[] = {
    {"Pixel format", "8-bit grey|16-bit grey|32-bit grey|32-bit float|64-bit float|24-bit RGB|32-bit RGBA", nullptr},
    {"Sign", "Unsigned|Signed", &Raw_Layout::is_signed},
    {"Byte order", "Little-endian|Big-endian", &Raw_Layout::big_endian},
    {"Colour samples", "Interleaved|In planes", &Raw_Layout::planar},
    {"First row", "At the top|At the bottom", &Raw_Layout::bottom_row_first},
};

struct Field_Row {
    const char* label;
    int64_t Raw_Layout::*number;
};

constexpr Field_Row Field_Rows[] = {{"Columns", &Raw_Layout::columns},
                                    {"Rows", &Raw_Layout::rows},
                                    {"Images", &Raw_Layout::images},
                                    {"Offset in bytes", &Raw_Layout::offset}};

constexpr int Heading_Line = 19;
constexpr int Item_Height = 22;
constexpr int Button_Width = 90;

bool Applies(size_t list, Raw_Pixel pixel) {
    switch (list) {
        case Sign_List: return pixel <= Raw_Pixel::Grey_32;
        case Byte_Order_List: return pixel > Raw_Pixel::Grey_8 && pixel < Raw_Pixel::RGB;
        case Colour_List: return pixel >= Raw_Pixel::RGB;
        default: return true;
    }
}

/// The digit that a key code types, from the main block or the keypad.
std::optional<char> Digit_Of(int code) {
    constexpr int Keypad_Zero = Key_Code::Keypad_Digit | Virtual_Key::Keypad_0;
    code &= ~Key_Code::Shift;  // which some layouts need for their digits
    if (code == Key_Code::Keypad_Key(5)) return '5';
    if (code >= Keypad_Zero && code <= Keypad_Zero + 9) code += '0' - Keypad_Zero;
    return code >= '0' && code <= '9' ? std::optional(static_cast<char>(code)) : std::nullopt;
}

}  // namespace

Raw_Window::Raw_Window(Answer answer)
    : Panel({.title = Prog_Name + " - Raw image", .size = Least_Size, .background = Background.Packed()}),
      answer_(std::move(answer)) {
    Set_Minimum_Size({Least_Size.width, Short_Size.height});
    for (size_t list = 0; list < lists_.size(); ++list) {
        for (const std::string_view item : Split(List_Rows[list].items, '|')) lists_[list].items.emplace_back(item);
        lists_[list].row_height = Item_Height;
        Add(lists_[list], [this] { Lay_Out(); });
    }
    for (size_t field = 0; field < fields_.size(); ++field) {
        Style(fields_[field], Field, Tool_Flag::One_Line | Tool_Flag::Integer_Filter | Tool_Flag::Report_Changes);
        Add(fields_[field], [this, field](Select_Event event) {
            const bool clicked = event == Select_Event::Press && fields_[field].rect.Contains(Pointer());
            if (clicked) Focus(field);
            return clicked;
        });
    }
    Add(open_, "Open", [this] { Accept(); });
    Add(cancel_, "Cancel", [this] { Finish(std::nullopt); });
}

void Raw_Window::Ask(const std::string& name, int64_t file_size) {
    name_ = name;
    // The files of one series are alike, so the last description stays for another of that size.
    if (std::exchange(file_size_, file_size) != file_size || !fields_[0].Reading()) {
        const Raw_Layout guess = Raw_Layout_Guess(file_size);
        Lay_Out();  // the fields take no text before they have a place
        for (CheckLists& list : lists_) list.selection = 0;
        lists_[Pixel_List].selection = To_Number(guess.pixel);
        for (size_t field = 0; field < fields_.size(); ++field) {
            fields_[field].Read("%s", std::to_string(guess.*Field_Rows[field].number).c_str());
        }
    }
    Focus(0);
    Lay_Out();
    Show();
}

Raw_Layout Raw_Window::Layout() const {
    Raw_Layout layout = {.pixel = static_cast<Raw_Pixel>(lists_[Pixel_List].selection)};
    for (size_t list = Sign_List; list < lists_.size(); ++list) {
        layout.*List_Rows[list].second_item = lists_[list].selection == 1;
    }
    for (size_t field = 0; field < fields_.size(); ++field) {
        layout.*Field_Rows[field].number = Parse_Int(fields_[field].Input_Line()).value_or(0);
    }
    return layout;
}

bool Raw_Window::Layout_Fits() const { return Raw_Layout_Size(Layout()).value_or(INT64_MAX) <= file_size_; }

void Raw_Window::Accept() {
    if (Layout_Fits()) Finish(Layout());
}

void Raw_Window::Finish(std::optional<Raw_Layout> layout) {
    if (!Is_Visible()) return;
    Hide();
    answer_(layout);
}

void Raw_Window::On_Key_Code(int code) {
    const size_t count = fields_.size();
    switch (code) {
        case Key_Code::Enter:
        case Key_Code::Keypad | Key_Code::Enter: return Accept();
        case Key_Code::Tab:
        case Key_Code::Down: return Focus((focus_ + 1) % count);
        case Key_Code::Shift | Key_Code::Tab:
        case Key_Code::Up: return Focus((focus_ + count - 1) % count);
        case Key_Code::Left:
        case Key_Code::Right:
        case Key_Code::Home:
        case Key_Code::End: replace_field_ = false; return Edit(code);
        case Key_Code::Backspace:
        case Key_Code::Delete:
        case Key_Code::Paste: return Edit(code);
        default:
            if (const auto digit = Digit_Of(code)) Edit(*digit);
    }
}

void Raw_Window::Focus(size_t field) {
    const size_t left = std::exchange(focus_, field);
    replace_field_ = true;
    fields_[field].Input(Key_Code::End);
    Draw_Field(left);
    Draw_Field(field);
}

void Raw_Window::Edit(int code) {
    Texts& field = fields_[focus_];
    if (std::exchange(replace_field_, false)) field.Read();
    field.Input(code);
    // A pasted line end finishes the read, which must go on.
    const std::string text = field.Read_Done().value_or(field.Input_Line());
    if (!field.Reading()) field.Read("%s", text.c_str());
    Draw_Field(focus_);
    Draw_Verdict();
}

void Raw_Window::Lay_Out() {
    const auto [width, height] = Client_Size();
    Fill({0, 0, width, height}, Background);
    Rect row = {Margin, Margin, width - 2 * Margin - 1, Heading_Line};
    Draw_Label(name_, row, Text, true);
    const int buttons_top = height - Margin - Row_Height - 1;
    short_ = height < Least_Size.height;
    if (short_) {
        const int lists_top = row.y + Heading_Line + Gap, lists_width = (row.width - Gap) * 3 / 4;
        const int lists_height = buttons_top - Gap - lists_top;
        Lay_Out_Lists({row.x, lists_top, lists_width, lists_height});
        Lay_Out_Fields({row.x + lists_width + Gap, lists_top, row.width - lists_width - Gap, lists_height});
        verdict_place_ = {row.x + 1, buttons_top, row.width - 2 * Button_Width - 2 * Gap, Row_Height};
    } else {
        row.y += Heading_Line;
        Draw_Label("No reader recognises this file. If it holds plain pixels, describe their layout.", row);
        const int size_top = buttons_top - Margin - Group_Height(1) - Heading_Line - Row_Height;
        const int lists_top = row.y + Heading_Line + Margin;
        Lay_Out_Lists({row.x, lists_top, row.width, size_top - Gap - lists_top});
        Lay_Out_Fields({row.x, size_top, row.width, buttons_top - Margin - size_top});
    }

    const Rect buttons = {row.x + row.width - 2 * Button_Width - Gap, buttons_top, 2 * Button_Width + Gap, Row_Height};
    Place(open_, Column_Of(buttons, 0, 2));
    Place(cancel_, Column_Of(buttons, 1, 2));
    Show_State(cancel_, true);
    Draw_Verdict();
}

void Raw_Window::Lay_Out_Lists(Rect area) {
    const int half = (area.height - Gap) / 2;
    for (size_t index = 0; index < lists_.size(); ++index) {
        // The long list stands at the left, and the others two by two beside it.
        Rect box = Column_Of(area, index == Pixel_List ? 0 : 2 - static_cast<int>(index % 2), 3);
        if (index != Pixel_List)
            box = {box.x, index <= Byte_Order_List ? box.y : box.y + box.height - half, box.width, half};
        Draw_Group(list_boxes_[index], List_Rows[index].title, box);

        CheckLists& list = lists_[index];
        const int count = static_cast<int>(list.items.size());
        const Rect items = {box.x + Margin - 3, box.y + Title_Height - 4, box.width - 2 * Margin,
                            count * Item_Height + 6};
        list.available.assign(list.items.size(), Applies(index, Layout().pixel));
        Place(list, items);
        // The group is its frame, so its own is left outside the clip.
        list.clip = {list.x + 2, list.y + 1, list.width - 3, list.height - 3};
        list.Init(this);
        list.Draw();
    }
}

void Raw_Window::Lay_Out_Fields(Rect box) {
    Draw_Group(size_box_, "Size", box);
    const Rect labels = {box.x + Margin, box.y + Title_Height, box.width - 2 * Margin, Heading_Line};
    for (size_t field = 0; field < fields_.size(); ++field) {
        // Side by side, or one below the other beside the lists.
        const int index = static_cast<int>(field);
        const Rect label =
            short_ ? Rect{labels.x, labels.y + index * (Heading_Line + Row_Pitch), labels.width, labels.height}
                   : Column_Of(labels, index, static_cast<int>(fields_.size()), Margin);
        Draw_Label(Field_Rows[field].label, {label.x + 1, label.y, label.width, label.height});
        Place(fields_[field], {label.x, label.y + Heading_Line, label.width, Row_Height});
        fields_[field].Init(this);
        Draw_Field(field);
    }
    if (!short_) verdict_place_ = {labels.x + 1, labels.y + Heading_Line + Row_Pitch, labels.width, Row_Height - 2};
}

void Raw_Window::Draw_Field(size_t index) {
    // The toolkit's own echo has a caret only under the pointer, and no selection.
    const Texts& field = fields_[index];
    const Rect place = Device_Place(field);
    const bool focused = index == focus_;
    Fill({place.x, place.y, place.width + 1, place.height + 1}, focused ? Accent : Background - 60);
    Fill({place.x + 1, place.y + 1, place.width - 1, place.height - 1}, Field);

    const Rect room = {place.x + Gap, place.y + 4, place.width - 2 * Gap, place.height - 7};
    const std::string& text = field.Input_Line();
    const int caret = std::min(Text_Font().Text_Width(text.substr(0, field.Input_Cursor())), room.width);
    if (focused && replace_field_) Fill({room.x, room.y, caret, room.height}, Theme::Hover);
    if (focused) Fill({room.x + caret, room.y, 1, room.height}, Accent - 40);
    Draw_Label(text, room);
}

void Raw_Window::Draw_Verdict() {
    const auto needed = Raw_Layout_Size(Layout());
    const std::string size = String_Thousands(file_size_);
    const std::string difference = String_Thousands(std::abs(file_size_ - needed.value_or(0)));
    const std::string verdict = !needed ? "Sizes run from 1 to 65,535, and the offset must lie in the file."
                                : needed == file_size_ ? "The layout accounts for all " + size + " bytes of the file."
                                : needed < file_size_
                                    ? "The layout leaves " + difference + " of the file's " + size + " bytes unread."
                                    : "The layout needs " + difference + " bytes more than the file's " + size + ".";
    Fill(verdict_place_, short_ ? Background : Group);
    Draw_Label(verdict, verdict_place_, Layout_Fits() ? Text : Error_Text);
    Show_State(open_, Layout_Fits());
}

}  // namespace pelm
