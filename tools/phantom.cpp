// Writes a synthetic CT of a quality-control phantom, as one multi-frame DICOM file: something to look at that shows
// nobody's body.
//     pelm_phantom FILE

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "platform/file.h"
#include "support/dicom_builder.h"

namespace pelm {
namespace {

// Lengths are millimetres from the phantom's axis, and densities Hounsfield units.
constexpr int Side = 512;
constexpr double Pixel_Size = 0.5;
constexpr double Blur = 1.2;
constexpr double First_Pixel = -(Side - 1) * Pixel_Size / 2;
constexpr double Air = -1000, Water = 0, Shell = 170;
constexpr int Intercept = -1024;

/// The density of the central rod, which tells the slices apart. With a fifth the viewer would open no further file.
constexpr double Rod_Densities[] = {-150, -50, 100, 200};
constexpr int Slices = std::size(Rod_Densities);

constexpr double Insert_Densities[] = {340, 200, 120, 60, -400, -150, -100, -45};

class Slice {
public:
    void Disc(double x, double y, double radius, double density) {
        const auto index = [](double at) {
            return std::clamp(static_cast<int>((at - First_Pixel) / Pixel_Size), 0, Side);
        };
        for (int row = index(y - radius - 1); row < index(y + radius + 1); ++row) {
            for (int column = index(x - radius - 1); column < index(x + radius + 1); ++column) {
                const double distance =
                    std::hypot(First_Pixel + column * Pixel_Size - x, First_Pixel + row * Pixel_Size - y);
                const double covered = std::clamp((radius - distance) / Blur + 0.5, 0.0, 1.0);
                double& pixel = densities_[row * Side + column];
                pixel += covered * (density - pixel);
            }
        }
    }

    /// A disc at a distance from the axis, a fraction of a turn clockwise from the top.
    void Insert(double distance, double turn, double radius, double density) {
        const double angle = 2 * std::numbers::pi * turn;
        Disc(distance * std::sin(angle), -distance * std::cos(angle), radius, density);
    }

    void Append_To(std::vector<uint8_t>& pixels, std::minstd_rand& noise) const {
        for (const double density : densities_) {
            const int grain = static_cast<int>(noise() % 9 + noise() % 9) - 8;
            const auto stored = static_cast<uint16_t>(std::lround(density) + grain - Intercept);
            pixels.push_back(static_cast<uint8_t>(stored));
            pixels.push_back(static_cast<uint8_t>(stored >> 8));
        }
    }

private:
    std::vector<double> densities_ = std::vector<double>(Side * Side, Air);
};

Slice Draw_Slice(int number) {
    constexpr int Inserts = std::size(Insert_Densities), Pins = 12;
    const double twist = static_cast<double>(number) / Slices;  // so that the cine runs round
    Slice slice;
    slice.Disc(0, 0, 100, Shell);
    slice.Disc(0, 0, 96, Water);
    slice.Disc(0, 0, 52, 35);
    slice.Disc(0, 0, 14, Rod_Densities[number]);
    for (int insert = 0; insert < Inserts; ++insert) {
        slice.Insert(74, static_cast<double>(insert) / Inserts, 11, Insert_Densities[insert]);
        slice.Insert(74, (insert + 0.5) / Inserts, 4 - 0.4 * insert, 25);
    }
    for (int pin = 0; pin < Pins; ++pin) slice.Insert(34, static_cast<double>(pin) / Pins + twist, 5 - 0.38 * pin, 190);
    return slice;
}

test::DICOM_Builder Phantom() {
    std::vector<uint8_t> pixels;
    std::minstd_rand noise;
    for (int number = 0; number < Slices; ++number) Draw_Slice(number).Append_To(pixels, noise);

    test::DICOM_Builder phantom = test::DICOM_Image(Side, Side, Slices);
    phantom.text(0x00080070, VR::LO, "Pelmarinth")
        .text(0x00081030, VR::LO, "Quality control")
        .text(0x0008103E, VR::LO, "Density and resolution")
        .text(0x00081090, VR::LO, "Synthetic scanner")
        .text(0x00100010, VR::PN, "PHANTOM^WATER")
        .text(0x00080080, VR::LO, "Medical physics")
        .text(0x00100020, VR::LO, "QC-0001")
        .numbers(0x00180050, VR::DS, {5})  // thickness, tube voltage, slice spacing, tube current
        .numbers(0x00180060, VR::DS, {120})
        .numbers(0x00180088, VR::DS, {5})
        .numbers(0x00181151, VR::IS, {200})
        .text(0x00185100, VR::CS, "HFS")
        .text(0x00200010, VR::SH, "1")  // study, series and image number
        .text(0x00200011, VR::IS, "1")
        .text(0x00200013, VR::IS, "1")
        .numbers(0x00200032, VR::DS, {First_Pixel, First_Pixel, 0})
        .numbers(0x00280030, VR::DS, {Pixel_Size, Pixel_Size})
        .numbers(0x00281050, VR::DS, {40})  // window centre and width, intercept, slope
        .numbers(0x00281051, VR::DS, {400})
        .numbers(0x00281052, VR::DS, {Intercept})
        .numbers(0x00281053, VR::DS, {1})
        .raw(0x7FE00010, VR::OW, std::move(pixels));
    return phantom;
}

}  // namespace
}  // namespace pelm

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelm_phantom FILE\n");
        return 2;
    }
    auto file = pelm::File::Open(argv[1], pelm::File::Mode::Write);
    if (file && file->Write(pelm::Phantom().File().content()) && file->Close()) return 0;
    std::perror(argv[1]);
    return 1;
}
