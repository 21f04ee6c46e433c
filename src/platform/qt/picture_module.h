#pragma once

#include "platform/picture.h"

// The picture decoders live in a module of their own, loaded on the first picture: they need the window libraries,
// which a program that reads no picture should not spend its start-up on.

namespace pelm {

inline constexpr char Picture_Module_File[] = "pelm_pictures.so";

struct Picture_Decoders {
    std::optional<Picture_Size> (*measure)(std::span<const uint8_t> file);
    Picture_Outcome (*decode)(std::span<const uint8_t> file, Picture_Size size, std::span<uint8_t> rgba);
};

}  // namespace pelm

/// What the module gives.
extern "C" const pelm::Picture_Decoders* pelm_picture_decoders();
