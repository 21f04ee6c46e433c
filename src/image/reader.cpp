#include "image/reader.h"

#include <algorithm>
#include <cinttypes>
#include <span>
#include <utility>

#include "foundation/allocate.h"
#include "image/reformat.h"
#include "platform/file_system.h"

namespace pelm {

Level Header_Dump_Level = Level::None;
void (*Progress_Hook)(float steps) = nullptr;
void (*Progress_Range_Hook)(int steps) = nullptr;
void (*Progress_Images_Hook)(int64_t before, int64_t reading, int64_t total) = nullptr;
std::atomic<bool> Load_Stop_Requested = false;

std::optional<Input> Image_File_Open(Window_Handle context, const std::string& path, std::source_location where) {
    return Input::Open(context, path, where);
}

std::optional<Input> Image_Open(Window_Handle context, const Image_Header& ima, std::source_location where) {
    if (ima.input_kind == Input_Kind::Memory) return Input(context, ima.input_buffer);
    return Image_File_Open(context, ima.input, where);
}

std::optional<Input> Image_Open_Data(Window_Handle context, const Image_Header& ima, std::source_location where) {
    if (ima.input_kind == Input_Kind::Memory) return Input(context, ima.input_buffer);
    return Image_File_Open(context, ima.file_data, where);
}

void Image_List_File_Add(const Image_Header& ima, const std::string& path) {
    // The list is a by-product: the image is read whether or not it can be written.
    if (ima.list_file) static_cast<void>(ima.list_file->Write(path + '\n'));
}

bool Image_Set_Size(Window_Handle context, Image_Header& ima, int64_t x, int64_t y) {
    return Image_Set_Size(context, ima, x, y, ima.z, ima.t);
}

bool Image_Set_Size(Window_Handle context, Image_Header& ima, int64_t x, int64_t y, int64_t z) {
    return Image_Set_Size(context, ima, x, y, z, ima.t);
}

bool Image_Set_Size(Window_Handle context, Image_Header& ima, int64_t x, int64_t y, int64_t z, int64_t t) {
    for (const int64_t size : {x, y, z, t}) {
        if (!std::in_range<uint16_t>(size)) return Report_Invalid_Resolution(context, x, y, z, t);
    }
    ima.x = static_cast<uint16_t>(x);
    ima.y = static_cast<uint16_t>(y);
    ima.z = static_cast<uint16_t>(z);
    ima.t = static_cast<uint16_t>(t);
    return true;
}

bool Report_Invalid_Resolution(Window_Handle context, int64_t x, int64_t y, int64_t z, int64_t t) {
    return Report_Error(context,
                        "Invalid image resolution (x:" MARK_BLUE "%" PRId64 MARK_BLACK ",y:" MARK_BLUE
                        "%" PRId64 MARK_BLACK ",z:" MARK_BLUE "%" PRId64 MARK_BLACK ",t:" MARK_BLUE
                        "%" PRId64 MARK_BLACK ")",
                        x, y, z, t);
}

std::optional<int32_t> Image_Checked_Offset(Window_Handle context, int64_t offset) {
    if (offset >= 0 && offset <= Input::Largest_File) return static_cast<int32_t>(offset);
    Report_Error(context, "Invalid image offset (" MARK_BLUE "%" PRId64 MARK_BLACK ")", offset);
    return std::nullopt;
}

bool Image_Set_Offset(Window_Handle context, Image_Header& ima, int64_t offset) {
    const auto checked = Image_Checked_Offset(context, offset);
    if (checked) ima.ima_offset = *checked;
    return checked.has_value();
}

bool Image_Data_In_Header_Input(const Image_Header& ima) {
    if (ima.input_kind == Input_Kind::Memory || ima.file_data == ima.input) return true;
    return Same_File(ima.file_data, ima.input);
}

namespace {

/// Holds regions against the header's bytes; the first that takes any of them is refused.
class Header_Guard {
public:
    /// A reader confines the pixels to the first `size` bytes; what lies beyond is refused as missing, not here.
    /// Byte 0 is where a layout may put the pixels of the header's own input, but a data file that the reader names
    /// holds no header by its layout: when it is the header's file all the same, by whatever name, every header byte
    /// counts.
    Header_Guard(Window_Handle context, const Image_Header& ima)
        : context_(context),
          header_(*ima.header_bytes),
          size_(ima.file_size > 0 ? ima.file_size : INT64_MAX),
          start_passes_(ima.input_kind == Input_Kind::Memory || (ima.file_data == ima.input && !ima.data_file_named)) {}

    /// Past the header's last byte, no region can take any of it.
    int64_t End() const { return header_.ranges().back().end; }

    bool Allows(Pixel_Region region) const {
        if (region.at == 0 && start_passes_) return true;
        const int64_t end = std::min(size_, region.size > INT64_MAX - region.at ? INT64_MAX : region.at + region.size);
        const auto taken = region.size > 0 ? header_.Overlapping(region.at, end) : header_.Holding(region.at);
        if (!taken) return true;
        if (taken->at <= region.at) {
            return Report_Error(context_,
                                "The pixels would start at offset " MARK_BLUE "%" PRId64 MARK_BLACK
                                ", inside the header (bytes %" PRId64 " to %" PRId64 ")",
                                region.at, taken->at, taken->end - 1);
        }
        return Report_Error(context_,
                            "The pixels at offset " MARK_BLUE "%" PRId64 MARK_BLACK
                            " would run over the header (bytes %" PRId64 " to %" PRId64 ")",
                            region.at, taken->at, taken->end - 1);
    }

private:
    Window_Handle context_;
    const Byte_Ranges& header_;
    int64_t size_;
    bool start_passes_;
};

}  // namespace

bool Image_Require_Pixels_Outside_Header(Window_Handle context, const Image_Header& ima) {
    if (!ima.header_bytes || ima.header_bytes->empty() || !Image_Data_In_Header_Input(ima)) return true;
    const Header_Guard guard(context, ima);
    const bool is_plain = Is_Plain(ima.g2.storage_kind);
    const int64_t frame = is_plain ? Image_Raw_Frame_Size(ima) : 0;
    const int64_t frames = Image_Frame_Count(ima);

    if (!ima.ima_offset_vect.empty()) {
        const auto count = std::min<size_t>(ima.ima_offset_vect.size(), static_cast<size_t>(frames));
        for (const int32_t offset : std::span(ima.ima_offset_vect).first(count)) {
            if (!guard.Allows({int64_t{offset} + ima.frame_gap, frame})) return false;
        }
        return true;
    }
    if (!is_plain || ima.frame_gap <= 0) {
        const int64_t size = is_plain ? Image_Raw_Size(ima).value_or(INT64_MAX) : 0;
        return guard.Allows({int64_t{ima.ima_offset} + std::max(ima.frame_gap, 0), size});
    }
    // Frames follow one another, each behind its gap.
    const int64_t step = frame + ima.frame_gap;
    for (int64_t index = 0, at = int64_t{ima.ima_offset} + ima.frame_gap; index < frames && at < guard.End();
         ++index, at += step) {
        if (!guard.Allows({at, frame})) return false;
    }
    return true;
}

bool Image_Require_Pixels_Outside_Header(Window_Handle context, const Image_Header& ima,
                                         std::span<const Pixel_Region> regions) {
    if (!ima.header_bytes || ima.header_bytes->empty() || !Image_Data_In_Header_Input(ima)) return true;
    const Header_Guard guard(context, ima);
    return std::ranges::all_of(regions, [&](Pixel_Region region) { return guard.Allows(region); });
}

void Image_Set_Bits(Image_Header& ima, uint16_t allocated, uint16_t stored, bool is_signed) {
    ima.g2.pix_store = allocated;
    ima.g2.pix_size = stored;
    ima.g2.high_bit = Saturate<uint8_t>(stored - 1);
    ima.g2.pix_signed = is_signed;
}

void Image_Set_Sign(Image_Header& ima, bool is_signed) {
    Image_Group_Pixel& g2 = ima.g2;
    if (g2.pix_signed == is_signed) return;
    g2.pix_signed = is_signed;
    g2.pix_type = With_Sign(g2.pix_type, is_signed);
}

std::optional<Buffer> Image_Allocate_Pixels(Window_Handle context, const Image_Header& ima, int bytes_per_pixel,
                                            Buffer::Fill fill, std::source_location where) {
    return Allocate_Buffer(context, "ima->data", {ima.x, ima.y, ima.z, ima.t, bytes_per_pixel}, fill, where);
}

void Report_Missing_Storage(Window_Handle context, const Image_Header& ima) {
    Report_Error(context, "The header does not say how the pixels are stored (format=" MARK_BLUE "%s" MARK_BLACK ")",
                 Image_Format_Name(ima.format));
}

}  // namespace pelm
