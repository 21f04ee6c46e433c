#pragma once

#include "toolkit/tools.h"

// The colours and measures that the viewer's windows share.

namespace pelm::Theme {

inline constexpr Tools_Color Background = {212, 216, 222};
inline constexpr Tools_Color Group = {228, 231, 235};
inline constexpr Tools_Color Button = {212, 216, 222};
inline constexpr Tools_Color Track = {244, 245, 247};
inline constexpr Tools_Color Field = {255, 255, 255};
inline constexpr Tools_Color Hover = {204, 222, 244};
inline constexpr Tools_Color Accent = {58, 106, 168};
inline constexpr Tools_Color Console = {184, 190, 198};  ///< dark enough for the yellow and white of the markup

inline constexpr Color Text = Rgb(0, 0, 0);
inline constexpr Color Dim_Text = Rgb(132, 138, 146);
inline constexpr Color Error_Text = Rgb(176, 24, 24);

inline constexpr int Font_Points = 10;
inline constexpr int Margin = 10;  ///< around the edge of a window, and inside a group
inline constexpr int Gap = Tools_Metrics.margin;
inline constexpr int Row_Height = Tools_Metrics.row_height;
inline constexpr int Row_Pitch = Row_Height + Gap;
inline constexpr int Title_Height = Tools_Metrics.title_height;

/// The height of a titled group with that many rows.
constexpr int Group_Height(int rows) { return Title_Height + rows * Row_Pitch - Gap + Margin; }

}  // namespace pelm::Theme
