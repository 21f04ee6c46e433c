#include "toolkit/tools.h"

#include <utility>

#include "foundation/format.h"
#include "foundation/message.h"

namespace pelm {

uint32_t Tools_Options = 0;

namespace {

constexpr size_t Longest_Name = 1023;
constexpr char Version[] = "21.7";
constexpr char Revision[] = "c";

/// 0 for a number that is no option.
uint32_t Option_Bit(int option) {
    constexpr uint32_t Bits[] = {0x1, 0x4, 0x2};
    return option >= 1 && option <= std::ssize(Bits) ? Bits[option - 1] : 0;
}

void Report_Misuse(const Tools& widget, const char* problem, const char* report_name, const char* ending) {
    Error_Fct(widget.window, Level::Trace_1, "Tools: WARNING ! ");
    Error_Fct(widget.window, Level::Trace_1, "   %s", problem);
    Error_Fct(widget.window, Level::Trace_1, "   type: %s   name: %s%s", report_name,
              widget.name.empty() ? "no name" : widget.name.c_str(), ending);
}

}  // namespace

void Tools::Place(Rect place) {
    x = place.x;
    y = place.y;
    width = place.width;
    height = place.height;
}

bool Tools::Set_Name(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    name = String_Format_List(format, arguments).substr(0, Longest_Name);
    va_end(arguments);
    init_state |= Init_State::Name_Set;
    return true;
}

bool Tools::Set_Name(std::nullptr_t) {
    if (!Untouched()) name.clear();
    init_state &= ~Init_State::Name_Set;
    return false;
}

void Tools::Set_Color(Color packed) {
    const auto byte = [&](int shift) { return static_cast<int>(packed >> shift & 0xFF); };
    color = {byte(0), byte(8), byte(16), color.alpha};
}

void Tools::Set_Color(int red, int green, int blue) { color = {red & 0xFF, green & 0xFF, blue & 0xFF, 0}; }
void Tools::Set_Color(const Tools_Color& other) { color = {other.red, other.green, other.blue, color.alpha}; }

bool Tools::Set_Face(Pixel value) {
    normal_face = Flat_Face(value);
    return normal_face != nullptr;
}

bool Tools::Set_Face_Select(Pixel value) {
    highlighted_face = Flat_Face(value);
    return highlighted_face != nullptr;
}

Tools::Bracket::Bracket(const Tools& widget, const char* caller) : Y_Bracket(widget.window, caller) {
    if (widget.clip.width != 0) Y_Clip_Rect(widget.clip);
}

bool Tools::Init_Place(Window_Handle given, const char* report_name) {
    init_state |= Init_State::Initialised;
    if (Inert()) return false;
    if (given) window = given;
    if (!window) {
        Report_Misuse(*this, "you must provide a window", report_name, "");
        return false;
    }
    region = Bounds();
    rect = {x, y, width + 1, height + 1};
    if (color.red == 0 && color.green == 0 && color.blue == 0) color = Tool_Colors::Face;
    return true;
}

void Tools::Init_Font() {
    if (!font.Is_Stock() && font_size == font_size_made_) return;
    font = Y_Create_Font(window, font_face, font_weight, font_style, font_size);
    font_size_made_ = font_size;
}

Tools::Stale_Faces Tools::Check_Faces(Window_Handle given) {
    Face_Source& made = face_source_;
    const Size size = {width, height};
    const bool all = given || made.size != size;
    const Stale_Faces stale = {
        .normal = all || normal_face != made.normal || (!normal_face && color.Packed() != made.color),
        .highlighted = all || highlighted_face != made.highlighted};
    made = {size, color.Packed(), normal_face, highlighted_face};
    return stale;
}

bool Tools::Usable(const char* report_name) {
    if (!Has(init_state, Init_State::Initialised | Init_State::Misuse_Reported)) {
        const char* problem = Untouched() ? "you must call *_Init() first" : "bad data in device's structure";
        init_state = Init_State::Misuse_Reported;
        Report_Misuse(*this, problem, report_name, "\n");
    }
    return !Inert();
}

Point Tools::Pointer(const char* caller) const {
    const Y_Bracket bracket(window, caller);
    return Y_Get_Cursor_Pos();
}

bool Tools::Track_Hover(Hover& hover, bool inside) const {
    const Hover now = inside ? Hover::Inside : Hover::Outside;
    return Shows_Face() && std::exchange(hover, now) != now;
}

void Tools::Pass_Style(Tools& part) const {
    part.font_face = font_face;
    part.font_weight = font_weight;
    part.font_style = font_style;
    part.font_size = font_size;
    part.clip = clip;
}

int Tools_Option_Set(int option) {
    const uint32_t bit = Option_Bit(option);
    Tools_Options |= bit;
    return bit != 0 ? static_cast<int>(bit) : option;
}

int Tools_Option_Clear(int option) {
    const uint32_t bit = Option_Bit(option);
    Tools_Options &= ~bit;
    return bit != 0 ? static_cast<int>(bit) : option;
}

void Tools_Options_Set(uint32_t word) { Tools_Options = word; }

std::optional<std::string> Pelm_Tools_Version(std::optional<std::string_view> required) {
    if (required && *required != Version) return std::nullopt;
    return String_Format("Pelmarinth_Tools (Static) %s (rev-%s)", Version, Revision);
}

}  // namespace pelm
