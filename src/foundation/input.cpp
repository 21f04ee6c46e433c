#include "foundation/input.h"

#include <algorithm>
#include <cerrno>

#include "foundation/allocate.h"
#include "foundation/error_text.h"
#include "foundation/message.h"
#include "foundation/open_files.h"
#include "foundation/read_watch.h"
#include "platform/memory.h"

namespace pelm {
namespace {

constexpr int64_t Window_Size = 16 * 1024;

void Report_Reason(Window_Handle context, int reason, const std::string& name) {
    Error_Fct(context, Level::Warning, "%s", Error_Text(reason).c_str());
    Error_Fct(context, Level::Warning, "file: (%s)", name.c_str());
}

}  // namespace

Input::Input(Window_Handle context, Bytes memory, std::string name)
    : context_(context),
      name_(std::move(name)),
      window_(std::move(memory)),
      size_(window_.size()),
      memory_(window_.span().data()) {
    Watch_Reads();
}

Input::Input(Window_Handle context, std::shared_ptr<const File> file, std::string path)
    : context_(context), name_(std::move(path)), file_(std::move(file)), size_(file_->Size()) {
    Watch_Reads();
}

/// The one place where a watch reaches an input without being passed: the reader that opens it runs within the watch
/// that the pipeline keeps around it (a `Thread_Scope`).
void Input::Watch_Reads() {
    watch_ = Read_Watch::Innermost();
    ranges_ = watch_ ? &watch_->Ranges_For(name_, memory_) : nullptr;
}

std::optional<Input> Input::Open_File(Window_Handle context, const std::string& path, bool& reported) {
    // Within a load, a name leads to the one file that it led to first.
    Open_Files* const load = Open_Files::Innermost();
    std::shared_ptr<const File> file;
    if (load) {
        file = load->Open(context, path);
        reported = !file && errno == ESTALE && load->Changed();
    } else if (auto opened = File::Open(path, File::Mode::Read)) {
        file = std::make_shared<const File>(std::move(*opened));
    }
    if (!file) return std::nullopt;
    if (file->Size() > Largest_File) {
        errno = EFBIG;
        return std::nullopt;
    }
    return Input(context, std::move(file), path);
}

std::optional<Input> Input::Try_Open(Window_Handle context, const std::string& path) {
    bool reported = false;
    return Open_File(context, path, reported);
}

std::optional<Input> Input::Open(Window_Handle context, const std::string& path, Where where) {
    bool reported = false;
    auto input = Open_File(context, path, reported);
    if (!input && !reported) {
        const int reason = errno;
        Trace_Source(context, where);
        Error_Fct(context, Level::Warning, ERROR_HEADING " Unable to open file");
        Report_Reason(context, reason, path);
    }
    return input;
}

bool Input::Report_Short(int64_t got, int64_t wanted, Where where) const {
    Trace_Source(context_, where);
    Error_Fct(context_, Level::Warning, "End of File while reading: (%lld /vs/ %lld) (%s)", static_cast<long long>(got),
              static_cast<long long>(wanted), name_.c_str());
    return false;
}

bool Input::Require_Seek(int64_t offset, Where where) const {
    if (offset < 0) {
        Trace_Source(context_, where);
        Error_Fct(context_, Level::Warning, ERROR_HEADING " while seeking pos %lld", static_cast<long long>(offset));
        Report_Reason(context_, EINVAL, name_);
        return false;
    }
    return Require(0, offset, where);
}

bool Input::Seek(int64_t offset, Where where) {
    if (!Require_Seek(offset, where)) return false;
    Note_Seek(offset);
    position_ = offset;
    return true;
}

void Input::Note_Read(int64_t count) {
    if (!ranges_) return;
    ranges_->Add(position_, position_ + count);
    last_read_at_ = position_;
    last_read_end_ = position_ + count;
}

void Input::Note_Seek(int64_t offset) {
    if (offset < last_read_at_ || offset >= last_read_end_) return;
    if (ranges_) ranges_->Remove(offset, last_read_end_);
    last_read_end_ = offset;
}

void Input::Count_As_Pixels(int64_t offset, int64_t count) {
    if (ranges_ && count > 0) ranges_->Remove(offset, offset + count);
}

bool Input::Skip(int64_t count, Where where) {
    if (!Require(position_, count, where)) return false;
    position_ += count;
    return true;
}

bool Input::Read_File(int64_t offset, std::span<uint8_t> target, Where where) const {
    const auto got = file_->Read_At(offset, target);
    if (!got) {
        const int reason = errno;
        Trace_Source(context_, where);
        Error_Fct(context_, Level::Warning, "Error reading file %s", name_.c_str());
        Error_Fct(context_, Level::Warning, "%s", Error_Text(reason).c_str());
        return false;
    }
    // Short only when the file has shrunk since it was opened.
    return *got == target.size() || Report_Short(static_cast<int64_t>(*got), std::ssize(target), where);
}

bool Input::Load_Window(int64_t count, Where where) {
    const int64_t size = std::max(count, std::min(Window_Size, Left()));
    window_ = {};
    if (window_memory_.shared() || std::cmp_less(window_memory_.size(), size)) {
        auto buffer = Allocate_Buffer(context_, "buffer", {size}, Buffer::Fill::None, where);
        if (!buffer) return false;
        window_memory_ = std::move(*buffer);
    }
    const std::span<uint8_t> target = window_memory_.writable().first(static_cast<size_t>(size));
    if (!Read_File(position_, target, where)) return false;
    window_ = window_memory_.bytes().sub(0, size);
    window_start_ = position_;
    return true;
}

std::optional<Bytes> Input::Read(int64_t count, Byte_Order order, Where where) {
    if (!Require(position_, count, where)) return std::nullopt;
    if (!In_Window(count) && !Load_Window(count, where)) return std::nullopt;
    Bytes bytes = window_.sub(position_ - window_start_, count);
    // Each copy of a view counts its owner up and down again, and this runs for every element.
    if (bytes.order() != order) bytes = bytes.with_order(order);
    Note_Read(count);
    position_ += count;
    return bytes;
}

std::optional<Bytes> Input::Read_View(int64_t count, Byte_Order order, Where where) {
    auto bytes = Peek_View(count, order, where);
    if (!bytes) return std::nullopt;
    Note_Read(count);
    position_ += count;
    return bytes;
}

std::optional<Bytes> Input::Peek_View(int64_t count, Byte_Order order, Where where) {
    if (!Require(position_, count, where)) return std::nullopt;
    if (!In_Window(count) && !Load_Window(count, where)) return std::nullopt;
    const auto at = static_cast<size_t>(position_ - window_start_);
    return Bytes::Borrow(window_.span().subspan(at, static_cast<size_t>(count)), order);
}

void Input::Take_Peeked(int64_t count, int64_t peeked) {
    if (ranges_) {
        Note_Read(count);
        // The bytes looked at and left would have counted and then been taken back, with what else they covered.
        if (count < peeked) ranges_->Remove(position_ + count, position_ + peeked);
    } else {
        Note_Seek(position_ + count);
    }
    position_ += count;
}

std::optional<Bytes> Input::Read_At(int64_t offset, int64_t count, Byte_Order order, Where where) {
    if (offset >= 0 && !Require(offset, count, where)) return std::nullopt;
    return Seek(offset, where) ? Read(count, order, where) : std::nullopt;
}

std::optional<Bytes> Input::Read_Up_To(int64_t count, Byte_Order order, Where where) {
    return Read(std::min(count, Left()), order, where);
}

std::optional<Buffer> Input::Read_Buffer(int64_t count, const char* field, Where where) {
    if (!Require(position_, count, where)) return std::nullopt;
    auto buffer = Allocate_Buffer(context_, field, {count}, Buffer::Fill::None, where);
    if (!buffer || !Read_Into(buffer->writable(), where)) return std::nullopt;
    return buffer;
}

bool Input::Read_Into(std::span<uint8_t> target, Where where) {
    const int64_t count = std::ssize(target);
    if (!Require(position_, count, where)) return false;
    if (In_Window(count) || count < Window_Size) {
        const auto bytes = Read(count, Byte_Order::Little, where);
        if (bytes) std::ranges::copy(bytes->span(), target.begin());
        return bytes.has_value();
    }
    Prefault_Memory(target);
    if (!Read_File(position_, target, where)) return false;
    Note_Read(count);
    position_ += count;
    return true;
}

bool Input::Read_Into_At(int64_t offset, std::span<uint8_t> target, Where where) const {
    const int64_t count = std::ssize(target);
    if (!Require_Seek(offset, where) || !Require(offset, count, where)) return false;
    if (file_) {
        if (!Read_File(offset, target, where)) return false;
    } else {
        std::ranges::copy(window_.sub(offset, count).span(), target.begin());
    }
    // Read whole, so no look-ahead to take back.
    if (ranges_) watch_->Add_Shared(*ranges_, offset, offset + count);
    return true;
}

}  // namespace pelm
