#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "viewer/background_read.h"
#include "viewer/session.h"
#include "viewer/sink.h"
#include "viewer/windows/console.h"
#include "viewer/windows/image_window.h"
#include "viewer/windows/raw_window.h"

namespace pelm {

/// The control window and the image window side by side, in the middle of a screen area and as high as it, as far as
/// they fit.
struct Screen_Plan {
    Rect control;
    Rect image;
};
Screen_Plan Plan_Screen(Rect screen);

/// The program's main window. It owns the images and the other windows, and closing it ends the message loop.
class Control_Window final : public Panel, public Message_Display {
public:
    Control_Window();
    ~Control_Window() override { reader_.Stop(); }

    /// Loads the files one by one while the windows stay painted, then shows the last image; one that no reader
    /// recognises goes to the raw-image window. Files given during a load follow it.
    void Open_Files(const std::vector<std::string>& paths);

    bool Is_Reading() const { return reader_.Busy(); }

    /// For a program that is ending: stops the read of a file, which leaves nothing.
    void Stop_Read() { reader_.Stop(); }

    void Show_Message(std::string_view text) override;
    void Replace_Last_Message(std::string_view text) override;
    void Thread_Lines_Waiting() override;

private:
    enum Message { Create_Image_Window, Show_Thread_Lines, Images_Loaded, Ask_Raw_Layout, Show_Changes };

    /// A file to read, with the layout that the user gave to one that no reader recognises.
    struct To_Read {
        std::string path;
        std::optional<Raw_Layout> layout;
    };

    void On_Resize(Size size) override;
    void On_Mouse(const Mouse_Event& event) override;
    void On_Key(const Key_Event& event) override;
    void On_Key_Code(int code) override;
    void On_Message(int message) override;
    void On_Timer() override { session_.Cine_Step(); }
    void On_Files_Dropped(const std::vector<std::string>& paths) override { Open_Files(paths); }
    void On_Close() override;

    void Add_Widgets();
    void Choose_Files();
    void Read_Next();
    void Read_Done(const std::string& path, File_Read read);
    void Show_Progress();
    void Tick_Progress();
    /// After the limit's message: what it kept from being read.
    void Report_Not_Opened(const std::vector<std::string>& paths);
    void Ask_For_Raw_Layout();
    void Take_Raw_Layout(const std::optional<Raw_Layout>& layout);
    void Open_Image_Window();
    void Set_Grey_End(double Grey_Range::*end, double fraction);

    void Request_Refresh();
    void Refresh();
    void Refresh_Controls();
    void Refresh_Cine_Timer();
    void Draw_Colour_Bar();

    Session session_;
    std::unique_ptr<Image_Window> image_window_;
    std::unique_ptr<Raw_Window> raw_window_;
    std::deque<std::string> raw_files_;  ///< the first is being asked about
    bool refresh_requested_ = false;
    int cine_period_ = 0;

    std::array<Boxs, 6> groups_;
    Buttons open_, previous_, next_, play_, fit_, reset_, full_range_;
    std::array<Buttons, Overlay_Page_Count> pages_;
    Valuators frame_, speed_, zoom_, lower_, upper_;
    Rect colour_bar_;
    Rect status_band_;  ///< in the console's title
    Console console_{*this};

    std::deque<To_Read> to_read_;
    std::string reading_;
    size_t batch_read_ = 0;  ///< of the files given since the last image was shown
    size_t batch_size_ = 0;
    bool ticking_ = false;  ///< while the progress is drawn anew each period
    std::shared_ptr<Control_Window*> alive_ = std::make_shared<Control_Window*>(this);
    Background_Read reader_;  ///< last, so that a read ends before the rest goes
};

}  // namespace pelm
