#include "foundation/shared.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace pelm::test {
namespace {

struct Part {
    std::string text = "default";
    std::vector<int> values;
};

TEST(Shared, An_Unset_One_Reads_As_The_Default_And_Holds_Nothing_Of_Its_Own) {
    const Shared<Part> unset;
    EXPECT_FALSE(unset.is_set());
    EXPECT_EQ(unset->text, "default");
    EXPECT_TRUE(unset->values.empty());
    EXPECT_LE(sizeof unset, 2 * sizeof(void*));

    Shared<Part> written;
    written.write().values.push_back(1);
    EXPECT_TRUE(written.is_set());
    EXPECT_EQ(written->text, "default");
    EXPECT_EQ(unset->values.size(), 0u) << "writing one never changes the default that the others read";
}

TEST(Shared, Copies_Share_Until_One_Is_Written_And_Then_Each_Keeps_Its_Own) {
    Shared<Part> first;
    first.write().text = "first";
    Shared<Part> second = first;
    Shared<Part> third;
    third = second;
    EXPECT_TRUE(second.shares(first));
    EXPECT_TRUE(third.shares(first));

    const std::string& read_before = first->text;
    second.write().text = "second";
    EXPECT_FALSE(second.shares(first));
    EXPECT_TRUE(third.shares(first));
    EXPECT_EQ(first->text, "first");
    EXPECT_EQ(read_before, "first") << "a reference taken for reading outlives the other's write";
    EXPECT_EQ(second->text, "second");

    // The last holder writes in place.
    third.reset();
    const Part* before = &*first;
    first.write().text = "again";
    EXPECT_EQ(&*first, before);
    EXPECT_EQ(third->text, "default");

    Shared<Part> moved = std::move(second);
    EXPECT_FALSE(second.is_set());  // NOLINT(bugprone-use-after-move): a moved one is unset
    EXPECT_EQ(moved->text, "second");
}

}  // namespace
}  // namespace pelm::test
