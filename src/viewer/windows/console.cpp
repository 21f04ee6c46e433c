#include "viewer/windows/console.h"

#include <algorithm>
#include <utility>

#include "foundation/message.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr std::string_view Font_Marks = MARK_NORMAL MARK_BOLD MARK_OBLIQUE;
constexpr std::string_view Indent = "      ";
constexpr size_t Longest_Line = 240;  // within what `Texts` keeps of one

/// The marks that hold at the end of a text: that of its font, then that of its colour.
std::string Last_Marks(std::string_view text) {
    std::string font, colour;
    for (; !text.empty(); text.remove_prefix(1)) {
        if (Leading_Markup(text)) (Contains(Font_Marks, text.front()) ? font : colour) = text.front();
    }
    return font + colour;
}

/// How many bytes of a line fit.
size_t Fitting(std::string_view line, int room, const Character_Width& measure) {
    bool bold = false;
    size_t at = 0;
    while (at < std::min(line.size(), Longest_Line)) {
        const auto mark = Leading_Markup(line.substr(at));
        if (mark && Contains(Font_Marks, line[at])) bold = mark == Message_Markup::Bold;
        const size_t size = Character_Size(line.substr(at));
        if (!mark) room -= measure(line.substr(at, size), bold);
        if (room < 0) break;
        at += size;
    }
    return at;
}

}  // namespace

std::vector<std::string> Fold_Line(std::string_view line, int width, const Character_Width& measure) {
    std::vector<std::string> lines;
    for (std::string rest(line);;) {
        size_t end = Fitting(rest, width, measure);
        // A console too narrow to get past the indent would never be done.
        if (end == rest.size() || end < 2 * Indent.size()) {
            lines.push_back(std::move(rest));
            return lines;
        }
        const size_t gap = rest.find_last_of(" /", end - 1);
        if (rest[end] != ' ' && gap != std::string::npos && gap > end / 2) end = gap + 1;
        const std::string& head = lines.emplace_back(rest.substr(0, end));
        const std::string_view tail = Trim_Left(std::string_view(rest).substr(end));
        if (tail.empty()) return lines;
        rest = Last_Marks(head).append(Indent).append(tail);
    }
}

Console::Console(Panel& panel) : panel_(panel) {
    Panel::Style(texts_, Theme::Console, Tool_Flag::Drag_Mode);
    texts_.markup_colours = Theme::Console_Markup;
    panel.Add(
        texts_, [this](Select_Event event) { return texts_.Select(event); },
        [this](int steps) { texts_.Scroll(-steps); });
}

void Console::Write(std::string_view message) {
    if (messages_.size() == Texts::Most_Lines) messages_.pop_front();
    messages_.emplace_back(message);
    unshown_ = std::min(unshown_ + 1, messages_.size());
}

void Console::Replace_Last(std::string_view message) {
    if (messages_.empty()) return Write(message);
    messages_.back() = message;
    refill_ |= unshown_ == 0;  // it may have been folded into several lines
}

void Console::Place(Rect place) {
    // Whole lines only, so that the top one is not cut through.
    constexpr int Frame_Height = 3;
    place.height -= (place.height - Frame_Height) % std::max(Y_Text_Height(panel_.Text_Font()), 1);
    refill_ |= place.width != texts_.width;
    panel_.Place(texts_, place);
    Flush();
}

std::vector<std::string> Console::Lines_Of(std::string_view message) const {
    const int width = texts_.width - Tools_Metrics.bar_thickness - 3 * Tools_Metrics.margin;
    const auto measure = [&](std::string_view text, bool bold) { return Y_Text_Width(panel_.Text_Font(bold), text); };
    std::vector<std::string> lines;
    for (const std::string_view line : Split(message, '\n')) {
        if (line.size() <= Longest_Line && measure(line, true) <= width) {
            lines.emplace_back(line);
        } else {
            for (std::string& part : Fold_Line(line, width, measure)) lines.push_back(std::move(part));
        }
    }
    return lines;
}

void Console::Flush() {
    using enum Tool_Flag;
    if (texts_.Inert() || (unshown_ == 0 && !refill_ && !texts_.region.Empty())) return;

    texts_.flags = (texts_.flags | Hidden) & ~Vertical_Bar;
    texts_.Init(&panel_);
    if (std::exchange(refill_, false)) {
        texts_.Cleanup();
        unshown_ = messages_.size();
    }
    // From the newest back, so that no time goes into folding what would only scroll out again.
    std::deque<std::string> lines;
    for (size_t back = 1; back <= unshown_ && lines.size() < Texts::Most_Lines; ++back) {
        const std::vector<std::string> folded = Lines_Of(messages_[messages_.size() - back]);
        lines.insert(lines.begin(), folded.begin(), folded.end());
    }
    unshown_ = 0;
    for (const std::string& line : lines) texts_.Write("%s", line.c_str());

    // A bar that is not needed would still show its outline.
    const int content = static_cast<int>(texts_.Line_Count()) * Y_Text_Height(texts_.font);
    texts_.flags &= ~Hidden;
    if (content > texts_.height - Tools_Metrics.margin) texts_.flags |= Vertical_Bar;
    texts_.Init();
    texts_.Draw();
}

}  // namespace pelm
