#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <optional>
#include <source_location>
#include <span>
#include <string>

#include "foundation/input.h"
#include "foundation/message.h"
#include "image/image_header.h"

// What the pipeline asks of a format reader, and what it gives it. A reader that fails has said why.

namespace pelm {

/// Fills a record that has its defaults, its `format` and the description of its input.
using Header_Reader_Fn = bool (*)(Window_Handle context, Image_Header& ima);

/// The same for a list that holds one such record and may grow. It leaves at least one record.
using Header_List_Reader_Fn = bool (*)(Window_Handle context, Header_List& list);

/// Sets `data`, and only on success.
using Image_Reader_Fn = bool (*)(Window_Handle context, Image_Header& ima);

/// The level at which readers list the headers that they read.
extern Level Header_Dump_Level;

/// For a program that shows how far a load is. Before the pixels of each record are read it is told how many of the
/// file's images came before, how many the record brings and how many the file brings; within that read, a loop that
/// knows its count says how many steps it is about to make, and each step made is counted. They are the program's, set
/// around a load by the program that shows it, and called on the load's thread.
extern void (*Progress_Hook)(float steps);
extern void (*Progress_Range_Hook)(int steps);
extern void (*Progress_Images_Hook)(int64_t before, int64_t reading, int64_t total);

inline void Progress_Step(float steps = 1) {
    if (Progress_Hook) Progress_Hook(steps);
}
inline void Progress_Range(int steps) {
    if (Progress_Range_Hook) Progress_Range_Hook(steps);
}
inline void Progress_Images(int64_t before, int64_t reading, int64_t total) {
    if (Progress_Images_Hook) Progress_Images_Hook(before, reading, total);
}

/// Set by a program that ends while a file loads. The loops over a record's frames and chunks and over a file's records
/// stop at their next step, and the load then gives no image; its messages need not be shown.
extern std::atomic<bool> Load_Stop_Requested;
inline bool Load_Stopping() { return Load_Stop_Requested.load(std::memory_order_relaxed); }

/// Opens a file for reading, or reports why not.
std::optional<Input> Image_File_Open(Window_Handle context, const std::string& path,
                                     std::source_location where = std::source_location::current());

/// Opens the record's input, file or memory, at its start.
std::optional<Input> Image_Open(Window_Handle context, const Image_Header& ima,
                                std::source_location where = std::source_location::current());

/// Opens what holds the record's pixels, `file_data` or the memory input, at its start.
std::optional<Input> Image_Open_Data(Window_Handle context, const Image_Header& ima,
                                     std::source_location where = std::source_location::current());

/// Names a file in the record's list file, if it has one.
void Image_List_File_Add(const Image_Header& ima, const std::string& path);

/// Stores the dimensions that are given, or refuses them all with an error when one is negative or above 65535.
/// A 0 passes: the pipeline refuses it after the header read.
[[nodiscard]] bool Image_Set_Size(Window_Handle context, Image_Header& ima, int64_t x, int64_t y);
[[nodiscard]] bool Image_Set_Size(Window_Handle context, Image_Header& ima, int64_t x, int64_t y, int64_t z);
[[nodiscard]] bool Image_Set_Size(Window_Handle context, Image_Header& ima, int64_t x, int64_t y, int64_t z, int64_t t);

/// The "Invalid image resolution" error. Always false.
bool Report_Invalid_Resolution(Window_Handle context, int64_t x, int64_t y, int64_t z, int64_t t);

/// The offset as a record holds it, or an error when it is negative or beyond any input.
std::optional<int32_t> Image_Checked_Offset(Window_Handle context, int64_t offset);

/// Stores such an offset in `ima_offset`.
[[nodiscard]] bool Image_Set_Offset(Window_Handle context, Image_Header& ima, int64_t offset);

/// Whether the pixels come from the input that the header was read from: the same memory, or the same file by its
/// identity, however the two are named (a second spelling, a symbolic or a hard link).
bool Image_Data_In_Header_Input(const Image_Header& ima);

/// Bytes that a pixel read takes. A `size` of 0 stands for a decoder's input, of which only the start is known.
struct Pixel_Region {
    int64_t at = 0;
    int64_t size = 0;
};

/// Refuses pixels that would take bytes that the header was read from, in the same input: an offset or a size that
/// leads there is damaged. Plain stored data are held to their whole region, frame by frame behind each frame's gap
/// (which may hold that frame's own header); a decoder's input to where it starts. The pipeline asks this of every
/// record before its pixel read; a reader that keeps further regions of its own asks it of those. A region that
/// starts at byte 0 of the header's own input passes: there a layout may say that the pixels begin, and there readers
/// leave a decoder that finds its pixels itself. In a data file that the reader named, byte 0 is held like any other.
[[nodiscard]] bool Image_Require_Pixels_Outside_Header(Window_Handle context, const Image_Header& ima);
[[nodiscard]] bool Image_Require_Pixels_Outside_Header(Window_Handle context, const Image_Header& ima,
                                                       std::span<const Pixel_Region> regions);

/// Sets bits allocated, bits stored and sign, and the high bit that goes with them.
void Image_Set_Bits(Image_Header& ima, uint16_t allocated, uint16_t stored, bool is_signed);

/// For a pixel reader whose values have another sign than the header gave: sign and pixel type follow, and the range
/// is found anew.
void Image_Set_Sign(Image_Header& ima, bool is_signed);

/// Room for all the record's pixels, or the memory-error message. A decoder first checks that its input could fill it.
std::optional<Buffer> Image_Allocate_Pixels(Window_Handle context, const Image_Header& ima, int bytes_per_pixel,
                                            Buffer::Fill fill = Buffer::Fill::Zero,
                                            std::source_location where = std::source_location::current());

[[gnu::cold]] void Report_Missing_Storage(Window_Handle context, const Image_Header& ima);

/// What the header reader left in `g2.storage`. The format code can change between the two reads, so this may be
/// nothing or another format's: that is reported, and gives null.
template <class Storage>
Storage* Image_Storage(Window_Handle context, Image_Header& ima) {
    auto* storage = std::any_cast<Storage>(&ima.g2.storage);
    if (!storage) Report_Missing_Storage(context, ima);
    return storage;
}

}  // namespace pelm
