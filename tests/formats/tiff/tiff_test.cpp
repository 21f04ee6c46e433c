#include <gmock/gmock.h>

#include "image/pixels.h"
#include "support/formats/expect.h"
#include "support/formats/picture_files.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr auto Big = Byte_Order::Big;
constexpr auto Little = Byte_Order::Little;
constexpr int Width = 256, Length = 257, Compression = 259, Photometric = 262, Orientation = 274, Colour_Map = 320,
              Sample_Format = 339;

File_Set Files(std::vector<TIFF_Page> pages, Byte_Order order = Little) {
    return {{{"scan.tif", TIFF_File_Of(std::move(pages), order)}}};
}

std::vector<int> Opaque(const Test_Frame& frame) {
    std::vector<int> pixels;
    for (size_t i = 0; i < frame.samples.size(); i += 3) {
        pixels.push_back(frame.samples[i] | frame.samples[i + 1] << 8 | frame.samples[i + 2] << 16 | -0x1000000);
    }
    return pixels;
}

TEST(TIFF, Grey_Keeps_Its_Samples_In_Strips_And_Tiles) {
    for (const Frame_Layout layout : {Frame_Layout{37, 21}, {37, 21, 1, 16, 16}, {37, 21, 1, 16, 16, true}}) {
        const Test_Frame frame = Noisy_Frame(layout, 5);
        for (const File_Set& set : {Files({TIFF_Page(frame, Big, 4)}, Big), Files({TIFF_Tiled_Page(frame)})}) {
            for (const Loaded& loaded : {Load(set), Load_From_Memory(set)}) {
                EXPECT_EQ(loaded.format, Format_Code::TIFF);
                EXPECT_EQ(loaded.messages, "");
                EXPECT_EQ(Pixels(loaded.images.at(0)), frame.samples);
            }
        }
    }
}

TEST(TIFF, Words_Of_Every_Value_Keep_The_Stated_Byte_Order_And_Sign) {
    // Noise over the whole range looks the same in every reading, so only what the page states can decide.
    for (const bool is_signed : {false, true}) {
        Test_Frame frame = Noisy_Frame({37, 21, 1, 16, 16, is_signed}, 16, 7);
        frame.samples.front() = is_signed ? INT16_MIN : 0;
        frame.samples.back() = is_signed ? INT16_MAX : UINT16_MAX;
        for (const Byte_Order order : {Little, Big}) {
            TIFF_Page no_format(frame, order, 4);  // unsigned, as the format has it when the tag is missing
            no_format.numbers.erase(Sample_Format);
            std::vector<TIFF_Page> pages = {TIFF_Page(frame, order, 4), TIFF_Tiled_Page(frame, order)};
            if (!is_signed) pages.push_back(no_format);
            for (const TIFF_Page& page : pages) {
                SCOPED_TRACE(testing::Message() << "signed " << is_signed << ", big-endian " << (order == Big)
                                                << ", tiled " << page.numbers.contains(322) << ", sample format "
                                                << page.numbers.contains(Sample_Format));
                const Loaded loaded = Load(Files({page}, order));
                ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
                EXPECT_EQ(loaded.images[0].g2.pix_signed, is_signed);
                EXPECT_EQ(Pixels(loaded.images[0]), frame.samples);
            }
        }
    }

    // Signed values in a page that states none are a misread that shows, and are read signed.
    Test_Frame CT{{37, 21, 1, 16, 16, true}, Noisy_Frame({37, 21, 1, 16, 12, true}, 10, 7).samples};
    std::fill_n(CT.samples.begin(), 37, -1024);
    TIFF_Page unstated(CT, Little, 4);
    unstated.numbers.erase(Sample_Format);
    EXPECT_EQ(Pixels(Load(Files({unstated})).images.at(0)), CT.samples);
}

TEST(TIFF, Grey_Of_9_To_15_Bits_Is_Unpacked_Into_Words) {
    // 37 samples of 10, 12 or 14 bits end their row inside a byte.
    const Frame_Layout layouts[] = {
        {37, 21, 1, 16, 12}, {37, 21, 1, 16, 10, true}, {37, 21, 1, 16, 14}, {16, 40, 1, 16, 9}};
    for (const Frame_Layout& layout : layouts) {
        const Test_Frame frame = Noisy_Frame(layout, 5);
        const File_Set sets[] = {Files({TIFF_Packed_Page(frame, 4)}, Big), Files({TIFF_Packed_Page(frame, 5, true)}),
                                 Files({TIFF_Packed_Page(frame, 0)})};
        for (const File_Set& set : sets) {
            for (const Loaded& loaded : {Load(set), Load_From_Memory(set)}) {
                SCOPED_TRACE(testing::Message() << layout.bits_stored << " bits");
                ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
                const Image_Header& image = loaded.images[0];
                EXPECT_EQ(loaded.messages, "");
                EXPECT_EQ(image.g2.pix_store, 16);
                EXPECT_EQ(image.g2.pix_size, layout.bits_stored);
                EXPECT_EQ(Pixels(image), frame.samples);
            }
        }
    }

    // Pages of their own, as the reader of several uncompressed pages takes them.
    const Test_Frame twelve = Noisy_Frame({5, 3, 1, 16, 12}, 11), ten = Noisy_Frame({7, 2, 1, 16, 10}, 9);
    const Loaded pages = Load(Files({TIFF_Packed_Page(twelve, 2), TIFF_Packed_Page(ten, 1)}));
    EXPECT_EQ(pages.format, Format_Code::TIFF_Uncompressed);
    ASSERT_EQ(pages.images.size(), 2U) << pages.messages;
    EXPECT_EQ(Pixels(pages.images[0]), twelve.samples);
    EXPECT_EQ(Pixels(pages.images[1]), ten.samples);
}

TEST(TIFF, Other_Layouts_Come_As_RGBA) {
    const Test_Frame colour = Noisy_Frame({20, 18, 3}, 5);
    EXPECT_EQ(Pixels(Load(Files({TIFF_Tiled_Page(colour)})).images.at(0)), Opaque(colour));

    const Test_Frame one_tile = Noisy_Frame({16, 16, 3}, 5);
    TIFF_Page uncompressed = TIFF_Tiled_Page(one_tile);
    uncompressed.numbers.erase(Compression);
    uncompressed.parts = {one_tile.Plain()};
    EXPECT_EQ(Pixels(Load(Files({uncompressed})).images.at(0)), Opaque(one_tile));

    TIFF_Page palette(Test_Frame{{2, 1}, {0, 1}});
    palette.numbers[Photometric] = {3};
    std::vector<int>& map = palette.numbers[Colour_Map] = std::vector<int>(3 * 256);
    map[0] = map[2 * 256 + 1] = 0xFFFF;
    EXPECT_EQ(Pixels(Load(Files({palette})).images.at(0)), Opaque({{}, {255, 0, 0, 0, 0, 255}}));

    const Test_Frame red{{1, 1, 3}, {76, 85, 255}};
    TIFF_Page compressed(red);
    compressed.numbers.insert({{Compression, {7}}, {530, {1, 1}}});
    compressed.numbers[Photometric] = {6};
    compressed.parts = {Encode_JPEG_DCT(red)};
    const Loaded loaded = Load(Files({compressed}));
    EXPECT_EQ(loaded.format, Format_Code::TIFF_Picture);
    EXPECT_EQ(Pixels(loaded.images.at(0)), Opaque({{}, {254, 0, 0}}));
}

TEST(TIFF, Unassociated_Alpha_Keeps_Straight_Colours) {
    // Half and no opacity, whose colours the library would otherwise multiply by it.
    const Test_Frame frame{{3, 1, 4}, {11, 33, 244, 128, 200, 100, 50, 0, 1, 2, 3, 255}};
    const std::vector<int> straight = {static_cast<int>(0x80F4210BU), 0x003264C8, static_cast<int>(0xFF030201U)};
    for (const int extra : {1, 2}) {  // associated alpha is passed through as stored too
        TIFF_Page strips(frame);
        TIFF_Page tiles = TIFF_Tiled_Page(frame);
        for (TIFF_Page* page : {&strips, &tiles}) {
            page->numbers[338] = {extra};
            EXPECT_EQ(Pixels(Load(Files({*page})).images.at(0)), straight) << extra;
        }
    }
}

TEST(TIFF, Uncompressed_Pages_Are_A_Record_Each) {
    const Test_Frame words = Noisy_Frame({5, 7, 1, 16, 16}, 9);
    const Test_Frame colour = Noisy_Frame({3, 2, 3}, 5);
    TIFF_Page floats({{2, 1, 1, 32, 32}, {std::bit_cast<int>(-1.5F), std::bit_cast<int>(40.0F)}}, Big);
    floats.numbers[Sample_Format] = {3};

    const Loaded loaded = Load(Files({TIFF_Page(words, Big, 3), TIFF_Page(colour), floats}, Big));
    EXPECT_EQ(loaded.format, Format_Code::TIFF_Uncompressed);
    EXPECT_EQ(loaded.messages, "");
    ASSERT_EQ(loaded.images.size(), 3U);
    EXPECT_EQ(Pixels(loaded.images[0]), words.samples);
    EXPECT_EQ(Pixels(loaded.images[1]), Opaque(colour));
    EXPECT_THAT(loaded.images[2].data.samples<float>(), ElementsAre(-1.5F, 40.0F));

    const Loaded compressed = Load(Files({TIFF_Tiled_Page(words), TIFF_Page(words)}));
    EXPECT_EQ(compressed.images.size(), 1U);
    EXPECT_THAT(compressed.messages, HasSubstr("Only the first page"));
}

TEST(TIFF, Every_Orientation_Shows_Upright) {
    const std::vector<int> upright[] = {{1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}, {6, 5, 4, 3, 2, 1}, {4, 5, 6, 1, 2, 3},
                                        {1, 4, 2, 5, 3, 6}, {4, 1, 5, 2, 6, 3}, {6, 3, 5, 2, 4, 1}, {3, 6, 2, 5, 1, 4}};
    for (const uint16_t samples : {1, 3}) {
        Test_Frame frame{{3, 2, samples}};
        for (int i = 0; i < 6 * samples; ++i) frame.samples.push_back(1 + i / samples);
        for (int orientation = 1; orientation <= 8; ++orientation) {
            TIFF_Page page(frame);
            page.numbers[Orientation] = {orientation};
            std::vector<int> pixels = Pixels(Load(Files({page})).images.at(0));
            for (int& pixel : pixels) pixel &= 0xFF;
            EXPECT_EQ(pixels, upright[orientation - 1]) << orientation << " " << samples;
        }
    }
}

TEST(TIFF, Tags_Fill_The_Record_And_Private_Ones_Are_No_Fault) {
    TIFF_Page page(Noisy_Frame({4, 4}, 3));
    page.texts = {{270, "Liver"}, {271, "Acme"}, {306, "1998:07:04 13:05:09"}};
    page.numbers.insert({{282, {40, 1}}, {283, {20, 1}}, {296, {3}}, {33789, {1}}});
    page.numbers[Photometric] = {0};
    const Loaded loaded = Load(Files({page}));
    EXPECT_EQ(loaded.messages, "");
    const Image_Header& image = loaded.images.at(0);
    EXPECT_EQ(image.g1.image_comment + image.g4.manufacturer + image.g2.pix_photometric, "LiverAcmeMONOCHROME1");
    EXPECT_THAT((std::array{image.g1.spacing.x, image.g1.spacing.y}), ElementsAre(0.25, 0.5));
    EXPECT_THAT((std::array<int, 3>{image.g1.image_date.year, image.g1.image_date.day, image.g1.image_time.minute}),
                ElementsAre(1998, 4, 5));
}

TEST(TIFF, A_Siemens_Export_Is_Known_By_Its_Companions) {
    const File_Builder file = TIFF_File_Of({TIFF_Page(Noisy_Frame({4, 4}, 3))});
    const Loaded loaded = Load({{{"exam/x.tif", file}, {"exam/x.cal", "c"}, {"study.dat", "s"}}});
    EXPECT_EQ(loaded.format, Format_Code::Siemens_US);
    EXPECT_EQ(loaded.images.size(), 1U);
    EXPECT_EQ(Load({{{"exam/x.tif", file}, {"study.dat", "s"}}}).format, Format_Code::TIFF);
}

TEST(TIFF, Says_Why_It_Refuses_And_Prints_Nothing) {
    const Test_Frame frame = Noisy_Frame({20, 20}, 5);
    TIFF_Page garbled = TIFF_Tiled_Page(frame);
    garbled.parts[1][0] ^= 0xFF;
    TIFF_Page huge(frame);
    huge.numbers[Width] = huge.numbers[Length] = huge.numbers[278] = {40000};
    TIFF_Page wide(frame);
    wide.numbers[Width] = {70000};
    TIFF_Page unknown(frame);
    unknown.numbers[Compression] = {999};

    const std::pair<File_Set, const char*> cases[] = {
        {Files({garbled}), "ERROR: TIFF: Decoding error"}, {Files({huge}), "ends before the image does"},
        {Files({huge, huge}), "too small for its page 1"}, {Files({wide}), "Invalid image resolution"},
        {Files({unknown}), "Compression scheme 999"},
    };
    testing::internal::CaptureStderr();
    for (const auto& [set, reason] : cases) {
        const Loaded loaded = Load(set);
        EXPECT_EQ(loaded.images.size(), 0U) << reason;
        EXPECT_THAT(loaded.messages, HasSubstr(reason));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

/// The bytes of a little-endian file that its first page's header is: the file's own 8, the directory, and the values
/// that lie outside it.
std::vector<std::pair<size_t, size_t>> Header_Ranges(const Bytes& file) {
    constexpr size_t Type_Sizes[] = {0, 1, 1, 2, 4, 8};
    const uint32_t directory = file.u32(4);
    const uint16_t entries = file.u16(directory);
    std::vector<std::pair<size_t, size_t>> ranges = {{0, 8}, {directory, directory + 2 + 12 * entries + 4}};
    for (size_t at = directory + 2; at < directory + 2 + 12 * entries; at += 12) {
        const size_t size = file.u32(at + 4) * Type_Sizes[std::min<size_t>(file.u16(at + 2), 5)];
        if (size > 4) ranges.emplace_back(file.u32(at + 8), file.u32(at + 8) + size);
    }
    return ranges;
}

/// Moves a strip or tile of the first page, whose offsets are the values of `tag`.
File_Builder With_Part_At(File_Builder file, int tag, size_t index, size_t offset) {
    const Bytes bytes = file.bytes();
    const uint32_t directory = bytes.u32(4);
    for (size_t at = directory + 2; at < directory + 2 + 12 * size_t{bytes.u16(directory)}; at += 12) {
        if (bytes.u16(at) != tag) continue;
        const size_t value = bytes.u32(at + 4) == 1 ? at + 8 : bytes.u32(at + 8) + 4 * index;
        return file.i32(value, static_cast<int64_t>(offset));
    }
    ADD_FAILURE() << "no tag " << tag;
    return file;
}

TEST(TIFF, A_Strip_Or_Tile_On_The_Header_Directory_Or_Tag_Data_Is_Refused) {
    struct Case {
        TIFF_Page page;
        int tag;
        size_t part;  ///< the one moved
    };
    const Test_Frame grey = Noisy_Frame({18, 9}, 5);
    const Case cases[] = {
        {TIFF_Page(grey), 273, 0},                                           // read as it is stored
        {TIFF_Page(Noisy_Frame({18, 9, 1, 16, 16}, 5), Little, 4), 273, 1},  // offsets outside the directory
        {TIFF_Packed_Page(Noisy_Frame({18, 9, 1, 16, 12}, 5), 4), 273, 2},   // unpacked by the library
        {TIFF_Tiled_Page(grey), 324, 0},                                     // decoded by the library
        {TIFF_Tiled_Page(Noisy_Frame({18, 9, 3}, 5)), 324, 0},               // a picture in colour
    };
    for (const auto& [page, tag, part] : cases) {
        const File_Builder file = TIFF_File_Of({page});
        const auto header = Header_Ranges(file.bytes());
        const size_t size = page.parts[part].size();
        // Every position from the file's start to just past the header's last byte.
        size_t header_end = 0;
        for (const auto& range : header) header_end = std::max(header_end, range.second);
        for (size_t offset = 0; offset <= header_end + 2 && offset + size <= file.size(); ++offset) {
            const bool on_header = std::ranges::any_of(
                header, [&](const auto& range) { return offset < range.second && offset + size > range.first; });
            const Loaded loaded = Load({{{"scan.tif", With_Part_At(file, tag, part, offset)}}});
            SCOPED_TRACE(testing::Message() << "tag " << tag << ", part at " << offset);
            if (offset == 0) {
                Expect_Refused(loaded, "lies at offset 0, on the file's header");
            } else if (on_header) {
                Expect_Refused(loaded, "the header (bytes ");
            } else {
                EXPECT_THAT(loaded.messages, testing::Not(HasSubstr("header")));
            }
            if (tag == 273 && part == 0 && !on_header && offset != 0) {
                ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
                const auto stored = std::span(file.content()).subspan(offset, size);
                EXPECT_EQ(Pixels(loaded.images[0]), std::vector<int>(stored.begin(), stored.end()));
            }
        }
    }
}

}  // namespace
}  // namespace pelm::test
