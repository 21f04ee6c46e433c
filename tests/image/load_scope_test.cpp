#include "image/load_scope.h"

#include <gmock/gmock.h>

#include "support/message_log.h"

namespace pelm::test {
namespace {

TEST(Load_Scope, Outside_Any_Load_Has_The_Full_Room_And_No_First_Record) {
    EXPECT_EQ(Load_Scope::Room(), Most_Images);
    Load_Scope::Set_First_Record_Processed(true);
    EXPECT_FALSE(Load_Scope::First_Record_Processed());
}

TEST(Load_Scope, A_Scope_Within_A_Load_Is_Part_Of_It) {
    Message_Log log;
    {
        const Load_Scope load(5);
        EXPECT_EQ(Load_Scope::Room(), 5);
        {
            const Load_Scope records;  // a step of the load, with its room
            EXPECT_EQ(Load_Scope::Room(), 5);
            Load_Scope::Set_First_Record_Processed(true);
            EXPECT_EQ(Images_That_Fit({}, 9), 5);
        }
        EXPECT_TRUE(Load_Scope::First_Record_Processed());
        {
            const Load_Scope part(-1);  // a room of its own, and the load's one warning
            EXPECT_EQ(Load_Scope::Room(), 0);
            EXPECT_EQ(Images_That_Fit({}, 2), 0);
            EXPECT_TRUE(Load_Scope::First_Record_Processed());
        }
        EXPECT_EQ(Load_Scope::Room(), 5);
        Warn_Image_Count({}, 7);
    }
    EXPECT_EQ(log.Count("Too many images"), 1);
    EXPECT_EQ(log.Count("Too many images (9), there is room for 5"), 1);

    // The next load warns again.
    const Load_Scope load;
    EXPECT_EQ(Load_Scope::Room(), Most_Images);
    EXPECT_FALSE(Load_Scope::First_Record_Processed());
    EXPECT_EQ(Images_That_Fit({}, Most_Images + 1), Most_Images);
    EXPECT_EQ(log.Count("Too many images (8001): no more than 8000 can be shown"), 1);
}

}  // namespace
}  // namespace pelm::test
