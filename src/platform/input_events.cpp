#include "platform/qt/input_events.h"

#include <QCursor>
#include <QKeyEvent>
#include <QWidget>
#include <span>

#include "platform/pointer.h"
#include "platform/qt/display.h"

namespace pelm {
namespace {

namespace VK = Virtual_Key;
using Scan_Bit::Extended;

Qt::KeyboardModifiers held_modifiers;
Qt::MouseButtons held_buttons;

struct Key_Row {
    int qt_key;
    int virtual_key;
    uint16_t scan;
};

// clang-format off
constexpr Key_Row Keypad_Keys[] = {
    {Qt::Key_0, VK::Keypad_0, 0x52},     {Qt::Key_Insert, VK::Insert, 0x52},
    {Qt::Key_1, VK::Keypad_0 + 1, 0x4F}, {Qt::Key_End, VK::End, 0x4F},
    {Qt::Key_2, VK::Keypad_0 + 2, 0x50}, {Qt::Key_Down, VK::Down, 0x50},
    {Qt::Key_3, VK::Keypad_0 + 3, 0x51}, {Qt::Key_PageDown, VK::Page_Down, 0x51},
    {Qt::Key_4, VK::Keypad_0 + 4, 0x4B}, {Qt::Key_Left, VK::Left, 0x4B},
    {Qt::Key_5, VK::Keypad_0 + 5, 0x4C}, {Qt::Key_Clear, VK::Clear, 0x4C},
    {Qt::Key_6, VK::Keypad_0 + 6, 0x4D}, {Qt::Key_Right, VK::Right, 0x4D},
    {Qt::Key_7, VK::Keypad_0 + 7, 0x47}, {Qt::Key_Home, VK::Home, 0x47},
    {Qt::Key_8, VK::Keypad_0 + 8, 0x48}, {Qt::Key_Up, VK::Up, 0x48},
    {Qt::Key_9, VK::Keypad_0 + 9, 0x49}, {Qt::Key_PageUp, VK::Page_Up, 0x49},
    {Qt::Key_Period, VK::Decimal, 0x53}, {Qt::Key_Comma, VK::Decimal, 0x53}, {Qt::Key_Delete, VK::Delete, 0x53},
    {Qt::Key_Asterisk, VK::Multiply, 0x37}, {Qt::Key_Plus, VK::Add, 0x4E}, {Qt::Key_Minus, VK::Subtract, 0x4A},
    {Qt::Key_Slash, VK::Divide, Extended | 0x35},
};

constexpr Key_Row Named_Keys[] = {
    {Qt::Key_Backspace, VK::Backspace, 0x0E},        {Qt::Key_Escape, VK::Escape, 0x01},
    {Qt::Key_Tab, VK::Tab, 0x0F},                    {Qt::Key_Backtab, VK::Tab, 0x0F},
    {Qt::Key_Return, VK::Enter, 0x1C},               {Qt::Key_Enter, VK::Enter, Extended | 0x1C},
    {Qt::Key_Shift, VK::Shift, 0x2A},                {Qt::Key_Control, VK::Ctrl, 0x1D},
    {Qt::Key_Alt, VK::Alt, 0x38},                    {Qt::Key_Space, VK::Space, 0x39},
    {Qt::Key_Pause, VK::Pause, 0x45},                {Qt::Key_CapsLock, VK::Caps_Lock, 0x3A},
    {Qt::Key_NumLock, VK::Num_Lock, Extended | 0x45}, {Qt::Key_ScrollLock, VK::Scroll_Lock, 0x46},
    {Qt::Key_PageUp, VK::Page_Up, Extended | 0x49},  {Qt::Key_PageDown, VK::Page_Down, Extended | 0x51},
    {Qt::Key_Home, VK::Home, Extended | 0x47},       {Qt::Key_End, VK::End, Extended | 0x4F},
    {Qt::Key_Left, VK::Left, Extended | 0x4B},       {Qt::Key_Right, VK::Right, Extended | 0x4D},
    {Qt::Key_Up, VK::Up, Extended | 0x48},           {Qt::Key_Down, VK::Down, Extended | 0x50},
    {Qt::Key_Insert, VK::Insert, Extended | 0x52},   {Qt::Key_Delete, VK::Delete, Extended | 0x53},
    {Qt::Key_Print, VK::Print_Screen, Extended | 0x37},
    {Qt::Key_Equal, VK::Equals, 0x0D},               {Qt::Key_Plus, VK::Equals, 0x0D},
    {Qt::Key_Minus, VK::Minus, 0x0C},                {Qt::Key_Underscore, VK::Minus, 0x0C},
    {Qt::Key_Backslash, VK::Backslash, 0x2B},        {Qt::Key_Bar, VK::Backslash, 0x2B},
};
// clang-format on

constexpr int Scan_Of_1 = 0x02;
constexpr int Scan_Of_0 = 0x0B;

const Key_Row* Find_Key(std::span<const Key_Row> rows, int qt_key) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const Key_Row& r) { return r.qt_key == qt_key; });
    return row == rows.end() ? nullptr : &*row;
}

/// X11 and Wayland number the keys of the main block as the PC does, plus 8.
uint16_t Main_Block_Scan(const QKeyEvent& event) {
    constexpr uint32_t Offset = 8, Scan_Of_F12 = 0x58;
    const uint32_t native = event.nativeScanCode();
    return native > Offset && native - Offset <= Scan_Of_F12 ? static_cast<uint16_t>(native - Offset) : 0;
}

bool Is_Letter(int key) { return key >= Qt::Key_A && key <= Qt::Key_Z; }

Key_Row Identify(const QKeyEvent& event) {
    const int key = event.key();
    if (event.modifiers() & Qt::KeypadModifier) {
        if (const Key_Row* row = Find_Key(Keypad_Keys, key)) return *row;
    }
    const uint16_t scan = Main_Block_Scan(event);
    if (Is_Letter(key) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return {key, key, scan};
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return {key, VK::F1 + (key - Qt::Key_F1), scan};

    // Qt names a shifted digit key after the symbol that it types.
    if ((event.modifiers() & Qt::ShiftModifier) && scan >= Scan_Of_1 && scan <= Scan_Of_0) {
        return {key, '0' + (scan - Scan_Of_1 + 1) % 10, scan};
    }
    const Key_Row* row = Find_Key(Named_Keys, key);
    return row ? *row : Key_Row{key, 0, scan};
}

/// The Latin-1 code that a press types, or 0.
int Typed_Character(const QKeyEvent& event, int virtual_key) {
    if (event.modifiers() & Qt::AltModifier) return 0;
    for (const int control : {VK::Backspace, VK::Tab, VK::Enter, VK::Escape}) {
        if (virtual_key == control) return control;
    }
    // X11 makes control characters of other keys too: Ctrl+3 would be an Escape.
    if (event.modifiers() & Qt::ControlModifier) return Is_Letter(virtual_key) ? virtual_key - 'A' + 1 : 0;

    const QString text = event.text();
    return text.size() == 1 && text[0].isPrint() && text[0].unicode() <= 0xFF ? text[0].unicode() : 0;
}

}  // namespace

void Note_Modifiers(const QInputEvent& event) {
    // A key event's own modifiers() is not virtual, and alone allows for the modifier key that is being pressed.
    const bool is_key = event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease;
    held_modifiers = is_key ? static_cast<const QKeyEvent&>(event).modifiers() : event.modifiers();
}

void Note_Buttons(const QSinglePointEvent& event) { held_buttons = event.buttons(); }

Key_Event To_Key_Event(const QKeyEvent& event) {
    const Key_Row row = Identify(event);
    const bool alt = event.modifiers().testFlag(Qt::AltModifier);
    const bool down = event.type() == QEvent::KeyPress;
    const auto message = down ? (alt ? Key_Message::System_Key_Down : Key_Message::Key_Down)
                              : (alt ? Key_Message::System_Key_Up : Key_Message::Key_Up);
    const int bits = (alt ? Scan_Bit::Alt : 0) | (event.isAutoRepeat() ? Scan_Bit::Repeat : 0);
    return {message, row.virtual_key, static_cast<uint16_t>(row.scan | bits)};
}

std::optional<Key_Event> To_Character_Event(const QKeyEvent& event) {
    const Key_Event press = To_Key_Event(event);
    const int character = Typed_Character(event, press.key);
    if (character == 0) return std::nullopt;
    return Key_Event{Key_Message::Character, character, press.scan};
}

bool Modifier_Is_Down(Modifier_Key key) {
    switch (key) {
        case Modifier_Key::Shift: return held_modifiers.testFlag(Qt::ShiftModifier);
        case Modifier_Key::Ctrl: return held_modifiers.testFlag(Qt::ControlModifier);
        case Modifier_Key::Alt: return held_modifiers.testFlag(Qt::AltModifier);
    }
    return false;
}

bool Mouse_Button_Is_Down(Mouse_Button button) {
    switch (button) {
        case Mouse_Button::Left: return held_buttons.testFlag(Qt::LeftButton);
        case Mouse_Button::Right: return held_buttons.testFlag(Qt::RightButton);
        case Mouse_Button::Middle: return held_buttons.testFlag(Qt::MiddleButton);
        default: return false;
    }
}

Point Pointer_Position() {
    const QPoint screen = Has_Display() ? QCursor::pos() : QPoint();
    return {screen.x(), screen.y()};
}

void Pointer_Move(Point screen) {
    if (Has_Display()) QCursor::setPos(screen.x, screen.y);
}

Point Client_To_Screen(Window_Handle window, Point client) {
    const QWidget* widget = Client_Widget(window);
    const QPoint origin = widget ? widget->mapToGlobal(QPoint()) : QPoint();
    return {client.x + origin.x(), client.y + origin.y()};
}

Point Screen_To_Client(Window_Handle window, Point screen) {
    const Point origin = Client_To_Screen(window, {});
    return {screen.x - origin.x, screen.y - origin.y};
}

}  // namespace pelm
