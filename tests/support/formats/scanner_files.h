#pragma once

#include <string>
#include <variant>
#include <vector>

#include "support/formats/file_set.h"
#include "support/streams.h"

namespace pelm::test {

/// A file that needs no companion, under a name that says nothing of its format.
File_Set Scanner_File(const File_Builder& file);

/// 3 x 2 pixels of 12 bits, 1 to 6. Entries 0 to 7 are in use.
File_Builder Lumisys_File();
void Set_Lumisys_Entry(File_Builder& file, int index, std::string_view name, int type, int address, int size);

/// With a version, and three runs of 4 x 2 pixels; the third is lateral, with 40 images at 25 a second.
File_Builder Optimed_Archive();

/// A JPEG frame, and a run of three such.
Stream Optimed_Frame();
File_Builder Optimed_JPEG_Run();

/// Two frames, of 1 to 8 and 9 to 16, and a byte left over.
File_Builder Optimed_Plain_Run();

/// As the third run.
File_Set Optimed_Files(const File_Builder& run, const File_Builder& archive = Optimed_Archive());

/// A code stream of 8 x 4 pixels and its DICOM header.
File_Set Pegasus_Files();

/// The three tables; the last line has no line feed.
std::string Lead_Header(std::string_view image_file = "scan01.jpg");
File_Set Lead_Files(std::string_view header = Lead_Header());

struct Imatron_Entry {
    const char* name;
    std::variant<std::string, std::vector<int>, double> value;
};
using Imatron_Entries = std::vector<Imatron_Entry>;

/// Two slices of 3 x 2 pixels, 1 to 12 as words unless `pixels` says otherwise. The entries given follow the usual
/// ones, of which the file header has 6.
File_Builder Imatron_File(const Imatron_Entries& in_file = {}, const Imatron_Entries& in_slices = {},
                          const File_Builder& pixels = File_Builder().words(0,
                                                                            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

/// An image of 8 x 8 pixels; `code` follows the first separator.
File_Builder Shimadzu_CT_File(const std::vector<int>& code);

/// Two rows and the end mark.
File_Builder Shimadzu_CT_File();

/// Axial images of 3 x 2 pixels, 12.5 mm apart; those of image i, from 0, are 10 i + 1 to 10 i + 6.
File_Builder Shimadzu_MR_File(int images, int head_size = 4096);

}  // namespace pelm::test
