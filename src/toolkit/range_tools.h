#pragma once

#include "toolkit/tools.h"

namespace pelm {

/// What `Valuators` and `Sliders` share: a value within a range, and a thumb that shows it on a track.
class Range_Tools : public Tools {
public:
    float value = 0;
    float low = 0;  ///< the value at the left or lower end
    float high = 0;
    float step = 0;      ///< of the wheel and the arrows
    int thumb_half = 0;  ///< half the thumb's length

protected:
    enum class Scale { Linear, Log10, Natural_Log };

    static float To_Scale(Scale scale, float linear);
    static float From_Scale(Scale scale, float scaled);

    int Length() const { return Is(Tool_Flag::Vertical) ? height : width; }
    int Thickness() const { return Is(Tool_Flag::Vertical) ? width : height; }

    /// How far along the widget a point lies.
    int Offset_Of(Point point) const { return Is(Tool_Flag::Vertical) ? point.y - y : point.x - x; }

    void Clamp_Value();

    /// `steps` notches of the wheel, each worth `amount`, as a change of the value.
    float Wheel_Change(int steps, float amount) const;

    /// Makes the table of the value at each position of a track that long; it is empty for a negative length.
    void Fill_Table(int track_length, Scale scale);
    bool Has_Table() const { return !table_.empty(); }

    /// The entry nearest to `index`; `low` without a table.
    float Table_Value(int index) const;

    /// Where on a track that long the thumb starts.
    int Thumb_Position(int track_length, Scale scale) const;

    /// The thumb half for a scroll bar with that much room, which shows `visible` of `total`.
    static int Proportional_Thumb(int room, float visible, float total, int least);

    /// A raised block with a groove. The edges are its outermost pixels. It needs an open bracket.
    void Paint_Thumb_Block(int left, int right, int lower, int upper) const;

    void Use_Supplied_Faces();
    bool Has_Supplied_Faces() const { return normal_face || highlighted_face; }

    /// What an event does to the widget.
    struct Reaction {
        bool held = false;      ///< the pointer is on it, or drags it
        bool selected = false;  ///< the result of `Select`
        bool repaint = false;
    };
    Reaction React(Select_Event event, bool inside);

    /// Ends hover and drag; true when the normal face must be painted.
    [[nodiscard]] bool Let_Go();

    /// The event that keeps the drag state as it is.
    Select_Event Idle_Event() const { return dragging_ ? Select_Event::Drag : Select_Event::Move; }

    Hover hover_{};
    bool dragging_ = false;

private:
    std::vector<float> table_;
};

}  // namespace pelm
