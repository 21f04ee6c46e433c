#include "codecs/tiff_file.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "codecs/decoders.h"
#include "foundation/allocate.h"
#include "foundation/format.h"
#include "foundation/message.h"

namespace pelm {
namespace {

using namespace std::string_view_literals;

/// A damaged file can draw a message for every tag and row.
constexpr int Most_Messages = 8;

/// What a compressed byte may claim to stand for. Deflate reaches 1032 and LZW about 1400; white fax rows go further.
constexpr uint64_t Most_Expansion = 32768;

/// Of the warnings while decoding, these mean that the library made up pixels.
bool Means_Lost_Data(std::string_view module, std::string_view text) {
    if (module == "JPEGLib") return text.starts_with("Premature") || text.starts_with("Corrupt");
    return module.starts_with("Fax") && text.starts_with("Premature");
}

bool Is_Packed(const Frame_Layout& layout) { return layout.bits_stored != layout.bits_allocated; }

/// The bytes of a row of `count` samples as the file stores them: a packed row ends on a byte.
size_t Stored_Row_Size(const Frame_Layout& layout, size_t count) {
    return Is_Packed(layout) ? (count * layout.bits_stored + 7) / 8 : count * layout.sample_size();
}

/// The first `samples.size()` samples of a packed row, whose bits run from the highest of each byte on (the library has
/// already reversed the bytes of a file that fills them the other way), each into a word.
void Unpack_Row(std::span<const uint8_t> row, const Frame_Layout& layout, std::span<uint16_t> samples) {
    const unsigned bits = layout.bits_stored;
    const uint32_t sign = layout.is_signed ? 1U << (bits - 1) : 0;
    uint32_t held = 0;
    unsigned held_bits = 0;
    for (uint16_t& sample : samples) {
        while (held_bits < bits) {
            held = held << 8 | row.front();
            row = row.subspan(1);
            held_bits += 8;
        }
        held_bits -= bits;
        const uint32_t value = held >> held_bits & ((1U << bits) - 1);
        sample = static_cast<uint16_t>((value ^ sign) - sign);  // sign-extended when signed
    }
}

}  // namespace

struct TIFF_File::Callbacks {
    static TIFF_File& Owner(void* handle) { return *static_cast<TIFF_File*>(handle); }

    static tmsize_t Read(thandle_t handle, void* target, tmsize_t count) {
        TIFF_File& file = Owner(handle);
        const auto at = Saturate<int64_t>(file.position_);
        count = std::min<int64_t>(count, file.input_.Size() - at);
        if (count <= 0) return 0;
        const std::span bytes(static_cast<uint8_t*>(target), static_cast<size_t>(count));
        if (!file.input_.Seek(at) || !file.input_.Read_Into(bytes)) return -1;
        file.position_ += bytes.size();
        return count;
    }

    static toff_t Seek(thandle_t handle, toff_t offset, int from) {
        TIFF_File& file = Owner(handle);
        return file.position_ = offset + (from == SEEK_CUR ? file.position_ : from == SEEK_END ? Size(handle) : 0);
    }

    static toff_t Size(thandle_t handle) { return static_cast<toff_t>(Owner(handle).input_.Size()); }
    static tmsize_t Write(thandle_t, void*, tmsize_t) { return -1; }
    static int Close(thandle_t) { return 0; }

    [[gnu::format(printf, 4, 0)]] static int Error(TIFF*, void* handle, const char*, const char* format,
                                                   va_list arguments) {
        Owner(handle).Fail(String_Format_List(format, arguments).c_str());
        return 1;  // handled, so that the library prints nothing
    }

    [[gnu::format(printf, 4, 0)]] static int Warning(TIFF*, void* handle, const char* module, const char* format,
                                                     va_list arguments) {
        TIFF_File& file = Owner(handle);
        const std::string text = String_Format_List(format, arguments);
        if (file.decoding_ && Means_Lost_Data(module ? module : "", text)) {
            file.Fail(text.c_str());
        } else if (text.starts_with("Unknown field")) {  // private tags are no fault
            Error_Fct(file.input_.Context(), Level::Trace_3, "--> %s", text.c_str());
        } else if ((file.messages_ == Messages::All || file.decoding_) && ++file.message_count_ <= Most_Messages) {
            Report_Warning(file.input_.Context(), "TIFF: %s", text.c_str());
        }
        return 1;
    }
};

TIFF_File::TIFF_File(Input& input, Messages messages) : input_(input), messages_(messages) {
    const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                               TIFFOpenOptionsFree);
    if (options) {
        TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), Allocation_Limit);
        TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Callbacks::Error, this);
        TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Callbacks::Warning, this);
        // A few of the library's messages bypass the file's own handlers and would go to the terminal.
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        // Not mapped, and with the strips as the file has them.
        handle_ =
            TIFFClientOpenExt(input.Name().c_str(), "rmc", this, Callbacks::Read, Callbacks::Write, Callbacks::Seek,
                              Callbacks::Close, Callbacks::Size, nullptr, nullptr, options.get());
    }
    if (!handle_ && !failed_) Fail("the file has no page");
    if (handle_) failed_ = false;  // a bad tag that the library got over
}

TIFF_File::~TIFF_File() {
    if (handle_) TIFFClose(handle_);
}

bool TIFF_File::Has_Signature(Input& input) {
    const auto start = input.Has(0, 4) ? input.Read_At(0, 4) : std::nullopt;
    if (!start) return false;
    const std::string_view text = start->chars();
    return text == "II*\0"sv || text == "MM\0*"sv || text == "II+\0"sv || text == "MM\0+"sv;
}

bool TIFF_File::Next_Page() {
    const bool found = TIFFReadDirectory(handle_) != 0;
    if (found) failed_ = false;
    return found;
}

uint64_t TIFF_File::Page_Offset() const { return TIFFCurrentDirOffset(handle_); }

bool TIFF_File::Go_To_Page(uint64_t offset) {
    if (offset != Page_Offset() && !TIFFSetSubDirectory(handle_, offset)) return Fail("a page is missing");
    failed_ = false;
    return true;
}

uint16_t TIFF_File::Short_Tag(uint32_t tag) const {
    uint16_t value = 0;
    TIFFGetFieldDefaulted(handle_, tag, &value);
    return value;
}

uint32_t TIFF_File::Columns() const {
    uint32_t value = 0;
    TIFFGetField(handle_, TIFFTAG_IMAGEWIDTH, &value);
    return value;
}

uint32_t TIFF_File::Rows() const {
    uint32_t value = 0;
    TIFFGetField(handle_, TIFFTAG_IMAGELENGTH, &value);
    return value;
}

bool TIFF_File::Is_White_Zero() const {
    uint16_t value = 0;
    return TIFFGetField(handle_, TIFFTAG_PHOTOMETRIC, &value) && value == PHOTOMETRIC_MINISWHITE;
}

std::optional<Frame_Layout> TIFF_File::Grey_Layout() const {
    const uint16_t bits = Short_Tag(TIFFTAG_BITSPERSAMPLE);
    const uint16_t format = Short_Tag(TIFFTAG_SAMPLEFORMAT);
    const auto columns = Narrow<uint16_t>(Columns());
    const auto rows = Narrow<uint16_t>(Rows());
    const bool grey =
        Short_Tag(TIFFTAG_SAMPLESPERPIXEL) == 1 && Short_Tag(TIFFTAG_PHOTOMETRIC) <= PHOTOMETRIC_MINISBLACK;
    const bool known_format = format == SAMPLEFORMAT_IEEEFP ? bits == 32 : format <= SAMPLEFORMAT_VOID;
    const bool packed = bits > 8 && bits < 16 && format != SAMPLEFORMAT_IEEEFP;
    if (!grey || !known_format || (bits != Bits_To_Hold(bits) && !packed) || !columns || !rows) return std::nullopt;
    return Frame_Layout{*columns, *rows, 1, Bits_To_Hold(bits), bits, format == SAMPLEFORMAT_INT};
}

bool TIFF_File::Fail(const char* reason) {
    if (messages_ != Messages::None && (!failed_ || ++message_count_ <= Most_Messages)) {
        Report_Error(input_.Context(), "TIFF: %s", reason);
    }
    failed_ = true;
    return false;
}

/// Whether the file is large enough for the page, asked before any memory is taken for it.
bool TIFF_File::Data_Is_Present() {
    decoding_ = true;
    const bool tiled = TIFFIsTiled(handle_) != 0;
    const auto size = tiled ? Checked_Product({TIFFNumberOfTiles(handle_), TIFFTileSize64(handle_)})
                            : Checked_Product({Rows(), TIFFScanlineSize64(handle_)});
    const uint64_t expansion = Short_Tag(TIFFTAG_COMPRESSION) == COMPRESSION_NONE ? 1 : Most_Expansion;
    const bool present = size && *size > 0 && static_cast<uint64_t>(*size) / expansion <= Callbacks::Size(this);
    return present || Fail(Ends_Early);
}

bool TIFF_File::Read_Strips(std::span<uint8_t> pixels, size_t row_size) {
    uint32_t rows_per_strip = 0;
    TIFFGetFieldDefaulted(handle_, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
    for (uint32_t strip = 0; !pixels.empty(); ++strip) {
        const size_t size = std::min(pixels.size(), rows_per_strip * row_size);
        const auto wanted = static_cast<tmsize_t>(size);
        if (size == 0 || TIFFReadEncodedStrip(handle_, strip, pixels.data(), wanted) != wanted) return false;
        pixels = pixels.subspan(size);
    }
    return true;
}

bool TIFF_File::Read_Packed_Strips(std::span<uint8_t> pixels, const Frame_Layout& layout) {
    const size_t row_size = Stored_Row_Size(layout, layout.columns);
    auto stored = Allocate<uint8_t>(input_.Context(), "strips", {layout.rows, row_size});
    if (!stored || !Read_Strips(*stored, row_size)) return false;
    const std::span<uint16_t> samples = As_Samples<uint16_t>(pixels);
    for (size_t y = 0; y < layout.rows; ++y) {
        Unpack_Row(std::span(*stored).subspan(y * row_size, row_size), layout,
                   samples.subspan(y * layout.columns, layout.columns));
    }
    return true;
}

bool TIFF_File::Read_Tiles(std::span<uint8_t> pixels, const Frame_Layout& layout) {
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(handle_, TIFFTAG_TILEWIDTH, &width);
    TIFFGetField(handle_, TIFFTAG_TILELENGTH, &height);
    const size_t unit = layout.sample_size();
    const size_t tile_row = Stored_Row_Size(layout, width);
    auto tile = Allocate<uint8_t>(input_.Context(), "tile", {height, tile_row});
    if (!tile || tile->empty()) return false;

    const auto wanted = static_cast<tmsize_t>(tile->size());
    for (uint32_t top = 0; top < layout.rows; top += height) {
        for (uint32_t left = 0; left < layout.columns; left += width) {
            const uint32_t index = TIFFComputeTile(handle_, left, top, 0, 0);
            if (TIFFReadEncodedTile(handle_, index, tile->data(), wanted) != wanted) return false;
            const size_t count = std::min(width, layout.columns - left);
            for (size_t y = 0; y < std::min(height, layout.rows - top); ++y) {
                const std::span row = std::span(*tile).subspan(y * tile_row, tile_row);
                const std::span target = pixels.subspan(((top + y) * layout.columns + left) * unit, count * unit);
                if (Is_Packed(layout)) {
                    Unpack_Row(row, layout, As_Samples<uint16_t>(target));
                } else {
                    std::ranges::copy(row.first(target.size()), target.begin());
                }
            }
        }
    }
    return true;
}

std::optional<Buffer> TIFF_File::Read_Grey() {
    const auto layout = Grey_Layout();
    if (!layout) Fail("the page is not grey");
    if (!layout || !Data_Is_Present()) return std::nullopt;
    auto pixels = Allocate_Buffer(input_.Context(), "ima->data", {layout->size()});
    if (!pixels) return std::nullopt;

    const bool done = TIFFIsTiled(handle_) ? Read_Tiles(pixels->writable(), *layout)
                      : Is_Packed(*layout) ? Read_Packed_Strips(pixels->writable(), *layout)
                                           : Read_Strips(pixels->writable(), layout->columns * layout->sample_size());
    if (!done && !failed_) Fail(Ends_Early);
    return failed_ ? std::nullopt : pixels;
}

/// libtiff 4.5 refuses an uncompressed tile that does not fill its buffer, whose size it rounds up if left to itself.
bool TIFF_File::Fit_Buffer_To_Tile() {
    if (!TIFFIsTiled(handle_) || Short_Tag(TIFFTAG_COMPRESSION) != COMPRESSION_NONE) return true;
    auto buffer = Allocate<uint8_t>(input_.Context(), "tile", {TIFFTileSize64(handle_)});
    if (!buffer) return false;
    tile_buffer_ = std::move(*buffer);
    return TIFFReadBufferSetup(handle_, tile_buffer_.data(), std::ssize(tile_buffer_)) != 0;
}

/// The library's RGBA reading multiplies the colours of unassociated alpha by it, and passes associated alpha through
/// as stored. Straight colours, as PNG gives them, are thus what it reads when told that the alpha is associated.
bool TIFF_File::Keep_Straight_Alpha() {
    uint16_t count = 0;
    const uint16_t* kinds = nullptr;
    const bool unassociated =
        TIFFGetField(handle_, TIFFTAG_EXTRASAMPLES, &count, &kinds) && count > 0 && kinds[0] == EXTRASAMPLE_UNASSALPHA;
    if (!unassociated) return true;
    std::vector<uint16_t> passed(kinds, kinds + count);
    passed[0] = EXTRASAMPLE_ASSOCALPHA;
    return TIFFSetField(handle_, TIFFTAG_EXTRASAMPLES, count, passed.data()) != 0;
}

std::optional<Buffer> TIFF_File::Read_RGBA() {
    if (!Data_Is_Present() || !Fit_Buffer_To_Tile() || !Keep_Straight_Alpha()) return std::nullopt;
    auto pixels = Allocate_Buffer(input_.Context(), "ima->data", {Columns(), Rows(), 4});
    if (!pixels) return std::nullopt;

    // The library's packed pixels have red in the low byte, which is R, G, B, A in memory.
    constexpr int Stop_On_Error = 1;
    const bool done = TIFFReadRGBAImageOriented(handle_, Columns(), Rows(), pixels->writable<uint32_t>().data(),
                                                ORIENTATION_TOPLEFT, Stop_On_Error) != 0;
    if (!done && !failed_) Fail(Ends_Early);
    return failed_ ? std::nullopt : pixels;
}

}  // namespace pelm
