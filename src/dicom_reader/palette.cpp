#include "dicom_reader/palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "dicom_reader/nema.h"
#include "image/reader.h"

namespace pelm {

bool Keep_Palette = true;

namespace {

using Pixel = Image_Group_Pixel;
using Words = std::span<const uint16_t>;

struct Channel {
    uint16_t Pixel::*count;
    uint16_t Pixel::*first;
    uint16_t Pixel::*bits;
    Buffer Pixel::*table;
    Buffer Pixel::*segments;
};

constexpr std::array<Channel, 3> Channels{{
    {&Pixel::palette_red_count, &Pixel::palette_red_first, &Pixel::palette_red_bits, &Pixel::palette_red,
     &Pixel::palette_seg_red},
    {&Pixel::palette_grn_count, &Pixel::palette_grn_first, &Pixel::palette_grn_bits, &Pixel::palette_grn,
     &Pixel::palette_seg_grn},
    {&Pixel::palette_blu_count, &Pixel::palette_blu_first, &Pixel::palette_blu_bits, &Pixel::palette_blu,
     &Pixel::palette_seg_blu},
}};

/// Expands the segments of a table. Each adds at least one entry, so the work ends with the table's size.
class Segment_Expander {
public:
    Segment_Expander(Words words, size_t count) : words_(words), count_(count) {}

    /// None when the segments are malformed.
    std::vector<uint16_t> Expand() {
        for (size_t at = 0; at + 2 < words_.size() && !Is_Full();) {
            if (!(words_[at] == Indirect ? Repeat_Segments(at) : Add_Segment(at))) return {};
        }
        return std::move(entries_);
    }

private:
    enum Opcode : uint16_t { Discrete, Linear, Indirect };

    bool Is_Full() const { return entries_.size() >= count_; }
    bool Has(size_t at, size_t count) const { return at + count <= words_.size(); }

    bool Add_Segment(size_t& at) {
        if (!Has(at, 3) || words_[at + 1] == 0) return false;
        const uint16_t length = words_[at + 1];
        if (words_[at] == Discrete && Has(at + 2, length)) {
            entries_.insert(entries_.end(), &words_[at + 2], &words_[at + 2] + length);
            at += size_t{2} + length;
            return true;
        }
        if (words_[at] != Linear || entries_.empty()) return false;

        const double from = entries_.back();
        const double rise = words_[at + 2] - from;
        for (int step = 1; step <= length; ++step) {
            entries_.push_back(static_cast<uint16_t>(std::nearbyint(from + rise * step / length)));
        }
        at += 3;
        return true;
    }

    bool Repeat_Segments(size_t& at) {
        if (!Has(at, 4)) return false;
        const size_t byte_offset = words_[at + 2] | size_t{words_[at + 3]} << 16;
        size_t source = byte_offset / sizeof(uint16_t);
        for (int left = words_[at + 1]; left > 0 && !Is_Full(); --left) {
            if (!Add_Segment(source)) return false;
        }
        at += 4;
        return true;
    }

    Words words_;
    size_t count_;
    std::vector<uint16_t> entries_;
};

bool Settle_Channel(const Channel& channel, Pixel& g2) {
    const size_t count = g2.*channel.count != 0 ? g2.*channel.count : 65536;
    const Buffer& table = g2.*channel.table;
    std::vector<uint16_t> entries;
    if (table.empty()) {
        entries = Segment_Expander((g2.*channel.segments).samples<uint16_t>(), count).Expand();
    } else if (g2.*channel.bits == 8 && table.size() < count * sizeof(uint16_t)) {
        entries.assign(table.samples().begin(), table.samples().end());
    } else {
        entries.assign(table.samples<uint16_t>().begin(), table.samples<uint16_t>().end());
    }
    if (entries.empty()) return false;

    const size_t used = std::min(count, entries.size());
    g2.*channel.count = static_cast<uint16_t>(used);
    g2.*channel.table = Buffer({reinterpret_cast<const uint8_t*>(entries.data()), used * sizeof(uint16_t)});
    return true;
}

/// Descriptors are often wrong about this, either way.
bool Has_16_Bit_Entries(const Pixel& g2) {
    return std::ranges::any_of(Channels, [&g2](const Channel& channel) {
        return std::ranges::max((g2.*channel.table).samples<uint16_t>()) > UINT8_MAX;
    });
}

/// The colour of every bit pattern that a pixel can have. An index is a stored value: its bits from the high bit
/// down, shifted down by those below the bits stored.
std::vector<std::array<uint8_t, 3>> Colours(const Pixel& g2) {
    const int bits = std::clamp<int>(g2.pix_size, 1, g2.pix_store);
    const int shift = std::clamp<int>(g2.high_bit + 1 - bits, 0, g2.pix_store - bits);
    const int sign = g2.pix_signed ? 1 << (bits - 1) : 0;
    std::vector<std::array<uint8_t, 3>> colours(size_t{1} << g2.pix_store);
    for (size_t number = 0; number < Channels.size(); ++number) {
        const Channel& channel = Channels[number];
        const Words table = (g2.*channel.table).samples<uint16_t>();
        const int first = g2.pix_signed ? static_cast<int16_t>(g2.*channel.first) : g2.*channel.first;
        for (int pattern = 0; pattern < std::ssize(colours); ++pattern) {
            const int value = (((pattern >> shift) & ((1 << bits) - 1)) ^ sign) - sign;
            const uint16_t entry = table[std::clamp<int64_t>(value - first, 0, std::ssize(table) - 1)];
            colours[pattern][number] = static_cast<uint8_t>(entry >> (g2.*channel.bits - 8));
        }
    }
    return colours;
}

}  // namespace

void Settle_Palette(Window_Handle context, Pixel& g2) {
    if (!Has_Palette(g2)) return;
    const auto settle = [&g2](const Channel& channel) { return Settle_Channel(channel, g2); };
    if (g2.pix_store > 16 || !std::ranges::all_of(Channels, settle)) {
        Report_Warning(context, "The colour palette is missing or damaged; the image is shown in grey");
        g2.pix_photometric = "MONOCHROME2";
        return;
    }
    const uint16_t bits = Has_16_Bit_Entries(g2) ? 16 : 8;
    const auto stated = [&g2](uint16_t depth) {
        return std::ranges::any_of(Channels, [&](const Channel& channel) { return g2.*channel.bits == depth; });
    };
    if (bits == 8 && stated(16)) {
        Report_Warning(context, "The 16-bit colour palette has no entry above 255; it is read as 8-bit");
    } else if (bits == 16 && stated(8)) {
        Report_Warning(context, "The 8-bit colour palette has entries above 255; it is read as 16-bit");
    }
    g2.palette_red_bits = g2.palette_grn_bits = g2.palette_blu_bits = bits;
    if (Keep_Palette && g2.pix_store == 8) g2.pix_type = Pixel_Type::Palette_8;
    if (Keep_Palette && g2.pix_store == 16) g2.pix_type = Pixel_Type::Palette_16;
}

std::optional<Buffer> Apply_Palette(Window_Handle context, Image_Header& ima, const Buffer& indexes) {
    Pixel& g2 = ima.g2;
    const auto is_settled = [&g2](const Channel& channel) {
        return (g2.*channel.table).size() >= sizeof(uint16_t) && (g2.*channel.bits == 8 || g2.*channel.bits == 16);
    };
    if ((g2.pix_store != 8 && g2.pix_store != 16) || !std::ranges::all_of(Channels, is_settled)) {
        Report_Error(context, "The image has no colour palette for its pixels");  // a rule has changed the record
        return std::nullopt;
    }
    auto pixels = Image_Allocate_Pixels(context, ima, 3, Buffer::Fill::None);
    if (!pixels) return std::nullopt;

    const auto colours = Colours(g2);
    const auto look_up = [&colours, target = pixels->writable()](auto source) {
        for (size_t at = 0; at < target.size() / 3; ++at) std::memcpy(&target[3 * at], &colours[source[at]], 3);
    };
    g2.pix_store == 8 ? look_up(indexes.samples()) : look_up(indexes.samples<uint16_t>());

    Image_Set_Bits(ima, 8, 8, false);
    g2.pix_plane = 3;
    g2.pix_type = Pixel_Type::RGB_8;
    g2.pix_photometric = "RGB";
    g2.pix_fill = g2.window_center = g2.window_width = 0;
    return pixels;
}

}  // namespace pelm
