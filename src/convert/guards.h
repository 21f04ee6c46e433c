#pragma once

#include <new>
#include <source_location>
#include <stdexcept>

#include "foundation/allocate.h"
#include "foundation/bytes.h"
#include "foundation/message.h"

// The two nets under every format reader.

namespace pelm {

/// The result of `work`; when memory runs out in it, the memory-error message and a failed (empty) result.
template <class Work>
auto Catch_Memory_Error(Window_Handle context, const char* field, Work work,
                        std::source_location where = std::source_location::current()) -> decltype(work()) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        Report_Memory_Error(context, field, 0, 0, where);
    } catch (const std::length_error&) {
        Report_Memory_Error(context, field, 0, 0, where);
    }
    return {};
}

/// Whether `read` succeeded without looking outside the bytes that it had: what it made up from zeros is not shown.
template <class Read>
bool Read_Without_Overrun(Window_Handle context, const char* part, Read read) {
    const Overrun_Watch watch;  // every `Bytes` that `read` reads on this thread marks it
    if (!read()) return false;
    return !watch.Tripped() || Report_Error(context, "The %s is damaged or cut short", part);
}

}  // namespace pelm
