#include "codecs/deflate.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "codecs/decoders.h"
#include "foundation/message.h"

namespace pelm {
namespace {

/// As the library's window-bits argument.
enum class Wrapper : int { None = -MAX_WBITS, Zlib = MAX_WBITS, Gzip = MAX_WBITS + 16 };

/// Makes more room behind the output so far, up to `limit` bytes in all.
bool Grow(Window_Handle context, Buffer& output, z_stream& state, int64_t limit) {
    constexpr int64_t Least_Step = 4096;
    const auto used = static_cast<int64_t>(state.total_out);
    const int64_t step = std::max({Least_Step, used, int64_t{4} * state.avail_in});
    auto larger = Allocate_Buffer(context, "data", {std::min(used + step, limit)}, Buffer::Fill::None);
    if (!larger) return false;
    state.next_out = std::copy_n(output.samples().data(), used, larger->writable().data());
    state.avail_out = Saturate<uInt>(larger->size() - state.total_out);
    output = std::move(*larger);
    return true;
}

bool Inflate_Into(Window_Handle context, const Bytes& stream, Wrapper wrapper, int64_t limit, Buffer& output) {
    z_stream state{};
    state.next_in = stream.span().data();
    state.avail_in = Saturate<uInt>(stream.size());
    int result = inflateInit2(&state, To_Number(wrapper));
    const std::unique_ptr<z_stream, int (*)(z_streamp)> closer(&state, inflateEnd);

    while (result == Z_OK) {
        const bool may_grow = output.empty() || static_cast<int64_t>(state.total_out) < limit;
        if (state.avail_out == 0 && may_grow && !Grow(context, output, state, limit)) return false;
        result = inflate(&state, Z_NO_FLUSH);
    }
    if (result == Z_STREAM_END) {
        output = output.slice(0, state.total_out);
        return true;
    }
    if (result == Z_BUF_ERROR && state.avail_out == 0) {
        return Report_Error(context, "The deflated data holds more than %lld bytes", static_cast<long long>(limit));
    }
    if (result == Z_BUF_ERROR) return Report_Damaged(context, "deflate", "the stream is cut off");
    return Report_Damaged(context, "deflate", state.msg ? state.msg : zError(result));
}

std::optional<Buffer> Inflate(Window_Handle context, const Bytes& stream, Wrapper wrapper, int64_t limit) {
    Buffer output;
    if (!Inflate_Into(context, stream, wrapper, limit, output)) return std::nullopt;
    return output;
}

/// A bare stream cannot look like this: it would begin with a stored block whose padding is not zero.
bool Has_Zlib_Header(const Bytes& stream) {
    return stream.has(0, 2) && (stream.u8(0) & 15) == Z_DEFLATED && stream.with_order(Byte_Order::Big).u16(0) % 31 == 0;
}

}  // namespace

std::optional<Buffer> Deflate_Decompress(Window_Handle context, const Bytes& stream, int64_t limit) {
    return Inflate(context, stream, Has_Zlib_Header(stream) ? Wrapper::Zlib : Wrapper::None, limit);
}

std::optional<Buffer> GZIP_Decompress(const Bytes& member, int64_t limit) {
    if (member.matches(0, "\x1F\x8B\x08")) return Inflate(Main_Window, member, Wrapper::Gzip, limit);
    std::fputs(member.matches(0, "\x1F\x8B") ? "gzip: unknown compression method\n" : "gzip: no signature\n", stderr);
    return std::nullopt;
}

}  // namespace pelm
