#pragma once

#include "toolkit/boxs.h"
#include "toolkit/buttons.h"

namespace pelm {

/// Texts with check squares, in columns inside a titled box.
class CheckLists : public Tools {
public:
    /// What `Read` gives when the pointer is on no item.
    static constexpr int64_t No_Item = -1;

    std::vector<std::string> items;  ///< an empty text ends the list
    std::vector<bool> available;     ///< optional; an unavailable item shows in blue, but `Read` still answers for it
    std::vector<Color> item_colors;  ///< optional; of the squares
    int row_height = 0;              ///< 0 for the line height + 2
    int64_t selection = 0;           ///< a bit for each of the first 64 items; with `Exclusive`, the checked item

    void Init(Window_Handle given = nullptr);
    void Draw();

    /// True while the pointer is on an item.
    bool Select(Select_Event event);
    void Adjust();
    void Deselect();

    /// The selection after a click at the pointer.
    int64_t Read();

    int Count() const { return static_cast<int>(entries_.size()); }

    /// The part of the window that belongs to an item, and its square.
    Rect Item_Rect(int item) const { return entries_.at(item).label.region; }
    Rect Square_Rect(int item) const { return entries_.at(item).square.region; }

private:
    struct Entry {
        Buttons square;
        Buttons label;  ///< never drawn: it holds the text and the place
        Hover hover{};
    };

    void Init_Frame();
    void Lay_Out(int count);
    void Add_Entry(Rect place);
    bool Is_Selected(int item) const;
    std::optional<int> Item_At(Point pointer) const;
    void Take_Selection();
    void Paint_Text(const Entry& entry, Color text_color, const char* caller);
    void Paint_Mark(int item) const;
    void Highlight(int item);
    void Unhighlight(int item, const char* caller);

    std::vector<Entry> entries_;
    Boxs frame_;
    int64_t drawn_selection_ = 0;
    int char_width_ = 0;
    int line_height_ = 0;
};

}  // namespace pelm
