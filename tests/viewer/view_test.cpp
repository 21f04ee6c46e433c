#include "viewer/view.h"

#include <algorithm>
#include <cmath>

#include "images.h"

namespace pelm::test {
namespace {

Image_Header Sized(uint16_t columns, uint16_t rows, float spacing_x = Unset, float spacing_y = Unset) {
    Image_Header ima;
    ima.x = columns;
    ima.y = rows;
    ima.g1.spacing = {spacing_x, spacing_y, 1};
    return ima;
}

TEST(View, An_Image_Is_Fitted_With_Its_Pixel_Aspect) {
    const auto fitted = [](const Image_Header& ima) { return Placement(ima, {}, {600, 400}).target; };
    EXPECT_EQ(fitted(Sized(100, 100, 1, 2)), (Rect{200, 0, 200, 400}));
    EXPECT_EQ(fitted(Sized(100, 100, 3, 1)), (Rect{0, 100, 600, 200}));
    EXPECT_EQ(fitted(Sized(65535, 1, 1e20F, 1e-30F)), (Rect{0, 199, 600, 1}));
    for (const float bad : {Unset, 0.0F, -2.0F, NAN, INFINITY}) {
        EXPECT_EQ(fitted(Sized(100, 100, 1, bad)), (Rect{100, 0, 400, 400})) << bad;
    }

    Image_Header ratio_only = Sized(100, 100);
    ratio_only.g4.pixel_aspect = 2;
    EXPECT_EQ(fitted(ratio_only), (Rect{200, 0, 200, 400}));
}

TEST(View, Panning_Stops_At_The_Edges_And_Leaves_A_Direction_That_Fits) {
    const Image_Header ima = Sized(100, 10);
    const Size window = {400, 400};
    const auto panned = [&](View view, int dx) { return Placement(ima, view, window).Panned(dx, 50); };
    EXPECT_EQ(Placement(ima, panned({.zoom = 2}, 30), window).target, (Rect{-170, 160, 800, 80}));
    EXPECT_EQ(Placement(ima, panned({.zoom = 2}, -999), window).target.x, -400);
    EXPECT_EQ(Placement(ima, panned(panned({.zoom = 2}, 999), -1), window).target.x, -1);
}

TEST(View, Zooming_Keeps_The_Point_Under_The_Pointer_Where_The_Edges_Let_It) {
    const Image_Header ima = Sized(100, 50);
    const Size window = {400, 300};
    // Where the image starts once it is that long: centred if it fits, else around the pointer and clamped.
    const auto expected_start = [](int from, int length, int room, int at, int grown) {
        if (grown <= room) return (room - grown) / 2;
        const double across = (at + 0.5 - from) / length;
        return std::clamp(static_cast<int>(std::lround(at + 0.5 - across * grown - 0.5)), room - grown, 0);
    };
    const View starts[] = {{1, 0.5, 0.5}, {2, 0.3, 0.7}, {4, 0.9, 0.1}, {32, 0.5, 0.5}, {1.19, 0.5, 0.5}};
    for (const View& start : starts) {
        for (const double to : {0.5, 1.0, 1.19, 2.0, 6.7, 32.0}) {
            const Placement before(ima, start, window);
            for (int x = 0; x < window.width; x += 37) {
                for (int y = 0; y < window.height; y += 29) {
                    const Placement after(ima, before.Zoomed(to, {x, y}), window);
                    const Rect was = before.target, now = after.target;
                    SCOPED_TRACE(testing::Message() << start.zoom << " to " << to << " at " << x << ',' << y);
                    EXPECT_EQ(after.zoom, to);
                    EXPECT_NEAR(now.x, expected_start(was.x, was.width, window.width, x, now.width), 1);
                    EXPECT_NEAR(now.y, expected_start(was.y, was.height, window.height, y, now.height), 1);
                }
            }
        }
    }
}

TEST(View, The_Pixel_Cursor_Covers_The_Points_That_Read_That_Pixel) {
    for (const uint16_t side : {7, 64, 1000}) {
        const Placement placement(Sized(side, side), {1.3, 0.2, 0.9}, {150, 150});
        for (int at = 0; at < 150; ++at) {
            const Point pixel = placement.Pixel_At({at, at}).value();
            EXPECT_TRUE(placement.Pixel_Rect(pixel).Contains({at, at})) << side << ' ' << at;
        }
        EXPECT_FALSE(placement.Pixel_At({150, 10}));
    }
}

}  // namespace
}  // namespace pelm::test
