#include <gtest/gtest.h>

#include <random>

#include "foundation/allocate.h"
#include "support/formats/file_set.h"
#include "support/scoped.h"

namespace pelm::test {
namespace {

class Seed_File : public testing::TestWithParam<const Seed*> {
protected:
    const Seed& seed = *GetParam();
    const File_Set good = seed.make();
};

/// Whether `part` is the whole or a run of the images of `whole`, as when later frames or parts are missing.
bool Shows_The_Same(const Header_List& part, const Header_List& whole) {
    auto next = whole.begin();
    for (const Image_Header& image : part) {
        const std::vector<int> pixels = Pixels(image);
        next = std::find_if(next, whole.end(), [&](const Image_Header& other) { return Pixels(other) == pixels; });
        if (next++ == whole.end()) return false;
    }
    return true;
}

TEST_P(Seed_File, Opens_And_Is_Refused_Or_The_Same_When_Cut_Short) {
    const bool is_refused = seed.kind == Seed::Kind::Refused;
    const Loaded whole = Load(good);
    ASSERT_EQ(whole.images.empty(), seed.kind == Seed::Kind::No_Image || is_refused) << whole.messages;
    ASSERT_TRUE(whole.Is_Explained()) << whole.messages;

    for (size_t i = 0; i < good.files.size(); ++i) {
        const size_t size = good.files[i].content.size();
        for (const size_t length : {size_t{0}, size / 4, size / 2, size - size / 8, size - std::min<size_t>(size, 3)}) {
            SCOPED_TRACE(good.files[i].name + " cut to " + std::to_string(length));
            File_Set cut = good;
            cut.files[i].content.resize(length);
            const Loaded loaded = Load(cut);
            EXPECT_TRUE(loaded.Is_Explained());
            if (is_refused) {
                EXPECT_TRUE(loaded.images.empty()) << loaded.messages;
            }
            if (seed.kind == Seed::Kind::Checked) {
                EXPECT_TRUE(Shows_The_Same(loaded.images, whole.images)) << loaded.messages;
            }
        }
    }
}

TEST_P(Seed_File, Gives_Images_Or_A_Message_When_Damaged) {
    const Scoped limit(Allocation_Limit, 1 << 22);
    Load_From_Memory(good);
    Dump(good);

    std::minstd_rand random(1);
    for (size_t i = 0; i < good.files.size(); ++i) {
        File_Set missing = good;
        missing.files.erase(missing.files.begin() + static_cast<ptrdiff_t>(i));
        EXPECT_TRUE(i == 0 || Load(missing).Is_Explained()) << "without " << good.files[i].name;

        for (const uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
            File_Set damaged = good;
            auto& content = damaged.files[i].content;
            for (size_t n = (content.size() + 49) / 50; n > 0; --n) content[random() % content.size()] = value;
            EXPECT_TRUE(Load(damaged).Is_Explained()) << good.files[i].name << " strewn with " << int{value};
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, Seed_File, testing::ValuesIn(Seed::All()), [](const auto& row) { return row.param->name; });

}  // namespace
}  // namespace pelm::test
