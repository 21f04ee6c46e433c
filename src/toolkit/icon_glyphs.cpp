#include "toolkit/icons.h"

namespace pelm {
namespace {

constexpr Color Folder_Shadow = Rgb(80, 80, 80);

Color Folder_Color(bool selected) { return selected ? Rgb(255, 64, 64) : Rgb(142, 142, 56); }

void Paint_Connectors(int x, int end_x, int y, int end_y) {
    Y_Color = Tool_Colors::Blue;
    Y_Polyline({{x + 7, y + 9}, {x + 7, end_y}});
    Y_Polyline({{x + 12, y + 4}, {end_x, y + 4}});
}

}  // namespace

void Icon_Glyph_Minus(int x, int end_x, int y, int end_y) {
    Y_Color = Tool_Colors::Black;
    Y_Frame_Rect(x + 3, y + 8, x + 11, y);
    Y_Polyline({{x + 5, y + 4}, {x + 10, y + 4}});
    Paint_Connectors(x, end_x + 1, y, end_y);
}

void Icon_Glyph_Plus(int x, int end_x, int y, int end_y) {
    Y_Color = Tool_Colors::Black;
    Y_Polyline({{x + 7, y + 2}, {x + 7, y + 7}});
    Icon_Glyph_Minus(x, end_x, y, end_y);
}

void Icon_Glyph_Branch(bool continues_below, int x, int end_x, int y, int end_y) {
    Y_Color = Tool_Colors::Blue;
    if (continues_below) Y_Polyline({{x + 7, y}, {x + 7, y + 5}});
    Y_Polyline({{x + 7, y + 4}, {x + 7, end_y}});
    Y_Polyline({{x + 7, y + 4}, {end_x + 1, y + 4}});
}

void Icon_Glyph_Leaf(int x, int end_x, int y, int end_y) {
    Y_Color = Tool_Colors::Red;
    for (int row = -4; row <= 4; ++row) {
        const int reach = 4 - std::max(row, -row);
        Y_Polyline({{x + 7 - reach, y + 4 + row}, {x + 8 + reach, y + 4 + row}});
    }
    Paint_Connectors(x, end_x, y, end_y);
}

void Icon_Glyph_Folder(int x, int y, bool selected) {
    Y_Color = Folder_Color(selected);
    Y_Fill_Rect(x + 1, y, x + 14, y + 9);
    Y_Fill_Rect(x + 2, y + 9, x + 7, y + 11);
    Y_Color = Tool_Colors::White;
    Y_Polyline({{x + 1, y + 1}, {x + 1, y + 9}, {x + 13, y + 9}});
    Y_Color = Folder_Shadow;
    Y_Polyline({{x, y + 1}, {x, y + 10}, {x + 2, y + 12}, {x + 6, y + 12}, {x + 8, y + 10}, {x + 14, y + 10}});
    Y_Color = Tool_Colors::Black;
    Y_Polyline({{x, y}, {x + 14, y}, {x + 14, y + 10}});
}

void Icon_Glyph_Folder_Open(int x, int y, bool selected) {
    Icon_Glyph_Folder(x, y, selected);
    Y_Color = Folder_Shadow;
    Y_Fill_Rect(x + 1, y + 7, x + 14, y + 9);
    Y_Color = Tool_Colors::Black;
    Y_Polyline({{x, y}, {x + 3, y + 7}, {x + 14, y + 7}});
    Y_Color = Tool_Colors::White;
    Y_Polyline({{x + 2, y + 2}, {x + 4, y + 6}, {x + 14, y + 6}});
}

}  // namespace pelm
