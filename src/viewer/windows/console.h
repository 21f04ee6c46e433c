#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/windows/panel.h"

namespace pelm {

/// A console that folds its messages to its width. Adding one draws nothing, since a file may bring thousands.
class Console {
public:
    explicit Console(Panel& panel);

    void Write(std::string_view message);
    void Replace_Last(std::string_view message);

    /// Draws the messages, folded anew if the width has changed.
    void Place(Rect place);

    /// Draws the messages that have come since.
    void Flush();

private:
    std::vector<std::string> Lines_Of(std::string_view message) const;

    Panel& panel_;
    Texts texts_;
    std::deque<std::string> messages_;
    size_t unshown_ = 0;  ///< of the latest messages
    bool refill_ = false;
};

/// The width of a character in the bold font or the normal one.
using Character_Width = std::function<int(std::string_view character, bool bold)>;

/// Breaks one line, after a blank or a slash where it can, into lines that fit. Each repeats the markup that holds at
/// its start.
std::vector<std::string> Fold_Line(std::string_view line, int width, const Character_Width& measure);

}  // namespace pelm
