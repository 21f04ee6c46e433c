#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <optional>
#include <source_location>
#include <vector>

#include "foundation/buffer.h"
#include "foundation/numbers.h"
#include "platform/window_handle.h"

// Every allocation whose size comes from a file goes through here. The size is given as its factors, so that no caller
// multiplies untrusted numbers: Allocate<float>(context, "ima->g4.table_pos_vect", {ima.z, ima.t}).

namespace pelm {

/// One factor of a size, of any integer type.
struct Factor {
    constexpr Factor(std::integral auto count) : value(Saturate<int64_t>(count)) {}
    int64_t value;
};
using Factors = std::initializer_list<Factor>;

/// The most that one allocation may take, in bytes.
extern int64_t Allocation_Limit;

/// The product, unless a factor is negative or 64 bits do not hold it.
std::optional<int64_t> Checked_Product(Factors factors);

/// The memory-error message for `count` elements of `unit` bytes of the named field.
void Report_Memory_Error(Window_Handle context, const char* field, int64_t count, int64_t unit,
                         std::source_location where = std::source_location::current());

/// The number of elements, if that many of `unit` bytes are within the limit; otherwise gives the memory-error message.
std::optional<size_t> Checked_Count(Window_Handle context, const char* field, Factors factors, size_t unit,
                                    std::source_location where = std::source_location::current());

/// A vector of default values, or the memory-error message and nothing.
template <class T>
std::optional<std::vector<T>> Allocate(Window_Handle context, const char* field, Factors factors,
                                       std::source_location where = std::source_location::current()) {
    const auto count = Checked_Count(context, field, factors, sizeof(T), where);
    if (!count) return std::nullopt;
    try {
        return std::vector<T>(*count);
    } catch (const std::bad_alloc&) {
        Report_Memory_Error(context, field, static_cast<int64_t>(*count), sizeof(T), where);
        return std::nullopt;
    }
}

/// A buffer of that many bytes, or the memory-error message and nothing.
std::optional<Buffer> Allocate_Buffer(Window_Handle context, const char* field, Factors factors,
                                      Buffer::Fill fill = Buffer::Fill::Zero,
                                      std::source_location where = std::source_location::current());

}  // namespace pelm
