#pragma once

#include "toolkit/texts.h"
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
/// Dark, since the markup's white and yellow cannot read on any ground that its black reads on. Each colour of the
/// markup keeps its hue and reaches a contrast of 4.5:1 or more.
inline constexpr Tools_Color Console = {40, 44, 52};
inline constexpr Markup_Colours Console_Markup = {Rgb(122, 168, 255), Rgb(216, 220, 226), Rgb(255, 255, 255),
                                                  Rgb(255, 112, 112), Rgb(255, 255, 0),   Rgb(88, 208, 88)};

inline constexpr Color Text = Rgb(0, 0, 0);
/// For what cannot be used now and for the progress of a load: every text keeps a contrast of 4.5:1 or more with its
/// ground, this one on the groups' and on the window's.
inline constexpr Color Dim_Text = Rgb(86, 92, 100);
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
