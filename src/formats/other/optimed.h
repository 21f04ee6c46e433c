#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Optimed angiography: one file per run, of JPEG or plain 8-bit frames, described by the "ARCHIVE.PAT" beside it.
/// Each frame gets a record.
[[nodiscard]] bool Optimed_XA_Compressed_Read_Header(Window_Handle context, Header_List& list);

/// The JPEG frames are not decoded: this says so and always fails.
[[nodiscard]] bool Optimed_XA_Compressed_Read_Image(Window_Handle context, Image_Header& ima);

/// An Optimed run may have no header of its own; the archive file beside it gives it away. An archive that cannot
/// tell (unreadable, or too short for its version) leaves the run to be known by its content, as without one.
Format_Verdict Optimed_Archive_Detect(const Detect_Subject& subject);

/// Its format entry: table rows and signatures.
extern const Format_Entry Optimed_Format;

}  // namespace pelm
