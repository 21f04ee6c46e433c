#pragma once

#include "toolkit/tools.h"

namespace pelm {

/// A framed group box with a title, which lights up under the pointer. Painting its face covers whatever stands in it,
/// so a box around other widgets takes `No_Face`, or is left out of `Select`.
class Boxs : public Tools {
public:
    void Init(Window_Handle given = nullptr);
    void Draw();

    /// True while the pointer is inside.
    bool Select(Select_Event event);
    void Adjust();
    void Deselect();

    /// Always 0: a box has no value.
    int Read();

    /// Paints the normal face again where something has been drawn over it.
    void Restore(Rect area);

private:
    void Paint_Title() const;
    void Paint(bool highlighted) const;

    Hover hover_{};
};

}  // namespace pelm
