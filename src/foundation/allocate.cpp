#include "foundation/allocate.h"

#include "foundation/message.h"

namespace pelm {

int64_t Allocation_Limit = std::numeric_limits<int32_t>::max();

std::optional<int64_t> Checked_Product(Factors factors) {
    int64_t product = 1;
    for (const Factor& factor : factors) {
        if (factor.value < 0 || __builtin_mul_overflow(product, factor.value, &product)) return std::nullopt;
    }
    return product;
}

void Report_Memory_Error(Window_Handle context, const char* field, int64_t count, int64_t unit,
                         std::source_location where) {
    Error_Fct(context, Level::Error, "line %-4d of %s \nmemory error in malloc (var=%s, dim=%lldx%lld)",
              static_cast<int>(where.line()), Source_File_Name(where), field, static_cast<long long>(count),
              static_cast<long long>(unit));
}

std::optional<size_t> Checked_Count(Window_Handle context, const char* field, Factors factors, size_t unit,
                                    std::source_location where) {
    const auto count = Checked_Product(factors);
    const auto size = count ? Checked_Product({*count, unit}) : std::nullopt;
    if (size && *size <= Allocation_Limit) return static_cast<size_t>(*count);
    Report_Memory_Error(context, field, count.value_or(-1), static_cast<int64_t>(unit), where);
    return std::nullopt;
}

std::optional<Buffer> Allocate_Buffer(Window_Handle context, const char* field, Factors factors, Buffer::Fill fill,
                                      std::source_location where) {
    const auto size = Checked_Count(context, field, factors, 1, where);
    if (!size) return std::nullopt;
    try {
        return Buffer(*size, fill);
    } catch (const std::bad_alloc&) {
        Report_Memory_Error(context, field, static_cast<int64_t>(*size), 1, where);
        return std::nullopt;
    }
}

}  // namespace pelm
