#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/message.h"
#include "platform/folders.h"
#include "support/temp_dir.h"

// The tests of one folder share a process, so each puts back the globals that it changes (see support/scoped.h).
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);

    // Keep away from the user's own logs, settings and display.
    const pelm::test::Temp_Dir home;
    setenv("XDG_STATE_HOME", home.Path("state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.Path("config").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("APPDATA");
    pelm::Scratch_Dir = pelm::Audit_Dir = pelm::Scratch_Folder();

    return RUN_ALL_TESTS();
}
