#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <string>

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
    size_t late_reads = 0;  ///< reads begun after the program asked the load to stop
};

std::vector<std::string>* Lines = nullptr;

struct Faults {
    size_t bad_read = SIZE_MAX;
    std::vector<size_t> bad_decodes;
    size_t overrun = SIZE_MAX;
    size_t throwing_read = SIZE_MAX;  ///< as when memory runs out
    size_t throwing_decode = SIZE_MAX;
    size_t stop_after = SIZE_MAX;  ///< the program asks the load to stop once this frame is decoded
};

/// Large frames go to the pool's threads one at a time, small ones in runs.
constexpr size_t Large_Frame = size_t{1} << 20;
constexpr size_t Small_Frame = 2000;

Shown Run_Loop(size_t threads, size_t count, const Faults& faults, size_t frame_size = Large_Frame) {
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
    std::atomic<size_t> late_reads = 0;
    try {
        shown.result = Decode_Each_Frame(
            count, frame_size,
            [&](size_t frame, size_t) {
                if (Load_Stopping()) ++late_reads;
                Report_Warning(nullptr, "read %zu", frame);
                if (frame == faults.throwing_read) throw std::bad_alloc();
                return frame != faults.bad_read || Report_Error(nullptr, "unreadable %zu", frame);
            },
            [&](size_t frame, size_t) {
                pixels[frame] = static_cast<int>(frame);
                Report_Warning(nullptr, "decoded %zu", frame);
                if (frame == faults.overrun) static_cast<void>(bytes.u32(1));
                if (frame == faults.throwing_decode) throw std::bad_alloc();
                if (frame == faults.stop_after) Load_Stop_Requested = true;
                return std::ranges::count(faults.bad_decodes, frame) == 0 ||
                       Report_Error(nullptr, "damaged %zu", frame);
            });
    } catch (const std::bad_alloc&) {
        shown.lines.emplace_back("out of memory");
    }
    shown.overran = watch.Tripped();
    shown.late_reads = late_reads;
    Load_Stop_Requested = false;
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
        {"memory runs out in a decode", {.overrun = 19, .throwing_decode = 19}},
        {"memory runs out in a read", {.throwing_read = 23}},
        {"memory runs out after a failure", {.bad_decodes = {9}, .throwing_read = 30, .throwing_decode = 14}},
        {"memory runs out before a failure", {.bad_decodes = {25}, .throwing_decode = 14}},
    };
    for (const auto& [name, faults] : cases) {
        const Shown alone = Run_Loop(1, 40, faults);
        for (const size_t frame_size : {Large_Frame, Small_Frame}) {
            for (const size_t threads : {2, 8, 16}) {
                const Shown shared = Run_Loop(threads, 40, faults, frame_size);
                EXPECT_EQ(shared.lines, alone.lines) << name << " on " << threads << ", " << frame_size;
                EXPECT_EQ(shared.result, alone.result) << name << " on " << threads << ", " << frame_size;
                EXPECT_EQ(shared.overran, alone.overran) << name << " on " << threads << ", " << frame_size;
            }
        }
    }

    const Shown alone = Run_Loop(8, 3, {.bad_decodes = {1}, .overrun = 0});
    EXPECT_THAT(alone.lines,
                testing::ElementsAre("step", "    WARNING: read 0", "    WARNING: decoded 0", "step",
                                     "    WARNING: read 1", "    WARNING: decoded 1", "    ERROR: damaged 1"));
    EXPECT_TRUE(alone.overran);
    EXPECT_FALSE(alone.result);
}

TEST(Frame_Loop, Stops_Without_A_Message_Soon_After_The_Program_Asks) {
    constexpr size_t Count = 40, Stop_After = 5;
    for (const size_t frame_size : {Large_Frame, Small_Frame}) {
        for (const size_t threads : {1, 2, 8}) {
            const Shown shown = Run_Loop(threads, Count, {.stop_after = Stop_After}, frame_size);
            // Each thread ends the frame that it has started, and at most one that it took before it saw the request;
            // a small frame's run is cut short too. Other threads may have read ahead of the frame that asks.
            const auto reads =
                std::ranges::count_if(shown.lines, [](const auto& line) { return line.find("read") != line.npos; });
            EXPECT_LE(shown.late_reads, threads) << threads << ", " << frame_size;
            if (threads == 1) {
                EXPECT_FALSE(shown.result) << frame_size;
                EXPECT_EQ(reads, Stop_After + 1) << frame_size;
            }
            EXPECT_GT(reads, Stop_After) << threads << ", " << frame_size;
            EXPECT_EQ(
                std::ranges::count_if(shown.lines, [](const auto& line) { return line.find("ERROR") != line.npos; }),
                0);
        }
    }
}

TEST(Frame_Loop, A_Slot_Holds_One_Frame_From_Its_Read_To_The_End_Of_Its_Decode) {
    for (const size_t frame_size : {Large_Frame, Small_Frame}) {
        for (const size_t threads : {1, 2, 8, 16}) {
            Set_Pool_Threads(threads);
            for (const size_t count : {1, 3, 40, 500}) {
                std::vector<std::atomic<size_t>> holder(Frame_Slots);
                for (auto& frame : holder) frame = SIZE_MAX;
                std::atomic<size_t> in_flight = 0;
                std::atomic<size_t> most_in_flight = 0;
                std::atomic<int> clashes = 0;
                std::vector<int> decoded(count);
                const bool done = Decode_Each_Frame(
                    count, frame_size,
                    [&](size_t frame, size_t slot) {
                        size_t free = SIZE_MAX;
                        if (slot >= holder.size() || !holder[slot].compare_exchange_strong(free, frame)) ++clashes;
                        const size_t now = ++in_flight;
                        for (size_t most = most_in_flight;
                             now > most && !most_in_flight.compare_exchange_weak(most, now);) {
                        }
                        return true;
                    },
                    [&](size_t frame, size_t slot) {
                        ++decoded[frame];
                        size_t held = frame;
                        if (slot >= holder.size() || !holder[slot].compare_exchange_strong(held, SIZE_MAX)) ++clashes;
                        --in_flight;
                        return true;
                    });
                const std::string where = std::to_string(count) + " frames of " + std::to_string(frame_size) +
                                          " bytes on " + std::to_string(threads);
                EXPECT_TRUE(done) << where;
                EXPECT_EQ(clashes, 0) << where;
                EXPECT_EQ(std::ranges::count(decoded, 1), std::ssize(decoded)) << where;
                // A thread reads a frame only once the one before it is decoded, as a plain loop would.
                EXPECT_LE(most_in_flight, std::min(count, threads)) << where;
            }
        }
    }
    Set_Pool_Threads(0);
}

}  // namespace
}  // namespace pelm::test
