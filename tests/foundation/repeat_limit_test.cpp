#include "foundation/repeat_limit.h"

#include <gmock/gmock.h>

#include "support/message_log.h"

namespace pelm::test {
namespace {

TEST(Repeat_Limit, Each_Limit_Counts_Its_Own_Messages_And_The_One_Outside_Counts_Its_Count) {
    const Message_Log log;
    {
        const Repeat_Limit outer(nullptr);
        for (int i = 0; i < 12; ++i) Report_Warning(nullptr, "outer %d", i);
        for (int round = 0; round < 11; ++round) {
            const Repeat_Limit inner(nullptr);
            for (int i = 0; i < 11; ++i) Report_Warning(nullptr, "inner %d", i);
        }
    }
    EXPECT_EQ(log.Count("outer"), 10);
    EXPECT_EQ(log.Count("inner"), 11 * 10);
    // Ten of the inner limits' counts are shown, and the eleventh is a repeat for the outer one.
    EXPECT_EQ(log.Count("1 more messages like these are not shown"), 10);
    EXPECT_EQ(log.Count("3 more messages like these are not shown"), 1);

    for (int i = 0; i < 12; ++i) Report_Warning(nullptr, "outside %d", i);
    EXPECT_EQ(log.Count("outside"), 12);
}

}  // namespace
}  // namespace pelm::test
