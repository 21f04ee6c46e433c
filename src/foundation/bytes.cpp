#include "foundation/bytes.h"

#include "foundation/strings.h"

namespace pelm {

void Overrun_Watch::Mark() {
    if (Overrun_Watch* watch = Thread_Scope<Overrun_Watch>::Innermost()) watch->tripped_ = true;
}

Bytes::Bytes(std::vector<uint8_t> bytes, Byte_Order order) {
    const auto owner = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    *this = Bytes(owner, *owner, order);
}

bool Bytes::matches(int64_t at, std::string_view signature) const {
    return has(at, 0) && chars().substr(static_cast<size_t>(at)).starts_with(signature);
}

std::string Bytes::text(int64_t at, int64_t width) const { return Before_Nul(sub(at, width).chars()); }

std::string Bytes::trimmed(int64_t at, int64_t width) const { return String_Trim(text(at, width)); }

Bytes Bytes::sub(int64_t at, int64_t count) const {
    if (has(at, count)) return {owner_, span().subspan(static_cast<size_t>(at), static_cast<size_t>(count)), order_};
    Overrun_Watch::Mark();
    return {nullptr, {}, order_};
}

Bytes Byte_Cursor::take(int64_t count) {
    Bytes part = bytes_.sub(position_, count);
    skip(count);
    return part;
}

std::string Byte_Cursor::text(int64_t width) {
    const Bytes field = take(width);
    return field.text(0, field.size());
}

void Byte_Cursor::skip(int64_t count) {
    if (bytes_.has(position_, count)) {
        position_ += count;
    } else {
        Overrun_Watch::Mark();
        position_ = bytes_.size() + 1;
    }
}

}  // namespace pelm
