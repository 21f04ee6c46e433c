#pragma once

#include <string>

#include "image/image_header.h"
#include "image/load_scope.h"

// From a file to the 2-D images that the viewer shows. Nothing here throws, and nothing is refused without a message.

namespace pelm {

/// The most images that the viewer holds.
inline constexpr int Image_Slot_Count = Most_Images;

struct Load_Options {
    /// Skips detection; some readers can be reached in no other way.
    Format_Code forced_format = Format_Code::None;

    /// The most images to bring: the first ones of the file, after a warning that counts them all.
    int room = Image_Slot_Count;
};

struct Load_Result {
    Format_Code format = Format_Code::None;  ///< as detected or forced; a record's own may have changed since
    Header_List images;                      ///< each 2-D and with its pixels; none when the input was refused
};

/// Detects the format, reads the headers and passes them to `Image_Load_Records`.
Load_Result Image_Load_File(Window_Handle context, const std::string& path, const Load_Options& options = {});
Load_Result Image_Load_Memory(Window_Handle context, const Bytes& memory, const Load_Options& options = {});

/// Orients each record, reads its pixels and splits it. The records must have been post-processed, as those of
/// `Pelm_Image_Header_Read` are. One that cannot be read is left out, after its message.
Header_List Image_Load_Records(Window_Handle context, Header_List records, int room = Image_Slot_Count);

/// The warning for a file of `count` images of which only the first `room` are shown.
void Warn_Too_Many_Images(Window_Handle context, int64_t count, int room);

/// Sets the libraries' message levels and options as the viewer wants them.
void Library_Use_Viewer_Settings();

}  // namespace pelm
