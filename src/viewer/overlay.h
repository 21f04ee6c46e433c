#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "image/image_header.h"
#include "platform/geometry.h"

// The texts that the image window shows with an image.

namespace pelm {

enum class Overlay_Page { Patient_Study, Series_Geometry, Equipment_Acquisition, File_Pixels };
inline constexpr int Overlay_Page_Count = 4;

struct Overlay_Line {
    std::string label;
    std::string value;
};

/// It has lines only for what the header tells.
struct Overlay_Block {
    std::string title;
    std::vector<Overlay_Line> lines;
};

/// The two halves of a page.
std::array<Overlay_Block, 2> Overlay_Text(const Image_Header& ima, Overlay_Page page);

/// The sides of the patient at the image's edges: R, L, A, P, H and F, the main direction first.
struct Orientation_Letters {
    std::string left;
    std::string right;
    std::string top;
    std::string bottom;
};

/// Nothing when the directions are only a guess.
std::optional<Orientation_Letters> Image_Orientation_Letters(const Image_Header& ima);

/// "-1000 HU", "R 12  G 0  B 255".
std::string Pixel_Value_Text(const Image_Header& ima, Point pixel);

/// The centre of a pixel in patient axes, "-10.0, 20.5, 30.0 mm"; empty when the header does not tell.
std::string Pixel_Position_Text(const Image_Header& ima, Point pixel);

/// Unlike `Image_Format_Name`, it has a name for every format that can be shown.
const char* Format_Text(Format_Code format);

/// A path without its folder.
std::string File_Name_Of(const std::string& path);

}  // namespace pelm
