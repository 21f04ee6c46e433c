#pragma once

#include "platform/geometry.h"
#include "platform/window_handle.h"

namespace pelm {

enum class Mouse_Button { None = 0, Left = 1, Right = 2, Middle = 4 };

/// While a button is held, the window of the press gets the moves and the release wherever they happen.
enum class Mouse_Message { Move, Press, Release, Wheel, Leave };

struct Mouse_Event {
    Mouse_Message message;
    Point position;                            ///< client pixels, y down; outside the window for `Leave`
    Mouse_Button button = Mouse_Button::None;  ///< the one pressed or released
    int wheel_steps = 0;                       ///< whole notches, positive away from the user
};

/// Whether the button was down at the event that is being handled.
bool Mouse_Button_Is_Down(Mouse_Button button);

/// The pointer, in screen pixels.
Point Pointer_Position();
void Pointer_Move(Point screen);

/// Without a window the point stays as it is.
Point Client_To_Screen(Window_Handle window, Point client);
Point Screen_To_Client(Window_Handle window, Point screen);

}  // namespace pelm
