#include "formats/tiff/tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>

#include "codecs/picture_file.h"
#include "codecs/tiff_file.h"
#include "foundation/allocate.h"
#include "foundation/files.h"
#include "foundation/strings.h"
#include "image/header_copy.h"
#include "image/load_scope.h"
#include "image/reader.h"
#include "image/reformat.h"

namespace pelm {
namespace {

constexpr size_t Most_Pages = UINT16_MAX;

struct Strip {
    int64_t offset;
    int64_t size;
};

struct Storage_TIFF {
    uint64_t page_offset;
    std::vector<Strip> strips;  ///< none when the page is left to the library
};

/// What puts a page upright, by its orientation tag, from 1 on.
constexpr Image_Flag Orientation_Flags[] = {
    Image_Flag::None,
    Image_Flag::Mirror_Columns,
    Image_Flag::Mirror_Columns | Image_Flag::Mirror_Rows,
    Image_Flag::Mirror_Rows,
    Image_Flag::Rotate_Clockwise | Image_Flag::Mirror_Rows,
    Image_Flag::Rotate_Clockwise,
    Image_Flag::Rotate_Clockwise | Image_Flag::Mirror_Columns,
    Image_Flag::Rotate_Clockwise | Image_Flag::Mirror_Columns | Image_Flag::Mirror_Rows,
};

bool Is_Compressed(const TIFF_File& file) { return file.Short_Tag(TIFFTAG_COMPRESSION) != COMPRESSION_NONE; }
bool Is_Float(const TIFF_File& file) { return file.Short_Tag(TIFFTAG_SAMPLEFORMAT) == SAMPLEFORMAT_IEEEFP; }

bool Is_JPEG(const TIFF_File& file) {
    const uint16_t compression = file.Short_Tag(TIFFTAG_COMPRESSION);
    return compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG;
}

std::string Text_Tag(const TIFF_File& file, uint32_t tag) {
    const char* text = nullptr;
    return TIFFGetField(file.Handle(), tag, &text) && text ? String_Trim(text) : std::string();
}

void Read_Texts(const TIFF_File& file, Image_Header& ima) {
    ima.g1.image_comment = Text_Tag(file, TIFFTAG_IMAGEDESCRIPTION);
    ima.g4.manufacturer = Text_Tag(file, TIFFTAG_MAKE);
    ima.g4.model = Text_Tag(file, TIFFTAG_MODEL);
    ima.g4.software_version = Text_Tag(file, TIFFTAG_SOFTWARE);
    ima.g4.station = Text_Tag(file, TIFFTAG_HOSTCOMPUTER);

    constexpr std::string_view Date = "yyyy:mm:dd";
    constexpr std::string_view Time = "hh:mm:ss";
    const std::string stamp = Text_Tag(file, TIFFTAG_DATETIME);
    if (stamp.size() == Date.size() + 1 + Time.size()) {
        Pelm_Date_Set_Str(ima.g1.image_date, stamp.substr(0, Date.size()), Date);
        Pelm_Time_Set_Str(ima.g1.image_time, stamp.substr(Date.size() + 1), Time);
    }
}

/// Dots per inch are what every paint program writes whatever the picture shows, so they give only the pixel's shape.
void Read_Resolution(const TIFF_File& file, Image_Header& ima) {
    float across = 0;
    float down = 0;
    TIFFGetField(file.Handle(), TIFFTAG_XRESOLUTION, &across);
    TIFFGetField(file.Handle(), TIFFTAG_YRESOLUTION, &down);
    if (!std::isnormal(across) || !std::isnormal(down) || across < 0 || down < 0) return;
    ima.g4.pixel_aspect = across / down;
    if (file.Short_Tag(TIFFTAG_RESOLUTIONUNIT) == RESUNIT_CENTIMETER) {
        ima.g1.spacing.x = 10 / across;
        ima.g1.spacing.y = 10 / down;
    }
}

void Read_Orientation(const TIFF_File& file, bool as_RGBA, Image_Header& ima) {
    const size_t orientation = file.Short_Tag(TIFFTAG_ORIENTATION);
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT) return;
    // For RGBA the library does the mirroring, but it treats the four turned orientations like the first four.
    const Image_Flag done = as_RGBA ? Orientation_Flags[(orientation - 1) % 4] : Image_Flag::None;
    ima.image_flags |= Orientation_Flags[orientation - 1] ^ done;
}

bool Describe_Page(Window_Handle context, const TIFF_File& file, Image_Header& ima) {
    const auto grey = ima.format == Format_Code::TIFF_Picture ? std::nullopt : file.Grey_Layout();
    if (grey) {
        ima.x = grey->columns;
        ima.y = grey->rows;
        Image_Set_Bits(ima, grey->bits_allocated, grey->bits_stored, grey->is_signed);
        if (Is_Float(file)) ima.g2.pix_kind = Pixel_Kind::Float_IEEE;
        if (file.Is_White_Zero()) ima.g2.pix_photometric = "MONOCHROME1";
    } else if (!Picture_Describe_RGBA(context, ima, file.Columns(), file.Rows())) {
        return false;
    }
    ima.modality = Modality::SC;
    // II or MM, and the sample format (unsigned unless it says otherwise), state the order and the sign.
    ima.image_flags |= Image_Flag::Trusted_Pixels | Image_Flag::Stated_Pixels;
    ima.g2.storage_kind = grey ? Storage_Kind::Format_Own : Storage_Kind::Picture;
    ima.g4.lossy_compression = Is_JPEG(file);
    Read_Texts(file, ima);
    Read_Resolution(file, ima);
    Read_Orientation(file, !grey, ima);
    return true;
}

/// Where the rows of a page of plain grey integers lie, so that reading them needs no second walk through the file.
std::vector<Strip> Plain_Strips(const TIFF_File& file) {
    const auto grey = file.Grey_Layout();
    if (!grey || grey->bits_stored != grey->bits_allocated || Is_Compressed(file) || Is_Float(file) ||
        TIFFIsTiled(file.Handle()) || file.Short_Tag(TIFFTAG_FILLORDER) != FILLORDER_MSB2LSB) {
        return {};
    }
    uint32_t rows_per_strip = 0;
    TIFFGetFieldDefaulted(file.Handle(), TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
    const auto row_size = static_cast<int64_t>(grey->columns * grey->sample_size());

    std::vector<Strip> strips;
    for (uint32_t index = 0, rows_left = grey->rows; rows_left > 0; ++index) {
        const uint32_t rows = std::min(rows_left, rows_per_strip);
        const Strip strip{Saturate<int64_t>(TIFFGetStrileOffset(file.Handle(), index)), rows * row_size};
        const auto stored = Saturate<int64_t>(TIFFGetStrileByteCount(file.Handle(), index));
        if (rows == 0 || strip.offset == 0 || stored < strip.size) return {};
        strips.push_back(strip);
        rows_left -= rows;
    }
    return strips;
}

/// Every strip or tile of the page lies outside the file's header, its directories and their tag data, which the
/// header read took; at offset 0, where the file's header is, none can. Decoding one that does shows those bytes.
bool Require_Parts_Outside_Header(Window_Handle context, const TIFF_File& file, const Image_Header& ima) {
    tiff* const handle = file.Handle();
    const uint32_t parts = TIFFIsTiled(handle) ? TIFFNumberOfTiles(handle) : TIFFNumberOfStrips(handle);
    std::vector<Pixel_Region> regions;
    for (uint32_t index = 0; index < parts; ++index) {
        const auto size = Saturate<int64_t>(TIFFGetStrileByteCount(handle, index));
        if (size == 0) continue;  // a part that holds nothing
        const auto offset = Saturate<int64_t>(TIFFGetStrileOffset(handle, index));
        if (offset == 0) {
            return Report_Error(context, "Part %u of the TIFF page lies at offset 0, on the file's header",
                                static_cast<unsigned>(index + 1));
        }
        regions.push_back({offset, size});
    }
    return Image_Require_Pixels_Outside_Header(context, ima, regions);
}

/// The page is read as the header described it, even if a rule has changed the record since.
bool Read_Page(Window_Handle context, TIFF_File& file, Image_Header& ima) {
    std::optional<Buffer> pixels;
    if (const auto grey = file.Grey_Layout()) {
        ima.x = grey->columns;
        ima.y = grey->rows;
        ima.g2.pix_swap = Byte_Order::Little;
        pixels = file.Read_Grey();
    } else if (Picture_Describe_RGBA(context, ima, file.Columns(), file.Rows())) {
        pixels = file.Read_RGBA();
    }
    return pixels && Image_Attach_Pixels(context, ima, std::move(*pixels));
}

bool Read_Strips(Window_Handle context, Input& input, const std::vector<Strip>& strips, Image_Header& ima) {
    int64_t size = 0;
    for (const Strip& strip : strips) {
        if (!input.Require(strip.offset, strip.size)) return false;
        size += strip.size;
    }
    auto pixels = Allocate_Buffer(context, "ima->data", {size}, Buffer::Fill::None);
    if (!pixels) return false;
    std::span<uint8_t> rest = pixels->writable();
    for (const Strip& strip : strips) {
        const auto count = static_cast<size_t>(strip.size);
        if (!input.Seek(strip.offset) || !input.Read_Into(rest.first(count))) return false;
        rest = rest.subspan(count);
    }
    return Image_Attach_Stored(context, ima, std::move(*pixels));
}

}  // namespace

Format_Code TIFF_Get_Format(Window_Handle context, Input& input) {
    Trace_Entry(context, Level::Trace_3);
    if (!TIFF_File::Has_Signature(input)) return Format_Code::None;
    TIFF_File file(input, TIFF_File::Messages::None);
    if (!file.Is_Open()) return Format_Code::None;
    if (Is_JPEG(file) && !file.Grey_Layout()) return Format_Code::TIFF_Picture;

    for (size_t pages = 1; !Is_Compressed(file); ++pages) {
        if (pages == Most_Pages || !file.Next_Page())
            return pages > 1 ? Format_Code::TIFF_Uncompressed : Format_Code::TIFF;
    }
    return Format_Code::TIFF;
}

bool TIFF_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    auto input = Image_Open(context, ima);
    if (!input) return false;
    const TIFF_File file(*input, TIFF_File::Messages::All);
    if (!file.Is_Open() || !Describe_Page(context, file, ima)) return false;
    if (!TIFFLastDirectory(file.Handle())) Report_Warning(context, "Only the first page of this TIFF file is shown");
    return true;
}

bool TIFF_PreProc(Window_Handle context, Image_Header&) {
    // The library finds the strips of an ordinary page by itself.
    Trace_Entry(context, Level::Trace_3);
    return true;
}

bool TIFF_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    auto input = Image_Open_Data(context, ima);
    if (!input) return false;
    TIFF_File file(*input, TIFF_File::Messages::Errors);
    if (!file.Is_Open() || !Require_Parts_Outside_Header(context, file, ima)) return false;
    return ima.g2.storage_kind == Storage_Kind::Picture ? GDI_Read_Image(context, ima) : Read_Page(context, file, ima);
}

bool TIFF_Read_Header_Uncompressed(Window_Handle context, Header_List& list) {
    Trace_Entry(context, Level::Trace_3);
    auto input = Image_Open(context, list.front());
    if (!input) return false;
    TIFF_File file(*input, TIFF_File::Messages::All);
    if (!file.Is_Open()) return false;

    Header_List pages;
    int64_t room = input->Size();  // pages that share their strips could claim any amount of memory
    do {
        const auto size = Checked_Product({file.Rows(), TIFFScanlineSize64(file.Handle())});
        if (!size || *size > room) {
            Report_Error(context, "The TIFF file is too small for its page %zu", pages.size() + 1);
            break;
        }
        room -= *size;

        Image_Header& page = pages.emplace_back(list.front());
        if (!Describe_Page(context, file, page)) return false;
        page.g1.image_num = static_cast<int32_t>(pages.size());
        Storage_TIFF storage{file.Page_Offset(), Plain_Strips(file)};
        if (!storage.strips.empty() && TIFFIsBigEndian(file.Handle())) page.g2.pix_swap = Byte_Order::Big;
        page.g2.storage = std::move(storage);
    } while (pages.size() < Most_Pages && std::ssize(pages) < Load_Scope::Room() && file.Next_Page());

    // The pages beyond the room are only counted, for the warning, and make no records.
    size_t counted = pages.size();
    while (counted < Most_Pages && std::ssize(pages) == Load_Scope::Room() && file.Next_Page()) ++counted;
    if (counted > pages.size()) static_cast<void>(Images_That_Fit(context, static_cast<int64_t>(counted)));

    if (pages.empty()) return false;
    list = std::move(pages);
    return true;
}

bool TIFF_Read_Image_Uncompressed(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    const auto* storage = Image_Storage<Storage_TIFF>(context, ima);
    auto input = storage ? Image_Open_Data(context, ima) : std::nullopt;
    if (!input) return false;
    if (!storage->strips.empty()) {
        std::vector<Pixel_Region> regions;
        for (const Strip& strip : storage->strips) regions.push_back({strip.offset, strip.size});
        return Image_Require_Pixels_Outside_Header(context, ima, regions) &&
               Read_Strips(context, *input, storage->strips, ima);
    }
    TIFF_File file(*input, TIFF_File::Messages::Errors);
    return file.Is_Open() && file.Go_To_Page(storage->page_offset) &&
           Require_Parts_Outside_Header(context, file, ima) && Read_Page(context, file, ima);
}

std::any TIFF_Copy_Compression(Window_Handle, const Image_Header& source) { return source.g2.storage; }

void TIFF_Free_Header(Window_Handle, Image_Header& ima) { ima.g2.storage.reset(); }

namespace {

using enum Format_Code;

constexpr Format_Row TIFF_Rows[] = {
    {TIFF, TIFF_Read_Header, TIFF_PreProc, TIFF_Read_Image},
    {DEFF, TIFF_Read_Header, TIFF_PreProc, TIFF_Read_Image},
    {DSR, TIFF_Read_Header, TIFF_PreProc, TIFF_Read_Image},
    {Siemens_US, TIFF_Read_Header, TIFF_PreProc, TIFF_Read_Image},
    {TIFF_Picture, TIFF_Read_Header, Nothing_To_Prepare, GDI_Read_Image},
    {TIFF_Uncompressed, TIFF_Read_Header_Uncompressed, Nothing_To_Prepare, TIFF_Read_Image_Uncompressed},
};

}  // namespace

constexpr Format_Entry TIFF_Format = {TIFF_Rows};

Format_Verdict TIFF_Detect(const Detect_Subject& subject) {
    const Format_Code format = TIFF_Get_Format(subject.input.Context(), subject.input);
    if (format == Format_Code::None) return std::nullopt;

    // A Siemens ultrasound export is a plain TIFF with a calibration beside it and a study file one folder up.
    const Path_Parts& file = subject.file;
    if (format == Format_Code::TIFF && !file.name.empty() && File_Find(file.directory + file.name + ".cal") &&
        File_Find(file.directory + "../study.dat")) {
        return Format_Code::Siemens_US;
    }
    return format;
}

}  // namespace pelm
