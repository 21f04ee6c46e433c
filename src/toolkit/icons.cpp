#include "toolkit/icons.h"

#include <deque>
#include <utility>

#include "foundation/allocate.h"
#include "foundation/error_text.h"
#include "foundation/input.h"
#include "foundation/message.h"
#include "foundation/picture.h"
#include "foundation/program.h"
#include "platform/folders.h"

namespace pelm {
namespace {

constexpr size_t Cache_Size = 255;

std::deque<Icon_Entry> Icon_Cache;
std::string icon_folder;
bool rgb_failure_reported = false;

std::string Icon_Path(const std::string& name) {
    if (icon_folder.empty()) icon_folder = (Inst_Path.empty() ? Installation_Folder() : Inst_Path) + "Icons/";
    return icon_folder + name;
}

void Report_Open_Failure(const char* reader, const std::string& path,
                         std::source_location where = std::source_location::current()) {
    const std::string reason = Error_Text();
    Error_Fct(Main_Window, Level::Trace_1, "%s() File:%s Line:%d ", reader, Source_File_Name(where),
              static_cast<int>(where.line()));
    Error_Fct(Main_Window, Level::Warning, WARNING_HEADING " Unable to open " MARK_BLUE "%s", path.c_str());
    Error_Fct(Main_Window, Level::Warning, MARK_BOLD "\t %s", reason.c_str());
}

bool Refuse(const char* reader, const std::string& path, const char* problem,
            std::source_location where = std::source_location::current()) {
    Error_Fct(Main_Window, Level::Trace_1, "%s() File:%s Line:%d", reader, Source_File_Name(where),
              static_cast<int>(where.line()));
    Error_Fct(Main_Window, Level::Trace_1, "%s %s", path.c_str(), problem);
    return false;
}

/// Fills the entry with `pixel_at(column, row)`.
bool Fill_Entry(Icon_Entry& entry, const char* reader, const std::string& path, Size size, auto pixel_at) {
    auto pixels = Allocate<Pixel>(Main_Window, "icon->pixels", {size.width, size.height});
    auto swapped = pixels ? Allocate<Pixel>(Main_Window, "icon->pixels_swapped", {pixels->size()}) : std::nullopt;
    if (!swapped) {
        Error_Fct(Main_Window, Level::Trace_1, "%s(%s) failed in new", reader, path.c_str());
        return false;
    }
    auto next = pixels->begin();
    for (int64_t row = 0; row < size.height; ++row) {
        for (int64_t column = 0; column < size.width; ++column) *next++ = pixel_at(column, row);
    }
    std::transform(pixels->begin(), pixels->end(), swapped->begin(), Swap_Red_Blue);
    entry.width = size.width;
    entry.height = size.height;
    entry.pixels = std::move(*pixels);
    entry.pixels_swapped = std::move(*swapped);
    return true;
}

const Icon_Entry* Visible_Icon(const Tools& widget, int x, int y, const std::string& name) {
    const Icon_Entry* icon = Icon_Read(&widget, name);
    const bool visible = icon && x + icon->width >= widget.x && widget.x + widget.width >= x &&
                         y + icon->height >= widget.y && widget.y + widget.height >= y;
    return visible ? icon : nullptr;
}

}  // namespace

const Icon_Entry* Icon_Read(const Tools* widget, const std::string& name) {
    for (const Icon_Entry& entry : Icon_Cache) {
        if (entry.name == name) return entry.pixels.empty() ? nullptr : &entry;
    }
    if (Icon_Cache.size() == Cache_Size) return nullptr;
    Icon_Entry& entry = Icon_Cache.emplace_back();
    entry.name = name;

    // A failure goes to the console, which opens brackets of its own.
    const bool leave_bracket = widget && Y_Current_Window();
    if (leave_bracket) Y_release();
    const bool read = name.find(".tga") != std::string::npos ? Icon_Read_TGA(entry, name) : Icon_Read_RGB(entry, name);
    if (leave_bracket) {
        Y_setup(widget->window, &widget->region, "Icon_Read");
        Y_Clip_Rect(widget->x, widget->y, widget->width, widget->height);
    }
    return read ? &entry : nullptr;
}

bool Icon_Read_RGB(Icon_Entry& entry, const std::string& name) {
    constexpr char Reader[] = "Icon_Read_RGB";
    if (!entry.pixels.empty()) return false;
    const std::string path = Icon_Path(name);
    Error_Fct(Main_Window, Level::Trace_5, "Icon_Read_RGB(%s)", path.c_str());

    const auto picture = IGB_Read_Image(path);
    if (!picture) {
        if (!std::exchange(rgb_failure_reported, true)) Report_Open_Failure(Reader, path);
        return false;
    }
    if (picture->pixel_size != sizeof(Pixel)) return Refuse(Reader, path, "should be RGBA");

    // These files store transparency, the opposite of a weight.
    const Bytes bytes = Bytes::Borrow(picture->data);
    return Fill_Entry(entry, Reader, path, {picture->x, picture->y}, [&](int64_t column, int64_t row) {
        return bytes.u32((row * picture->x + column) * 4) ^ 0xFF000000;
    });
}

bool Icon_Read_TGA(Icon_Entry& entry, const std::string& name) {
    constexpr char Reader[] = "Icon_Read_TGA";
    constexpr int64_t Header_Size = 18, Width_At = 12, Height_At = 14, Depth_At = 16;
    if (!entry.pixels.empty()) return false;
    const std::string path = Icon_Path(name);
    auto input = Input::Try_Open(Main_Window, path);
    if (!input) {
        Report_Open_Failure(Reader, path);
        return false;
    }

    const auto header = input->Read(Header_Size);
    if (!header) return false;
    if (header->u8(Depth_At) != 24) return Refuse(Reader, path, "should be RGB");
    const Size size = {header->i16(Width_At), header->i16(Height_At)};
    if (size.width < 1 || size.height < 1) return Refuse(Reader, path, "has no pixels");
    const auto bytes = input->Read(int64_t{3} * size.width * size.height);
    if (!bytes) return false;

    return Fill_Entry(entry, Reader, path, size, [&](int64_t column, int64_t row) -> Pixel {
        const int64_t at = ((size.height - 1 - row) * size.width + column) * 3;
        const Pixel blue = bytes->u8(at), green = bytes->u8(at + 1), red = bytes->u8(at + 2);
        return green == 0 && red == 0 ? (255 - blue) << 24 : 0xFF000000 | red << 16 | green << 8 | blue;
    });
}

void Icon_Draw_Image(const Tools& widget, int x, int y, const char* caller, const std::string& name) {
    Error_Fct(widget.window, Level::Trace_5, "in Icon_Draw_Image(%s,%s)", caller ? caller : "---", name.c_str());
    if (const Icon_Entry* icon = Visible_Icon(widget, x, y, name)) {
        draw_image({icon->pixels, {icon->width, icon->height}}, {x, y}, {0, 0, icon->width, icon->height},
                   widget.color.Packed());
    }
}

void Icon_Draw_Frame(const Tools& widget, int x, int y, const std::string& name) {
    const Icon_Entry* icon = Visible_Icon(widget, x, y, name);
    if (!icon) return;
    const int right = x + icon->width, upper = y + icon->height;
    Y_Color = Tool_Colors::Black;
    Y_Polyline({{x, y - 1}, {right, y - 1}, {right, upper}});
    Y_Color = Tool_Colors::White;
    Y_Polyline({{x - 1, y}, {x - 1, upper}, {right, upper}});
}

void Icon_Cleanup() {
    Icon_Cache.clear();
    icon_folder.clear();
    rgb_failure_reported = false;
}

}  // namespace pelm
