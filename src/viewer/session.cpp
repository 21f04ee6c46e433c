#include "viewer/session.h"

#include <algorithm>
#include <cmath>

#include "convert/detect.h"
#include "convert/guards.h"
#include "convert/load.h"
#include "foundation/open_files.h"
#include "platform/file_system.h"

namespace pelm {
namespace {

constexpr double Zoom_Steps_To_Double = 4;

const char* Plural(size_t count) { return count == 1 ? "" : "s"; }

}  // namespace

void Image_Read_Announce(Window_Handle context, const std::string& path) {
    Error_Fct(context, Level::Report, MARK_BOLD "%s", File_Name_Of(path).c_str());
}

File_Read Image_Read_File_Alone(Window_Handle context, const std::string& path, int room) {
    if (const auto status = File_Status_Get(path); status && status->kind == File_Kind::Folder) {
        std::string name = path;
        while (name.size() > 1 && name.back() == '/') name.pop_back();
        Report_Error(context, "%s is a folder: open the files in it", File_Name_Of(name).c_str());
        return {Read_Outcome::Refused};
    }
    const Open_Files files;  // the file detected is the file loaded
    const Format_Code format =
        Catch_Memory_Error(context, "buffer", [&] { return Pelm_Image_Format_Get(context, path); });
    switch (format) {
        case Format_Code::None: return {Read_Outcome::Refused};
        case Format_Code::Unknown:
            Error_Fct(context, Level::Report, "    Unknown format");
            return {Read_Outcome::Needs_Layout};
        case Format_Code::Not_An_Image:
            Report_Error(context, "Not an image (" MARK_BLUE "%s" MARK_BLACK ")", path.c_str());
            return {Read_Outcome::Refused};
        default: break;
    }
    Header_List images = Image_Load_File(context, path, {format, room}).images;
    const Read_Outcome outcome = images.empty() ? Read_Outcome::Refused : Read_Outcome::Loaded;
    return {outcome, std::move(images)};
}

File_Read Image_Read_Raw_Alone(Window_Handle context, const std::string& path, const Raw_Layout& layout, int room) {
    Header_List images = Raw_Layout_Load(context, path, layout, room);
    const Read_Outcome outcome = images.empty() ? Read_Outcome::Refused : Read_Outcome::Loaded;
    return {outcome, std::move(images)};
}

bool Session::May_Open(Window_Handle context) const {
    if (slots_.Count() < Open_Limit) return true;
    Error_Fct(context, Level::Error, " The program will not open more than %d files at a time !", int{Open_Limit});
    return false;
}

int Session::Room() const { return slots_.Room(); }

Read_Outcome Session::Image_Read_File(Window_Handle context, const std::string& path) {
    if (!May_Open(context)) return Read_Outcome::Limit_Reached;
    Image_Read_Announce(context, path);
    return Store(context, Image_Read_File_Alone(context, path, slots_.Room()));
}

Read_Outcome Session::Image_Read_Raw(Window_Handle context, const std::string& path, const Raw_Layout& layout) {
    if (!May_Open(context)) return Read_Outcome::Limit_Reached;
    Image_Read_Announce(context, path);
    return Store(context, Image_Read_Raw_Alone(context, path, layout, slots_.Room()));
}

Read_Outcome Session::Store(Window_Handle context, File_Read read) {
    if (read.outcome != Read_Outcome::Loaded || read.images.empty()) {
        return read.outcome == Read_Outcome::Loaded ? Read_Outcome::Refused : read.outcome;
    }
    const Header_List& images = read.images;
    const Image_Header& first = images.front();
    Error_Fct(context, Level::Report, "    %s, %zu image%s of %d x %d", Format_Text(first.format), images.size(),
              Plural(images.size()), first.x, first.y);
    Add(std::move(read.images));
    return Read_Outcome::Loaded;
}

bool Session::Finish_Loading(Window_Handle context) {
    const auto last_new = slots_.Sort();
    if (!last_new) return false;
    count_ = slots_.Count();
    Error_Fct(context, Level::Report, "%zu image%s in memory", count_, Plural(count_));

    current_ = *last_new;
    playing_ = false;
    view_ = {};
    const float frame_time = Image()->g1.frame_time;
    Set_Cine_Speed(frame_time > 0 ? 1000 / frame_time : cine_speed_);
    return true;
}

void Session::Go_To(int64_t slot) {
    if (count_ == 0) return;
    current_ = std::min<size_t>(std::max<int64_t>(slot, 0), count_ - 1);
    playing_ = false;
    Changed();
}

void Session::Toggle_Cine() {
    playing_ = !playing_ && count_ > 1;
    if (playing_) loops_over_all_ = slots_.Series_Of(current_).count == 1;
    Changed();
}

void Session::Set_Cine_Speed(double images_a_second) {
    cine_speed_ = std::clamp(std::round(images_a_second), Slowest_Cine, Fastest_Cine);
    Changed();
}

void Session::Cine_Step() {
    // While a file is read the image stays as it was drawn, and so does its number.
    if (!playing_ || reading_) return;
    const Series loop = loops_over_all_ ? Series{0, count_} : slots_.Series_Of(current_);
    current_ = loop.first + (current_ - loop.first + 1) % loop.count;
    Changed();
}

Grey_Range Session::Series_Range() const { return Image() ? slots_.Series_Of(current_).range : Grey_Range(); }

Grey_Range Session::Grey_Window() const {
    if (!Image()) return {};
    return slots_.Series_Of(current_).window.value_or(Image_Header_Window(*Image()).value_or(Series_Range()));
}

Grey_Range Session::Grey_Limits() const {
    if (!Image()) return {};
    const Grey_Range range = Series_Range(), header = Image_Header_Window(*Image()).value_or(range);
    return {std::min(range.low, header.low), std::max(range.high, header.high)};
}

void Session::Set_Grey_Window(std::optional<Grey_Range> window) {
    if (!Shows_Grey()) return;
    slots_.Series_Of(current_).window = window;
    Changed();
}

void Session::Nudge_Grey_Window(double factor, double raise) {
    constexpr double Narrowest = 1e-4;
    const Grey_Range window = Grey_Window(), limits = Grey_Limits();
    const double span = limits.Width();
    const double width = std::clamp(window.Width() * factor, Narrowest * span, span);
    const double centre = std::clamp(window.Centre() + raise * window.Width(), limits.low, limits.high);
    Set_Grey_Window(Grey_Range{centre - width / 2, centre + width / 2});
}

void Session::Set_View(const View& view) {
    view_ = view;
    view_.zoom = std::clamp(view.zoom, Least_Zoom, Most_Zoom);
    Changed();
}

double Session::Zoom_After(int steps) const {
    // From any zoom the steps pass through the fitted one.
    const double step = std::round(std::log2(view_.zoom) * Zoom_Steps_To_Double) + steps;
    return std::clamp(std::exp2(step / Zoom_Steps_To_Double), Least_Zoom, Most_Zoom);
}

void Session::Toggle_Page(Overlay_Page page) {
    page_ = page_ == page ? std::nullopt : std::optional(page);
    Changed();
}

void Session::Changed() const {
    if (on_change) on_change();
}

}  // namespace pelm
