#include "support/formats/picture_files.h"

#include <algorithm>
#include <set>

namespace pelm::test {
namespace {

constexpr size_t End = File_Builder::End;

void Append_Chunk(File_Builder& file, std::string_view type, const Stream& data) {
    // A gzip member ends with the same checksum that a chunk needs, and then its size.
    const auto chunk = File_Builder().text(0, type).raw(End, data).content();
    const Bytes member(Encode_Deflate(chunk, Deflate_Wrapper::Gzip));
    file.i32(End, std::ssize(data)).raw(End, chunk).i32(End, member.u32(member.size() - 8));
}

/// Writes a directory with its longer values behind it, and gives the place of its link to the next one.
size_t Append_Directory(File_Builder& file, const TIFF_Page& page, Byte_Order order) {
    const std::set<int> rationals = {282, 283};
    const std::set<int> longs = {256, 257, 273, 278, 279, 324, 325};
    struct Field {
        int type;
        size_t count;
        File_Builder value;
    };
    std::map<int, Field> fields;
    for (const auto& [tag, text] : page.texts) {
        fields[tag] = {2, text.size() + 1, File_Builder().text(0, text).u8(End, 0)};
    }
    for (const auto& [tag, numbers] : page.numbers) {
        const int type = rationals.contains(tag) ? 5 : longs.contains(tag) ? 4 : 3;
        File_Builder value(order);
        for (const int number : numbers) type == 3 ? value.i16(End, number) : value.i32(End, number);
        fields[tag] = {type, type == 5 ? numbers.size() / 2 : numbers.size(), value};
    }

    size_t at = file.size() + 2;
    file.i16(End, static_cast<int>(fields.size())).resize(at + 12 * fields.size() + 4);
    for (const auto& [tag, field] : fields) {
        file.i16(at, tag).i16(at + 2, field.type).i32(at + 4, static_cast<int64_t>(field.count));
        if (field.value.size() > 4) file.i32(at + 8, static_cast<int64_t>(file.size()));
        file.raw(field.value.size() > 4 ? End : at + 8, field.value.content());
        at += 12;
    }
    return at;
}

}  // namespace

File_Builder BMP_File() {
    return File_Builder(Byte_Order::Little, 54)
        .text(0, "BM")
        .i32(2, 70)
        .i32(10, 54)
        .i32(14, 40)
        .i32(18, 2)
        .i32(22, 2)
        .words(26, {1, 24})
        .raw(End, {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0});
}

File_Builder GIF_File() {
    return File_Builder()
        .text(0, "GIF89a")
        .words(End, {2, 2})
        .raw(End, {0x81, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0})
        .raw(End, {'!', 0xFE, 2, 'h', 'i', 0, ','})
        .words(End, {0, 0, 2, 2})
        .raw(End, {0, 2, 3, 0x44, 0x04, 0x05, 0, ';'});  // clear, 0, 1, 2, 0, end
}

File_Builder PNG_File() {
    File_Builder file(Byte_Order::Big);
    file.text(0, "\x89PNG\r\n\x1A\n");
    Append_Chunk(file, "IHDR", {0, 0, 0, 2, 0, 0, 0, 2, 8, 2, 0, 0, 0});
    const Stream rows = {0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, 255, 0, 0};
    Append_Chunk(file, "IDAT", Encode_Deflate(rows, Deflate_Wrapper::Zlib));
    Append_Chunk(file, "IEND", {});
    return file;
}

TIFF_Page::TIFF_Page(const Test_Frame& frame, Byte_Order order, size_t rows_per_strip) {
    const Frame_Layout& layout = frame.layout;
    if (rows_per_strip == 0) rows_per_strip = layout.rows;
    numbers = {{256, {layout.columns}},
               {257, {layout.rows}},
               {258, std::vector<int>(layout.samples, layout.bits_allocated)},
               {262, {layout.samples == 1 ? 1 : 2}},
               {277, {layout.samples}},
               {278, {static_cast<int>(rows_per_strip)}},
               {339, {layout.is_signed ? 2 : 1}}};
    Stream bytes = frame.Plain();
    if (layout.sample_size() > 1) Reorder_Fields(bytes, layout.sample_size(), order);
    const size_t strip_size = bytes.size() / layout.rows * rows_per_strip;
    for (size_t at = 0; at < bytes.size(); at += strip_size) {
        parts.emplace_back(&bytes[at], &bytes[at] + std::min(strip_size, bytes.size() - at));
    }
}

TIFF_Page TIFF_Tiled_Page(const Test_Frame& frame, Byte_Order order) {
    constexpr int Side = 16;
    const Frame_Layout& layout = frame.layout;
    TIFF_Page page(frame, order);
    page.numbers.erase(278);
    page.numbers.insert({{259, {8}}, {322, {Side}}, {323, {Side}}});
    page.parts.clear();
    for (int top = 0; top < layout.rows; top += Side) {
        for (int left = 0; left < layout.columns; left += Side) {
            Test_Frame tile{{Side, Side, layout.samples, layout.bits_allocated}};
            for (int i = 0; i < Side * Side * layout.samples; ++i) {
                const int x = std::min(left + i / layout.samples % Side, layout.columns - 1);
                const int y = std::min(top + i / layout.samples / Side, layout.rows - 1);
                tile.samples.push_back(frame.At(x, y, i % layout.samples));
            }
            Stream bytes = tile.Plain();
            if (layout.sample_size() > 1) Reorder_Fields(bytes, layout.sample_size(), order);
            page.parts.push_back(Encode_Deflate(bytes, Deflate_Wrapper::Zlib));
        }
    }
    return page;
}

TIFF_Page TIFF_Packed_Page(const Test_Frame& frame, size_t rows_per_strip, bool lowest_bit_first) {
    constexpr int Side = 16;
    const Frame_Layout& layout = frame.layout;
    const int bits = layout.bits_stored;
    // A tile's samples beyond the frame repeat its last column and row.
    const auto pack = [&](int left, int top, int width, int height) {
        Stream bytes;
        for (int y = top; y < top + height; ++y) {
            uint32_t held = 0;
            int held_bits = 0;
            for (int x = left; x < left + width; ++x) {
                const int sample = frame.At(std::min(x, layout.columns - 1), std::min(y, layout.rows - 1), 0);
                held = held << bits | (static_cast<uint32_t>(sample) & ((1U << bits) - 1));
                for (held_bits += bits; held_bits >= 8; held_bits -= 8) bytes.push_back(held >> (held_bits - 8) & 0xFF);
            }
            if (held_bits > 0) bytes.push_back(held << (8 - held_bits) & 0xFF);
        }
        if (lowest_bit_first) {
            for (uint8_t& byte : bytes)
                byte =
                    static_cast<uint8_t>(((byte * 0x0802U & 0x22110U) | (byte * 0x8020U & 0x88440U)) * 0x10101U >> 16);
        }
        return bytes;
    };

    TIFF_Page page(frame);
    page.numbers[258] = {bits};
    if (lowest_bit_first) page.numbers[266] = {2};
    page.parts.clear();
    if (rows_per_strip == 0) {
        page.numbers.erase(278);
        page.numbers.insert({{322, {Side}}, {323, {Side}}});
        for (int top = 0; top < layout.rows; top += Side) {
            for (int left = 0; left < layout.columns; left += Side) page.parts.push_back(pack(left, top, Side, Side));
        }
        return page;
    }
    page.numbers[278] = {static_cast<int>(rows_per_strip)};
    for (int top = 0; top < layout.rows; top += static_cast<int>(rows_per_strip)) {
        page.parts.push_back(pack(0, top, layout.columns, std::min<int>(rows_per_strip, layout.rows - top)));
    }
    return page;
}

File_Builder TIFF_File_Of(std::vector<TIFF_Page> pages, Byte_Order order) {
    // The first pass finds where the pixels will start.
    File_Builder file;
    for (int pass = 0; pass < 2; ++pass) {
        auto offset = static_cast<int>(file.size());
        file = File_Builder(order, 8).text(0, order == Byte_Order::Big ? "MM" : "II").i16(2, 42);
        size_t link = 4;
        for (TIFF_Page& page : pages) {
            const bool tiled = page.numbers.contains(322);
            std::vector<int>& offsets = page.numbers[tiled ? 324 : 273] = {};
            std::vector<int>& sizes = page.numbers[tiled ? 325 : 279] = {};
            for (const Stream& part : page.parts) {
                offsets.push_back(offset);
                offset += sizes.emplace_back(static_cast<int>(part.size()));
            }
            file.i32(link, static_cast<int64_t>(file.size()));
            link = Append_Directory(file, page, order);
        }
    }
    for (const TIFF_Page& page : pages) {
        for (const Stream& part : page.parts) file.raw(End, part);
    }
    return file;
}

namespace {

Test_Frame Grey(uint16_t bits) { return Noisy_Frame({18, 9, 1, Bits_To_Hold(bits), bits}, 4); }
Test_Frame Colour(uint16_t bits = 8) { return Noisy_Frame({18, 9, 3, Bits_To_Hold(bits), bits}, 4); }

File_Set JPEG(Stream stream) { return {{{"picture.jpg", std::move(stream)}}}; }
File_Set TIFF(std::vector<TIFF_Page> pages) { return {{{"picture.tif", TIFF_File_Of(std::move(pages))}}}; }

const Seed Seeds[] = {
    {"bmp",
     [] {
         return File_Set{{{"picture.bmp", BMP_File()}}};
     }},
    {"gif",
     [] {
         return File_Set{{{"picture.gif", GIF_File()}}};
     }},
    {"png",
     [] {
         return File_Set{{{"picture.png", PNG_File()}}};
     }},
    {"tiff_12_bit", [] { return TIFF({TIFF_Packed_Page(Grey(12), 4)}); }},
    {"jpeg_8_bit", [] { return JPEG(Encode_JPEG_DCT(Colour())); }},
    {"jpeg_12_bit", [] { return JPEG(Encode_JPEG_DCT(Colour(12), {.restart_interval = 1, .first_sampling = 2})); }},
    {"jpeg_lossless_grey",
     [] { return JPEG(Encode_JPEG_Lossless(Grey(16), {.predictor = 6, .restart_interval = 54})); }},
    {"jpeg_lossless_colour", [] { return JPEG(Encode_JPEG_Lossless(Colour(), {.interleaved = false})); }},
    {"jpeg_ls", [] { return JPEG(Encode_JPEG_LS(Grey(12))); }},
    {"jpeg_2000_stream", [] { return JPEG(Encode_JPEG_2000(Grey(12))); }},
    {"jpeg_2000_file", [] { return JPEG(Encode_JPEG_2000(Colour(), true)); }},
    {"jpeg_2000_high_throughput", [] { return JPEG(High_Throughput_Streams()[2].stream); }},
    {"tiff_strips", [] { return TIFF({TIFF_Page(Grey(16), Byte_Order::Little, 4)}); }},
    {"tiff_tiles", [] { return TIFF({TIFF_Tiled_Page(Grey(8))}); }},
    {"tiff_colour", [] { return TIFF({TIFF_Page(Colour())}); }},
    {"tiff_pages",
     [] {
         return TIFF({TIFF_Page(Grey(8)), TIFF_Page(Colour()), TIFF_Page(Grey(16))});
     }},
    {"atl",
     [] {
         return File_Set{{{"scan", File_Builder().text(0, "ATLI").resize(100)}}};
     },
     Seed::Kind::No_Image},
};

}  // namespace
}  // namespace pelm::test
