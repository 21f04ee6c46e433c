#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pelm {
namespace {

int Open_Flags(File::Mode mode) {
    switch (mode) {
        case File::Mode::Write: return O_WRONLY | O_CREAT | O_TRUNC;
        case File::Mode::Append: return O_WRONLY | O_CREAT | O_APPEND;
        case File::Mode::Read: break;
    }
    return O_RDONLY | O_NONBLOCK;  // opening a pipe would otherwise wait for its writer
}

constexpr int64_t Nanoseconds_Per_Second = 1'000'000'000;

File_Identity Identity_Of(const struct stat& status) {
    return {
        .device = static_cast<uint64_t>(status.st_dev),
        .inode = static_cast<uint64_t>(status.st_ino),
        .size = status.st_size,
        .modified_nanoseconds = int64_t{status.st_mtim.tv_sec} * Nanoseconds_Per_Second + status.st_mtim.tv_nsec,
    };
}

}  // namespace

void (*File_Opened_Hook)(const std::string& path) = nullptr;

std::optional<File> File::Open(const std::string& path, Mode mode) {
    // The system would end the name at a NUL and open another file.
    if (path.find('\0') != std::string::npos) {
        errno = ENOENT;
        return std::nullopt;
    }
    File file(::open(path.c_str(), Open_Flags(mode) | O_CLOEXEC | O_NOCTTY, 0666));
    struct stat status {};
    if (file.descriptor_ < 0 || ::fstat(file.descriptor_, &status) != 0) return std::nullopt;
    if (mode == Mode::Read && !S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return std::nullopt;
    }
    file.size_ = status.st_size;
    file.identity_ = Identity_Of(status);
    if (mode == Mode::Read && File_Opened_Hook) File_Opened_Hook(path);
    return file;
}

File& File::operator=(File&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    std::swap(size_, other.size_);
    std::swap(identity_, other.identity_);
    return *this;
}

File::~File() {
    const int reason = errno;
    static_cast<void>(Close());
    errno = reason;
}

std::optional<File_Identity> File::Identity_Now() const {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) return std::nullopt;
    return Identity_Of(status);
}

std::optional<size_t> File::Read_At(int64_t offset, std::span<uint8_t> target) const {
    size_t done = 0;
    while (done < target.size()) {
        const ssize_t count =
            ::pread(descriptor_, target.data() + done, target.size() - done, offset + static_cast<int64_t>(done));
        if (count == 0) break;
        if (count < 0 && errno != EINTR) return std::nullopt;
        if (count > 0) done += static_cast<size_t>(count);
    }
    return done;
}

bool File::Write(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor_, bytes.data(), bytes.size());
        if (count < 0 && errno != EINTR) return false;
        if (count > 0) bytes = bytes.subspan(static_cast<size_t>(count));
    }
    return true;
}

bool File::Write(std::string_view text) { return Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()}); }

bool File::Close() { return descriptor_ < 0 || ::close(std::exchange(descriptor_, -1)) == 0; }

}  // namespace pelm
