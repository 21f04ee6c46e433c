#include "foundation/xml.h"

#include <vector>

namespace pelm {
namespace {

size_t Find_Or_End(std::string_view text, char wanted, size_t from) {
    while (from < text.size() && text[from] != wanted && text[from] != '\0') ++from;
    return from;
}

/// The next tag from `from` on, with its end counted from the start of the text.
XML_Tag Tag_From(std::string_view text, size_t from) {
    const size_t open = Find_Or_End(text, '<', from);
    if (!text.substr(open).starts_with('<')) return {{}, open};
    const size_t close = Find_Or_End(text, '>', open + 1);
    return {text.substr(open + 1, close - open - 1), text.substr(close).starts_with('>') ? close + 1 : close};
}

std::optional<std::string_view> First_Tag(std::string_view text, auto wanted) {
    for (XML_Tag tag = Tag_From(text, 0); !tag.text.empty(); tag = Tag_From(text, tag.end)) {
        if (wanted(tag.text)) return tag.text;
    }
    return std::nullopt;
}

/// What follows the first `mark` of a tag, up to the next '/'.
std::optional<std::string> Part_After(std::optional<std::string_view> tag, char mark) {
    if (!tag) return std::nullopt;
    const size_t at = tag->find(mark);
    const std::string_view part = at == std::string_view::npos ? std::string_view() : tag->substr(at + 1);
    return std::string(part.substr(0, part.find('/')));
}

/// Takes a tag into the stack of open ones, and gives the opening tag that it closes, if any. Tags left open inside an
/// element are given up when it closes, and all of them at a closing tag that matches none.
std::optional<XML_Tag> Track(std::vector<XML_Tag>& open, const XML_Tag& tag) {
    if (tag.text.ends_with('/')) return std::nullopt;
    if (!tag.text.starts_with('/')) {
        open.push_back(tag);
        return std::nullopt;
    }
    while (!open.empty()) {
        const XML_Tag innermost = open.back();
        open.pop_back();
        if (innermost.text == tag.text.substr(1)) return innermost;
    }
    return std::nullopt;
}

}  // namespace

XML_Tag XML_Tag_Next(std::string_view text) { return Tag_From(text, 0); }

size_t XML_Element_Length(std::string_view text, std::string_view tag) {
    std::vector<XML_Tag> open{{tag, 0}};
    for (XML_Tag next = Tag_From(text, 0); !next.text.empty(); next = Tag_From(text, next.end)) {
        const auto closed = Track(open, next);
        if (open.empty()) return closed ? next.end : 0;
    }
    return 0;
}

std::optional<std::string> XML_Tag_Find(std::string_view text, std::string_view name) {
    const auto has_name = [&](std::string_view tag) { return tag.substr(0, tag.find_first_of(" /")) == name; };
    return Part_After(First_Tag(text, has_name), ' ');
}

bool XML_Tag_Exists(std::string_view text, std::string_view tag) {
    return First_Tag(text, [&](std::string_view other) { return other == tag; }).has_value();
}

std::string XML_Element_Get(std::string_view text, std::string_view tag) {
    // One pass for all elements: measuring each on its own would rescan the text for every tag left open.
    struct Content {
        size_t start, end;
    };
    std::vector<Content> contents;
    std::vector<XML_Tag> open;
    for (XML_Tag next = Tag_From(text, 0); !next.text.empty(); next = Tag_From(text, next.end)) {
        const auto closed = Track(open, next);
        if (!closed || closed->text != tag) continue;
        while (!contents.empty() && contents.back().start > closed->end) contents.pop_back();  // nested in this one
        contents.push_back({closed->end, text.rfind('<', next.end - 1)});
    }

    std::string joined;
    for (const auto [start, end] : contents) joined += text.substr(start, end - start);
    return joined;
}

std::optional<std::string> XML_Value_Get(std::string_view text, std::string_view name) {
    return Part_After(First_Tag(text, [&](std::string_view tag) { return tag.starts_with(name); }), '=');
}

}  // namespace pelm
