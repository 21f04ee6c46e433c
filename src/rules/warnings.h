#pragma once

#include <string>

#include "foundation/message.h"

// A problem in a rule is only ever a warning that names its line: the image still opens.

namespace pelm {

/// For what is found while reading a line or locating the operands of its condition.
inline void Warn_Rules_Line(Window_Handle context, int line, const std::string& problem) {
    Report_Warning(context, "Rules file line " MARK_BLUE "%d" MARK_BLACK ": %s", line, problem.c_str());
}

inline void Warn_Rule(Window_Handle context, int line, const std::string& problem) {
    Report_Warning(context, "%s, line:" MARK_BLUE "%d", problem.c_str(), line);
}

inline void Warn_Rule_Syntax(Window_Handle context, int line) { Warn_Rule(context, line, "Syntax error in rule file"); }
inline void Warn_Rule_Mismatch(Window_Handle context, int line) { Warn_Rule(context, line, "Argument mismatch"); }

inline void Warn_Rule_Unlocated(Window_Handle context, int line, const std::string& token) {
    Report_Warning(context, "Unable to locate rule variable:" MARK_BLUE "%s" MARK_BLACK " line:" MARK_BLUE "%d",
                   token.c_str(), line);
}

}  // namespace pelm
