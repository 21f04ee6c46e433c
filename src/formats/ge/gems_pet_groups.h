#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "image/image_header.h"

// What the fields of a GE PET export's groups mean.

namespace pelm {

/// A value of a data line, under the name that the dictionary gives to its place.
struct GEMS_PET_Field {
    std::string_view name;
    std::string_view value;
};
using GEMS_PET_Fields = std::span<const GEMS_PET_Field>;

struct GEMS_PET_Image {
    std::string image_id;
    std::string image_set_id;
    std::string frame_id;
    int32_t slice_number = 0;
    int32_t index = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    float thickness = 0;
    float pixel_width = 0;
    float pixel_height = 0;
    float location = 0;
    Vect position = Unset_Position;  ///< as the keys state it
    int32_t data_offset = 0;         ///< 0 until its binary block is found
    int32_t data_end = 0;
    int32_t blob_number = 0;
    float scale_factor = 0;
    float minimum = 0;
    float maximum = 0;
    int32_t total_counts = 0;
    float duration = 0;
    int32_t compression = 0;
    Pelm_Date date;
    Pelm_Time time;
};

struct GEMS_PET_Frame {
    std::string frame_id;
    float table_height = 0;
    float table_z_position = 0;
    float start_location = 0;
    float duration = 0;  ///< ms
    int32_t slice_count = 0;
    int32_t last_index = 0;  ///< of the image that was placed last
    Pelm_Date date;
    Pelm_Time time;
    std::map<int32_t, GEMS_PET_Image> slots;  ///< by slice number less 1; only those that hold an image
};

// What all the images share.
void GE_GEMS_PET_Group_Patient(Image_Header& ima, GEMS_PET_Fields fields);
void GE_GEMS_PET_Group_Exam(Image_Header& ima, GEMS_PET_Fields fields);
void GE_GEMS_PET_Group_Scan(Image_Header& ima, GEMS_PET_Fields fields);
void GE_GEMS_PET_Group_Imageset(Image_Header& ima, GEMS_PET_Fields fields);

GEMS_PET_Frame GE_GEMS_PET_Group_Frame(GEMS_PET_Fields fields);
GEMS_PET_Image GE_GEMS_PET_Group_Image(GEMS_PET_Fields fields);

/// The number in a name such as "blob12".
int32_t GE_GEMS_PET_Blob_Number(std::string_view name);

}  // namespace pelm
