#include "platform/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <vector>

namespace pelm::test {
namespace {

/// The same from the address itself: the distance to the next multiple of the page size, up to the end.
size_t Bytes_To_Next_Large_Page(std::span<std::byte> memory) {
    const auto address = std::bit_cast<uintptr_t>(memory.data());
    return std::min<size_t>(memory.size(), Large_Page - address % Large_Page);
}

TEST(Memory, The_Next_Part_Ends_At_A_Large_Page_Or_At_The_End) {
    std::vector<std::byte> buffer(3 * Large_Page + 100);
    const std::span<std::byte> whole(buffer);
    const size_t first_boundary = Bytes_To_Next_Large_Page(whole);
    std::vector<size_t> starts{0, 1, whole.size() - 1, first_boundary - 1, first_boundary, first_boundary + 1};
    for (size_t start = 0; start < whole.size(); start += 4093) starts.push_back(start);
    for (const size_t start : starts) {
        for (const size_t size : {size_t{1}, size_t{4096}, Large_Page - 1, Large_Page, Large_Page + 1, whole.size()}) {
            const std::span<std::byte> memory = whole.subspan(start, std::min(size, whole.size() - start));
            const std::span<std::byte> part = To_Next_Large_Page(memory);
            ASSERT_EQ(part.data(), memory.data());
            ASSERT_EQ(part.size(), Bytes_To_Next_Large_Page(memory)) << start << ' ' << size;
        }
    }
    EXPECT_TRUE(To_Next_Large_Page({}).empty());
}

}  // namespace
}  // namespace pelm::test
