#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace pelm {

/// What tells a file from another that has taken its name since, or from itself once written to.
struct File_Identity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified_nanoseconds = 0;  ///< since 1970

    friend bool operator==(const File_Identity&, const File_Identity&) = default;
};

/// Called after each file is opened for reading, if set: a test replaces a file there between two opens.
extern void (*File_Opened_Hook)(const std::string& path);

/// An open file that closes itself. After a failure, `errno` says why.
class File {
public:
    enum class Mode {
        Read,    ///< regular files only: a folder, pipe or device could block or never end
        Write,   ///< created, or emptied
        Append,  ///< created if need be
    };

    static std::optional<File> Open(const std::string& path, Mode mode);

    File(File&& other) noexcept
        : descriptor_(std::exchange(other.descriptor_, -1)), size_(other.size_), identity_(other.identity_) {}
    File& operator=(File&& other) noexcept;
    ~File();

    /// The size when the file was opened.
    int64_t Size() const { return size_; }

    /// As it was when opened.
    const File_Identity& Identity() const { return identity_; }

    /// As it is now, which a write in place changes; none if that cannot be known.
    std::optional<File_Identity> Identity_Now() const;

    /// Fills `target` from `offset` on and gives the count read, which is less only at the end of the file.
    std::optional<size_t> Read_At(int64_t offset, std::span<uint8_t> target) const;

    [[nodiscard]] bool Write(std::span<const uint8_t> bytes);
    [[nodiscard]] bool Write(std::string_view text);

    /// Closes now, for a writer that must know whether its data arrived.
    [[nodiscard]] bool Close();

private:
    explicit File(int descriptor) : descriptor_(descriptor) {}

    int descriptor_;
    int64_t size_ = 0;
    File_Identity identity_;
};

}  // namespace pelm
