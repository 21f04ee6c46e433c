#include "codecs/frame.h"

#include <charls/charls.h>
#include <gmock/gmock.h>

#include <numeric>
#include <random>

#include "codecs/deflate.h"
#include "support/file_builder.h"
#include "support/message_log.h"
#include "support/streams.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using Code = NEMA_Compression_Code;

constexpr Frame_Layout Grey_8{19, 11, 1, 8, 8};
constexpr Frame_Layout Grey_12{19, 11, 1, 16, 12};
constexpr Frame_Layout Grey_16{19, 11, 1, 16, 16};
constexpr Frame_Layout Colour_8{19, 11, 3, 8, 8};
constexpr Frame_Layout Colour_12{19, 11, 3, 16, 12};

/// The samples, or none. The buffer is of exactly the frame's size, so that the sanitizer sees any overrun.
std::vector<int> Decode(Code code, const Stream& stream, const Frame_Layout& layout,
                        std::string_view photometric = "RGB") {
    Stream pixels(layout.size(), 0xEE);
    if (!Decode_Frame({}, code, Bytes(stream), layout, photometric, pixels)) return {};
    std::vector<int> samples;
    for (Byte_Cursor in = Bytes(pixels).cursor(); !in.at_end();) {
        if (layout.bits_allocated == 8) samples.push_back(layout.is_signed ? in.i8() : in.u8());
        if (layout.bits_allocated == 16) samples.push_back(layout.is_signed ? in.i16() : in.u16());
        if (layout.bits_allocated == 32) samples.push_back(in.i32());
    }
    return samples;
}

int Largest_Difference(const std::vector<int>& a, const std::vector<int>& b) {
    int largest = a.size() == b.size() ? 0 : INT_MAX;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

Stream Patched(Stream stream, uint8_t marker, size_t offset, uint8_t value) {
    const uint8_t pattern[] = {0xFF, marker};
    std::search(stream.begin(), stream.end(), pattern, pattern + 2)[static_cast<ptrdiff_t>(offset)] = value;
    return stream;
}

struct Codec {
    const char* name;
    Code code;
    Stream (*encode)(const Test_Frame&);
};
constexpr Codec Lossless_Codecs[] = {
    {"RLE", Code::RLE, Encode_RLE},
    {"JPEG", Code::JPEG_14, [](const Test_Frame& frame) { return Encode_JPEG_Lossless(frame); }},
    {"JPEG by planes", Code::JPEG_14,
     [](const Test_Frame& frame) { return Encode_JPEG_Lossless(frame, {.interleaved = false}); }},
    {"JPEG-LS", Code::JPEG_LS_Lossless, [](const Test_Frame& frame) { return Encode_JPEG_LS(frame); }},
    {"JPEG-LS by planes", Code::JPEG_LS_Lossless, [](const Test_Frame& frame) { return Encode_JPEG_LS(frame, false); }},
    {"JPEG-2000", Code::JPEG_2000, [](const Test_Frame& frame) { return Encode_JPEG_2000(frame); }},
    {"JP2, mislabelled", Code::JPEG_1, [](const Test_Frame& frame) { return Encode_JPEG_2000(frame, true); }},
};
constexpr Codec DCT_Codec{"DCT", Code::JPEG_2_4, [](const Test_Frame& frame) { return Encode_JPEG_DCT(frame); }};

TEST(Frame, Lossless_Codecs_Give_Back_Every_Layout) {
    const Frame_Layout layouts[] = {Grey_8,
                                    Grey_16,
                                    Colour_8,
                                    Colour_12,
                                    {1, 1, 1},
                                    {5, 3, 1, 8, 2},
                                    {9, 4, 1, 8, 6, true},
                                    {9, 4, 1, 16, 13, true}};
    for (const Codec& codec : Lossless_Codecs) {
        for (const Frame_Layout& layout : layouts) {
            const Test_Frame frame = Noisy_Frame(layout, layout.bits_stored - 1);
            EXPECT_EQ(Decode(codec.code, codec.encode(frame), layout), frame.samples)
                << codec.name << " " << layout.bits_stored;
        }
    }
}

TEST(Frame, The_Header_Says_How_Wide_And_Whether_Signed) {
    const Test_Frame narrow{{3, 1, 1, 8, 8}, {1, 200, 255}};
    EXPECT_THAT(Decode(Code::JPEG_14, Encode_JPEG_Lossless(narrow), {3, 1, 1, 16, 16, true}), ElementsAre(1, 200, 255));

    const Test_Frame patterns{{3, 1, 1, 16, 13}, {1, 0x1000, 0x1FFF}};
    const Test_Frame numbers{{3, 1, 1, 16, 13, true}, {1, -4096, -1}};
    EXPECT_EQ(Decode(Code::JPEG_2000, Encode_JPEG_2000(patterns), numbers.layout), numbers.samples);
    EXPECT_EQ(Decode(Code::JPEG_2000, Encode_JPEG_2000(numbers), patterns.layout), patterns.samples);
    EXPECT_EQ(Decode(Code::JPEG_2000, Encode_JPEG_2000(numbers), {3, 1, 1, 16, 16, true}), numbers.samples);
}

// The bits above those stored carry nothing, and the top stored bit of signed samples is their sign.
TEST(Frame, Signed_Samples_Of_Every_Width_Are_Extended_From_Their_Top_Stored_Bit) {
    for (const uint16_t allocated : {8, 16, 32}) {
        const uint64_t word = allocated == 32 ? UINT32_MAX : (uint64_t{1} << allocated) - 1;
        for (uint16_t stored = 1; stored <= allocated; ++stored) {
            const uint64_t mask = (uint64_t{1} << stored) - 1;
            const int64_t half = int64_t{1} << (stored - 1);
            Test_Frame frame{{0, 1, 1, allocated, stored, true}, {}};
            std::vector<int> values;
            for (const int64_t value : {-half, -half + 1, int64_t{-1}, int64_t{0}, int64_t{1}, half - 2, half - 1}) {
                if (value < -half || value >= half) continue;
                const uint64_t pattern = (static_cast<uint64_t>(value) & mask) | (0xA5A5A5A5 & word & ~mask);
                frame.samples.push_back(static_cast<int>(static_cast<uint32_t>(pattern)));
                values.push_back(static_cast<int>(value));
            }
            frame.layout.columns = static_cast<uint16_t>(values.size());
            EXPECT_EQ(Decode(Code::RLE, Encode_RLE(frame), frame.layout), values) << allocated << " / " << stored;
        }
    }
}

TEST(Frame, YBR_Comes_Out_As_RGB_Exactly_Once) {
    const Test_Frame red{{1, 1, 3}, {76, 85, 255}};
    for (const Codec& codec : {Lossless_Codecs[0], Lossless_Codecs[1], Lossless_Codecs[3], DCT_Codec}) {
        EXPECT_THAT(Decode(codec.code, codec.encode(red), red.layout, "YBR_FULL_422"), ElementsAre(254, 0, 0))
            << codec.name;
        EXPECT_EQ(Decode(codec.code, codec.encode(red), red.layout, "RGB"), red.samples) << codec.name;
    }
    const Test_Frame deep{{1, 1, 3, 16, 12}, {1000, 2048, 3048}};
    EXPECT_THAT(Decode(Code::JPEG_2_4, Encode_JPEG_DCT(deep), deep.layout, "YBR_FULL"), ElementsAre(2402, 286, 1000));

    // The JPEG-2000 decoder has undone its own colour transform.
    EXPECT_EQ(Decode(Code::JPEG_2000, Encode_JPEG_2000(red), red.layout, "YBR_FULL"), red.samples);
}

TEST(Frame, Refuses_A_Stream_Of_Another_Size) {
    const Frame_Layout others[] = {{18, 11, 1, 16, 12}, {19, 12, 1, 16, 12}, Colour_12, Grey_8};
    for (const Codec& codec : {Lossless_Codecs[1], Lossless_Codecs[3], Lossless_Codecs[5], DCT_Codec}) {
        const Stream stream = codec.encode(Noisy_Frame(Grey_12, 4));
        for (const Frame_Layout& layout : others) {
            const Message_Log log;
            EXPECT_THAT(Decode(codec.code, stream, layout), ElementsAre());
            EXPECT_THAT(log.Text(), HasSubstr("is not that of the header"));
        }
    }
}

TEST(Frame, Cut_Or_Damaged_Streams_Give_A_Message_And_Print_Nothing) {
    std::vector<Codec> codecs(std::begin(Lossless_Codecs), std::end(Lossless_Codecs));
    codecs.push_back(DCT_Codec);
    std::minstd_rand random(1);
    testing::internal::CaptureStderr();
    for (const Codec& codec : codecs) {
        for (const Frame_Layout& layout : {Grey_12, Colour_8}) {
            SCOPED_TRACE(codec.name);
            const Stream whole = codec.encode(Noisy_Frame(layout, 6));
            for (size_t size = 0; size + 4 < whole.size(); size += 1 + size / 8) {
                const Message_Log log;
                EXPECT_THAT(Decode(codec.code, Stream(whole.data(), whole.data() + size), layout), ElementsAre())
                    << size;
                EXPECT_EQ(log.Count("ERROR"), 1) << size;
            }
            for (int round = 0; round < 40; ++round) {
                const Message_Log log;
                Stream damaged = whole;
                damaged[random() % std::min<size_t>(whole.size(), round % 2 ? 100 : SIZE_MAX)] ^= 1 << random() % 8;
                const bool refused = Decode(codec.code, damaged, layout).empty();
                EXPECT_EQ(log.Count("ERROR"), refused);
            }
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

/// Where the coded data of each tile-part of a code stream lies, but for its last byte.
std::vector<size_t> Coded_Data(const Stream& stream) {
    constexpr uint8_t SOT[] = {0xFF, 0x90}, SOD[] = {0xFF, 0x93};
    const auto number = [&](size_t at, size_t size) {
        return std::accumulate(&stream[at], &stream[at + size], size_t{0},
                               [](size_t sum, uint8_t byte) { return sum << 8 | byte; });
    };
    std::vector<size_t> places;
    auto at = static_cast<size_t>(std::search(stream.begin(), stream.end(), SOT, SOT + 2) - stream.begin());
    for (size_t end; at + 12 < stream.size() && number(at, 2) == 0xFF90; at = end) {
        end = at + number(at + 6, 4);
        const auto data = std::search(stream.begin() + static_cast<ptrdiff_t>(at), stream.end(), SOD, SOD + 2) + 2;
        for (auto place = static_cast<size_t>(data - stream.begin()); place + 1 < end; ++place) places.push_back(place);
    }
    return places;
}

TEST(JPEG_2000, High_Throughput_Streams_Give_Back_The_Frames_They_Were_Written_From) {
    for (const Written_Stream& written : High_Throughput_Streams()) {
        EXPECT_EQ(Decode(Code::JPEG_2000, written.stream, written.frame.layout), written.frame.samples) << written.name;
    }
}

// The library asserts, and so ends the program, on some of these: a byte FF that starts the MEL segment of a
// high-throughput code block must be followed by one of at most 8F. No coded data holds such a pair.
TEST(JPEG_2000, Refuses_A_Marker_Code_Anywhere_In_High_Throughput_Coded_Data) {
    for (const Written_Stream& written : High_Throughput_Streams()) {
        const Stream& whole = written.stream;
        for (size_t at : Coded_Data(whole)) {
            Stream damaged = whole;
            damaged[at] = 0xFF;
            damaged[at + 1] = static_cast<uint8_t>(0x93 + at % 0x6D);  // not SOP or EPH
            const Message_Log log;
            EXPECT_THAT(Decode(Code::JPEG_2000, damaged, written.frame.layout), ElementsAre()) << at;
            EXPECT_THAT(log.Text(), HasSubstr("a marker code inside the coded data")) << written.name << " " << at;
        }
    }
    // Other code blocks are the library's to judge.
    const Frame_Layout layout = High_Throughput_Streams()[0].frame.layout;
    Stream other = Encode_JPEG_2000(Noisy_Frame(layout, 6));
    other[other.size() - 10] = 0xFF;
    other[other.size() - 9] = 0xA0;
    const Message_Log log;
    static_cast<void>(Decode(Code::JPEG_2000, other, layout));
    EXPECT_THAT(log.Text(), Not(HasSubstr("marker code")));
}

/// The samples that the reference decoder writes from `stream`, and whether it gave no error.
std::pair<std::vector<int>, bool> Reference_Samples(const Stream& stream, const Frame_Layout& layout) {
    constexpr auto Clean = charls_jpegls_errc::success;
    Stream out(layout.size(), 0xEE);
    charls_jpegls_decoder* const decoder = charls_jpegls_decoder_create();
    charls_interleave_mode interleave{};
    const bool clean = charls_jpegls_decoder_set_source_buffer(decoder, stream.data(), stream.size()) == Clean &&
                       charls_jpegls_decoder_read_header(decoder) == Clean &&
                       charls_jpegls_decoder_get_interleave_mode(decoder, &interleave) == Clean &&
                       charls_jpegls_decoder_decode_to_buffer(decoder, out.data(), out.size(), 0) == Clean;
    charls_jpegls_decoder_destroy(decoder);
    const size_t size = layout.sample_size(), count = layout.pixel_count();
    std::vector<int> samples(out.size() / size);
    for (size_t i = 0; i < samples.size(); ++i) {
        const size_t at =
            interleave == charls_interleave_mode::none ? i % layout.samples * count + i / layout.samples : i;
        samples[i] = size == 1 ? out[at] : out[2 * at] | out[2 * at + 1] << 8;
    }
    return {samples, clean};
}

/// The samples of `stream` once at most three bytes just before its end marker are dropped, when that leaves a whole
/// scan: one that decodes without an error and reads nothing after its last byte (bits of ones put there change
/// nothing; the reference decoder reads zeros past the end of a scan without a word). Else none.
std::vector<int> Whole_Scan_Samples(const Stream& stream, const Frame_Layout& layout) {
    for (size_t dropped = 0; dropped <= 3 && dropped + 2 <= stream.size(); ++dropped) {
        Stream shorter = stream;
        const auto end = shorter.erase(shorter.end() - 2 - static_cast<ptrdiff_t>(dropped), shorter.end() - 2);
        const auto [samples, clean] = Reference_Samples(shorter, layout);
        if (!clean) continue;
        Stream probe = shorter;
        const bool after_ff = end != shorter.begin() && end[-1] == 0xFF;
        probe.insert(probe.begin() + (end - shorter.begin()), {0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F});
        if (!after_ff) probe.erase(probe.begin() + (end - shorter.begin()));
        if (Reference_Samples(probe, layout).first == samples) return samples;
    }
    return {};
}

Stream Cut_Then(const Stream& stream, size_t cut, std::initializer_list<uint8_t> trailer) {
    Stream cut_short(stream.begin(), stream.end() - static_cast<ptrdiff_t>(cut));
    cut_short.insert(cut_short.end(), trailer);
    return cut_short;
}

TEST(JPEG_LS, Keeps_A_Frame_Only_When_Its_Scan_Is_Whole) {
    constexpr const char* Skipped = "stray bytes before the end marker were skipped";
    const struct {
        const char* name;
        Frame_Layout layout;
        bool interleaved;
    } kinds[] = {{"grey", Grey_12, true}, {"colour by pixels", Colour_8, true}, {"colour by planes", Colour_8, false}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const Test_Frame frame = Noisy_Frame(kind.layout, 6);
        const Stream whole = Encode_JPEG_LS(frame, kind.interleaved);
        const Stream scans(whole.begin(), whole.end() - 2);
        const auto ended = [&](std::initializer_list<uint8_t> trailer) {
            Stream stream = scans;
            stream.insert(stream.end(), trailer);
            return stream;
        };

        // What encoders and scanners leave after a whole image, and what they leave out.
        const struct {
            Stream stream;
            const char* message;  ///< nullptr: kept with the warning
        } trailers[] = {
            {ended({0x00, 0xFF, 0xD9}), nullptr},
            {ended({0x12, 0x34, 0x56, 0xFF, 0xD9}), nullptr},
            {ended({0xFF, 0x80, 0xFF, 0xD9}), nullptr},  // a stray byte after the fill byte of odd lengths
            {ended({0xFF, 0xD8, 0xFF, 0xD9}), nullptr},
            {ended({0xFF, 0xD9, 0x00}), nullptr},
            {ended({0x12, 0x34, 0x56, 0x78, 0xFF, 0xD9}), "ERROR"},
            {ended({0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xD9}), "ERROR"},
            {ended({}), "the scan is whole, but the end marker is missing"},
            {ended({0x00}), "the scan is whole, but the end marker is missing"},
            {Stream(scans.begin(), scans.end() - 9), "the stream ends before the image does"},
        };
        for (const auto& trailer : trailers) {
            const Message_Log log;
            const std::vector<int> shown = Decode(Code::JPEG_LS_Lossless, trailer.stream, kind.layout);
            if (trailer.message) {
                EXPECT_THAT(shown, ElementsAre()) << trailer.message;
                EXPECT_EQ(log.Count("ERROR"), 1) << trailer.message;
                EXPECT_THAT(log.Text(), HasSubstr(trailer.message));
            } else if (trailer.stream.back() == 0xD9 || trailer.stream.end()[-2] != 0xD9) {
                EXPECT_EQ(shown, frame.samples) << trailer.stream.size();
                EXPECT_EQ(log.Count("ERROR"), 0);
                EXPECT_THAT(log.Text(), HasSubstr(Skipped));
            } else {  // bytes after the end marker are not part of the image
                EXPECT_EQ(shown, frame.samples);
                EXPECT_EQ(log.Text(), "");
            }
        }

        // A bit flipped at every byte, and a byte put in at every place: a frame is kept only as a whole scan,
        // followed by at most three bytes, reads without a word; and stray bytes just before the end marker are
        // the only change that it keeps with the warning.
        std::vector<Stream> damaged;
        for (size_t at = 0; at < scans.size(); ++at) {
            damaged.push_back(whole);
            damaged.back()[at] ^= 1 << at % 8;
            damaged.push_back(whole);
            damaged.back().insert(damaged.back().begin() + static_cast<ptrdiff_t>(at), at % 2 ? 0x00 : 0xFF);
        }
        for (const Stream& stream : damaged) {
            const Message_Log log;
            const std::vector<int> shown = Decode(Code::JPEG_LS_Lossless, stream, kind.layout);
            if (shown.empty()) {
                EXPECT_EQ(log.Count("ERROR"), 1);
            } else {
                EXPECT_EQ(shown, Whole_Scan_Samples(stream, kind.layout));
                EXPECT_EQ(log.Count("ERROR"), 0);
            }
        }
        // The decoder reads zeros where a scan cut short lacks its last bytes, and may not see a few bytes left
        // unread; a stray byte after such a scan must not let it pass as whole.
        for (size_t cut = 2; cut < 10; ++cut) {
            for (const auto trailer : {std::initializer_list<uint8_t>{0x00, 0xFF, 0xD9}, {0xFF, 0x80, 0xFF, 0xD9}}) {
                const Message_Log log;
                EXPECT_THAT(Decode(Code::JPEG_LS_Lossless, Cut_Then(scans, cut, trailer), kind.layout), ElementsAre())
                    << cut;
                EXPECT_EQ(log.Count("ERROR"), 1);
            }
        }
        for (size_t count = 1; count <= 3; ++count) {
            Stream stream = whole;
            stream.insert(stream.end() - 2, count, 0x00);
            const Message_Log log;
            EXPECT_EQ(Decode(Code::JPEG_LS_Lossless, stream, kind.layout), frame.samples) << count;
            EXPECT_THAT(log.Text(), HasSubstr(Skipped));
        }
        if (!kind.interleaved) {  // a stray byte between scans leaves a later scan unread
            Stream stream = whole;
            const uint8_t scan[] = {0xFF, 0xDA};
            const auto second = std::search(std::search(stream.begin(), stream.end(), scan, scan + 2) + 2, stream.end(),
                                            scan, scan + 2);
            stream.insert(second, 0x00);
            const Message_Log log;
            EXPECT_THAT(Decode(Code::JPEG_LS_Lossless, stream, kind.layout), ElementsAre());
            EXPECT_EQ(log.Count("ERROR"), 1);
        }
    }
}

TEST(RLE, Reads_Long_And_Short_Runs_No_Operations_And_Surplus) {
    Test_Frame frame = Noisy_Frame({300, 9, 1, 32, 30}, 9);
    std::fill_n(frame.samples.begin() + 310, 200, -7);
    frame.layout.bits_stored = 32;
    EXPECT_EQ(Decode(Code::RLE, Encode_RLE(frame), frame.layout), frame.samples);

    for (const size_t padding : {0, 200}) {  // both the careful loop and the fast one
        auto stream = File_Builder().i32(0, 1).i32(4, 64).raw(64, {0x80, 1, 7, 8, 0x80, 0xFE, 9, 0x81, 5});
        stream.resize(stream.size() + padding);
        EXPECT_THAT(Decode(Code::RLE, stream.content(), {3, 2}), ElementsAre(7, 8, 9, 9, 9, 5));
    }
}

TEST(Lossless_JPEG, Reads_Every_Predictor_With_Restarts_And_Point_Transform) {
    for (int predictor = 1; predictor <= 7; ++predictor) {
        for (const Frame_Layout& layout : {Grey_16, Colour_12}) {
            Test_Frame frame = Noisy_Frame(layout, layout.bits_stored);
            EXPECT_EQ(Decode(Code::JPEG_14, Encode_JPEG_Lossless(frame, {predictor}), layout), frame.samples);

            const Stream stream = Encode_JPEG_Lossless(frame, {predictor, 3, (1 + predictor % 3) * layout.columns});
            for (int& sample : frame.samples) sample &= ~7;
            EXPECT_EQ(Decode(Code::JPEG_14, stream, layout), frame.samples) << predictor;
        }
    }
}

TEST(Lossless_JPEG, Reads_A_Difference_Of_Every_Size) {
    Test_Frame frame{{34, 1, 1, 16, 16}};
    for (int size = 0; size <= 16; ++size) frame.samples.insert(frame.samples.end(), {0, (1 << size) / 2});
    EXPECT_EQ(Decode(Code::JPEG_14, Encode_JPEG_Lossless(frame), frame.layout), frame.samples);
}

TEST(DCT_JPEG, Twelve_Bits_Decode_Like_Eight) {
    const JPEG_Options layouts[] = {{}, {.restart_interval = 2}, {.restart_interval = 1, .interleaved = false}};
    for (const Frame_Layout& layout : {Grey_8, Grey_12, Colour_8, Colour_12}) {
        for (const JPEG_Options& options : layouts) {
            for (const int noise_bits : {0, 7}) {
                const Test_Frame frame = Noisy_Frame(layout, noise_bits);
                const auto samples = Decode(Code::JPEG_2_4, Encode_JPEG_DCT(frame, options), layout);
                EXPECT_LE(Largest_Difference(samples, frame.samples), 2) << layout.bits_stored;
            }
        }
    }
}

TEST(DCT_JPEG, Spreads_Subsampled_Components) {
    const Test_Frame frame = Noisy_Frame(Colour_12, 7);
    Test_Frame spread{Colour_12};
    for (size_t i = 0; i < frame.layout.pixel_count(); ++i) {
        const size_t x = i % 19, y = i / 19;
        spread.samples.insert(spread.samples.end(),
                              {frame.At(x, y, 0), frame.At(x & ~1, y & ~1, 1), frame.At(x & ~1, y & ~1, 2)});
    }
    const std::vector<int> expected = Decode(Code::RLE, Encode_RLE(spread), Colour_12, "YBR_FULL");
    for (const bool interleaved : {true, false}) {
        const Stream stream = Encode_JPEG_DCT(frame, {.interleaved = interleaved, .first_sampling = 2});
        EXPECT_LE(Largest_Difference(Decode(Code::JPEG_2_4, stream, Colour_12), expected), 5);
    }
}

TEST(JPEG, Subsampled_Colour_Is_YBR_Whatever_The_Header_Says) {
    constexpr Frame_Layout Layout{2, 2, 3};
    const Test_Frame red{Layout, {76, 85, 255, 76, 85, 255, 76, 85, 255, 76, 85, 255}};
    const std::vector<int> expected = {254, 0, 0, 254, 0, 0, 254, 0, 0, 254, 0, 0};
    for (const Stream& stream : {Encode_JPEG_DCT(red, {.first_sampling = 2}), Encode_JPEG_2000(red, false, 2)}) {
        EXPECT_LE(Largest_Difference(Decode(Code::JPEG_1, stream, Layout, "RGB"), expected), 1);
    }
}

TEST(DCT_JPEG, Needs_No_End_Marker) {
    for (const Frame_Layout& layout : {Grey_8, Grey_12}) {
        const Stream stream = Encode_JPEG_DCT(Noisy_Frame(layout, 5));
        EXPECT_EQ(Decode(Code::JPEG_1, Stream(stream.begin(), stream.end() - 2), layout),
                  Decode(Code::JPEG_1, stream, layout));
    }
}

TEST(JPEG, Says_Why_It_Refuses) {
    const Stream DCT = Encode_JPEG_DCT(Noisy_Frame(Grey_12, 4));
    const Stream lossless = Encode_JPEG_Lossless(Noisy_Frame(Grey_12, 4), {.restart_interval = 19});
    const std::pair<Stream, const char*> cases[] = {
        {Patched(DCT, 0xC1, 1, 0xC2), "12-bit progressive JPEG is not supported"},
        {Patched(DCT, 0xC1, 1, 0xC9), "12-bit arithmetic-coded JPEG is not supported"},
        {Patched(DCT, 0xC1, 1, 0xC5), "Hierarchical JPEG is not supported"},
        {Patched(DCT, 0xC1, 1, 0xDE), "Hierarchical JPEG is not supported"},
        {Patched(DCT, 0xC1, 12, 1), "a missing table"},
        {Patched(Encode_JPEG_2000(Noisy_Frame(Colour_12, 4)), 0x51, 43, 7), "components of different depths"},
        {Patched(lossless, 0xC4, 5, 3), "bad Huffman table"},
        {Patched(lossless, 0xDA, 6, 0x10), "a Huffman table is missing"},
        {Patched(lossless, 0xDA, 7, 8), "bad predictor"},
        {Patched(lossless, 0xDA, 9, 12), "bad point transform"},
        {Patched(lossless, 0xDD, 5, 18), "a restart interval ends inside a row"},
        {Patched(lossless, 0xD1, 1, 0xD2), "a restart marker is missing"},
    };
    for (const auto& [stream, reason] : cases) {
        const Message_Log log;
        EXPECT_THAT(Decode(Code::JPEG_14, stream, Grey_12), ElementsAre());
        EXPECT_THAT(log.Text(), HasSubstr(reason));
    }
}

TEST(Transfer_Syntax, Is_Found_Through_Its_Padding) {
    using namespace std::string_view_literals;
    EXPECT_EQ(To_Number(Transfer_Syntax_Find("1.2.840.10008.1.2.4.70")->compression), 19);
    EXPECT_EQ(Transfer_Syntax_Find("1.2.840.10008.1.2.2\0"sv)->order, Byte_Order::Big);
    EXPECT_FALSE(Transfer_Syntax_Find("1.2.840.10008.1.2 ")->explicit_VR);
    EXPECT_EQ(Transfer_Syntax_Find("1.2.840.10008.1.2.4"), nullptr);
}

TEST(Deflate, Inflates_Up_To_Its_Limit_And_No_Further) {
    Stream plain(100'000);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i / 999);
    const auto inflates = [&](const std::optional<Buffer>& result) {
        return result && std::ranges::equal(result->samples(), plain);
    };
    const Message_Log log;
    EXPECT_TRUE(inflates(Deflate_Decompress({}, Bytes(Encode_Deflate(plain, Deflate_Wrapper::None)))));
    EXPECT_TRUE(inflates(Deflate_Decompress({}, Bytes(Encode_Deflate(plain, Deflate_Wrapper::Zlib)))));
    Stream member = Encode_Deflate(plain, Deflate_Wrapper::Gzip);
    EXPECT_TRUE(inflates(GZIP_Decompress(Bytes(member), 100'000)));
    EXPECT_EQ(log.Text(), "");

    EXPECT_FALSE(GZIP_Decompress(Bytes(member), 99'999));
    EXPECT_FALSE(GZIP_Decompress(Bytes(member).sub(0, 100)));
    member[member.size() - 6] ^= 1;
    EXPECT_FALSE(GZIP_Decompress(Bytes(member)));
    EXPECT_THAT(log.Text(), testing::ContainsRegex("more than 99999 bytes.*cut off.*incorrect data check"));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(GZIP_Decompress(Bytes(plain)));
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("no signature"));
}

}  // namespace
}  // namespace pelm::test
