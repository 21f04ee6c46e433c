#pragma once

#include <optional>

#include "platform/keyboard.h"

class QInputEvent;
class QKeyEvent;
class QSinglePointEvent;

namespace pelm {

/// Keep what `Modifier_Is_Down` and `Mouse_Button_Is_Down` answer.
void Note_Modifiers(const QInputEvent& event);
void Note_Buttons(const QSinglePointEvent& event);

/// The message for a press or a release.
Key_Event To_Key_Event(const QKeyEvent& event);

/// The character message that follows a press, if the key types one.
std::optional<Key_Event> To_Character_Event(const QKeyEvent& event);

}  // namespace pelm
