#include "foundation/error_text.h"

#include <cerrno>
#include <cstring>

namespace pelm {

std::string Error_Text(int number) { return std::strerror(number != 0 ? number : errno); }

}  // namespace pelm
