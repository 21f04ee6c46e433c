#pragma once

#include "toolkit/range_tools.h"

namespace pelm {

enum class Lock_Mode { Unlock = 0, Lock = 1, Toggle = 8 };

/// A labelled slider for one value, on a linear or logarithmic scale, which may print the value at its right end.
/// A `step` of 0 stands for a fiftieth of the range. After a change of `low` or `high`, call `Init` again.
class Valuators : public Range_Tools {
public:
    std::string format;  ///< the program's own printf format for one double; 15 characters of the result show
    int text_width = 0;  ///< of the value's box

    void Init(Window_Handle given = nullptr);
    void Draw();

    /// True for a press or a drag on the widget; with `Drag_Mode`, from a press on it until the next plain move.
    bool Select(Select_Event event);
    void Adjust();
    void Deselect();

    /// The value under the pointer. Linear values are summed in single precision, so whole numbers need rounding.
    float Read();

    /// Positive steps lower the value.
    float Scroll(int steps);

    /// Draws the thumb.
    void Cursor();

    /// Sizes the thumb for a view of a part of some content. `Init` must follow.
    void Larg_Adjust(float visible, float total);

    /// A locked value follows neither the pointer nor the wheel.
    void Lock(Lock_Mode mode);

private:
    Scale Value_Scale() const;
    int Inset() const;
    int Track_Length() const;
    Rect Track() const { return {x, y, width - text_width, height}; }
    void Paint_Frames() const;
    void Paint_Name() const;
    void Paint_Locked_Thumb(int left, int right, int lower, int upper) const;
    void Paint(bool highlighted);
};

}  // namespace pelm
