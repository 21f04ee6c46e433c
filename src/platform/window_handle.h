#pragma once

namespace pelm {

class Window;

/// Names a window without showing what it is. Library functions take one as their "context": the owner of the
/// messages they give. It may be null.
using Window_Handle = Window*;

}  // namespace pelm
