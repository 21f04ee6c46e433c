#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "codecs/frame.h"
#include "foundation/input.h"

struct tiff;

namespace pelm {

/// libtiff on an `Input`, at one page. The library's errors and warnings go to `Error_Fct`.
class TIFF_File {
public:
    /// A file is opened for detection, header and pixels in turn, and its warnings are wanted once.
    enum class Messages { None, Errors, All };

    /// Opens the first page. The input must outlive this.
    TIFF_File(Input& input, Messages messages);
    ~TIFF_File();
    TIFF_File(const TIFF_File&) = delete;
    TIFF_File& operator=(const TIFF_File&) = delete;

    /// Classic or big TIFF in either byte order. Moves the input's position.
    static bool Has_Signature(Input& input);

    /// When it is not, the reason has been reported and nothing else may be called.
    bool Is_Open() const { return handle_ != nullptr; }
    tiff* Handle() const { return handle_; }

    /// False after the last page, and for a page that is damaged.
    [[nodiscard]] bool Next_Page();
    uint64_t Page_Offset() const;
    [[nodiscard]] bool Go_To_Page(uint64_t offset);

    /// A tag of one 16-bit value, or its default; 0 when it has neither.
    uint16_t Short_Tag(uint32_t tag) const;
    uint32_t Columns() const;
    uint32_t Rows() const;

    /// Without a photometric tag, 0 is taken as black.
    bool Is_White_Zero() const;

    /// The layout of a page of one grey sample of 8, 16 or 32 bits, or of 9 to 15 bits, which are read as 16.
    std::optional<Frame_Layout> Grey_Layout() const;

    /// The samples of a page that has a `Grey_Layout`, as they are stored, from strips or tiles; those of 9 to 15 bits
    /// each in a 16-bit word.
    std::optional<Buffer> Read_Grey();

    /// A page of any layout that the library knows, top row first, with straight (not premultiplied) colours.
    std::optional<Buffer> Read_RGBA();

private:
    struct Callbacks;

    bool Fail(const char* reason);
    bool Data_Is_Present();
    bool Fit_Buffer_To_Tile();
    bool Keep_Straight_Alpha();
    bool Read_Strips(std::span<uint8_t> pixels, size_t row_size);
    bool Read_Packed_Strips(std::span<uint8_t> pixels, const Frame_Layout& layout);
    bool Read_Tiles(std::span<uint8_t> pixels, const Frame_Layout& layout);

    Input& input_;
    Messages messages_;
    uint64_t position_ = 0;
    int message_count_ = 0;
    bool decoding_ = false;
    bool failed_ = false;
    std::vector<uint8_t> tile_buffer_;  ///< lent to the library
    tiff* handle_ = nullptr;
};

}  // namespace pelm
