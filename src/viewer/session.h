#pragma once

#include <functional>
#include <optional>
#include <string>

#include "viewer/overlay.h"
#include "viewer/raw_layout.h"
#include "viewer/slots.h"
#include "viewer/view.h"

namespace pelm {

/// No further file is opened once this many images are in memory.
inline constexpr size_t Open_Limit = 5;

// Images a second.
inline constexpr double Slowest_Cine = 1;
inline constexpr double Fastest_Cine = 60;

enum class Read_Outcome { Loaded, Refused, Needs_Layout, Limit_Reached };

/// What reading one file gave, before the session takes it.
struct File_Read {
    Read_Outcome outcome = Read_Outcome::Refused;
    Header_List images;
};

/// The part of a read that runs the pipeline, and touches no session: it may run on a thread of its own, while no other
/// thread runs the pipeline. Each failure has its message. `room` is the most images to bring.
File_Read Image_Read_File_Alone(Window_Handle context, const std::string& path, int room);
File_Read Image_Read_Raw_Alone(Window_Handle context, const std::string& path, const Raw_Layout& layout, int room);

/// A heading for the messages that reading the file gives.
void Image_Read_Announce(Window_Handle context, const std::string& path);

/// All that the viewer shows and all that the user can do to it, without the windows.
class Session {
public:
    /// Called after each change of what is shown.
    std::function<void()> on_change;

    /// False, after a message, at the limit.
    [[nodiscard]] bool May_Open(Window_Handle context) const;

    // Each failure has its message. `Finish_Loading` must follow.
    Read_Outcome Image_Read_File(Window_Handle context, const std::string& path);
    Read_Outcome Image_Read_Raw(Window_Handle context, const std::string& path, const Raw_Layout& layout);
    void Add(Header_List images) { slots_.Add(std::move(images)); }

    /// The most images that a file may still bring.
    int Room() const;

    /// Takes the images of a read, with a line that counts them.
    Read_Outcome Store(Window_Handle context, File_Read read);

    /// Reports the number of images, sorts them and goes to the last new one. False when there is none.
    bool Finish_Loading(Window_Handle context);

    /// While a file is read elsewhere, input waits and the image stays as it was drawn.
    bool Reading() const { return reading_; }
    void Set_Reading(bool reading) { reading_ = reading; }

    /// The images that can be shown.
    size_t Count() const { return count_; }
    size_t Current() const { return current_; }

    /// Null while there is none.
    const Image_Header* Image() const { return count_ != 0 ? &slots_.Image(current_) : nullptr; }

    /// These stop at the first and the last image.
    void Go_To(int64_t slot);
    void Step(int64_t images) { Go_To(static_cast<int64_t>(current_) + images); }

    bool Playing() const { return playing_; }
    void Toggle_Cine();
    double Cine_Speed() const { return cine_speed_; }
    void Set_Cine_Speed(double images_a_second);

    /// The next image of the loop: the series at which the cine was started, or all images if that has just one.
    void Cine_Step();

    bool Shows_Grey() const { return Image() && !Is_Colour(Image()->g2.pix_type); }
    Grey_Range Series_Range() const;

    /// The one that the user chose for the series, else the header's, else the series' range.
    Grey_Range Grey_Window() const;

    /// How far the ends of the window can go: over the series' range and the header's window.
    Grey_Range Grey_Limits() const;

    /// Nothing takes the user's choice back.
    void Set_Grey_Window(std::optional<Grey_Range> window);

    /// Multiplies the window's width by `factor` and raises its centre by `raise` of that width, within the limits: a
    /// narrow window moves by as little as a wide one, in proportion.
    void Nudge_Grey_Window(double factor, double raise);

    const View& Current_View() const { return view_; }
    void Set_View(const View& view);
    void Set_Zoom(double zoom) { Set_View({zoom, view_.centre_x, view_.centre_y}); }
    void Zoom_By(int steps) { Set_Zoom(Zoom_After(steps)); }

    /// The zoom that many steps away, within its limits.
    double Zoom_After(int steps) const;

    std::optional<Overlay_Page> Page() const { return page_; }

    /// Shows that page, or none if it is showing.
    void Toggle_Page(Overlay_Page page);

private:
    void Changed() const;

    Image_Slots slots_;
    size_t count_ = 0;
    size_t current_ = 0;
    bool playing_ = false;
    bool loops_over_all_ = false;
    bool reading_ = false;
    double cine_speed_ = 10;
    View view_;
    std::optional<Overlay_Page> page_ = Overlay_Page::Patient_Study;
};

}  // namespace pelm
