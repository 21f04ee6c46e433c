#pragma once

#include <span>

namespace pelm {

/// The dictionary's lines for one group.
using NEMA_db_Table = std::span<const char* const>;

/// The built-in tables, in group order.
std::span<const NEMA_db_Table> NEMA_db_Tables();

}  // namespace pelm
