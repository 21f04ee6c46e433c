#include "rules/action.h"
#include "rules/condition.h"
#include "rules/rules.h"
#include "rules/tree.h"

namespace pelm {
namespace {

int Rules_Apply_Rule(Window_Handle context, const Rule& rule, Image_Header& ima) {
    if (Rules_Eval_Condition(context, rule.cond, ima) == 0) return 0;

    int count = 1;
    for (int position = 0; position < rule.nb_items(); ++position) {
        if (const Rule* nested = rule.rule_at(position)) {
            const int applied = Rules_Apply_Rule(context, *nested, ima);
            if (applied == Record_Rejected) return Record_Rejected;
            count += applied;
        } else if (const Rule_Action* action = rule.action_at(position)) {
            if (Rules_Action_Exec(context, *action, ima) == Action_Result::Rejected) return Record_Rejected;
        }
    }
    return count;
}

}  // namespace

int Pelm_Rules_Apply(Window_Handle context, Image_Header& ima) {
    int count = 0;
    for (size_t i = 0; i < Rules.size(); ++i) {
        Error_Fct(context, Level::Trace_4, "--- Applying Rule #%zu ----------", i + 1);
        const int applied = Rules_Apply_Rule(context, Rules[i], ima);
        if (applied == Record_Rejected) return Record_Rejected;
        count += applied;
    }
    return count;
}

}  // namespace pelm
