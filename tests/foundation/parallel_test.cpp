#include "foundation/parallel.h"

#include <gmock/gmock.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "foundation/bytes.h"
#include "foundation/message.h"
#include "foundation/repeat_limit.h"
#include "platform/system.h"
#include "support/message_log.h"
#include "support/no_threads.h"
#include "support/scoped.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;

/// Forces the pool's size while it lives.
class Pool_Size {
public:
    explicit Pool_Size(size_t threads) { Set_Pool_Threads(threads); }
    ~Pool_Size() { Set_Pool_Threads(0); }
    Pool_Size(const Pool_Size&) = delete;
    Pool_Size& operator=(const Pool_Size&) = delete;
};

/// The first two processors of the set.
cpu_set_t First_Two(const cpu_set_t& all) {
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu) {
        if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &two);
    }
    return two;
}

TEST(Parallel_For, Runs_Every_Item_Once_However_Many_Threads) {
    for (const size_t threads : {1, 3, 8, 16}) {
        const Pool_Size size(threads);
        for (const size_t count : {0, 1, 2, 7, 200}) {
            std::vector<std::atomic<int>> runs(count);
            Parallel_For(count, [&](size_t item) { ++runs[item]; });
            for (size_t item = 0; item < count; ++item) {
                EXPECT_EQ(runs[item], 1) << threads << " threads, item " << item << " of " << count;
            }
        }
    }
}

TEST(Pool_Threads, Are_As_Many_As_The_Processors_The_Process_May_Use) {
    if (std::getenv("PELM_THREADS")) GTEST_SKIP() << "the count is forced";
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(Pool_Threads(), std::min<size_t>(Usable_Processors(), Most_Pool_Threads));
    if (CPU_COUNT(&all) < 3) GTEST_SKIP() << "too few processors";

    const cpu_set_t two = First_Two(all);
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const size_t limited = Pool_Threads();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(limited, 2U);
}

TEST(Pool_Threads, Are_Settled_For_The_Life_Of_A_Size_Scope) {
    if (std::getenv("PELM_THREADS")) GTEST_SKIP() << "the count is forced";
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 3) GTEST_SKIP() << "too few processors";
    const cpu_set_t two = First_Two(all);

    const size_t before = Pool_Threads();
    size_t within = 0;
    size_t forced = 0;
    size_t after = 0;
    {
        const Pool_Size_Scope settled;
        ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
        within = Pool_Threads();
        {
            const Pool_Size size(3);
            forced = Pool_Threads();
        }
    }
    after = Pool_Threads();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(within, before);
    EXPECT_EQ(forced, 3U) << "a forced count holds within a scope";
    EXPECT_EQ(after, 2U) << "the system is asked again once the scope ends";
}

/// The times that the threads of the process other than the calling one have gone to sleep, as the system counts them.
size_t Sleeps_Of_Other_Threads() {
    const std::string own = std::to_string(gettid());
    size_t sleeps = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == own) continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:")) sleeps += std::stoul(line.substr(line.find(':') + 1));
        }
    }
    return sleeps;
}

TEST(Parallel_For, Wakes_No_More_Threads_Than_A_Loop_May_Take) {
    {
        const Pool_Size grown(8);
        Parallel_For(8, [](size_t) {});
    }
    // As when the processors that the process may use fall after the pool has grown: each loop has one helper, and
    // the six threads it leaves idle must sleep through it.
    const Pool_Size size(2);
    constexpr size_t Loops = 300;
    const size_t before = Sleeps_Of_Other_Threads();
    for (size_t loop = 0; loop < Loops; ++loop) Parallel_For(2, [](size_t) {});
    // The helper sleeps about once a loop, a little more where it meets the caller at the lock; each idle thread
    // woken adds one more.
    EXPECT_LT(Sleeps_Of_Other_Threads() - before, 4 * Loops);
}

TEST(Parallel_For, Items_Run_Side_By_Side) {
    const Pool_Size size(2);
    std::mutex lock;
    std::condition_variable arrived;
    int waiting = 0;
    bool met = true;
    Parallel_For(2, [&](size_t) {
        std::unique_lock guard(lock);
        ++waiting;
        arrived.notify_all();
        // On one thread the first item would wait for the second in vain.
        if (!arrived.wait_for(guard, std::chrono::seconds(20), [&] { return waiting == 2; })) met = false;
    });
    EXPECT_TRUE(met);
}

TEST(Parallel_For, Its_Lead_Runs_On_The_Calling_Thread_While_The_Items_Start) {
    const Pool_Size size(4);
    std::mutex lock;
    std::condition_variable started;
    std::vector<int> runs(50);
    int running = 0;
    bool met = false;
    std::thread::id lead_thread;
    std::set<std::thread::id> inner_threads;
    Parallel_For(
        runs.size(),
        [&](size_t item) {
            const std::lock_guard guard(lock);
            ++runs[item];
            ++running;
            started.notify_all();
        },
        [&] {
            lead_thread = std::this_thread::get_id();
            Parallel_For(3, [&](size_t) { inner_threads.insert(std::this_thread::get_id()); });  // inline
            std::unique_lock guard(lock);
            met = started.wait_for(guard, std::chrono::seconds(20), [&] { return running > 0; });
        });
    EXPECT_TRUE(met);
    EXPECT_EQ(lead_thread, std::this_thread::get_id());
    EXPECT_THAT(inner_threads, ElementsAre(std::this_thread::get_id()));
    EXPECT_EQ(std::ranges::count(runs, 1), 50);
}

TEST(Parallel_For, Shares_Its_Threads_With_The_Tasks) {
    const Pool_Size size(8);
    EXPECT_EQ(Spare_Threads(), 8U);
    std::vector<size_t> shares(3), inner(3);
    for (const size_t count : {1, 2, 3}) {
        Parallel_For(count, [&](size_t item) {
            if (item != 0) return;
            shares[count - 1] = Spare_Threads();
            // A loop within a task stays on its thread, so its items see the same share.
            Parallel_For(2, [&](size_t) { inner[count - 1] = Spare_Threads(); });
        });
    }
    EXPECT_THAT(shares, ElementsAre(8, 4, 2));
    EXPECT_THAT(inner, ElementsAre(8, 4, 2));
    Parallel_For(20, [&](size_t item) {
        if (item == 0) shares[0] = Spare_Threads();
    });
    EXPECT_EQ(shares[0], 1U);

    const Pool_Size one(1);
    Parallel_For(2, [&](size_t item) { shares[item] = Spare_Threads(); });
    EXPECT_THAT(shares, ElementsAre(1, 1, 2));
}

TEST(Parallel_For, The_First_Failure_In_Item_Order_Reaches_The_Caller) {
    const Pool_Size size(8);
    std::string caught;
    try {
        Parallel_For(50, [](size_t item) {
            if (item % 10 == 7) throw std::runtime_error("item " + std::to_string(item));
        });
    } catch (const std::runtime_error& failure) {
        caught = failure.what();
    }
    EXPECT_EQ(caught, "item 7");
}

/// Runs a loop that wants eight threads where no thread can be made. In a process of its own, whose pool is empty.
void Loop_Without_Threads() {
    Forbid_New_Threads();
    const Pool_Size size(8);
    std::vector<std::thread::id> threads(40);
    Parallel_For(threads.size(), [&](size_t item) { threads[item] = std::this_thread::get_id(); });
    const bool all_here = std::ranges::count(threads, std::this_thread::get_id()) == std::ssize(threads);
    std::exit(all_here ? 0 : 3);
}

TEST(Parallel_For, Runs_On_The_Calling_Thread_Alone_Where_No_Thread_Can_Be_Made) {
    // A child that starts afresh, with no thread in its pool.
    const Scoped style(testing::FLAGS_gtest_death_test_style, "threadsafe");
    EXPECT_EXIT(Loop_Without_Threads(), testing::ExitedWithCode(0), "");
}

TEST(Message_Capture, Holds_Messages_Until_They_Are_Replayed_In_The_Order_Given) {
    const Message_Log log;
    std::vector<std::vector<Held_Message>> held(30);
    {
        const Repeat_Limit limit(nullptr);
        const Pool_Size size(8);
        Parallel_For(held.size(), [&](size_t item) {
            const Message_Capture capture(held[item]);
            Report_Warning(nullptr, "frame %zu is odd", item);
            Error_Fct(nullptr, Level::Trace_5, "too deep to be kept");
            EXPECT_EQ(Error_Fct(nullptr, Level::Question, "go on?"), 1);
        });
        EXPECT_TRUE(log.Entries().empty());
        for (const auto& messages : held) Message_Replay(messages);
    }

    // The repeat limit counts them as they are replayed.
    ASSERT_EQ(log.Entries().size(), 41U);
    EXPECT_THAT(log.Entries()[0].text, testing::EndsWith("frame 0 is odd"));
    EXPECT_EQ(log.Entries()[1].text, "go on?");
    EXPECT_THAT(log.Entries()[18].text, testing::EndsWith("frame 9 is odd"));
    EXPECT_THAT(log.Entries()[40].text, testing::EndsWith("20 more messages like these are not shown"));
}

/// What `Parallel_For_In_Order` gives where item `failing` throws: before each item a line from the calling thread,
/// then the item's own lines, as a plain loop would, up to the failure; an item's overrun trips the caller's watch.
TEST(Parallel_For_In_Order, Gives_What_Items_Send_In_Their_Order_Up_To_A_Failure) {
    constexpr size_t Count = 100, Overrunning = 40, Failing = 57;
    std::vector<std::string> expected;
    for (size_t item = 0; item <= Failing; ++item) {
        expected.push_back("before " + std::to_string(item));
        for (size_t line = 0; line < item % 3; ++line)
            expected.push_back(std::to_string(item) + "." + std::to_string(line));
    }
    for (const size_t threads : {1, 3, 16}) {
        for (const size_t run : {1, 7, 200}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, runs of " << run);
            const Pool_Size size(threads);
            const Message_Log log;
            const auto caller = std::this_thread::get_id();
            bool before_elsewhere = false;
            std::string caught;
            const Overrun_Watch watch;
            try {
                Parallel_For_In_Order(
                    Count, run,
                    [](size_t item) {
                        for (size_t line = 0; line < item % 3; ++line)
                            Error_Fct(nullptr, Level::Warning, "%zu.%zu", item, line);
                        if (item == Overrunning) static_cast<void>(Bytes(std::vector<uint8_t>{1}).u32(0));
                        if (item == Failing) throw std::runtime_error("item " + std::to_string(item));
                    },
                    [&](size_t item) {
                        before_elsewhere |= std::this_thread::get_id() != caller;
                        Error_Fct(nullptr, Level::Warning, "before %zu", item);
                    });
            } catch (const std::runtime_error& failure) {
                caught = failure.what();
            }
            EXPECT_EQ(caught, "item 57");
            EXPECT_TRUE(watch.Tripped());
            EXPECT_FALSE(before_elsewhere);
            std::vector<std::string> texts;
            for (const Message_Log::Entry& entry : log.Entries()) texts.push_back(entry.text);
            EXPECT_EQ(texts, expected);
        }
    }
}

}  // namespace
}  // namespace pelm::test
