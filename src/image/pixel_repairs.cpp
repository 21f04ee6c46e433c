#include "image/pixel_repairs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/allocate.h"
#include "foundation/message.h"
#include "image/pixels.h"
#include "image/range.h"

namespace pelm {

Repair_Switches Pixel_Repair_Switches;
bool (*Image_PostProc_Hook)(Window_Handle context, Image_Header& ima) = nullptr;

namespace {

constexpr Image_Flag Any_Flip = Image_Flag::Mirror_Columns | Image_Flag::Mirror_Rows | Image_Flag::Rotate_Clockwise;

bool Has_Words(const Image_Header& ima) {
    return Is_Word(ima.g2.pix_type) && Image_Pixel_Count(ima) > 0 && Image_Has_All_Pixels(ima);
}

/// The top left pixel of a CT image lies outside the reconstruction circle, so it shows the fill value in use.
int16_t First_Word(const Image_Header& ima) { return ima.data.samples<int16_t>()[0]; }

// Each repair tells whether it changed a value or the fill value, after which the range is found again.

bool Set_Fill(Image_Header& ima, int32_t fill) { return std::exchange(ima.g2.pix_fill, fill) != fill; }

void Report_Fill(Window_Handle context, const Image_Header& ima) {
    Error_Fct(context, Level::Trace_3, "--> change pix_fill to %d", ima.g2.pix_fill);
}

/// Replaces each signed word of the first 2-D image by the low 16 bits of `repair(word, column, row)`.
template <class Repair>
bool Repair_First_Image(Image_Header& ima, Repair repair) {
    const int columns = ima.x;
    const int rows = ima.y;
    int16_t* words = ima.data.writable<int16_t>().data();
    int16_t changes = 0;
    for (int row = 0; row < rows; ++row, words += columns) {
        for (int column = 0; column < columns; ++column) {
            const auto repaired = static_cast<int16_t>(repair(words[column], column, row));
            changes = static_cast<int16_t>(changes | (repaired ^ words[column]));
            words[column] = repaired;
        }
    }
    return changes != 0;
}

/// The reconstruction circle, which touches the edges of the image.
struct Circle {
    explicit Circle(const Image_Header& ima) : radius((ima.x >> 1) - 0.5) {}

    double Distance_Squared(int column, int row) const {
        return (column - radius) * (column - radius) + (row - radius) * (row - radius);
    }
    bool Excludes(int column, int row) const { return Distance_Squared(column, row) > radius * radius; }
    bool Touches(int column, int row) const { return std::abs(std::sqrt(Distance_Squared(column, row)) - radius) < 1; }

    double radius;
};

/// Headers give the fill value with the wrong sign, or as the unsigned form of a negative word.
bool Repair_Fill_Sign(Window_Handle context, Image_Header& ima) {
    const int32_t fill = ima.g2.pix_fill;
    const auto starts_with = [&ima](int64_t word) {
        return Has_Words(ima) && static_cast<uint16_t>(First_Word(ima)) == word;
    };
    bool changed = false;
    if (fill < 0 && !ima.g2.pix_signed) {
        changed = starts_with(-int64_t{fill}) && Set_Fill(ima, -fill);
        Report_Fill(context, ima);
    } else if (fill > 0 && ima.g2.pix_signed) {
        changed = starts_with(fill) && Set_Fill(ima, static_cast<int16_t>(fill));
        Report_Fill(context, ima);
    }
    return changed;
}

bool Repair_GE_CT_Fill(Window_Handle context, Image_Header& ima) {
    const int first = First_Word(ima);
    const bool changed = Set_Fill(ima, first == -2000 || first == -1024 || first == 0 ? first : No_Fill);
    Report_Fill(context, ima);
    return changed;
}

/// One archive stores GE images with an offset, which the corners show if they are all padding.
bool Repair_GE_CT_Corners(Window_Handle context, Image_Header& ima) {
    constexpr int Usual_Offset = 0x4000;
    constexpr int Fill = -1024;
    const int corner = Image_Get_Pixel(ima, 0, 0);
    const auto is_corner = [&](int column, int row) { return Image_Get_Pixel(ima, column, row) == corner; };

    if (is_corner(0, ima.y - 1) && is_corner(ima.x - 1, 0) && is_corner(ima.x - 1, ima.y - 1)) {
        const bool moved = Repair_First_Image(ima, [corner, circle = Circle(ima)](int word, int column, int row) {
            const auto shifted = static_cast<int16_t>(word - corner);
            return shifted == 0 && circle.Excludes(column, row) ? Fill : shifted;
        });
        const bool filled = Set_Fill(ima, Fill);
        if (!ima.DICOM_attributes.empty()) {
            DICOM_Sequence_Cursor cursor;
            DICOM_Attribute_Delete(context, cursor, ima.DICOM_attributes.writable(), 0x0028, 0x0120);  // padding value
        }
        return moved || filled;
    }
    return Repair_First_Image(ima, [](int word, int, int) { return word - Usual_Offset; });
}

bool Repair_Toshiba_Fill(Image_Header& ima) {
    const int first = First_Word(ima);
    return (first == -1024 || first == -2048) && Set_Fill(ima, first);
}

/// Wild values along the edge of the circle would otherwise set the range.
bool Repair_Toshiba_Rim(Image_Header& ima) {
    constexpr int Too_Bright = 3000;
    return Repair_First_Image(ima, [fill = ima.g2.pix_fill, circle = Circle(ima)](int word, int column, int row) {
        return (word < fill || word >= Too_Bright) && circle.Touches(column, row) ? fill : word;
    });
}

/// These scanners leave noise on their fill value.
bool Repair_Yokogawa(Image_Header& ima) {
    constexpr std::string_view Models[] = {"PROSPEED", "ProSpeed", "Sytec SR"};
    if (std::ranges::none_of(Models, [&](std::string_view model) { return ima.g4.model.starts_with(model); })) {
        return false;
    }
    return Repair_First_Image(ima, [](int word, int, int) { return word >= -1600 && word <= -1300 ? -1500 : word; });
}

/// An image that starts with air is in Hounsfield units already, whatever its header says. One that does not loses
/// its negative values, but keeps the range it had with them.
bool Repair_Elscint(Image_Header& ima) {
    constexpr int Air = -1000;
    if (First_Word(ima) != Air) {
        (void)Repair_First_Image(ima, [](int word, int, int) { return std::max(word, 0); });
        return false;
    }
    auto& g2 = ima.g2;
    g2.window_center -= Air;
    g2.intercept = 0;
    g2.pix_signed = true;
    return std::exchange(g2.pix_type, Pixel_Type::Int16) != Pixel_Type::Int16;
}

bool Repair_CT(Window_Handle context, Image_Header& ima) {
    const auto& on = Pixel_Repair_Switches;
    const std::string& maker = ima.g4.manufacturer;
    const auto& g2 = ima.g2;
    bool changed = false;
    if (maker.starts_with("GE")) {
        if (on.GE_CT_fill && g2.pix_fill == 0) changed |= Repair_GE_CT_Fill(context, ima);
        if (Quirk_Of(ima.NEMA_transfert) == NEMA_Transfer_Mode::ROGAN) changed |= Repair_GE_CT_Corners(context, ima);
    } else if (maker.starts_with("TOSHIB") && g2.pix_fill != No_Fill) {
        const bool is_DICOM = ima.format == Format_Code::DICOM || ima.format == Format_Code::DICOM_File;
        if (on.toshiba_fill && g2.pix_fill >= 0) changed |= Repair_Toshiba_Fill(ima);
        if (on.toshiba_rim && is_DICOM) changed |= Repair_Toshiba_Rim(ima);
    } else if (maker.starts_with("YOKOGAWA")) {
        if (on.yokogawa) changed |= Repair_Yokogawa(ima);
    } else if (maker.starts_with("Elscin")) {
        if (on.elscint) changed |= Repair_Elscint(ima);
    }
    return changed;
}

/// GE calls 0 the fill value of MR images, in which it is a real value.
bool Repair_MR(Image_Header& ima) {
    if (!Pixel_Repair_Switches.GE_MR_fill || !ima.g4.manufacturer.starts_with("GE") || ima.g2.pix_fill != 0) {
        return false;
    }
    return Set_Fill(ima, No_Fill);
}

/// One archive's compressed images have rows of twice or half the length that their header gives.
void Repair_Dimensions(Window_Handle context, Image_Header& ima) {
    const float as_given = Image_Line_Change_Fraction(ima, 1);
    const float halved = Image_Line_Change_Fraction(ima, 0.5F);
    const float doubled = Image_Line_Change_Fraction(ima, 2);
    const auto correct = [context](uint16_t& too_large, uint16_t& too_small) {
        if (too_small > UINT16_MAX / 2) return;
        too_large /= 2;
        too_small *= 2;
        Report_Warning(context, "Correcting dimensions for better coherence!");
    };
    if (halved < as_given && halved < doubled) correct(ima.x, ima.y);
    if (doubled < as_given && doubled < halved) correct(ima.y, ima.x);
}

// ---- Flips ----

/// Calls `visit` with a value of a type that is as large as a pixel.
template <class Visit>
void Visit_Pixel_Size(int bytes, Visit visit) {
    switch (bytes) {
        case 1: return visit(uint8_t{});
        case 2: return visit(uint16_t{});
        case 3: return visit(std::array<uint8_t, 3>{});
        case 4: return visit(uint32_t{});
        case 6: return visit(std::array<uint16_t, 3>{});
        case 8: return visit(std::array<uint16_t, 4>{});
        case 12: return visit(std::array<uint32_t, 3>{});
        case 16: return visit(std::array<uint32_t, 4>{});
        default: return;
    }
}

template <class Pixel>
void Mirror_Columns(Pixel* image, size_t columns, size_t rows) {
    for (size_t row = 0; row < rows; ++row) std::reverse(image + row * columns, image + (row + 1) * columns);
}

template <class Pixel>
void Mirror_Rows(Pixel* image, size_t columns, size_t rows) {
    for (size_t row = 0; row < rows / 2; ++row) {
        std::swap_ranges(image + row * columns, image + (row + 1) * columns, image + (rows - 1 - row) * columns);
    }
}

/// Goes down a few rows at a time, which then stay in the cache.
template <class Pixel>
void Rotate_Clockwise(const Pixel* image, Pixel* target, size_t columns, size_t rows) {
    constexpr size_t Band = 16;
    for (size_t top = 0; top < rows; top += Band) {
        const size_t bottom = std::min(top + Band, rows);
        for (size_t column = 0; column < columns; ++column) {
            for (size_t row = top; row < bottom; ++row) {
                target[column * rows + rows - 1 - row] = image[row * columns + column];
            }
        }
    }
}

}  // namespace

bool Image_Image_PostProc(Window_Handle context, Image_Header& ima, const Pixel_Range& range) {
    Pixel_Range settled;
    return Image_Image_PostProc(context, ima, range, settled);
}

bool Image_Image_PostProc(Window_Handle context, Image_Header& ima, const Pixel_Range& range, Pixel_Range& settled) {
    Trace_Entry(context, Level::Trace_3);
    Pixel_Range repaired = range;
    const auto follow = [&](bool changed) {
        if (changed) repaired = Image_Scan_Range(ima);
    };
    follow(Repair_Fill_Sign(context, ima));
    if (ima.modality == Modality::CT && Has_Words(ima)) follow(Repair_CT(context, ima));
    if (ima.modality == Modality::MR) follow(Repair_MR(ima));
    if (Quirk_Of(ima.NEMA_transfert) == NEMA_Transfer_Mode::AMICAS) Repair_Dimensions(context, ima);
    // The values are final: the flips only move them.
    Image_Image_Min_Max(context, ima, repaired);
    settled = repaired;

    if (Has(ima.image_flags, Any_Flip)) {
        auto flipped = Image_Flip_Rotate(ima, std::move(ima.data), ima.image_flags);
        if (!flipped) return false;
        ima.data = std::move(*flipped);
    }
    if (!Image_PostProc_Hook) return true;
    settled.sum.reset();
    return Image_PostProc_Hook(context, ima);
}

float Image_Line_Change_Fraction(const Image_Header& ima, float factor) {
    constexpr int Noise = 10;
    const int64_t length = Saturate<int32_t>(static_cast<float>(ima.x) * factor);
    const int64_t end = Image_Frame_Pixels(ima);
    if (length <= 0 || 2 * length >= end || !Image_Has_All_Pixels(ima)) return std::numeric_limits<float>::quiet_NaN();

    std::vector<int32_t> before(length);
    std::vector<int32_t> run(length);
    Image_Get_Pixels(ima, 0, before);
    int64_t changes = 0;
    int64_t comparisons = 0;
    for (int64_t start = 2 * length; start < end; start += length) {
        std::ranges::fill(run, ima.g2.pix_fill);
        Image_Get_Pixels(ima, start, std::span(run).first(std::min(length, end - start)));
        for (int64_t k = 0; k < length; ++k) changes += std::abs(int64_t{run[k]} - before[k]) > Noise ? 1 : 0;
        comparisons += length;
        std::swap(before, run);
    }
    return static_cast<float>(changes) / static_cast<float>(comparisons);
}

std::optional<Buffer> Image_Flip_Rotate(Image_Header& ima, Buffer pixels, Image_Flag flags) {
    const int bytes = Bytes_Per_Pixel(ima.g2.pix_type);
    const auto frame = static_cast<size_t>(Image_Frame_Pixels(ima));
    const size_t count = frame * std::max<int64_t>(Image_Frame_Count(ima), 1);
    if (bytes == 0 || count > pixels.size() / bytes) return pixels;

    std::optional<Buffer> rotated;
    if (Has(flags, Image_Flag::Rotate_Clockwise)) {
        rotated = Allocate_Buffer(Main_Window, "target", {count, bytes}, Buffer::Fill::None);
        if (!rotated) return std::nullopt;
    }
    Visit_Pixel_Size(bytes, [&]<class Pixel>(Pixel) {
        for (size_t first = 0; first < count; first += frame) {
            Pixel* image = &pixels.writable<Pixel>()[first];
            if (Has(flags, Image_Flag::Mirror_Columns)) Mirror_Columns(image, ima.x, ima.y);
            if (Has(flags, Image_Flag::Mirror_Rows)) Mirror_Rows(image, ima.x, ima.y);
            if (rotated) Rotate_Clockwise(image, &rotated->writable<Pixel>()[first], ima.x, ima.y);
        }
    });
    if (!rotated) return pixels;
    std::swap(ima.x, ima.y);
    return rotated;
}

}  // namespace pelm
