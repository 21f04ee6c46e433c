#include "rules/expression.h"

#include <algorithm>

#include "rules/locate.h"
#include "rules/tokens.h"
#include "rules/warnings.h"

namespace pelm {
namespace {

std::optional<double> Remainder(double left, double right) {
    const int64_t dividend = static_cast<int32_t>(Rules_Truncate(left));
    const int64_t divisor = static_cast<int32_t>(Rules_Truncate(right));
    if (divisor == 0) return std::nullopt;
    return static_cast<double>(dividend % divisor);
}

std::optional<double> Combine(double left, char operation, double right) {
    switch (operation) {
        case '+': return left + right;
        case '-': return left - right;
        case '*': return left * right;
        case '/': return right != 0 ? std::optional(left / right) : std::nullopt;
        case '%':
        case '@': return Remainder(left, right);
        default: return std::nullopt;
    }
}

Rules_Number Evaluate(Window_Handle context, std::span<const std::string> tokens, bool negate_first, Image_Header& ima,
                      int line) {
    const auto syntax_error = [&](Rules_Value_Type type) {
        Warn_Rule_Syntax(context, line);
        return Rules_Number{0, type};
    };

    if (!tokens.empty() && Is_Sign(tokens[0][0])) {
        if (tokens[0][0] == '-') negate_first = !negate_first;
        tokens = tokens.subspan(1);
    }
    if (tokens.empty()) return syntax_error(Rules_Value_Type::None);

    Rules_Number first = Rules_Eval_Operand(context, tokens[0], ima, line);
    if (negate_first) first.value = -first.value;
    if (tokens.size() == 1) return first;
    if (tokens.size() == 2) return syntax_error(first.type);

    // In "2*-3" the sign has become part of the operator.
    const std::string& operation = tokens[1];
    const Rules_Number rest = Evaluate(context, tokens.subspan(2), operation.substr(1) == "-", ima, line);
    const Rules_Value_Type type = std::max(first.type, rest.type);
    const auto result = Combine(first.value, operation[0], rest.value);
    return result ? Rules_Number{*result, type} : syntax_error(type);
}

}  // namespace

Rules_Number Rules_Eval_Expression(Window_Handle context, std::span<const std::string> tokens, Image_Header& ima,
                                   int line) {
    return Evaluate(context, tokens, false, ima, line);
}

Rules_Number Rules_Eval_Operand(Window_Handle context, const std::string& token, Image_Header& ima, int line) {
    if (Rules_Is_Sub_Expression(token)) {
        return Rules_Eval_Expression(context, Rules_Split_Sub_Expression(token), ima, line);
    }
    if (const auto value = Rules_Locate(context, token, ima)) {
        return {Rules_Value_To_Double(*value, line), value->type()};
    }
    Warn_Rule_Unlocated(context, line, token);
    return {};
}

}  // namespace pelm
