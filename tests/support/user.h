#pragma once

#include <string>
#include <vector>

#include "platform/pointer.h"

// What a user does to a window, sent as the window system's own events. Positions are client pixels, y down.

namespace pelm::test {

/// `held` is the button that stays down during the move.
void User_Moves(Window_Handle window, Point position, Mouse_Button held = Mouse_Button::None);
void User_Presses(Window_Handle window, Point position, Mouse_Button button = Mouse_Button::Left);
void User_Releases(Window_Handle window, Point position, Mouse_Button button = Mouse_Button::Left);

/// 120 is one notch away from the user.
void User_Turns_Wheel(Window_Handle window, Point position, int angle, bool with_ctrl = false);

struct Stroke {
    std::string keys;  ///< "Left", "Ctrl+V", "Num+5", "Shift+!"
    std::string text;  ///< what the window system says that it types
    int scan = 0;
    bool repeated = false;
};

/// Presses the key and lets it go.
void User_Strikes(Window_Handle window, const Stroke& stroke);
void User_Types(Window_Handle window, const std::string& text);

/// Whether the window took them.
bool User_Drops(Window_Handle window, const std::vector<std::string>& urls);

void User_Copies(const std::string& text);

/// Presses a button of the modal dialog that is about to open. `owner_title` gets the title of the dialog's owner.
void User_Will_Answer(const std::string& button, std::string* owner_title = nullptr);

}  // namespace pelm::test
