#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "image/image_header.h"

// Formats that spread over several files.

namespace pelm {

/// Refuses a memory input, which has no folder to look in. Each reader, told apart by its source file, explains that
/// once in a run.
[[nodiscard]] bool Require_File_Input(Window_Handle context, const Image_Header& ima,
                                      std::source_location where = std::source_location::current());

/// The path of a file beside the input, in whatever case it exists; if it does not, as asked for, so that opening it
/// gives the message. For a name that the reader makes up, never one from the file's content.
std::string Companion_Path(const Image_Header& ima, std::string_view file_name);

/// Points the record at the file that holds its pixels.
void Image_Set_Data_File(Image_Header& ima, std::string path);

/// The same for a name from the file's content, held to the input's folder by its text: a name that leads in or below
/// it is used as it stands, even when absolute or with ".."; one that leads elsewhere or has a drive letter is looked
/// up by its last component in that folder, with a warning. Symbolic links are followed wherever they lead.
[[nodiscard]] bool Image_Set_Named_Data_File(Window_Handle context, Image_Header& ima, std::string_view name);

/// The error about companions that are needed and not there: "missing <what>". Always false.
bool Report_Missing_Files(Window_Handle context, const std::string& what);

/// Gives a record that was read from an embedded data set the input of the file around it.
void Image_Copy_Input(Image_Header& target, const Image_Header& source);

}  // namespace pelm
