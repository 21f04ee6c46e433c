#include "formats/common/ultrasound.h"

#include <algorithm>
#include <utility>

#include "formats/common/units.h"
#include "image/reader.h"

namespace pelm {

void Set_Ultrasound_Defaults(Image_Header& ima) {
    ima.modality = Modality::US;
    ima.z = ima.t = 1;
    ima.g2.pix_plane = 1;
    ima.g2.pix_swap = Byte_Order::Little;
    Image_Set_Bits(ima, 8, 8, false);
}

void Set_Ultrasound_Directions(Image_Header& ima) {
    ima.g1.direction_h = {1, 0, 0};
    ima.g1.direction_v = {0, 1, 0};
}

void Set_Ultrasound_Region(Image_Header& ima) {
    constexpr uint16_t Format_2D = 1;
    constexpr uint16_t Type_Tissue = 1;
    const Vect& spacing = ima.g1.spacing;
    const Vect origin = Origin_If_Unset(ima.g1.position);

    US_Region region;
    region.spatial_format = Format_2D;
    region.data_type = Type_Tissue;
    region.units_x = region.units_y = US_Region::Units_Centimetres;
    region.max_x1 = static_cast<uint32_t>(ima.x - 1);
    region.max_y1 = static_cast<uint32_t>(ima.y - 1);
    if (Is_Set(spacing.x)) {
        region.delta_x = spacing.x / Millimetres_Per_Centimetre;
        region.reference_value_x = origin.x / Millimetres_Per_Centimetre + spacing.x / (2 * Millimetres_Per_Centimetre);
    }
    if (Is_Set(spacing.y)) {
        region.delta_y = spacing.y / Millimetres_Per_Centimetre;
        region.reference_value_y = origin.y / Millimetres_Per_Centimetre + spacing.y / (2 * Millimetres_Per_Centimetre);
    }
    ima.g4.us.write().region = {region};
}

void Confine_Voxels(Image_Header& ima, int64_t size) {
    if (std::cmp_less_equal(Image_Pixel_Count(ima), size / (ima.g2.pix_store / 8))) return;
    ima.file_size = static_cast<int32_t>(std::min<int64_t>(ima.file_size, ima.ima_offset + size));
}

}  // namespace pelm
