#pragma once

#include "convert/load.h"
#include "convert/record_completion.h"
#include "dicom_reader/nema.h"
#include "support/scoped.h"

namespace pelm::test {

/// Gives the libraries the viewer's settings until the end of the scope.
class Viewer_Settings {
public:
    Viewer_Settings() { Library_Use_Viewer_Settings(); }

private:
    Scoped<Level> report_level_{Report_Level, Report_Level};
    Scoped<Level> warning_level_{Warning_Level, Warning_Level};
    Scoped<Level> error_level_{Error_Level, Error_Level};
    Scoped<bool> keep_palette_{Keep_Palette, Keep_Palette};
    Scoped<int8_t> position_from_table_{Position_From_Table, Position_From_Table};
};

}  // namespace pelm::test
