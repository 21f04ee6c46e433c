#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The rules as they were read. Operands stay tokens, since what they stand for depends on the record.

namespace pelm {

/// "a op b", or "a" alone. Each side is either a token or a condition of its own.
struct Rule_Cond {
    int line = 0;
    std::string arg_a;
    std::string op;
    std::string arg_b;
    std::unique_ptr<Rule_Cond> a;
    std::unique_ptr<Rule_Cond> b;
};

enum class Rule_Action_Kind : int8_t { None, Swap, Delete, Assign, Audit, Report, Warning, Error };

struct Rule_Action {
    int line = 0;
    int order = 0;  ///< its position in the body of its rule
    Rule_Action_Kind kind = Rule_Action_Kind::None;
    std::vector<std::string> arg;  ///< without the keyword or the "="
};

struct Rule {
    Rule_Cond cond;
    int order = 0;  ///< its position in the body of the rule around it
    std::vector<Rule> rules;
    std::vector<Rule_Action> actions;

    int nb_items() const { return static_cast<int>(rules.size() + actions.size()); }

    // A position of the body holds a rule or an action; the other is null.
    const Rule* rule_at(int position) const { return Item_At(rules, position); }
    const Rule_Action* action_at(int position) const { return Item_At(actions, position); }

private:
    template <class Item>
    static const Item* Item_At(const std::vector<Item>& items, int position) {
        const auto item = std::ranges::lower_bound(items, position, {}, &Item::order);
        return item != items.end() && item->order == position ? &*item : nullptr;
    }
};

inline void Rules_Free_Rule(Rule& rule) { rule = {}; }
inline void Rules_Free_Cond(Rule_Cond& node) { node = {}; }
inline void Rules_Free_Action(Rule_Action& action) { action = {}; }

/// A line that the listing shows as it was written: a blank one, one with a comment, or the version line.
struct Rule_Comment {
    int line;
    std::string text;
};

inline constexpr int No_Error_Line = 100000;

extern std::string Rules_Path;
extern std::vector<Rule> Rules;
extern std::vector<Rule_Comment> Rule_Comments;
extern int Rule_Error_Line;  ///< where the last read stopped, or `No_Error_Line`; 0 before the first read

}  // namespace pelm
