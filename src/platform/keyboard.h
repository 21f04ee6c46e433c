#pragma once

#include <cstdint>

namespace pelm {

/// Virtual-key numbers, which name a key whatever it types. Digits and capital letters are their own ASCII codes.
namespace Virtual_Key {
// clang-format off
inline constexpr int Backspace = 8, Tab = 9, Clear = 12, Enter = 13, Shift = 16, Ctrl = 17, Alt = 18, Pause = 19,
                     Caps_Lock = 20, Escape = 27, Space = 32;
inline constexpr int Page_Up = 33, Page_Down = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40,
                     Print = 42, Print_Screen = 44, Insert = 45, Delete = 46;
inline constexpr int Keypad_0 = 96, Keypad_9 = 105, Multiply = 106, Add = 107, Separator = 108, Subtract = 109,
                     Decimal = 110, Divide = 111;
inline constexpr int F1 = 112, F12 = 123, Num_Lock = 144, Scroll_Lock = 145;
inline constexpr int Left_Shift = 160, Right_Shift = 161, Left_Ctrl = 162, Right_Ctrl = 163, Left_Alt = 164,
                     Right_Alt = 165;
inline constexpr int Equals = 187, Minus = 189, Backslash = 220;
// clang-format on
}  // namespace Virtual_Key

/// The bits of `Key_Event::scan` above the PC scan code.
namespace Scan_Bit {
inline constexpr uint16_t Extended = 0x100;  ///< the arrow block, keypad Enter and keypad "/"
inline constexpr uint16_t Alt = 0x2000;
inline constexpr uint16_t Repeat = 0x4000;
}  // namespace Scan_Bit

/// A key pressed or released with Alt held is a "system" key. A character follows the `Key_Down` that typed it.
enum class Key_Message { Key_Down, Key_Up, System_Key_Down, System_Key_Up, Character };

struct Key_Event {
    Key_Message message;
    int key;            ///< the virtual key (0 when it has none), or the Latin-1 code of a character
    uint16_t scan = 0;  ///< the PC scan code in the low byte, and `Scan_Bit`s
};

enum class Modifier_Key { Shift, Ctrl, Alt };

/// Whether the key was down at the event that is being handled.
bool Modifier_Is_Down(Modifier_Key key);

}  // namespace pelm
