// pelm_probe: loads a file as the viewer does and describes each 2-D image on a line of JSON. Values, the smallest
// and largest as well as those written with --pixels (32-bit integers, little-endian), are the stored ones.

#include <bit>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "convert/load.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/message.h"
#include "image/pixel_view.h"
#include "image/pixels.h"
#include "platform/file.h"
#include "rules/rules.h"

namespace pelm {
namespace {

enum Exit_Code { Loaded = 0, Refused = 1, Misused = 2 };

struct Arguments {
    std::string file;
    std::string pixels_file;
    std::string rules_file;
};

std::optional<Arguments> Parse_Arguments(std::span<char* const> words) {
    Arguments arguments;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const bool has_value = i + 1 < words.size();
        if (word == "--pixels" && has_value) {
            arguments.pixels_file = words[++i];
        } else if (word == "--rules" && has_value) {
            arguments.rules_file = words[++i];
        } else if (word.starts_with("--") || !arguments.file.empty()) {
            return std::nullopt;
        } else {
            arguments.file = word;
        }
    }
    return arguments.file.empty() ? std::nullopt : std::optional(arguments);
}

/// Standard output is for the JSON alone.
int Print_Message(Window_Handle, Level level, const std::string& text) {
    if (Level_Kind(level) != Level::None && Level_Kind(level) != Level::Trace_0) {
        std::fprintf(stderr, "%s\n", Message_Clean(text).c_str());
    }
    return 1;
}

/// The length of the well-formed UTF-8 sequence of several bytes that `text` starts with, or 0.
size_t UTF8_Sequence_Size(std::string_view text) {
    constexpr char32_t Lowest_Of_Size[] = {0, 0, 0x80, 0x800, 0x10000};
    const size_t size = std::countl_one(static_cast<uint8_t>(text[0]));
    if (size < 2 || size > 4 || size > text.size()) return 0;
    char32_t code = static_cast<uint8_t>(text[0]) & (0x7F >> size);
    for (const uint8_t byte : text.substr(1, size - 1)) {
        if ((byte & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte & 0x3F);
    }
    return code >= Lowest_Of_Size[size] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF) ? size : 0;
}

/// Bytes that are not UTF-8 are taken as Latin-1, as they are on the screen.
std::string JSON_Text(std::string_view text) {
    if (text.empty()) return "null";
    std::string json = "\"";
    while (!text.empty()) {
        const uint8_t byte = text[0];
        const size_t sequence = UTF8_Sequence_Size(text);
        if (sequence > 0) {
            json += text.substr(0, sequence);
        } else if (byte < ' ' || byte > '~' || byte == '"' || byte == '\\') {
            json += String_Format("\\u%04x", byte);
        } else {
            json += text[0];
        }
        text.remove_prefix(std::max<size_t>(sequence, 1));
    }
    return json + '"';
}

std::string JSON_Number(float value) {
    return Is_Set(value) && std::isfinite(value) ? String_Format("%.9g", value) : "null";
}

std::string JSON_Vector(const Vect& v) {
    return "[" + JSON_Number(v.x) + ", " + JSON_Number(v.y) + ", " + JSON_Number(v.z) + "]";
}

std::string Modality_Letters(Modality modality) {
    return {static_cast<char>(To_Number(modality) >> 8), static_cast<char>(To_Number(modality) & 0xFF)};
}

/// The least or greatest value as stored, also where the pixel values are halves of the stored ones.
std::string Stored_Bound(const Image_Header& ima, bool greatest) {
    if (const auto range = Image_Stored_Range(ima)) return std::to_string(greatest ? range->second : range->first);
    return std::to_string(greatest ? ima.g2.pix_max : ima.g2.pix_min);
}

std::string Describe(const Image_Header& ima) {
    const std::pair<const char*, std::string> members[] = {
        {"format", std::to_string(To_Number(ima.format))},
        {"format_name", JSON_Text(Image_Format_Name(ima.format))},
        {"modality", JSON_Text(Modality_Letters(ima.modality))},
        {"columns", std::to_string(ima.x)},
        {"rows", std::to_string(ima.y)},
        {"colour", Is_Colour(ima.g2.pix_type) ? "true" : "false"},
        {"pixel_type", std::to_string(To_Number(ima.g2.pix_type))},
        {"photometric", JSON_Text(ima.g2.pix_photometric)},
        {"slope", JSON_Number(ima.g2.slope)},
        {"intercept", JSON_Number(ima.g2.intercept)},
        {"min", Stored_Bound(ima, false)},
        {"max", Stored_Bound(ima, true)},
        {"spacing", JSON_Vector(ima.g1.spacing)},
        {"position", JSON_Vector(ima.g1.position)},
        {"direction_h", JSON_Vector(ima.g1.direction_h)},
        {"direction_v", JSON_Vector(ima.g1.direction_v)},
        {"series_num", std::to_string(ima.g1.series_num)},
        {"image_num", std::to_string(ima.g1.image_num)},
        {"patient_name", JSON_Text(Pelm_Name_To_Str(ima.g3->patient_name))},
        {"patient_ID", JSON_Text(ima.g3->patient_ID)},
    };
    std::string json;
    for (const auto& [key, value] : members) {
        json += String_Format("%s\"%s\": %s", json.empty() ? "{" : ", ", key, value.c_str());
    }
    return json + "}";
}

bool Write_Pixels(const std::string& path, const Header_List& images) {
    auto file = File::Open(path, File::Mode::Write);
    if (!file) return false;
    std::vector<int32_t> values;
    for (const Image_Header& ima : images) {
        values.resize(Image_Frame_Pixels(ima));
        Image_Get_Pixels(ima, 0, values);
        // Stored values, not halved ones; those above 2^31 - 1 read as negative.
        if (const auto stored = Unhalved_View(ima)) {
            for (size_t index = 0; index < values.size(); ++index)
                values[index] = static_cast<int32_t>((*stored)[index]);
        }
        if (!file->Write({reinterpret_cast<const uint8_t*>(values.data()), values.size() * sizeof(int32_t)})) {
            return false;
        }
    }
    return file->Close();
}

bool Read_Rules(const std::string& path) {
    if (!File_Exists(path)) return Report_Error(Main_Window, "Unable to read rules file %s", path.c_str());
    Pelm_Rules_Path(Main_Window, path);
    Pelm_Rules_Read(Main_Window);
    return true;
}

Exit_Code Probe(const Arguments& arguments) {
    Error_Fct_Hook = Print_Message;
    Library_Use_Viewer_Settings();
    if (!arguments.rules_file.empty() && !Read_Rules(arguments.rules_file)) return Misused;

    const Header_List images = Image_Load_File(Main_Window, arguments.file).images;
    if (images.empty()) return Refused;
    for (const Image_Header& ima : images) std::puts(Describe(ima).c_str());
    if (!arguments.pixels_file.empty() && !Write_Pixels(arguments.pixels_file, images)) {
        std::perror(arguments.pixels_file.c_str());
        return Misused;
    }
    return Loaded;
}

}  // namespace
}  // namespace pelm

int main(int argc, char** argv) {
    if (const auto arguments = pelm::Parse_Arguments({argv + 1, argv + argc})) return pelm::Probe(*arguments);
    std::fputs("usage: pelm_probe [--rules FILE] [--pixels OUT] FILE\n", stderr);
    return pelm::Misused;
}
