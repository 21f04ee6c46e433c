#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/color.h"
#include "platform/geometry.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/window_handle.h"

namespace pelm {

struct Window_Options {
    std::string title;
    Size size = {640, 480};  ///< of the client area, as all sizes here
    Color background = Rgb(170, 170, 170);
    bool cross_cursor = false;
    bool accepts_files = false;
};

/// A top-level window. Derive from it to get its events, and draw on it at any time with a `Surface`: it keeps its
/// pixels, so there is no paint event. It starts hidden, and may be destroyed from one of its own handlers.
/// Without an `Application` it does nothing, and so does the handle of a window that is gone.
class Window {
public:
    explicit Window(const Window_Options& options);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    [[nodiscard]] bool Exists() const;

    /// Shows it in front of the others.
    void Show();
    void Hide();
    bool Is_Visible() const;

    void Set_Title(std::string_view title);
    void Set_Minimum_Size(Size size);
    void Resize(Size size);
    Size Client_Size() const;

    /// Its place on the screen, with the title bar and the borders.
    Rect Frame() const;
    void Move(Point screen);

    /// `On_Message` gets the number once the events that are waiting have been handled.
    void Post(int message);

    /// The window's one timer; starting it again changes the period.
    void Start_Timer(int milliseconds);
    void Stop_Timer();

    /// Shows it as a modal dialog with two buttons below the client area, and waits. True for the first button, which
    /// Enter presses; false for the second, for Escape and for closing the dialog.
    [[nodiscard]] bool Run_Dialog(Window_Handle owner, std::string_view accept, std::string_view reject);

    /// Comes when it is first shown and after each change of size, which leaves nothing but the background.
    virtual void On_Resize(Size) {}
    virtual void On_Mouse(const Mouse_Event&) {}
    virtual void On_Key(const Key_Event&) {}
    virtual void On_Message(int) {}
    virtual void On_Timer() {}
    virtual void On_Files_Dropped(const std::vector<std::string>&) {}

    /// The user, or `Window_Post_Close`, asks to close it.
    virtual void On_Close() { Hide(); }
};

void Window_Post_Close(Window_Handle window);

/// The part of the main screen that windows may use.
Rect Screen_Area();

}  // namespace pelm
