#pragma once

#include "toolkit/range_tools.h"

namespace pelm {

/// A scroll bar: an arrow at each end and a thumb between them, on a linear scale.
class Sliders : public Range_Tools {
public:
    int arrow_size = 0;  ///< 0 for the thickness, or less on a short bar

    void Init(Window_Handle given = nullptr);
    void Draw();

    /// True for a press or a drag on the bar. A press on an arrow moves the value by a step.
    bool Select(Select_Event event);
    void Adjust();
    void Deselect();

    /// The value under the pointer; on an arrow, the stored one.
    float Read();

    /// Positive steps lower the value.
    float Scroll(int steps);

    /// Sizes the thumb for a view of a part of some content. `Init` must follow.
    void Larg_Adjust(float visible, float total);

private:
    int Arrow_Size() const;
    int Track_Length() const;
    void Step_At_Arrow(int offset);
    void Repaint(bool whole);
    void Paint(bool highlighted) const;
    void Paint_Parts() const;
};

}  // namespace pelm
