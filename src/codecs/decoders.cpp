#include "codecs/decoders.h"

#include "foundation/message.h"

namespace pelm {

bool Report_Damaged(Window_Handle context, const char* kind, const char* reason) {
    return Report_Error(context, "Damaged %s data: %s", kind, reason);
}

bool Report_Unsupported_Compression(Window_Handle context, const char* name) {
    return Report_Error(context, "The %s compression is not supported", name);
}

}  // namespace pelm
