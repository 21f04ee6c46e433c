#include "toolkit/check_lists.h"

#include <cstdlib>
#include <utility>

#include "foundation/message.h"

namespace pelm {
namespace {

using enum Tool_Flag;

constexpr int Selection_Bits = 64;
constexpr int Square_Rings = 2;
constexpr Tool_Flag Frame_Flags = Hidden | No_Face | Outline | Keep_Faces | Align_Middle | Align_Top | Align_Bottom |
                                  Align_Left | Align_Right | White_Text;

int64_t Item_Bit(int item) { return item < Selection_Bits ? static_cast<int64_t>(uint64_t{1} << item) : 0; }
bool Unavailable(const Buttons& square) { return Has(square.flags, Outline); }

}  // namespace

void CheckLists::Init(Window_Handle given) {
    if (!Init_Place(given, "CheckLists::Init")) return;
    entries_.clear();
    Init_Font();
    {
        const Y_Bracket bracket(window, "CheckLists::Init");
        line_height_ = Y_Text_Height(font);
        char_width_ = Y_Text_Width(font, "H");
    }
    Init_Frame();

    if (items.empty()) {
        Error_Fct(window, Level::Trace_1, "Problems in CheckLists::Init()");
        Error_Fct(window, Level::Trace_1, "device->List is empty");
        Error_Fct(window, Level::Trace_1, "type: %s\n  name: %s", "CheckLists", name.c_str());
        flags = Hidden | Disabled;
        return;
    }
    const auto count = static_cast<int>(std::find(items.begin(), items.end(), "") - items.begin());
    if (count > 0) Lay_Out(count);
    drawn_selection_ = selection;
}

void CheckLists::Init_Frame() {
    Pass_Style(frame_);
    frame_.Place(Bounds());
    frame_.name = name;
    frame_.color = color;
    frame_.frame_width = frame_width;
    frame_.flags = (flags & Frame_Flags) | Disabled;  // so that it never lights up
    frame_.Init(window);
}

void CheckLists::Lay_Out(int count) {
    const int rings = std::abs(Frame_Width());
    const int pitch = row_height != 0 ? std::abs(row_height) : line_height_ + 2;
    const bool titled = !name.empty();
    const int room = height - 2 * rings - 4 - (titled && !Is(Align_Middle) ? line_height_ + 2 * rings : 0);
    const int rows = Is(Vertical) ? count : std::clamp(room / pitch, 1, count);
    const int columns = (count - 1) / rows + 1;
    const int column_width = (width - 2 * rings - 4) / columns;

    const int left = x + rings + 2 + (titled && Is(Align_Left) ? Tools_Metrics.margin + Y_Text_Width(font, name) : 0);
    const int bottom = y + rings + 2 + (Is(Rows_From_Bottom) ? 0 : (room - pitch * rows) / 2);
    for (int item = 0; item < count; ++item) {
        Add_Entry(
            {left + column_width * (item / rows), bottom + pitch * (rows - 1 - item % rows), column_width, pitch});
    }
}

void CheckLists::Add_Entry(Rect place) {
    const size_t item = entries_.size();
    auto& [square, label, hover] = entries_.emplace_back();

    Pass_Style(label);
    label.Place(place);
    label.flags = Hidden | No_Face;
    label.name = items[item];
    label.Init(window);

    Pass_Style(square);
    square.Place({place.x + 1, place.y + 1, line_height_ - 2, line_height_ - 2});
    square.frame_width = Square_Rings;
    if (item < available.size() && !available[item]) square.flags = Hidden | Disabled | Outline;
    if (item < item_colors.size()) square.Set_Color(item_colors[item]);
    square.state = Is_Selected(static_cast<int>(item));
    square.Init(window);
}

void CheckLists::Draw() {
    if (!Usable("CheckList::Draw")) return;
    if (!Is(Disabled)) Take_Selection();
    if (Is(Hidden) && !Is(Outline)) return;
    if (!Is(No_Face)) frame_.Draw();

    for (int item = 0; item < Count(); ++item) {
        Buttons& square = entries_[item].square;
        const bool outlined = Is(Outline) || Unavailable(square);
        Paint_Text(entries_[item], outlined ? Tool_Colors::Focus : Tool_Colors::Black, "CheckLists::Draw");
        const Tool_Flag own = std::exchange(square.flags, Is(Outline) ? Outline : square.flags);
        square.Draw();
        Paint_Mark(item);
        square.flags = own;
    }
}

void CheckLists::Adjust() {
    if (!Usable("CheckList::Adjust") || selection == drawn_selection_ || Is(Disabled)) return;
    if (Is(Exclusive) && (selection < 0 || selection >= Count())) return;
    Take_Selection();
    if (Is(Hidden)) return;
    for (int item = 0; item < Count(); ++item) {
        entries_[item].square.Draw();
        Paint_Mark(item);
    }
}

bool CheckLists::Select(Select_Event event) {
    if (!Usable("CheckList::Select")) return false;
    const Point pointer = Pointer("CheckLists::Select");
    if (Event_Kind(event) == Select_Event::Hit_Test) return rect.Contains(pointer);
    if (Is(Disabled)) return false;

    const std::optional<int> under = Item_At(pointer);
    for (int item = 0; item < Count(); ++item) {
        if (item != under) Unhighlight(item, "CheckLists::Select");
    }
    if (under) Highlight(*under);
    return under.has_value();
}

void CheckLists::Deselect() {
    if (Untouched() || Inert() || Is(Hidden)) return;
    for (int item = 0; item < Count(); ++item) Unhighlight(item, "CheckLists::Deselect");
}

int64_t CheckLists::Read() {
    if (!Usable("CheckList::Read") || Is(Disabled)) return No_Item;
    const std::optional<int> item = Item_At(Pointer("CheckLists::Read"));
    if (!item) return No_Item;
    return Is(Exclusive) ? *item : selection ^ Item_Bit(*item);
}

bool CheckLists::Is_Selected(int item) const {
    return Is(Exclusive) ? selection == item : (selection & Item_Bit(item)) != 0;
}

std::optional<int> CheckLists::Item_At(Point pointer) const {
    if (!rect.Contains(pointer)) return std::nullopt;
    for (int item = 0; item < Count(); ++item) {
        if (entries_[item].label.rect.Contains(pointer)) return item;
    }
    return std::nullopt;
}

void CheckLists::Take_Selection() {
    for (int item = 0; item < Count(); ++item) entries_[item].square.state = Is_Selected(item);
    drawn_selection_ = selection;
}

void CheckLists::Paint_Text(const Entry& entry, Color text_color, const char* caller) {
    const Buttons& square = entry.square;
    const Rect place = entry.label.region;
    const int left = square.x + square.width + Tools_Metrics.margin;

    // The edges of smoothed letters would thicken, and keep a tint, if they were drawn over themselves.
    frame_.Restore({left - 1, place.y, place.x + place.width - left + 1, place.height});
    const Bracket bracket(*this, caller);
    Y_Text_Color(text_color);
    Y_Text_Out(font, left, square.y - 1, entry.label.name);
}

void CheckLists::Paint_Mark(int item) const {
    const Buttons& square = entries_[item].square;
    if (!Is_Selected(item) || square.flags != None) return;
    square.Fill_Yellow(square.x + Square_Rings + 1, square.x + square.width - Square_Rings, square.y + Square_Rings,
                       square.y + square.height - Square_Rings - 1);
}

void CheckLists::Highlight(int item) {
    Entry& entry = entries_[item];
    if (std::exchange(entry.hover, Hover::Inside) == Hover::Inside || Is(Hidden) || Unavailable(entry.square)) return;
    Paint_Text(entry, Tool_Colors::Highlight.Packed(), "CheckLists::Select");
    entry.square.Paint_Face(true, Square_Rings + 1);
}

void CheckLists::Unhighlight(int item, const char* caller) {
    Entry& entry = entries_[item];
    if (entry.hover != Hover::Inside) return;
    entry.hover = Hover::Outside;
    if (Is(Hidden) || Unavailable(entry.square)) return;
    Paint_Text(entry, Tool_Colors::Black, caller);
    entry.square.Paint_Face(false, Square_Rings + 1);
    Paint_Mark(item);
}

}  // namespace pelm
