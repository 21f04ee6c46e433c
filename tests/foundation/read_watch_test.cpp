#include "foundation/read_watch.h"

#include <gmock/gmock.h>

#include <atomic>
#include <optional>
#include <thread>

#include "foundation/input.h"
#include "support/temp_dir.h"

namespace pelm {
namespace {

using Range = Byte_Ranges::Range;
using testing::ElementsAre;

TEST(Byte_Ranges, Merge_Split_And_Find) {
    Byte_Ranges ranges;
    ranges.Add(10, 20);
    ranges.Add(30, 40);
    ranges.Add(0, 5);
    ranges.Add(18, 31);  // joins the two
    EXPECT_THAT(ranges.ranges(), ElementsAre(Range{0, 5}, Range{10, 40}));
    ranges.Remove(15, 25);
    ranges.Remove(3, 12);
    EXPECT_THAT(ranges.ranges(), ElementsAre(Range{0, 3}, Range{12, 15}, Range{25, 40}));
    EXPECT_EQ(ranges.Holding(39)->at, 25);
    EXPECT_FALSE(ranges.Holding(3));
    EXPECT_FALSE(ranges.Holding(40));
}

TEST(Byte_Ranges, Overlapping_Finds_The_First_Shared_Byte_At_Every_Position) {
    Byte_Ranges ranges;
    ranges.Add(3, 5);
    ranges.Add(8, 9);
    ranges.Add(12, 16);
    const auto held = [&](int64_t byte) { return (byte >= 3 && byte < 5) || byte == 8 || (byte >= 12 && byte < 16); };
    for (int64_t at = 0; at < 18; ++at) {
        for (int64_t end = at; end <= 18; ++end) {
            int64_t first = at;
            while (first < end && !held(first)) ++first;
            const auto found = ranges.Overlapping(at, end);
            SCOPED_TRACE(testing::Message() << at << " to " << end);
            ASSERT_EQ(found.has_value(), first < end);
            if (found) {
                EXPECT_TRUE(found->at <= first && first < found->end);
            }
        }
    }
}

TEST(Read_Watch, Counts_What_Is_Read_But_Not_A_Look_Ahead_Or_A_Glance) {
    const std::vector<uint8_t> memory(100);
    const Read_Watch watch;
    Input input(nullptr, Bytes::Borrow(memory));
    ASSERT_TRUE(input.Read(10));
    ASSERT_TRUE(input.Read(30));  // looked ahead, then stepped back to 25
    ASSERT_TRUE(input.Seek(25));
    {
        const Unmeasured_Reads glance(input);
        ASSERT_TRUE(input.Read_At(60, 10));
    }
    ASSERT_TRUE(input.Read_At(80, 5));
    input.Count_As_Pixels(5, 10);  // found to be pixels after it was read
    EXPECT_THAT(watch.Of_Memory(memory.data()).ranges(), ElementsAre(Range{0, 5}, Range{15, 25}, Range{80, 85}));
}

/// A header reader looks ahead and takes only what it decodes: that must count exactly as reading all it looked at and
/// stepping back, whatever was read before, also where the look-ahead covers bytes read earlier, and for the seeks
/// after.
TEST(Read_Watch, Taking_Part_Of_A_Look_Ahead_Counts_As_Reading_It_And_Stepping_Back) {
    enum class Before { Nothing, Read_Up_To_It, Read_Beyond_It, Unmeasured };
    const auto ranges_after = [](Before before, int64_t count, int64_t peeked, bool peeks) {
        const std::vector<uint8_t> memory(100);
        const Read_Watch watch;
        Input input(nullptr, Bytes::Borrow(memory));
        constexpr int64_t Start = 20;
        EXPECT_TRUE(before != Before::Read_Up_To_It || input.Read(Start));
        if (before == Before::Read_Beyond_It || before == Before::Unmeasured) {
            EXPECT_TRUE(input.Read_At(Start + 4, 10));  // stays counted: the seek back goes to before its start
        }
        EXPECT_TRUE(input.Seek(Start));
        {
            std::optional<Unmeasured_Reads> unmeasured;
            if (before == Before::Unmeasured) unmeasured.emplace(input);
            if (peeks) {
                EXPECT_TRUE(input.Peek_View(peeked));
                input.Take_Peeked(count, peeked);
            } else {
                EXPECT_TRUE(input.Read_View(peeked));
                EXPECT_TRUE(input.Seek(Start + count));
            }
        }
        EXPECT_EQ(input.Position(), Start + count);
        EXPECT_TRUE(input.Seek(Start + count / 2));  // back into what was taken, or into the read before
        EXPECT_TRUE(input.Read(3));
        return watch.Of_Memory(memory.data()).ranges();
    };
    for (const Before before : {Before::Nothing, Before::Read_Up_To_It, Before::Read_Beyond_It, Before::Unmeasured}) {
        for (int64_t peeked = 0; peeked <= 16; ++peeked) {
            for (int64_t count = 0; count <= peeked; ++count) {
                SCOPED_TRACE(testing::Message() << static_cast<int>(before) << ": " << count << " of " << peeked);
                EXPECT_EQ(ranges_after(before, count, peeked, true), ranges_after(before, count, peeked, false));
            }
        }
    }
}

TEST(Read_Watch, Counts_The_Reads_Of_The_Inputs_Opened_Within_It_On_Every_Thread) {
    const test::Temp_Dir folder;
    const std::vector<uint8_t> memory(64 * 1024);
    const std::string path = folder.Write("data", std::string(memory.size(), 'x'));
    Input before(nullptr, Bytes::Borrow(memory));
    const Read_Watch outer;
    Input inputs[] = {Input(nullptr, Bytes::Borrow(memory)), *Input::Open(nullptr, path)};
    const Read_Watch inner;  // the inputs stay with the watch that they were opened in
    ASSERT_TRUE(before.Read(10));

    for (const Input& input : inputs) {
        // Every other block of 1000 bytes, from 1000 on, each read on a thread of its own.
        std::vector<std::thread> threads;
        std::atomic<int> failed = 0;
        for (int block = 1; block < 60; block += 2) {
            threads.emplace_back([&input, &failed, block] {
                std::vector<uint8_t> target(1000);
                if (!input.Read_Into_At(block * 1000, target)) ++failed;
            });
        }
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(failed, 0);
    }
    for (const Byte_Ranges& ranges : {outer.Of_Memory(memory.data()), outer.Of_File(path)}) {
        ASSERT_EQ(ranges.ranges().size(), 30U);
        for (size_t i = 0; i < 30; ++i)
            EXPECT_EQ(ranges.ranges()[i], (Range{int64_t(2 * i + 1) * 1000, int64_t(2 * i + 2) * 1000}));
    }
    EXPECT_TRUE(inner.Of_Memory(memory.data()).empty());
    EXPECT_TRUE(inner.Of_File(path).empty());
}

}  // namespace
}  // namespace pelm
