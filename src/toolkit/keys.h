#pragma once

#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/window_handle.h"

namespace pelm {

/// A toolkit key code is a character or a virtual key, with these bits.
namespace Key_Code {
inline constexpr int Shift = 0x100;
inline constexpr int Ctrl = 0x200;
inline constexpr int Alt = 0x400;
inline constexpr int Special = 0x800;        ///< a navigation, function or system key
inline constexpr int Keypad = 0x1000;        ///< any keypad key but those below
inline constexpr int Keypad_Digit = 0x2000;  ///< with NumLock on; keypad 5 is always `Keypad`

inline constexpr int Backspace = Virtual_Key::Backspace;
inline constexpr int Tab = Virtual_Key::Tab;
inline constexpr int Enter = Virtual_Key::Enter;
inline constexpr int Escape = Virtual_Key::Escape;
inline constexpr int Page_Up = Special | Virtual_Key::Page_Up;
inline constexpr int Page_Down = Special | Virtual_Key::Page_Down;
inline constexpr int End = Special | Virtual_Key::End;
inline constexpr int Home = Special | Virtual_Key::Home;
inline constexpr int Left = Special | Virtual_Key::Left;
inline constexpr int Up = Special | Virtual_Key::Up;
inline constexpr int Right = Special | Virtual_Key::Right;
inline constexpr int Down = Special | Virtual_Key::Down;
inline constexpr int Print_Screen = Special | Virtual_Key::Print;
inline constexpr int Insert = Special | Virtual_Key::Insert;
inline constexpr int Delete = Special | Virtual_Key::Delete;
inline constexpr int Paste = Ctrl | 'V';

/// F1 to F12.
constexpr int Function(int number) { return Special | (Virtual_Key::F1 + number - 1); }

/// The keypad key of a digit with NumLock off: 4 is the left arrow.
constexpr int Keypad_Key(int digit) { return Keypad | (Virtual_Key::Keypad_0 + digit); }
}  // namespace Key_Code

/// The key code of a keyboard message, or 0 when it is to be ignored. It must see all of them, in order: a key is
/// given once, by its key-down or by its character. Escape asks the window to close.
int Y_Key_Code(Window_Handle window, const Key_Event& event);

/// A simpler translation, of key-down messages alone, for the US layout.
int Y_Key_Code_Simple(Window_Handle window, const Key_Event& event);

/// Whether Shift, Ctrl or Alt is held, asked by its virtual key.
bool Y_Key_State(int key);

inline bool Y_Mouse_Button_Down(Mouse_Button button) { return Mouse_Button_Is_Down(button); }

}  // namespace pelm
