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

}  // namespace
}  // namespace pelm::test
