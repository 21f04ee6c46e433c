#pragma once

#include <optional>

#include "viewer/bitmap.h"
#include "viewer/session.h"
#include "viewer/windows/panel.h"

namespace pelm {

/// Shows the session's current image, of which there must be one. Shortcuts, dropped files and the wish to close go to
/// the control window.
class Image_Window final : public Panel {
public:
    static constexpr Size Least_Size = {280, 240};
    static constexpr int First_Width = 480;  ///< the least that it is given beside the control window, if it can be

    Image_Window(Session& session, Panel& control, Size size);

    void Redraw();

private:
    void On_Resize(Size) override {
        if (!session_.Reading()) Redraw();
    }
    void On_Mouse(const Mouse_Event& event) override;
    void On_Key_Code(int code) override;
    void On_Files_Dropped(const std::vector<std::string>& paths) override { control_.On_Files_Dropped(paths); }
    void On_Close() override { control_.On_Close(); }

    Placement Current_Placement() const;
    void Drag_To(Point pointer);
    void Move_Pixel_Cursor(int columns, int rows);

    void Draw_Image(const Placement& placement);
    void Draw_Pixel_Cursor(Rect pixel) const;
    void Draw_Letters(Rect area) const;
    void Draw_Overlay(Rect area) const;
    void Draw_Block(Overlay_Block block, Rect area, bool at_bottom) const;
    void Draw_Status(std::optional<Point> pixel) const;
    void Draw_Bar(Valuators& bar, Rect place, int start, int length, int room);

    Session& session_;
    Panel& control_;
    Valuators horizontal_bar_;
    Valuators vertical_bar_;

    Bitmap bitmap_;
    Bitmap reduced_;  ///< kept, since each move of the mouse draws the image again
    const Image_Header* mapped_image_ = nullptr;
    Grey_Range mapped_window_;

    std::optional<Point> pointer_;
    Mouse_Button drag_button_ = Mouse_Button::None;
};

}  // namespace pelm
