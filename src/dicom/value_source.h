#pragma once

#include <memory>
#include <optional>
#include <string>

#include "dicom/attribute.h"
#include "dicom/character_set.h"

namespace pelm {

/// Where the long values of a data set can be read later: a memory buffer or, without one, a file; and the sets that
/// their texts are written in.
struct NEMA_Source {
    std::string path{};
    std::optional<Bytes> memory{};
    DICOM_Character_Set characters{};
};

/// An attribute with its value in memory, for reading: the attribute itself, or a copy of a deferred one with the value
/// fetched from its source and cleaned as the values in memory were. The attribute stays as it was, so that readers of
/// a shared tree change nothing.
class Loaded_Value {
public:
    explicit Loaded_Value(const DICOM_Attribute& attribute) : attribute_(&attribute) {}
    static Loaded_Value Fetched(DICOM_Attribute fetched) {
        Loaded_Value value;
        value.fetched_ = std::move(fetched);
        return value;
    }

    const DICOM_Attribute& operator*() const { return fetched_ ? *fetched_ : *attribute_; }
    const DICOM_Attribute* operator->() const { return &**this; }

private:
    Loaded_Value() = default;

    const DICOM_Attribute* attribute_ = nullptr;
    std::optional<DICOM_Attribute> fetched_;
};

/// The record with its value in memory, fetching a deferred one; nothing if it has no value, the fetch fails or the
/// cleanup drops the value.
[[nodiscard]] std::optional<Loaded_Value> NEMA_Load_Value(Window_Handle context, const DICOM_Attribute& attribute);

}  // namespace pelm
