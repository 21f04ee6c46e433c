#include "rules/parser.h"

#include <algorithm>
#include <vector>

#include "foundation/input.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "rules/rules.h"
#include "rules/tokens.h"
#include "rules/warnings.h"

namespace pelm {

std::string Rules_Path;
std::vector<Rule> Rules;
std::vector<Rule_Comment> Rule_Comments;
int Rule_Error_Line = 0;

namespace {

constexpr std::string_view Operators[] = {"||", "&&", "==", "!=", "<=", "<", ">=", ">", "&",
                                          "@",  "|",  "^",  "%",  "+",  "-", "*",  "/"};

struct Keyword {
    std::string_view prefix;
    Rule_Action_Kind kind;
    std::optional<size_t> operands;  ///< none for any number
};

constexpr Keyword Keywords[] = {
    {"DEL", Rule_Action_Kind::Delete, 1}, {"SWA", Rule_Action_Kind::Swap, 2}, {"REP", Rule_Action_Kind::Report},
    {"AUD", Rule_Action_Kind::Audit},     {"WAR", Rule_Action_Kind::Warning}, {"ERR", Rule_Action_Kind::Error},
};

/// "=", or "=-" and "=+" where a sign has joined it.
bool Is_Assignment(std::string_view token) {
    return token == "=" || (token.size() == 2 && token[0] == '=' && Is_Sign(token[1]));
}

// ---- From text to rule lines ----

struct Rule_Line {
    int number;
    std::string text;  ///< without its comment, and with its operators spaced

    bool starts_rule() const { return text.starts_with("if"); }
};

struct Prepared_File {
    float version = 0;
    std::vector<Rule_Line> lines;
};

void Prepare_Line(Window_Handle context, std::string_view written, int number, Prepared_File& file) {
    const size_t comment = written.find_first_of("#;");
    const std::string code = String_Trim(written.substr(0, comment));
    if (comment != written.npos || code.empty()) Rules_Comment_Add(written, number);
    if (code.empty()) return;

    const std::string text = Rules_Space_Operators(code);
    Error_Fct(context, Level::Trace_3, "--> line[%d]   \"%s\"", number, text.c_str());

    if (const auto words = Split_Words(text, " \t"); Equal_No_Case(words[0], "version")) {
        file.version = words.size() > 2 ? To_Float(words[2]) : 0;
        Rules_Comment_Add(written, number);
    } else if (text.ends_with('{') && !text.starts_with('{')) {
        file.lines.push_back({number, String_Trim(text.substr(0, text.size() - 1))});
        file.lines.push_back({number, "{"});
    } else {
        file.lines.push_back({number, text});
    }
}

Prepared_File Prepare_File(Window_Handle context, std::string_view text) {
    constexpr std::string_view Byte_Order_Mark = "\xEF\xBB\xBF";  // some editors add it unseen
    if (text.starts_with(Byte_Order_Mark)) text.remove_prefix(Byte_Order_Mark.size());

    Prepared_File file;
    for (int number = 1; !text.empty(); ++number) {
        const std::string_view line = text.substr(0, text.find('\n'));
        text.remove_prefix(std::min(line.size() + 1, text.size()));
        Prepare_Line(context, Before_Nul(Trim_Right(line, "\r")), number, file);
    }

    Error_Fct(context, Level::Trace_2, "--------- %zu lines ----------", file.lines.size());
    for (const auto& [number, line] : file.lines) Error_Fct(context, Level::Trace_2, "[%d] %s", number, line.c_str());
    return file;
}

// ---- From rule lines to trees ----

void Trace_Tokens(Window_Handle context, const char* function, std::span<const std::string> tokens) {
    for (size_t i = 0; i < tokens.size(); ++i) {
        Error_Fct(context, Level::Trace_3, "%s --> arg[%zu]: %s", function, i, tokens[i].c_str());
    }
}

/// One side of a condition: a single token stays one, anything more becomes a condition of its own.
bool Read_Side(Window_Handle context, int line, std::span<const std::string> tokens, std::string& token,
               std::unique_ptr<Rule_Cond>& node) {
    const bool single = tokens.size() == 1;
    if (single && !Rules_Is_Sub_Expression(tokens[0])) {
        token = tokens[0];
        return true;
    }
    auto inner = single ? Rules_Read_Condition(context, line, Rules_Split_Sub_Expression(tokens[0]))
                        : Rules_Read_Condition(context, line, tokens);
    if (inner) node = std::make_unique<Rule_Cond>(std::move(*inner));
    return inner.has_value();
}

std::nullopt_t Parsing_Error(Window_Handle context, const Rule_Line& line) {
    Warn_Rules_Line(context, line.number, "Parsing error");
    Rules_Set_Error_Line(line.number);
    return std::nullopt;
}

/// None for a line that is too long, which makes it neither a condition nor an action.
std::vector<std::string> Tokens_Of(const Rule_Line& line, size_t from = 0) {
    if (line.text.size() > Longest_Rule_Line || line.text.size() < from) return {};
    return Rules_Split(line.text.substr(from));
}

const Rule_Line& Take_Line(std::span<const Rule_Line>& lines) {
    const Rule_Line& line = lines.front();
    lines = lines.subspan(1);
    return line;
}

/// Takes one rule off the front of `lines`, which begin with its "if".
std::optional<Rule> Rules_Read_Recurs(Window_Handle context, std::span<const Rule_Line>& lines, int depth) {
    constexpr size_t Condition_At = std::string_view("if ").size();
    const Rule_Line& head = Take_Line(lines);
    Error_Fct(context, Level::Trace_3, "Rules_Read_Recurs: line[%d]: %s", head.number, head.text.c_str());
    Error_Fct(context, Level::Trace_3, "Rules_Read_Recurs --> Parse the condition");
    auto cond = Rules_Read_Condition(context, head.number, Tokens_Of(head, Condition_At));
    if (!cond || depth > Deepest_Rule) return Parsing_Error(context, head);
    Error_Fct(context, Level::Trace_3, "Rules_Read_Recurs --> Condition: O.K.");

    Rule rule{.cond = std::move(*cond)};
    bool braced = false;
    while (braced || rule.nb_items() == 0) {
        if (lines.empty()) return Parsing_Error(context, head);
        Error_Fct(context, Level::Trace_3, "Rules_Read_Recurs --> Parse %s", lines.front().text.c_str());
        if (lines.front().starts_rule()) {
            auto nested = Rules_Read_Recurs(context, lines, depth + 1);
            if (!nested) return std::nullopt;
            nested->order = rule.nb_items();
            rule.rules.push_back(std::move(*nested));
            continue;
        }

        const Rule_Line& line = Take_Line(lines);
        if (line.text.starts_with('}')) break;
        if (line.text.starts_with('{')) {
            braced = true;
            continue;
        }
        auto action = Rules_Read_Action(context, line.number, Tokens_Of(line));
        if (!action) return Parsing_Error(context, line);
        action->order = rule.nb_items();
        rule.actions.push_back(std::move(*action));
    }
    return rule;
}

void Read_Rules(Window_Handle context, std::span<const Rule_Line> lines) {
    Rules_Set_Error_Line(No_Error_Line);
    while (!lines.empty()) {
        if (const Rule_Line& line = lines.front(); !line.starts_rule()) {
            Warn_Rules_Line(context, line.number, "Expecting \"if\" line but got " MARK_BLUE + line.text);
            return Rules_Set_Error_Line(line.number);
        }
        auto rule = Rules_Read_Recurs(context, lines, 1);
        if (!rule) return;
        Rules.push_back(std::move(*rule));
    }
}

}  // namespace

std::optional<Rule_Cond> Rules_Read_Condition(Window_Handle context, int line, std::span<const std::string> tokens) {
    if (tokens.size() % 2 == 0) return std::nullopt;
    Trace_Tokens(context, "Rules_Read_Condition", tokens);

    Rule_Cond node{.line = line};
    if (!Read_Side(context, line, tokens.first(1), node.arg_a, node.a)) return std::nullopt;
    if (tokens.size() == 1) return node;

    node.op = tokens[1];
    if (std::ranges::find(Operators, node.op) == std::end(Operators)) return std::nullopt;
    if (!Read_Side(context, line, tokens.subspan(2), node.arg_b, node.b)) return std::nullopt;
    return node;
}

std::optional<Rule_Action> Rules_Read_Action(Window_Handle context, int line, std::span<const std::string> tokens) {
    Trace_Tokens(context, "Rules_Read_Action", tokens);
    if (tokens.empty()) return std::nullopt;

    // A word that is assigned to is a variable, though it may begin as a keyword does (AUDIT_MODE).
    const bool assigns = tokens.size() >= 2 && Is_Assignment(tokens[1]);
    for (const auto& [prefix, kind, operands] : Keywords) {
        if (assigns || !tokens[0].starts_with(prefix)) continue;
        if (operands >= tokens.size()) return std::nullopt;
        const auto kept = tokens.subspan(1, operands.value_or(std::dynamic_extent));
        return Rule_Action{.line = line, .kind = kind, .arg = {kept.begin(), kept.end()}};
    }

    if (tokens.size() < 2 || !tokens[1].starts_with('=')) return std::nullopt;
    Rule_Action action{.line = line, .kind = Rule_Action_Kind::Assign, .arg = {tokens[0]}};
    // In "X=-1" the sign has become part of the operator.
    if (tokens[1].size() > 1 && Is_Sign(tokens[1][1])) action.arg.push_back(tokens[1].substr(1));
    action.arg.insert(action.arg.end(), tokens.begin() + 2, tokens.end());
    return action;
}

void Rules_Comment_Add(std::string_view text, int line) {
    if (!Rule_Comments.empty() && Rule_Comments.back().line == line) return;
    Rule_Comments.push_back({line, std::string(text.empty() ? " " : text)});
}

float Rules_Read_Text(Window_Handle context, std::string_view text) {
    Pelm_Rules_Free(context, true);
    const Prepared_File file = Prepare_File(context, text);
    Read_Rules(context, file.lines);
    return file.version;
}

std::string Pelm_Rules_Path(Window_Handle, std::optional<std::string_view> path) {
    if (path) Rules_Path = *path;
    return Rules_Path;
}

float Pelm_Rules_Read(Window_Handle context) {
    Trace_Entry(context, Level::Trace_3);
    auto input = Input::Try_Open(context, Rules_Path);
    if (!input) {
        Error_Fct(context, Level::Report, "Unable to open rules file: " MARK_BLUE "%s", Rules_Path.c_str());
        return 0;
    }
    Error_Fct(context, Level::Report, "Reading rules file: " MARK_BLUE "%s", Rules_Path.c_str());
    const auto content = input->Read_Rest();
    return content ? Rules_Read_Text(context, content->chars()) : 0;
}

void Pelm_Rules_Free(Window_Handle, bool keep_path) {
    Rules_Comment_Free();
    Rules.clear();
    if (!keep_path) Rules_Path.clear();
}

}  // namespace pelm
