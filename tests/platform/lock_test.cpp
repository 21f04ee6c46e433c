#include "platform/lock.h"

#include <gtest/gtest.h>

#include <thread>

namespace pelm::test {
namespace {

Lock_Wait Try_From_Another_Thread(Recursive_Lock& lock) {
    Lock_Wait wait{};
    std::thread([&] {
        wait = lock.Enter_Within(5);
        lock.Leave();
    }).join();
    return wait;
}

TEST(Recursive_Lock, Is_Free_Only_When_Its_Owner_Has_Left_As_Often_As_It_Entered) {
    Recursive_Lock lock;
    lock.Enter();
    lock.Enter();
    EXPECT_EQ(Try_From_Another_Thread(lock), Lock_Wait::Timed_Out);
    lock.Leave();
    EXPECT_EQ(Try_From_Another_Thread(lock), Lock_Wait::Timed_Out);
    lock.Leave();
    EXPECT_EQ(Try_From_Another_Thread(lock), Lock_Wait::Acquired);
}

TEST(Recursive_Lock, Outlives_An_Owner_That_Never_Left) {
    Recursive_Lock lock;
    std::thread([&] { lock.Enter(); }).join();
    EXPECT_EQ(lock.Enter_Within(1000), Lock_Wait::Acquired);
    EXPECT_EQ(lock.Depth(), 1);
}

}  // namespace
}  // namespace pelm::test
