#include "dicom/value_source.h"

#include "dicom/value_cleanup.h"
#include "foundation/allocate.h"
#include "foundation/input.h"

namespace pelm {

std::optional<Loaded_Value> NEMA_Load_Value(Window_Handle context, const DICOM_Attribute& attribute) {
    if (!attribute.is_deferred()) return attribute.data.empty() ? std::nullopt : std::optional(Loaded_Value(attribute));
    Error_Fct(context, Level::Trace_1, "Reading missing: %d bytes at %d", attribute.length, attribute.value_offset);

    const NEMA_Source* source = attribute.source.get();
    if (source == nullptr) return std::nullopt;
    auto input = source->memory ? Input(context, *source->memory) : Input::Open(context, source->path);
    if (!input || !input->Seek(attribute.value_offset) || !input->Require(attribute.value_offset, attribute.length)) {
        return std::nullopt;
    }

    const auto size = Checked_Count(context, "tag->data", {attribute.length}, 1);
    if (!size) return std::nullopt;
    std::string value(*size, '\0');
    if (!input->Read_Into({reinterpret_cast<uint8_t*>(value.data()), value.size()})) return std::nullopt;
    DICOM_Attribute fetched = attribute;
    fetched.set_value(std::move(value));
    DICOM_Attribute_Cleanup_Value(context, source->characters, fetched);
    if (fetched.data.empty()) return std::nullopt;
    return Loaded_Value::Fetched(std::move(fetched));
}

}  // namespace pelm
