#pragma once

#include <cstdint>

#include "foundation/flags.h"

namespace pelm {

/// The options of a widget. From 0x100000 up a bit means something else to each class.
enum class Tool_Flag : uint32_t {
    None = 0,
    Hidden = 0x1,
    Disabled = 0x2,  ///< draws, but does not react to the pointer
    Vertical = 0x4,  ///< sliders run upwards, labels have a character a line, check lists have one column
    No_Face = 0x10,
    Outline = 0x20,        ///< a blue focus outline and a blue label
    Keep_Faces = 0x40,     ///< no shaded faces are built: the supplied ones are used, or plain colour
    Align_Middle = 0x100,  ///< of a box's title, which is otherwise at the top; a check list keeps no room for it
    Align_Top = 0x200,
    Align_Bottom = 0x400,
    Align_Left = 0x2000,  ///< a check list starts its items to the right of its title
    Align_Right = 0x4000,
    Inner_Frame = 0x10000,
    White_Text = 0x40000,
    Raised = 0x80000,
    No_Border = 0x400000,  ///< no black line around the frame

    // Buttons
    Indicator = 0x100000,
    Colored_Indicator = 0x200000,

    // Valuators and Sliders
    Locked = 0x100000,
    Log10_Scale = 0x1000000,
    Natural_Log_Scale = 0x2000000,
    Reversed = 0x4000000,   ///< `low` is the larger end
    Drag_Mode = 0x8000000,  ///< a press starts a drag that goes on outside the widget

    // CheckLists
    Rows_From_Bottom = 0x2000000,
    Exclusive = 0x40000000,

    // Texts
    Reserve_Input = 0x200000,  ///< keeps room for the input line even without a read
    Hidden_Input = 0x400000,
    Integer_Filter = 0x1000000,
    Number_Filter = 0x2000000,
    Hexadecimal_Filter = 0x4000000,
    Horizontal_Bar = 0x10000000,
    Vertical_Bar = 0x20000000,
    Report_Changes = 0x40000000,  ///< `Read_Done` hands the line over after every edit
    One_Line = 0x80000000,        ///< the input box is the whole widget
};
template <>
inline constexpr bool Is_Flag_Set<Tool_Flag> = true;

}  // namespace pelm
