#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_encoding.h"

namespace pelm {

/// A font, as a plain value. The default one is the stock font. Without an `Application` all measures are 0.
/// Text is 8-bit: UTF-8 where it is valid, else Latin-1. A control character counts as a blank.
class Font {
public:
    Font() = default;

    /// `height` is that of the characters in pixels, without the space between lines.
    static std::optional<Font> Create(std::string_view face, int height, bool bold, bool italic);

    bool Is_Stock() const { return face_.empty(); }
    const std::string& Face() const { return face_; }
    int Height() const { return height_; }
    bool Bold() const { return bold_; }
    bool Italic() const { return italic_; }

    int Line_Height() const;
    int Average_Width() const;
    int Text_Width(std::string_view text) const;

private:
    std::string face_;
    int height_ = 13;
    bool bold_ = true;
    bool italic_ = false;
};

}  // namespace pelm
