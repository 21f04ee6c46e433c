#pragma once

#include <optional>
#include <string>

#include "image/image_header.h"
#include "platform/window_handle.h"

namespace pelm {

struct Format_Row;

/// For an embedding program: when not empty, each header read of a file lists there the files that it used.
extern std::string List_File_Path;

/// The post-processed records of an input, without their pixels; none, after a message, when it is refused.
/// When the first record's format says that it has no pixels, the records are as the reader left them.
Header_List Pelm_Image_Header_Read(Window_Handle context, const std::string& path,
                                   Format_Code forced_format = Format_Code::None);
Header_List Pelm_Image_Header_Read(Window_Handle context, const Bytes& memory,
                                   Format_Code forced_format = Format_Code::None);

/// The same for a record from `Image_Header_For`, with the readers of that row.
Header_List Pelm_Image_Header_Read(Window_Handle context, Image_Header first, const Format_Row& row);

/// A new record that describes its input and nothing else; none, after a message, for one that cannot be opened or is
/// too large.
std::optional<Image_Header> Image_Header_For(Window_Handle context, const std::string& path);
std::optional<Image_Header> Image_Header_For(Window_Handle context, const Bytes& memory);

}  // namespace pelm
