#pragma once

#include "toolkit/tools.h"

// Small pictures from the installation's "Icons" folder, and the built-in glyphs of a tree view. Drawing needs an open
// bracket, and (x, y) is the lower-left corner.

namespace pelm {

struct Icon_Entry {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;          ///< top row first; none after a failed load
    std::vector<Pixel> pixels_swapped;  ///< the same with red and blue exchanged
};

/// An icon from the cache of 255, read on first use; null when that failed, which is not tried again.
/// An open bracket is left while the file is read, and comes back clipped to `widget`.
const Icon_Entry* Icon_Read(const Tools* widget, const std::string& name);

/// Fill an entry that has no pixels yet: from an IGB file of four bytes a pixel, or from a 24-bit TARGA file, in which
/// pure blue is transparent.
[[nodiscard]] bool Icon_Read_RGB(Icon_Entry& entry, const std::string& name);
[[nodiscard]] bool Icon_Read_TGA(Icon_Entry& entry, const std::string& name);

/// Draws an icon over the widget's colour, or a bevel around its place.
void Icon_Draw_Image(const Tools& widget, int x, int y, const char* caller, const std::string& name);
void Icon_Draw_Frame(const Tools& widget, int x, int y, const std::string& name);

/// Empties the cache.
void Icon_Cleanup();

/// The connecting lines run right to `end_x` and up to `end_y`.
void Icon_Glyph_Plus(int x, int end_x, int y, int end_y);
void Icon_Glyph_Minus(int x, int end_x, int y, int end_y);
void Icon_Glyph_Branch(bool continues_below, int x, int end_x, int y, int end_y);
void Icon_Glyph_Leaf(int x, int end_x, int y, int end_y);

/// 15 by 13 pixels.
void Icon_Glyph_Folder(int x, int y, bool selected);
void Icon_Glyph_Folder_Open(int x, int y, bool selected);

}  // namespace pelm
