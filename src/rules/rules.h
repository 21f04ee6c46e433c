#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/message.h"

// The conversion rules, with which a site corrects the records that the readers produce. The language is described in
// docs/conversion-rules.md.

namespace pelm {

struct Image_Header;

/// Sets the path of the rules file, unless none is given, and returns it.
std::string Pelm_Rules_Path(Window_Handle context, std::optional<std::string_view> path = std::nullopt);

/// Replaces the rules by those of the file, up to its first error, and gives the number on its version line, or 0.
/// If the file cannot be opened the old rules stay.
float Pelm_Rules_Read(Window_Handle context);

void Pelm_Rules_Free(Window_Handle context, bool keep_path);

/// What applying rules gives when an ERROR action refuses the record.
inline constexpr int Record_Rejected = -1;

/// The number of rules, nested ones included, whose condition held; or `Record_Rejected`.
int Pelm_Rules_Apply(Window_Handle context, Image_Header& ima);

/// Lists the rules as they were understood, among the comments of their file.
void Pelm_Rules_Print(Window_Handle context, Level level);

}  // namespace pelm
