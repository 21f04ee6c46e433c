#include "dicom/value_source.h"

#include "foundation/allocate.h"
#include "foundation/input.h"

namespace pelm {

bool NEMA_Load_Value(Window_Handle context, const DICOM_Attribute& attribute) {
    if (!attribute.is_deferred()) return !attribute.data.empty();
    Error_Fct(context, Level::Trace_1, "Reading missing: %d bytes at %d", attribute.length, attribute.value_offset);

    const NEMA_Source* source = attribute.source.get();
    if (source == nullptr) return false;
    auto input = source->memory ? Input(context, *source->memory) : Input::Open(context, source->path);
    if (!input || !input->Seek(attribute.value_offset) || !input->Require(attribute.value_offset, attribute.length)) {
        return false;
    }

    const auto size = Checked_Count(context, "tag->data", {attribute.length}, 1);
    if (!size) return false;
    std::string value(*size, '\0');
    if (!input->Read_Into({reinterpret_cast<uint8_t*>(value.data()), value.size()})) return false;
    attribute.data = std::move(value);
    return true;
}

}  // namespace pelm
