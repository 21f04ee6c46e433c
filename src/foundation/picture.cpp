#include "foundation/picture.h"

#include <algorithm>
#include <cerrno>

#include "foundation/allocate.h"
#include "foundation/error_text.h"
#include "foundation/input.h"
#include "foundation/message.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

using Where = std::source_location;

constexpr int16_t RGBA_Size = 4;

constexpr size_t IGB_Line_Limit = 80;
constexpr int64_t IGB_Standard_Lines = 8;
constexpr size_t IGB_Type_Letters = 3;
constexpr std::pair<std::string_view, int16_t> IGB_Types[] = {
    {"byte", 1},   {"char", 1},    {"short", 2},      {"long", 4}, {"float", 4},
    {"double", 8}, {"complex", 8}, {"d_complex", 16}, {"rgba", 4},
};

constexpr int64_t TGA_Header_Size = 18;
constexpr int64_t TGA_Width_At = 12;
constexpr int64_t TGA_Height_At = 14;
constexpr int64_t TGA_Bits_At = 16;

/// Traces a failure of `function` and, unless `reason` is 0, the text of that error number.
std::nullopt_t Trace_Failure(const char* function, const char* before, const std::string& path, const char* after,
                             int reason = 0, Where where = Where::current()) {
    Error_Fct(Main_Window, Level::Trace_1, "WARNING: in %s()", function);
    Error_Fct(Main_Window, Level::Trace_1, "File:%s Line:%d", Source_File_Name(where), static_cast<int>(where.line()));
    Error_Fct(Main_Window, Level::Trace_1, "%s(%s)%s", before, path.c_str(), after);
    if (reason != 0) Error_Fct(Main_Window, Level::Trace_1, "%s", Error_Text(reason).c_str());
    return std::nullopt;
}

/// The next header line with the line feed or form feed that ends it.
std::optional<std::string> Read_IGB_Line(Input& input) {
    std::string line;
    while (line.size() < IGB_Line_Limit && !input.At_End()) {
        const auto byte = input.Read(1);
        if (!byte) break;
        const char c = byte->get<char>(0);
        if (c != '\r') line += c;
        if (c == '\n' || c == '\f') return line;
    }
    return std::nullopt;
}

struct IGB_Header_Scan {
    IGB_Image_Layout layout;
    int64_t lines_left = IGB_Standard_Lines;
    bool counts_lines = false;  ///< without a "sup" key, only a form feed ends the header

    void Take_Pair(std::string_view key, std::string_view value) {
        if (key == "x") layout.x = Narrow<int16_t>(To_Int(value)).value_or(0);
        if (key == "y") layout.y = Narrow<int16_t>(To_Int(value)).value_or(0);
        if (key == "sup") {
            counts_lines = true;
            lines_left += To_Int(value);
        }
        if (key != "type") return;
        for (const auto& [name, size] : IGB_Types) {
            if (value.starts_with(name.substr(0, IGB_Type_Letters))) layout.pixel_size = size;
        }
    }

    [[nodiscard]] bool Take_Line(std::string_view line) {
        const std::string pairs = To_Lower(line.substr(0, line.find_first_of("*#\n\f")));
        for (const std::string_view pair : Split_Words(pairs, " ,;\t")) {
            const size_t colon = pair.find(':');
            if (colon == std::string_view::npos) return false;
            Take_Pair(pair.substr(0, colon), pair.substr(colon + 1));
        }
        --lines_left;
        return true;
    }
};

/// Turns the rows over and gives every pixel its fourth byte.
void Unpack_TGA(std::span<const uint8_t> stored, size_t stored_size, IGB_Image& picture) {
    const size_t row_size = static_cast<size_t>(picture.x) * stored_size;
    auto out = picture.data.begin();
    for (size_t row_end = stored.size(); row_end > 0; row_end -= row_size) {
        for (size_t at = row_end - row_size; at < row_end; at += stored_size) {
            const auto pixel = stored.subspan(at, stored_size);
            out = std::copy(pixel.begin(), pixel.end(), out);
            if (stored_size < RGBA_Size) *out++ = (pixel[0] | pixel[1] | pixel[2]) != 0 ? UINT8_MAX : 0;
        }
    }
}

std::optional<IGB_Image> New_Picture(int16_t x, int16_t y, int16_t pixel_size, Where where = Where::current()) {
    auto data = Allocate<uint8_t>(Main_Window, "data", {x, y, pixel_size}, where);
    if (!data) return std::nullopt;
    return IGB_Image{std::move(*data), x, y, pixel_size};
}

}  // namespace

std::optional<IGB_Image_Layout> IGB_Read_Header(const std::string& path) {
    auto input = Input::Try_Open(Main_Window, path);
    if (!input) {
        Error_Fct(Main_Window, Level::Trace_1, "WARNING: in IGB_Read_Header()");
        Error_Fct(Main_Window, Level::Trace_1, "Unable to open (%s)", path.c_str());
        Error_Fct(Main_Window, Level::Trace_1, "%s", Error_Text().c_str());
        return std::nullopt;
    }

    IGB_Header_Scan scan;
    while (scan.lines_left > 0 || !scan.counts_lines) {
        const auto line = Read_IGB_Line(*input);
        if (!line || !scan.Take_Line(*line)) return std::nullopt;
        if (line->ends_with('\f')) break;
    }
    if (scan.layout.x < 1 || scan.layout.y < 1 || scan.layout.pixel_size < 1) return std::nullopt;
    scan.layout.data_offset = input->Position();
    return scan.layout;
}

std::optional<IGB_Image> IGB_Read_Image(const std::string& path) {
    if (path.ends_with(".tga")) return TGA_Read_Image(path);

    const auto layout = IGB_Read_Header(path);
    if (!layout) return Trace_Failure(__func__, "IGB_Read_Image", path, " failed");
    auto input = Input::Try_Open(Main_Window, path);
    if (!input) return Trace_Failure(__func__, "Unable to open ", path, "", errno);
    if (!input->Has(layout->data_offset, int64_t{layout->x} * layout->y * layout->pixel_size)) {
        return Trace_Failure(__func__, "while reading ", path, "", ENODATA);
    }

    auto picture = New_Picture(layout->x, layout->y, layout->pixel_size);
    if (!picture || !input->Seek(layout->data_offset) || !input->Read_Into(picture->data)) return std::nullopt;
    if (picture->pixel_size == RGBA_Size) {
        // Stored as A, R, G, B.
        for (auto pixel = picture->data.begin(); pixel != picture->data.end(); pixel += RGBA_Size) {
            std::rotate(pixel, pixel + 1, pixel + RGBA_Size);
        }
    }
    return picture;
}

std::optional<IGB_Image> TGA_Read_Image(const std::string& path) {
    auto input = Input::Try_Open(Main_Window, path);
    if (!input) return Trace_Failure(__func__, "fopen", path, " failed");
    const auto header = input->Has(0, TGA_Header_Size) ? input->Read(TGA_Header_Size) : std::nullopt;
    if (!header) return Trace_Failure(__func__, "while reading ", path, "", ENODATA);

    const int16_t x = header->i16(TGA_Width_At);
    const int16_t y = header->i16(TGA_Height_At);
    const uint8_t bits = header->u8(TGA_Bits_At);
    if (x < 1 || y < 1 || (bits != 24 && bits != 32)) {
        Error_Fct(Main_Window, Level::Trace_1, "TGA_Read_Image() File:%s Line:%d", Source_File_Name(), __LINE__);
        Error_Fct(Main_Window, Level::Trace_1, "%s should be TARGA", path.c_str());
        return std::nullopt;
    }

    const uint8_t stored_size = bits / 8;
    const int64_t size = int64_t{x} * y * stored_size;
    const auto stored = size <= input->Left() ? input->Read(size) : std::nullopt;
    if (!stored) return Trace_Failure(__func__, "while reading ", path, "", ENODATA);
    auto picture = New_Picture(x, y, RGBA_Size);
    if (picture) Unpack_TGA(stored->span(), stored_size, *picture);
    return picture;
}

}  // namespace pelm
