#pragma once

#include "support/dicom_builder.h"
#include "support/formats/file_set.h"

namespace pelm::test {

// ---- NM ----

/// Frames of 3 x 2 signed 16-bit pixels.
DICOM_Builder Toshiba_NM_Header(int frames);

/// A block of 1 KB for each header, then 1 KB of pixels for each: words from 1 for the first, from 101 for the second.
File_Builder Toshiba_NM_File(const std::vector<DICOM_Builder>& headers);

// ---- VF ----

/// Builds a VF file from its end to its root: values and pixels first, then the blocks whose tags point at them.
class VF_Builder {
public:
    struct Tag {
        int identifier;
        int type;
        int64_t size;
        int64_t value;
    };
    using Tags = std::vector<Tag>;
    struct Header_Value {
        int code;
        int value;
    };

    explicit VF_Builder(Byte_Order order = Byte_Order::Big);

    Tag Integers(int identifier, const std::vector<int64_t>& values, int type = 4);
    Tag Floats(int identifier, const std::vector<double>& values);
    Tag Text(int identifier, std::string_view text);  ///< of more than four characters
    Tag Image(const std::vector<int>& pixels);
    Tag Links(const std::vector<int64_t>& blocks);

    /// Appends a block that is reached only through links, and gives its offset.
    int64_t Block(const Tags& tags);

    /// Writes the block at the start of the file.
    File_Builder Root(const Tags& tags, const std::vector<Header_Value>& values = {});

    File_Builder file;

private:
    void Write_Block(size_t at, int type, const Tags& tags, const std::vector<Header_Value>& values);

    Byte_Order order_;
};

/// DOE^JANE has two series of 3 x 2 images: an axial one with the pixels 1 to 6 and 7 to 12, and a sagittal one with -1
/// to -6.
File_Builder Toshiba_VF_Study(Byte_Order order);

/// "scans/Sun12345.1", whose one image (1 to 6) is in a companion file and whose patient is in the database.
File_Set Toshiba_VF_With_Companions();

/// Three images in turn: one before any matrix tag, one of 3 x 2 (1 to 6) without a field of view or thickness, and one
/// after a matrix tag of 65600 x 2 whose pixels would fill 64 x 2.
File_Builder Toshiba_VF_Unsized();

/// An image tag of 3 x 2 that points into the root block's own tags.
File_Builder Toshiba_VF_Image_In_Root();

/// Vertical stripes, from which a width can be guessed.
std::vector<int> Stripes(int columns, int rows, int lowest = 0);

// ---- PD ----

/// Three series of 3 x 2 images: two axial images with the number 5, an absent one, and a coronal image with number 6.
File_Builder Toshiba_PD_Directory();

/// That directory, its pixel files (1 to 12, and 21 to 26) and a text header.
File_Set Toshiba_PD_Files(const File_Builder& directory = Toshiba_PD_Directory());

/// Its first pixel is 77.
File_Builder Toshiba_PD_Pilot();

}  // namespace pelm::test
