#pragma once

#include <string>

namespace pelm {

// Every folder name ends in '/'.

/// Where the log files go: $XDG_STATE_HOME/Pelmarinth/. Naming it does not create it.
std::string Scratch_Folder();

/// Creates the scratch folder, for its owner alone, if it is not there yet.
[[nodiscard]] bool Scratch_Folder_Make();

/// The user's own configuration: $APPDATA/Pelmarinth/ when that is set, else $XDG_CONFIG_HOME/Pelmarinth/.
std::string User_Folder();

/// Where the program's data is installed unless the settings store says otherwise: ../share/pelmarinth/ from the
/// program file.
std::string Installation_Folder();

/// Where the program's modules are: ../lib/pelmarinth/ from the program file.
std::string Library_Folder();

}  // namespace pelm
