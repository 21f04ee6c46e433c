#pragma once

#include "toolkit/tools.h"

namespace pelm {

/// Any value but these shows as red. Without `Colored_Indicator` all but `Grey` show as yellow.
enum class Indicator_Color { Grey, Green, Blue, Yellow, Red };

/// A push or toggle button: raised when off, sunken with a white label when on. A click changes nothing by itself: the
/// caller sets `state` and calls `Adjust`.
class Buttons : public Tools {
public:
    bool state = false;
    Indicator_Color indicator{};  ///< shown with the flag `Indicator`

    void Init(Window_Handle given = nullptr);
    void Draw();

    /// True while the pointer is inside.
    bool Select(Select_Event event);
    void Adjust();
    void Deselect();
    bool Read();

private:
    struct State_Faces {
        Tools_Face off;
        Tools_Face on;
    };

    int Rings() const;
    State_Faces Make_Faces(const Tools_Face& supplied, const Tools_Color& base) const;
    void Use_State_Faces();
    void Paint_Indicator() const;
    void Paint_Label() const;
    void Paint(bool highlighted) const;

    Hover hover_{};
    State_Faces normal_faces_;
    State_Faces highlighted_faces_;
    bool drawn_state_ = false;
};

}  // namespace pelm
