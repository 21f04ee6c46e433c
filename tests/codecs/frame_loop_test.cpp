#include <gmock/gmock.h>

#include <algorithm>

#include "codecs/frame.h"
#include "foundation/parallel.h"
#include "image/reader.h"
#include "support/scoped.h"

namespace pelm::test {
namespace {

/// Everything that a loop over frames shows to the program, in order.
struct Shown {
    std::vector<std::string> lines;  ///< messages and progress steps
    bool result = false;
    bool overran = false;
};

std::vector<std::string>* Lines = nullptr;

struct Faults {
    size_t bad_read = SIZE_MAX;
    std::vector<size_t> bad_decodes;
    size_t overrun = SIZE_MAX;
};

Shown Run_Loop(size_t threads, size_t count, const Faults& faults) {
    Shown shown;
    Lines = &shown.lines;
    Set_Pool_Threads(threads);
    const Scoped progress(Progress_Hook, [](float) { Lines->push_back("step"); });
    const Scoped sink(Error_Fct_Hook, [](Window_Handle, Level, const std::string& text) {
        Lines->push_back(Message_Clean(text));
        return 1;
    });
    const Scoped warnings(Warning_Level, Level::Warning);
    const Scoped errors(Error_Level, Level::Warning);
    const Overrun_Watch watch;
    const Bytes bytes(std::vector<uint8_t>{1, 2});
    std::vector<int> pixels(count);
    shown.result = Decode_Each_Frame(
        count,
        [&](size_t frame) {
            Report_Warning(nullptr, "read %zu", frame);
            return frame != faults.bad_read || Report_Error(nullptr, "unreadable %zu", frame);
        },
        [&](size_t frame) {
            pixels[frame] = static_cast<int>(frame);
            Report_Warning(nullptr, "decoded %zu", frame);
            if (frame == faults.overrun) static_cast<void>(bytes.u32(1));
            return std::ranges::count(faults.bad_decodes, frame) == 0 || Report_Error(nullptr, "damaged %zu", frame);
        });
    shown.overran = watch.Tripped();
    Set_Pool_Threads(0);
    return shown;
}

TEST(Frame_Loop, Shows_What_A_Loop_On_One_Thread_Shows) {
    const struct {
        const char* name;
        Faults faults;
    } cases[] = {
        {"all good", {}},
        {"a frame that does not decode", {.bad_decodes = {13}}},
        {"two of them", {.bad_decodes = {29, 5}}},
        {"a frame that cannot be read", {.bad_read = 17}},
        {"decoding fails first", {.bad_read = 17, .bad_decodes = {11}}},
        {"reading fails first", {.bad_read = 7, .bad_decodes = {11}}},
        {"an overrun", {.overrun = 21}},
        {"an overrun after the failure", {.bad_decodes = {12}, .overrun = 21}},
    };
    for (const auto& [name, faults] : cases) {
        const Shown alone = Run_Loop(1, 40, faults);
        for (const size_t threads : {2, 8, 16}) {
            const Shown shared = Run_Loop(threads, 40, faults);
            EXPECT_EQ(shared.lines, alone.lines) << name << " on " << threads;
            EXPECT_EQ(shared.result, alone.result) << name << " on " << threads;
            EXPECT_EQ(shared.overran, alone.overran) << name << " on " << threads;
        }
    }

    const Shown alone = Run_Loop(8, 3, {.bad_decodes = {1}, .overrun = 0});
    EXPECT_THAT(alone.lines,
                testing::ElementsAre("step", "    WARNING: read 0", "    WARNING: decoded 0", "step",
                                     "    WARNING: read 1", "    WARNING: decoded 1", "    ERROR: damaged 1"));
    EXPECT_TRUE(alone.overran);
    EXPECT_FALSE(alone.result);
}

}  // namespace
}  // namespace pelm::test
