#pragma once

#include <QString>
#include <string_view>

#include "platform/window_handle.h"

class QFont;
class QImage;
class QWidget;

// What the Qt-facing sources of the window side share.

namespace pelm {

class Font;
struct Rect;

/// Whether an `Application` is running.
bool Has_Display();

/// UTF-8 where it is valid, else Latin-1.
QString To_Qt_Text(std::string_view text);

/// The same with a blank for each control character, which Qt would lay out in ways of its own.
QString To_Qt_Line(std::string_view text);

QFont To_Qt_Font(const Font& font);

/// The widget that is a window's client area, and its pixels; null when the window does not exist.
QWidget* Client_Widget(const Window* window);
QImage* Client_Image(const Window* window);

/// The same pixels, for a caller that is going to change `area` of them.
QImage* Client_Image_To_Change(const Window* window, Rect area);

/// The parent for a dialog that belongs to `owner`; it may be null.
QWidget* Dialog_Parent(Window_Handle owner);

/// Widgets must go before the application does, even those of windows that outlive it.
void Delete_Client_Widgets();

}  // namespace pelm
