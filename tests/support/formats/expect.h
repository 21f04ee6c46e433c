#pragma once

#include <gmock/gmock.h>

#include <array>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/formats/file_set.h"

namespace pelm::test {

/// For `ElementsAre`, which names the component that differs.
inline std::array<float, 3> XYZ(const Vect& v) { return {v.x, v.y, v.z}; }

/// Matches a `Vect` whose x, y and z are these but for rounding.
MATCHER_P3(Is_At, x, y, z, "") {
    *result_listener << "is " << arg.x << ", " << arg.y << ", " << arg.z;
    return Vect(arg.x, arg.y, arg.z).Distance(Vect(x, y, z)) < 1e-4;
}

/// The load gave no image, and a message that holds the reason.
inline void Expect_Refused(const Loaded& loaded, const std::string& reason) {
    EXPECT_TRUE(loaded.images.empty()) << reason;
    EXPECT_THAT(loaded.messages, testing::HasSubstr(reason));
}

inline void Expect_Refused(std::initializer_list<std::pair<Loaded, const char*>> cases) {
    for (const auto& [loaded, reason] : cases) Expect_Refused(loaded, reason);
}

/// The first pixel of each image, which tells them apart.
inline std::vector<int> First_Pixels(const Loaded& loaded) {
    std::vector<int> values;
    for (const Image_Header& image : loaded.images) values.push_back(Pixels(image)[0]);
    return values;
}

}  // namespace pelm::test
