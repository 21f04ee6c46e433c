#pragma once

#include "platform/surface.h"

namespace pelm {

/// The largest of the padlock pictures, of 16, 10 and 8 pixels, that fits a square of `size`; else an empty one.
Picture_View Padlock_Within(int size);

}  // namespace pelm
