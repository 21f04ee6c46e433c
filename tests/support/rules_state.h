#pragma once

#include "foundation/background.h"
#include "foundation/date_time.h"
#include "image/reader.h"
#include "rules/local_variables.h"
#include "rules/rules.h"
#include "support/scoped.h"

namespace pelm::test {

/// Until the end of the scope rules act as on a file's first record. Then they go, with all that they have set.
class Rules_State {
public:
    Rules_State() = default;
    ~Rules_State() { Pelm_Rules_Free(Main_Window, false); }

private:
    template <auto& Global>
    struct Kept : Scoped<std::remove_reference_t<decltype(Global)>> {
        Kept() : Kept::Scoped(Global, Global) {}
    };

    template <auto&... Globals>
    struct All_Kept : Kept<Globals>... {};

    All_Kept<Local_Var_Int, Local_Var_Float, Local_Var_Str, Local_Var_Path, Local_Var_User, Template_Date,
             Template_Time, Trace_Level, Audit_Mode, Background_R, Background_G, Background_B>
        variables_;
};

}  // namespace pelm::test
