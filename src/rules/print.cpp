#include <span>

#include "rules/rules.h"
#include "rules/tree.h"

namespace pelm {
namespace {

std::string Rules_Cond_To_Text(const Rule_Cond& node);

std::string Side_Text(const std::string& token, const Rule_Cond* inner) {
    if (!token.empty()) return token;
    return inner ? Rules_Cond_To_Text(*inner) : MARK_BOLD MARK_RED "Invalid";
}

std::string Rules_Cond_To_Text(const Rule_Cond& node) {
    std::string text = Side_Text(node.arg_a, node.a.get());
    if (node.op.empty() && node.a) return MARK_WHITE + text;  // it has its parentheses already
    if (!node.op.empty()) text += " " MARK_YELLOW + node.op + MARK_WHITE " " + Side_Text(node.arg_b, node.b.get());
    return MARK_YELLOW "(" MARK_WHITE + text + MARK_YELLOW ")";
}

std::string Rules_Action_To_Text(const Rule_Action& action) {
    using Kind = Rule_Action_Kind;
    std::span<const std::string> operands = action.arg;
    std::string text;
    switch (action.kind) {
        case Kind::Swap: text = MARK_YELLOW "SWAP"; break;
        case Kind::Delete: text = MARK_YELLOW "DELETE"; break;
        case Kind::Audit: text = MARK_YELLOW "AUDIT"; break;
        case Kind::Report: text = MARK_YELLOW "REPORT"; break;
        case Kind::Warning: text = MARK_YELLOW "WARNING"; break;
        case Kind::Error: text = MARK_RED "ERROR"; break;
        case Kind::Assign:
            text = MARK_WHITE + operands.front() + " " MARK_YELLOW "=";
            operands = operands.subspan(1);
            break;
        default: return {};
    }
    text += MARK_WHITE;
    for (const std::string& operand : operands) text += ' ' + operand;
    return text;
}

class Listing {
public:
    Listing(Window_Handle context, Level level) : context_(context), level_(level) {}

    /// The comments not yet listed that stand before that line, and before the error if there was one.
    void Rules_Comment_Print(int line) {
        while (!comments_.empty() && comments_.front().line < std::min(line, Rule_Error_Line)) {
            const Rule_Comment& comment = comments_.front();
            Error_Fct(context_, level_, MARK_BLUE "%-3d\t" MARK_GREEN "%s", comment.line, comment.text.c_str());
            comments_ = comments_.subspan(1);
        }
    }

    void Rules_Print_Rule(size_t depth, const Rule* rule) {
        const std::string indent(depth, '\t');
        if (!rule) return Unnumbered(indent + "\t" MARK_BOLD MARK_RED "Invalid rule!");

        Numbered(rule->cond.line, indent + MARK_YELLOW "if" MARK_WHITE " " + Rules_Cond_To_Text(rule->cond));
        const bool braced = rule->nb_items() > 1;
        if (braced) Unnumbered(indent + MARK_YELLOW "{");
        for (int position = 0; position < rule->nb_items(); ++position) {
            if (const Rule* nested = rule->rule_at(position)) {
                Rules_Print_Rule(depth + 1, nested);
            } else if (const Rule_Action* action = rule->action_at(position)) {
                Numbered(action->line, indent + '\t' + Rules_Action_To_Text(*action));
            } else {
                Unnumbered(indent + "\t" MARK_BOLD MARK_RED "Invalid action!");
            }
        }
        if (braced) Unnumbered(indent + MARK_YELLOW "}");
    }

private:
    void Numbered(int line, const std::string& text) {
        Rules_Comment_Print(line);
        Error_Fct(context_, level_, MARK_BLUE "%-3d\t" MARK_WHITE "%s", line, text.c_str());
    }

    void Unnumbered(const std::string& text) const {
        Error_Fct(context_, level_, MARK_BLUE "   \t" MARK_WHITE "%s", text.c_str());
    }

    Window_Handle context_;
    Level level_;
    std::span<const Rule_Comment> comments_ = Rule_Comments;
};

}  // namespace

void Pelm_Rules_Print(Window_Handle context, Level level) {
    Listing listing(context, level);
    for (const Rule& rule : Rules) listing.Rules_Print_Rule(0, &rule);
    if (!Rule_Comments.empty()) listing.Rules_Comment_Print(Rule_Comments.back().line + 1);
    if (Rule_Error_Line == No_Error_Line) return;

    constexpr const char* Stars = "\t\t" MARK_BOLD MARK_RED "*****************************************";
    Error_Fct(context, level, "%s", Stars);
    Error_Fct(context, level, "\t\t" MARK_BOLD MARK_RED "ERROR: Parsing rule file at line " MARK_BLUE "%d",
              Rule_Error_Line);
    Error_Fct(context, level, "%s", Stars);
}

}  // namespace pelm
