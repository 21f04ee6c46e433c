#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dicom/attribute.h"
#include "foundation/buffer.h"
#include "foundation/bytes.h"
#include "foundation/read_watch.h"
#include "foundation/shared.h"
#include "image/codes.h"
#include "image/format_code.h"
#include "image/image_groups.h"

namespace pelm {

class File;

/// All that is known of one image, which may hold `z` slices at `t` time points. Every reader fills this record and
/// every later step works on it. A plain copy shares the pixels, palettes and attributes until one side changes them;
/// `Pelm_Image_Copy_Header` makes the copy that is to get pixels of its own.
struct Image_Header {
    // Out of line, because the record is large and nearly every source file sees it.
    Image_Header();
    Image_Header(const Image_Header& other);
    Image_Header(Image_Header&& other) noexcept;
    Image_Header& operator=(const Image_Header& other);
    Image_Header& operator=(Image_Header&& other) noexcept;
    ~Image_Header();

    uint32_t group_key = 0;  ///< sums up the record's identity; computed after the header read unless a reader set it
    uint32_t image_key = 0;  ///< the same for its pixel values
    Image_Flag image_flags = Image_Flag::None;

    NEMA_Transfer_Mode NEMA_transfert{};
    int32_t data_set_offset = 0;  ///< where the DICOM reader starts; 0 lets it find out
    std::string DICOM_type;       ///< (0008,0008), (0008,9007)
    Shared_Attributes DICOM_attributes;
    std::shared_ptr<const Attribute_List> DICOM_module_tree;  ///< shared with the module-table cache
    Shared_Attributes DICOM_attributes_aux;
    Coded_Entry coded_entry;

    Format_Code format = Format_Code::None;
    Modality modality = Modality::None;
    Scan_Type scan_type = Scan_Type::None;
    Input_Kind input_kind = Input_Kind::File;
    bool data_file_named = false;  ///< `file_data` is a file that the header or a companion rule names

    uint16_t x = 0;  ///< columns
    uint16_t y = 0;  ///< rows
    uint16_t z = 1;  ///< slices or frames
    uint16_t t = 1;  ///< time points

    Buffer data;      ///< the pixels once they are read: column fastest, then row, slice and time point
    Buffer data_aux;  ///< an overlay of one byte per pixel
    Buffer icon;      ///< 64 x 64 pixels of 4 bytes for each 2-D image

    int32_t index_in_file = 0;
    int32_t slice_num = 0;  ///< from 1 in the record that was split; 0 when that had one slice
    int32_t time_num = 0;   ///< the same for the time point

    std::string path;  ///< `input` taken apart by `Path_Split`; all three are empty for a memory input
    std::string name;
    std::string ext;
    std::string input;      ///< the path of a file input
    Bytes input_buffer;     ///< the content of a memory input
    std::string file_data;  ///< the file that holds the pixels, or "from stream"
    std::string file_TAG;   ///< a further companion file

    int32_t raw_offset = 0;  ///< the header size that was given for a raw image
    int32_t frame_gap = 0;   ///< bytes before every 2-D image, the first included
    int32_t file_size = 0;
    int32_t ima_offset = 0;                ///< of the pixels in `file_data` or the memory input
    std::vector<int32_t> ima_offset_vect;  ///< per-image offsets, which then hold in its place
    int64_t memory_size = 0;               ///< bytes of pixels that the record accounts for

    /// The bytes of `input` that the header read took, unless the reader put its own extent here. No stored pixels of
    /// the same input may lie in them, and no decoder's input may start in them.
    std::shared_ptr<const Byte_Ranges> header_bytes;

    Image_Group_Study g1;
    Image_Group_Pixel g2;
    Shared<Image_Group_Patient> g3;  ///< which all the frames of a file have alike: `write()` to change it
    Image_Group_Equipment g4;

    int32_t next_data_set = 0;  ///< the offset of a further DICOM data set in the same input
    Bytes stream_input;         ///< the memory input of a record that reads from a temporary file in its place
    File* list_file = nullptr;  ///< not owned; set only while the header read keeps a list of the files it uses
};

/// The records of one input.
using Header_List = std::vector<Image_Header>;

/// The number of 2-D images.
inline int64_t Image_Frame_Count(const Image_Header& ima) { return int64_t{ima.z} * ima.t; }

/// The pixels of one 2-D image.
inline int64_t Image_Frame_Pixels(const Image_Header& ima) { return int64_t{ima.x} * ima.y; }

/// All pixels. A hostile header needs all 64 bits, so a byte count made of it goes through `Checked_Product`.
inline uint64_t Image_Pixel_Count(const Image_Header& ima) { return uint64_t{ima.x} * ima.y * ima.z * ima.t; }

}  // namespace pelm
