#include <gmock/gmock.h>

#include "support/formats/sign_files.h"

namespace pelm::test {
namespace {

// Files that state their sign and byte order keep them against a guess; headers that get the sign wrong are mended.
TEST(Stated_Sign, Each_File_Shows_The_Values_It_Holds) {
    for (const Sign_Case& c : Sign_Cases()) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = Load(c.files);
        ASSERT_EQ(loaded.images.size(), c.images.size()) << loaded.messages;
        for (size_t k = 0; k < c.images.size(); ++k) EXPECT_EQ(Pixels(loaded.images[k]), c.images[k]);
    }
}

// The rule over its parameters: a stated reading yields only to a misread that shows beyond a background or padding
// value beside either end of the type, and a stated range is never such a misread.
TEST(Stated_Sign, A_Stated_Reading_Yields_Only_To_A_Misread) {
    for (const Sign_Case& c : Stated_Reading_Sweep()) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = Load(c.files);
        ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
        EXPECT_EQ(Pixels(loaded.images[0]), c.images[0]);
    }
}

}  // namespace
}  // namespace pelm::test
