#pragma once

#include "support/formats/file_set.h"

namespace pelm::test {

/// A sagittal Signa 3 image of 2 x 2 pixels, 1 to 4.
File_Builder Signa_3_File();

/// The makings of a Genesis file of 4 x 2 pixels. Every family gives the same patient and geometry.
struct Genesis {
    enum class Family { Signa_4, Genesis_5, Genesis_5B };
    enum class Layout { Pointers, Back_To_Back, Database };

    /// Plain pixels, 1 to 8.
    explicit Genesis(Family block_family = Family::Genesis_5, std::string_view exam_type = "MR");

    /// Other pixels in the layout of a compression code, 1 to 4. The background is 9.
    Genesis& Stored_As(int compression);

    File_Builder File() const;

    Family family;
    Layout layout;
    size_t prefix = 0;         ///< bytes before the magic
    size_t image_padding = 0;  ///< before the image block, which its pointer does not count
    File_Builder header, suite, exam, serie, image, unpack, pixels;
};

inline File_Set Signa_Files(const File_Builder& file) { return {{{"I.001", file}}}; }

/// A Genesis 5 CT file whose pixel offset is the one stored at `pointer_at` in its header.
File_Set Genesis_Pixels_From_Pointer(int compression, Genesis::Layout layout, int pointer_at);

}  // namespace pelm::test
