#include "viewer/load_progress.h"

#include <gmock/gmock.h>

#include <cmath>

#include "convert/load.h"
#include "convert/records.h"
#include "foundation/parallel.h"
#include "support/dicom_builder.h"
#include "support/formats/bruker_varian_files.h"
#include "support/scoped.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace pelm::test {
namespace {

// One script of what a load tells, with what it must show after each call.
TEST(Load_Progress, Shares_The_File_Among_Its_Images_And_A_Record_Among_Its_Steps) {
    Load_Progress progress;
    const auto shows = [&](double expected) {
        ASSERT_TRUE(progress.Fraction());
        EXPECT_NEAR(*progress.Fraction(), expected, 1e-6);
    };
    // A header read may run loops of its own before the file's images are known.
    progress.Range(4);
    progress.Step(4);
    EXPECT_FALSE(progress.Fraction());

    // Records of 10, 1 and 5 images.
    progress.Images(0, 10, 16);
    shows(0);
    progress.Step(3);  // not of a stated loop
    shows(0);
    progress.Range(10);
    progress.Step(5);
    shows(5.0 / 16);
    progress.Step(0.5F);
    shows(5.5 / 16);
    progress.Step(20);  // the steps after the loop stay within the record's share
    shows(10.0 / 16);
    progress.Range(10);  // a second loop of the same read shows nothing less
    progress.Step(2);
    shows(10.0 / 16);

    progress.Images(10, 1, 16);  // a read without a stated loop
    progress.Step(7);
    shows(10.0 / 16);
    progress.Images(11, 5, 16);
    shows(11.0 / 16);
    progress.Range(5);
    progress.Step(2);
    shows(13.0 / 16);

    progress.Images(16, 2, 16);  // more than the header gave
    progress.Range(1);
    progress.Step(1);
    shows(1);

    progress.Restart();
    EXPECT_FALSE(progress.Fraction());
    progress.Images(0, 3, 3);
    progress.Range(0);  // a loop of no steps
    progress.Step(1);
    shows(0);
}

/// The distinct fractions, in order, that a load through the pipeline shows at each call of the hooks.
class Load_Progress_Of_Files : public testing::Test {
protected:
    static std::vector<double> Shown(const std::function<void()>& load) {
        progress.Restart();
        seen.clear();
        const Scoped step(Progress_Hook, [](float steps) { Note(&Load_Progress::Step, steps); });
        const Scoped range(Progress_Range_Hook, [](int steps) { Note(&Load_Progress::Range, steps); });
        const Scoped images(Progress_Images_Hook, [](int64_t before, int64_t reading, int64_t total) {
            progress.Images(before, reading, total);
            Note_Fraction();
        });
        load();
        return seen;
    }

    template <class Call, class Argument>
    static void Note(Call call, Argument argument) {
        (progress.*call)(argument);
        Note_Fraction();
    }
    static void Note_Fraction() {
        if (const auto fraction = progress.Fraction(); fraction && (seen.empty() || *fraction != seen.back())) {
            seen.push_back(*fraction);
        }
    }

    static std::vector<double> Steps_Of(int count) {
        std::vector<double> steps;
        for (int step = 0; step <= count; ++step) steps.push_back(std::floor(1e6 * step / count) / 1e6);
        return steps;
    }

    static inline Load_Progress progress;
    static inline std::vector<double> seen;
    Message_Log log_;
};

// A compressed file moves a frame at a time, on one thread and on many, up to the images that there is room for.
TEST_F(Load_Progress_Of_Files, A_Frame_Loop_Moves_A_Frame_At_A_Time) {
    const Temp_Dir folder;
    const Frame_Layout layout = {4, 3, 1, 16, 12, true};
    for (const int frames : {1, 3, 40}) {
        std::vector<DICOM_Builder::Byte_Run> streams;
        for (int frame = 0; frame < frames; ++frame) {
            streams.push_back(Encode_RLE(Noisy_Frame(layout, 4, static_cast<unsigned>(frame + 1))));
        }
        const std::string path =
            folder.Write("rle" + std::to_string(frames),
                         DICOM_Image(4, 3, frames).bits(16, 12, true).fragments(streams).File(Syntax::RLE).content());
        for (const size_t threads : {1, 4}) {
            for (const int room : {8000, 2}) {
                SCOPED_TRACE(testing::Message() << frames << " frames on " << threads << " threads, room " << room);
                Set_Pool_Threads(threads);
                size_t loaded = 0;
                const auto shown =
                    Shown([&] { loaded = Image_Load_File(Main_Window, path, {.room = room}).images.size(); });
                ASSERT_EQ(loaded, static_cast<size_t>(std::min(frames, room))) << log_.Text();
                EXPECT_THAT(shown, testing::Pointwise(testing::DoubleNear(1e-6), Steps_Of(std::min(frames, room))));
            }
        }
    }
    Set_Pool_Threads(0);
}

// Each record takes the share of its images, whether its read states a loop or not.
TEST_F(Load_Progress_Of_Files, Records_Take_The_Share_Of_Their_Images) {
    const auto frames = [](int first, uint16_t count) {
        Image_Header ima = Plain_Record(File_Builder().words(0, {0, 1, 2, 3, 4, 5}), {1, 1, count, 1});
        ima.ima_offset = 2 * first;
        return Post_Processed(ima);
    };
    Image_Header no_pixels = frames(2, 1);
    no_pixels.format = Without_Pixels(no_pixels.format);
    const auto shown = [&](const Image_Header& second, int room) {
        return Shown([&] { Image_Load_Records(Main_Window, {frames(0, 2), second, frames(3, 3)}, room); });
    };
    // One chunk for each record: the record is read as its step comes.
    EXPECT_THAT(shown(frames(2, 1), 8000), testing::Pointwise(testing::DoubleNear(1e-6), {0.0, 2.0 / 6, 3.0 / 6, 1.0}));
    EXPECT_THAT(shown(frames(2, 1), 4), testing::Pointwise(testing::DoubleNear(1e-6), {0.0, 2.0 / 4, 3.0 / 4, 1.0}));
    EXPECT_THAT(shown(no_pixels, 8000), testing::Pointwise(testing::DoubleNear(1e-6), {0.0, 2.0 / 6, 3.0 / 6, 1.0}));
}

// A reader that reads the pixels in its header read, before the pipeline's own loop, shows its progress there.
TEST_F(Load_Progress_Of_Files, A_Reader_That_Reads_Its_Own_Pixels_Shows_Them_Read) {
    const Temp_Dir folder;
    for (const int images : {1, 3, 7}) {
        SCOPED_TRACE(testing::Message() << images << " images");
        const std::string depth = "##$IM_SIZ=" + std::to_string(images) + "\n";
        const File_Set files = Bruker_Scan{.d3proc = depth, .stored_images = images}.Files();
        const std::string path = files.Write(folder);
        size_t loaded = 0;
        const auto shown = Shown([&] { loaded = Image_Load_File(Main_Window, path).images.size(); });
        ASSERT_EQ(loaded, static_cast<size_t>(images)) << log_.Text();
        EXPECT_THAT(shown, testing::Pointwise(testing::DoubleNear(1e-6), Steps_Of(images)));
    }
}

// Plain pixels move a megabyte at a time, or a frame at a time where each frame has its offset.
TEST_F(Load_Progress_Of_Files, Plain_Pixels_Move_As_They_Are_Read) {
    const struct {
        uint16_t columns, rows, frames;
        bool by_frame;
        int steps;  ///< megabytes, or frames
    } cases[] = {
        {1024, 1024, 1, false, 1}, {1024, 1025, 1, false, 2}, {2048, 1536, 1, false, 3},
        {512, 512, 8, false, 2},   {2, 1, 5, true, 5},
    };
    for (const auto& [columns, rows, frames, by_frame, steps] : cases) {
        SCOPED_TRACE(testing::Message() << columns << " x " << rows << " x " << frames);
        const int size = columns * rows * frames;
        Image_Header ima = Plain_Record(File_Builder().u8(size - 1, 0), {columns, rows, frames, 1}, 8);
        if (by_frame) {
            for (int frame = 0; frame < frames; ++frame) ima.ima_offset_vect.push_back(frame * columns * rows);
        }
        const auto shown = Shown([&] { Image_Load_Records(Main_Window, {Post_Processed(ima)}); });
        EXPECT_THAT(shown, testing::Pointwise(testing::DoubleNear(1e-6), Steps_Of(steps)));
    }
}

}  // namespace
}  // namespace pelm::test
