#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace pelm {

/// An open file that closes itself. After a failure, `errno` says why.
class File {
public:
    enum class Mode {
        Read,    ///< regular files only: a folder, pipe or device could block or never end
        Write,   ///< created, or emptied
        Append,  ///< created if need be
    };

    static std::optional<File> Open(const std::string& path, Mode mode);

    File(File&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)), size_(other.size_) {}
    File& operator=(File&& other) noexcept;
    ~File();

    /// The size when the file was opened.
    int64_t Size() const { return size_; }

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
};

}  // namespace pelm
