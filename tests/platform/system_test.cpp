#include "platform/system.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

namespace pelm::test {
namespace {

TEST(Usable_Processors, A_Quota_Counts_Its_Processors_Rounded_Up) {
    const struct {
        const char* text;
        std::optional<size_t> processors;
    } cases[] = {
        {"200000 100000\n", 2},          {"150000 100000", 2}, {"1000 100000", 1},       {"max 100000\n", std::nullopt},
        {"-1\n 100000\n", std::nullopt},  // a group of the first version without a quota
        {"1600000\n 100000\n", 16},      {"", std::nullopt},   {"100000", std::nullopt}, {"100000 0", std::nullopt},
    };
    for (const auto& [text, processors] : cases) EXPECT_EQ(Quota_Processors(text), processors) << text;
}

TEST(Usable_Processors, Follow_The_Affinity_Of_The_Process) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    const size_t usable = Usable_Processors();
    EXPECT_GE(usable, 1U);
    EXPECT_LE(usable, static_cast<size_t>(CPU_COUNT(&all)));
    if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "one processor";

    // Two of them, as under taskset or in a container.
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu) {
        if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &two);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    EXPECT_EQ(Usable_Processors(), std::min<size_t>(usable, 2));
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace
}  // namespace pelm::test
