#include "toolkit/keys.h"

#include <optional>
#include <span>
#include <utility>

#include "platform/window.h"

namespace pelm {
namespace {

namespace VK = Virtual_Key;
using Key_Code::Keypad;
using Key_Code::Keypad_Key;
using Key_Code::Special;

struct Mapping {
    int from;
    int to;
};

/// The digit on the keypad key that gives a navigation key with NumLock off.
constexpr Mapping Keypad_Navigation[] = {{VK::Insert, 0},    {VK::End, 1},  {VK::Down, 2},
                                         {VK::Page_Down, 3}, {VK::Left, 4}, {VK::Right, 6},
                                         {VK::Home, 7},      {VK::Up, 8},   {VK::Page_Up, 9}};

constexpr int Scan_Of_Keypad_5 = 0x4C;

// clang-format off
/// Keypad keys by scan code, which NumLock does not change.
constexpr Mapping Keypad_Scans[] = {
    {0x47, VK::Keypad_0 + 7}, {0x48, VK::Keypad_0 + 8}, {0x49, VK::Keypad_0 + 9}, {0x4A, VK::Subtract},
    {0x4B, VK::Keypad_0 + 4}, {0x4C, VK::Keypad_0 + 5}, {0x4D, VK::Keypad_0 + 6}, {0x4E, VK::Add},
    {0x4F, VK::Keypad_0 + 1}, {0x50, VK::Keypad_0 + 2}, {0x51, VK::Keypad_0 + 3}, {0x37, VK::Multiply},
    {0x52, VK::Keypad_0},     {0x53, VK::Decimal},      {Scan_Bit::Extended | 0x35, VK::Divide},
};
// clang-format on

/// Whether the key that is down has been given already, so that its character would repeat it.
bool drop_character = false;
bool simple_drop = false;

std::optional<int> Look_Up(std::span<const Mapping> table, int from) {
    for (const Mapping& row : table) {
        if (row.from == from) return row.to;
    }
    return std::nullopt;
}

bool Between(int key, int first, int last) { return key >= first && key <= last; }
bool Is_Digit(int key) { return Between(key, '0', '9'); }
bool Is_Letter(int key) { return Between(key, 'A', 'Z'); }
bool Is_Function(int key) { return Between(key, VK::F1, VK::F12); }
bool Is_Navigation(int key) { return Between(key, VK::Page_Up, VK::Down) || key == VK::Insert || key == VK::Delete; }
bool Is_Keypad_Operator(int key) { return Between(key, VK::Multiply, VK::Divide) && key != VK::Separator; }

int Alt_And_Ctrl() { return (Y_Key_State(VK::Alt) ? Key_Code::Alt : 0) | (Y_Key_State(VK::Ctrl) ? Key_Code::Ctrl : 0); }

int Modifiers() { return Alt_And_Ctrl() | (Y_Key_State(VK::Shift) ? Key_Code::Shift : 0); }

int Without_Character(int code) {
    drop_character = true;
    return code;
}

int Extended_Key(int key) {
    if (key == VK::Enter || Is_Keypad_Operator(key)) return Without_Character(Keypad | key);
    return Is_Navigation(key) ? Special | key : 0;
}

int Plain_Key(int key) {
    if (key == VK::Backspace || key == VK::Tab || key == VK::Enter) return Without_Character(key);
    if (const auto digit = Look_Up(Keypad_Navigation, key)) return Keypad_Key(*digit);
    if (key == VK::Delete || Is_Keypad_Operator(key)) return Without_Character(Keypad | key);
    if (Between(key, VK::Keypad_0, VK::Keypad_9)) return Key_Code::Keypad_Digit | key;
    if (Is_Function(key) || key == VK::Scroll_Lock) return Special | key;
    if (Y_Key_State(VK::Ctrl) && (Is_Digit(key) || Is_Letter(key))) return Without_Character(key);
    return Is_Digit(key) ? key : 0;
}

int Key_Down(const Key_Event& event) {
    drop_character = false;
    if (event.scan == Scan_Of_Keypad_5) return Modifiers() | Keypad_Key(5);
    if (event.scan & Scan_Bit::Extended) return Modifiers() | Extended_Key(event.key);
    if (event.key == VK::Shift || event.key == VK::Ctrl) return event.key;
    return Modifiers() | Plain_Key(event.key);
}

int System_Key_Down(const Key_Event& event) {
    drop_character = false;
    if (const auto key = Look_Up(Keypad_Scans, event.scan ^ Scan_Bit::Alt)) return Keypad | Key_Code::Alt | *key;
    if (event.key == VK::Enter || event.key == VK::Separator) {
        return Modifiers() | (event.scan & Scan_Bit::Extended ? Keypad : 0) | VK::Enter;
    }
    if (event.key == VK::Alt) return event.key;
    return Modifiers() | (Is_Navigation(event.key) || Is_Function(event.key) ? Special : 0) | event.key;
}

int Character(Window_Handle window, int character) {
    if (character == VK::Escape) {
        Window_Post_Close(window);
        return 0;
    }
    if (std::exchange(drop_character, false) || Is_Digit(character)) return 0;
    return Alt_And_Ctrl() | character;
}

int US_Layout_Key(int key, bool shift) {
    if (Is_Navigation(key)) return Special | key;
    if (Is_Digit(key)) return shift ? ")!@#$%^&*("[key - '0'] : key;
    if (Is_Letter(key)) return shift ? key : key - 'A' + 'a';
    switch (key) {
        case VK::Equals: return shift ? '+' : '=';
        case VK::Minus: return shift ? '_' : '-';
        case VK::Backslash: return shift ? '|' : '\\';
        case VK::Keypad_0: return '0';
        case VK::Keypad_9: return '9';
        default: return key;
    }
}

}  // namespace

int Y_Key_Code(Window_Handle window, const Key_Event& event) {
    switch (event.message) {
        case Key_Message::Key_Down: return Key_Down(event);
        case Key_Message::System_Key_Down: return System_Key_Down(event);
        case Key_Message::Character: return Character(window, event.key);
        case Key_Message::Key_Up:
            return event.key == VK::Print || event.key == VK::Print_Screen ? Modifiers() | Key_Code::Print_Screen : 0;
        default: return 0;
    }
}

int Y_Key_Code_Simple(Window_Handle window, const Key_Event& event) {
    if (std::exchange(simple_drop, false) || event.message != Key_Message::Key_Down) return 0;
    if (event.key == VK::Escape) {
        Window_Post_Close(window);
        simple_drop = true;  // its character comes next
        return 0;
    }
    return Alt_And_Ctrl() | US_Layout_Key(event.key, Y_Key_State(VK::Shift));
}

bool Y_Key_State(int key) {
    constexpr int Other_Shift = 0x40, Other_Ctrl = 0x20;
    switch (key) {
        case VK::Shift:
        case VK::Left_Shift:
        case VK::Right_Shift:
        case Other_Shift: return Modifier_Is_Down(Modifier_Key::Shift);
        case VK::Ctrl:
        case VK::Left_Ctrl:
        case VK::Right_Ctrl:
        case Other_Ctrl: return Modifier_Is_Down(Modifier_Key::Ctrl);
        case VK::Alt:
        case VK::Left_Alt:
        case VK::Right_Alt: return Modifier_Is_Down(Modifier_Key::Alt);
        default: return false;
    }
}

}  // namespace pelm
