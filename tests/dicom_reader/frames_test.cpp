// Frames that decode side by side give what they give one after another.

#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <regex>

#include "convert/file_records.h"
#include "convert/image_read.h"
#include "foundation/parallel.h"
#include "image/pixels.h"
#include "support/formats/dicom_files.h"
#include "support/message_log.h"
#include "support/scoped.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace pelm::test {
namespace {

using testing::HasSubstr;

constexpr int Frame_Count = 9;

struct Syntax_Case {
    const char* name;
    std::string_view syntax;
    Frame_Layout layout;
    Stream (*encode)(const Test_Frame&);
};
const Syntax_Case Syntaxes[] = {
    {"RLE", Syntax::RLE, {23, 17, 1, 16, 16}, Encode_RLE},
    {"RLE colour", Syntax::RLE, {23, 17, 3, 8, 8}, Encode_RLE},
    {"lossless JPEG",
     Syntax::JPEG_Lossless,
     {23, 17, 1, 16, 16},
     [](const Test_Frame& frame) { return Encode_JPEG_Lossless(frame); }},
    {"12-bit JPEG",
     Syntax::JPEG_Extended,
     {23, 17, 1, 16, 12},
     [](const Test_Frame& frame) { return Encode_JPEG_DCT(frame); }},
    {"8-bit JPEG",
     Syntax::JPEG_Baseline,
     {23, 17, 3, 8, 8},
     [](const Test_Frame& frame) { return Encode_JPEG_DCT(frame); }},
    {"JPEG-LS", Syntax::JPEG_LS, {23, 17, 1, 16, 16}, [](const Test_Frame& frame) { return Encode_JPEG_LS(frame); }},
    {"JPEG-2000",
     Syntax::JPEG_2000,
     {23, 17, 1, 16, 16},
     [](const Test_Frame& frame) { return Encode_JPEG_2000(frame); }},
    {"HTJ2K",
     "1.2.840.10008.1.2.4.201",
     {23, 17, 1, 16, 12},
     [](const Test_Frame& frame) { return Encode_JPEG_2000(frame); }},
};

/// What a load gives with the pool of that size.
struct Outcome {
    std::vector<int> pixels;  ///< of all images; a colour as 0xBBGGRR
    std::string messages;
    size_t images = 0;
};

Outcome Load_With(size_t threads, const File_Set& file) {
    Set_Pool_Threads(threads);
    const Loaded loaded = Load(file);
    Set_Pool_Threads(0);
    // Each load writes the file into a folder of its own.
    static const std::regex folder("pelmarinth-[A-Za-z0-9]+");
    Outcome outcome{.messages = std::regex_replace(loaded.messages, folder, "pelmarinth-"),
                    .images = loaded.images.size()};
    for (const Image_Header& ima : loaded.images) {
        for (const int pixel : Pixels(ima))
            outcome.pixels.push_back(Is_Colour(ima.g2.pix_type) ? pixel & 0xFFFFFF : pixel);
    }
    return outcome;
}

std::vector<Stream> Frames_Of(const Syntax_Case& syntax) {
    std::vector<Stream> frames;
    for (unsigned i = 0; i < Frame_Count; ++i) frames.push_back(syntax.encode(Noisy_Frame(syntax.layout, 6, i + 1)));
    return frames;
}

File_Set File_Of(const Syntax_Case& syntax, const std::vector<Stream>& frames) {
    return DICOM_Files(DICOM_Header_For(syntax.layout, Frame_Count).fragments(frames).File(syntax.syntax));
}

TEST(DICOM_Frames, Decode_The_Same_On_One_Thread_And_On_Many) {
    for (const Syntax_Case& syntax : Syntaxes) {
        const File_Set file = File_Of(syntax, Frames_Of(syntax));
        const Outcome alone = Load_With(1, file);
        EXPECT_EQ(alone.images, size_t{Frame_Count}) << syntax.name << alone.messages;
        for (const size_t threads : {2, 8}) {
            const Outcome shared = Load_With(threads, file);
            EXPECT_EQ(shared.pixels, alone.pixels) << syntax.name << " on " << threads;
            EXPECT_EQ(shared.messages, alone.messages) << syntax.name << " on " << threads;
        }
    }
}

TEST(DICOM_Frames, The_First_Damaged_Frame_Is_The_One_Reported) {
    const Scoped trace(Trace_Level, 9);  // so that every frame's own lines are compared too
    for (const Syntax_Case& syntax : Syntaxes) {
        std::vector<Stream> frames = Frames_Of(syntax);
        frames[3].resize(frames[3].size() / 2);
        frames[6].resize(4);
        const File_Set file = File_Of(syntax, frames);
        const Outcome alone = Load_With(1, file);
        EXPECT_EQ(alone.images, 0U) << syntax.name;
        EXPECT_THAT(alone.messages, HasSubstr("ERROR")) << syntax.name;
        for (const size_t threads : {2, 8}) {
            const Outcome shared = Load_With(threads, file);
            EXPECT_EQ(shared.images, 0U) << syntax.name << " on " << threads;
            EXPECT_EQ(shared.messages, alone.messages) << syntax.name << " on " << threads;
        }
    }
}

TEST(DICOM_Frames, A_Damaged_Middle_Frame_Shows_The_Same_On_One_Thread_And_On_Many) {
    const Scoped trace(Trace_Level, 9);
    // Some decoders keep what they could of a damaged frame, some of them without a word.
    const struct {
        const char* name;
        void (*damage)(Stream&);
        std::string_view only_syntax;
        const char* message;
    } damages[] = {
        {"a stray byte before the end", [](Stream& frame) { frame.insert(frame.end() - 2, 0x00); }, Syntax::JPEG_LS,
         "stray bytes before the end marker were skipped"},
        {"too short", [](Stream& frame) { frame.resize(4); }, {}, "ERROR"},
        {"cut short by a few bytes", [](Stream& frame) { frame.resize(frame.size() - 5); }, {}, nullptr},
        {"its second half lost",
         [](Stream& frame) { std::fill(frame.begin() + frame.size() / 2, frame.end(), 0); },
         {},
         nullptr},
    };
    for (const Syntax_Case& syntax : Syntaxes) {
        for (const auto& damage : damages) {
            if (!damage.only_syntax.empty() && damage.only_syntax != syntax.syntax) continue;
            SCOPED_TRACE(testing::Message() << syntax.name << ", " << damage.name);
            std::vector<Stream> frames = Frames_Of(syntax);
            damage.damage(frames[Frame_Count / 2]);
            const File_Set file = File_Of(syntax, frames);
            const Outcome alone = Load_With(1, file);
            if (damage.message) {
                EXPECT_THAT(alone.messages, HasSubstr(damage.message));
            }
            if (!damage.only_syntax.empty()) {
                EXPECT_EQ(alone.images, size_t{Frame_Count});
            }
            for (const size_t threads : {2, 8}) {
                const Outcome shared = Load_With(threads, file);
                EXPECT_EQ(shared.images, alone.images) << threads;
                EXPECT_EQ(shared.pixels, alone.pixels) << threads;
                EXPECT_EQ(shared.messages, alone.messages) << threads;
            }
        }
    }
}

TEST(DICOM_Frames, A_File_Cut_Short_After_Its_Header_Says_So_For_The_First_Frame_Lost_On_Any_Thread_Count) {
    for (const Syntax_Case& syntax : Syntaxes) {
        SCOPED_TRACE(syntax.name);
        const std::vector<Stream> frames = Frames_Of(syntax);
        const std::vector<uint8_t> content =
            DICOM_Header_For(syntax.layout, Frame_Count).fragments(frames).File(syntax.syntax).content();
        const auto lost = std::ranges::search(content, frames[5]).begin();
        ASSERT_NE(lost, content.end());
        const auto cut = (lost - content.begin()) + std::ssize(frames[5]) / 2;

        const Temp_Dir folder;
        std::string alone;
        for (const size_t threads : {1, 2, 7, 16}) {
            const std::string path = folder.Write("cut", content);
            Header_List list = Pelm_Image_Header_Read(Main_Window, path);
            ASSERT_EQ(list.size(), 1U);
            ASSERT_EQ(truncate(path.c_str(), cut), 0);
            Set_Pool_Threads(threads);
            const Message_Log log;
            EXPECT_FALSE(Pelm_Image_Get_Image(Main_Window, list.front()));
            Set_Pool_Threads(0);
            // A fragment is padded to an even length.
            const std::string wanted = std::to_string(cut - (lost - content.begin())) + " /vs/ " +
                                       std::to_string((frames[5].size() + 1) & ~size_t{1});
            EXPECT_EQ(log.Count("End of File while reading: (" + wanted + ")"), 1) << log.Text();
            if (threads == 1) alone = log.Text();
            EXPECT_EQ(log.Text(), alone) << threads;
        }
    }
}

}  // namespace
}  // namespace pelm::test
