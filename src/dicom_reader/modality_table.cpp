#include "dicom_reader/modality_table.h"

#include <algorithm>
#include <span>

#include "dicom_reader/palette.h"
#include "dicom_reader/value.h"
#include "foundation/allocate.h"
#include "foundation/message.h"
#include "image/pixel_view.h"
#include "image/pixels.h"
#include "image/reader.h"

namespace pelm {
namespace {

constexpr DICOM_Tag Modality_LUT_Tag = 0x00283000;
constexpr DICOM_Tag Descriptor_Tag = 0x00283002;
constexpr DICOM_Tag Data_Tag = 0x00283006;

/// A count of 0 stands for the 65536 entries that 16 bits cannot count.
constexpr size_t Whole_Table = 65536;

/// The entries that the data holds: words, or bytes where entries of 8 bits were written without padding.
std::optional<Buffer> Read_Entries(const Element_Value& data, size_t count, uint16_t bits) {
    Buffer words = data.words();
    if (words.size() >= count * sizeof(uint16_t)) return words.slice(0, count * sizeof(uint16_t));
    if (bits > 8 || words.size() < count) return std::nullopt;
    std::vector<uint16_t> entries(words.samples().begin(), words.samples().begin() + static_cast<ptrdiff_t>(count));
    return Buffer({reinterpret_cast<const uint8_t*>(entries.data()), entries.size() * sizeof(uint16_t)});
}

/// The least and greatest value that the stored-bits view gives.
std::pair<int64_t, int64_t> Stored_Extremes(const Image_Group_Pixel& g2) {
    const int allocated = std::clamp<int>(g2.pix_store, 1, 32);
    const int high_bit = g2.high_bit != 0 ? std::min<int>(g2.high_bit, allocated - 1) : allocated - 1;
    const int bits = std::clamp<int>(g2.pix_size != 0 ? g2.pix_size : allocated, 1, high_bit + 1);
    const int64_t top = int64_t{1} << (bits - 1);
    return g2.pix_signed ? std::pair{-top, top - 1} : std::pair{int64_t{0}, 2 * top - 1};
}

/// Whether every entry lies on the line from the first to the last, exactly.
bool Is_Linear(std::span<const uint16_t> entries) {
    if (entries.size() < 2) return false;
    const int64_t last = std::ssize(entries) - 1;
    const int64_t rise = int64_t{entries.back()} - entries.front();
    for (int64_t at = 1; at < last; ++at) {
        if ((int64_t{entries[at]} - entries.front()) * last != rise * at) return false;
    }
    return true;
}

}  // namespace

std::optional<Value_Table> Settle_Modality_Table(Window_Handle context, const Attribute_List& list, Image_Header& ima) {
    const Attribute_List* item = First_Item(list, Modality_LUT_Tag);
    if (!item) return std::nullopt;
    Image_Group_Pixel& g2 = ima.g2;
    if (g2.pix_plane != 1 || Has_Palette(g2)) {
        Report_Warning(context, "The Modality LUT is for grey images; this one is shown without it");
        return std::nullopt;
    }

    const DICOM_Attribute* descriptor = DICOM_Attribute_Find(*item, Descriptor_Tag);
    const DICOM_Attribute* data = DICOM_Attribute_Find(*item, Data_Tag);
    const std::vector<double> numbers =
        descriptor ? Element_Value(context, *descriptor).numbers() : std::vector<double>{};
    if (numbers.size() != 3 || !data) {
        Report_Warning(context, "The Modality LUT has no valid descriptor or data; the stored values are shown");
        return std::nullopt;
    }
    // Each value is a 16-bit word, whichever VR; the first value mapped has the sign of the pixels.
    const auto word = [&](size_t index) { return static_cast<uint16_t>(Saturate<int64_t>(numbers[index])); };
    Value_Table table;
    const size_t count = word(0) == 0 ? Whole_Table : word(0);
    table.first = g2.pix_signed ? static_cast<int16_t>(word(1)) : word(1);
    table.bits = word(2);
    auto entries = Read_Entries(Element_Value(context, *data), count, table.bits);
    if (!entries) {
        Report_Warning(context, "The Modality LUT holds fewer than its %zu entries; the stored values are shown",
                       count);
        return std::nullopt;
    }
    table.entries = std::move(*entries);

    const auto [least, greatest] = Stored_Extremes(g2);
    const std::span<const uint16_t> values = table.entries.samples<uint16_t>().first(count);
    const int64_t last = table.first + static_cast<int64_t>(count) - 1;
    if (Is_Linear(values) && table.first <= least && last >= greatest) {
        const double slope = static_cast<double>(values.back() - values.front()) / static_cast<double>(count - 1);
        g2.slope = static_cast<float>(slope);
        g2.intercept = static_cast<float>(values.front() - slope * table.first);
        Report_Warning(context, "The Modality LUT is linear: it is applied as a slope of %g and an intercept of %g",
                       slope, values.front() - slope * table.first);
        return std::nullopt;
    }
    Report_Warning(context, "The pixel values are looked up in the Modality LUT (%zu entries from %d)", count,
                   table.first);
    return table;
}

std::optional<Buffer> Look_Up_Values(Window_Handle context, Image_Header& ima, const Value_Table& table) {
    Image_Group_Pixel& g2 = ima.g2;
    auto looked_up = Image_Allocate_Pixels(context, ima, sizeof(uint16_t));
    if (!looked_up) return std::nullopt;
    const std::span<const uint16_t> entries = table.entries.samples<uint16_t>();
    const std::span<uint16_t> target = looked_up->writable<uint16_t>();
    const auto last = static_cast<int64_t>(entries.size()) - 1;
    const auto look_up = [&](auto view) {
        for (size_t at = 0; at < target.size(); ++at) {
            target[at] = entries[static_cast<size_t>(std::clamp<int64_t>(int64_t{view[at]} - table.first, 0, last))];
        }
    };
    // Halved values would be looked up at half their place.
    if (const auto stored = Unhalved_View(ima)) {
        look_up(*stored);
    } else {
        Visit_Pixels(ima, look_up);
    }

    // The record now holds modality values; a padding value named a stored one.
    Image_Set_Bits(ima, 16, std::clamp<uint16_t>(table.bits, 1, 16), false);
    g2.pix_type = Pixel_Type::UInt16;
    g2.pix_origin = Pixel_Origin::Decoded;
    g2.pix_fill = No_Fill;
    g2.slope = 1;
    g2.intercept = 0;
    return looked_up;
}

}  // namespace pelm
