#pragma once

#include <gmock/gmock.h>

#include <array>
#include <initializer_list>
#include <utility>

#include "support/formats/file_set.h"

namespace pelm::test {

/// For `ElementsAre`, which names the component that differs.
inline std::array<float, 3> XYZ(const Vect& v) { return {v.x, v.y, v.z}; }

/// Each load gave no image, and a message that holds its reason.
inline void Expect_Refused(std::initializer_list<std::pair<Loaded, const char*>> cases) {
    for (const auto& [loaded, reason] : cases) {
        EXPECT_TRUE(loaded.images.empty()) << reason;
        EXPECT_THAT(loaded.messages, testing::HasSubstr(reason));
    }
}

}  // namespace pelm::test
