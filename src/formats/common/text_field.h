#pragma once

#include <string>

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "foundation/bytes.h"
#include "foundation/format.h"
#include "foundation/numbers.h"

namespace pelm {

/// A field of a header that is mostly blank-padded text, its numbers included.
struct Text_Field {
    int at;
    int width;

    std::string Raw(const Bytes& block) const { return block.text(at, width); }
    std::string Trimmed(const Bytes& block) const { return block.trimmed(at, width); }
    int32_t Integer(const Bytes& block) const { return To_Int(Raw(block)); }
    uint16_t Count(const Bytes& block) const { return To_Count(Raw(block)); }
    float Real(const Bytes& block) const { return To_Float(Raw(block)); }

    /// With its full width, for joining to other fields.
    std::string Padded(const Bytes& block) const { return String_Format("%*s", width, Raw(block).c_str()); }

    constexpr Dump_Field Line(const char* label, const char* format = nullptr) const {
        return {at, field::Text(width), label, format};
    }
};

}  // namespace pelm
