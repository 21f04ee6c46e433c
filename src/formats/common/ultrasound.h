#pragma once

#include <cstdint>

#include "image/image_header.h"

// What the readers of ultrasound volumes share.

namespace pelm {

/// Sector volumes keep their sweeps in degrees. The factor is of single precision.
inline constexpr double Degrees_Per_Radian = 57.2957763671875;

/// A distance in voxels as a length; 0 while the spacing is not known.
inline float Voxels_To_Length(double voxels, float spacing) {
    return Is_Set(spacing) ? static_cast<float>(voxels * spacing) : 0;
}

inline bool Is_Sector_Volume(const Image_Header& ima) { return Has(ima.g1.orient_code, Orient_Code::Sector); }

/// The modality, and one slice of unsigned 8-bit grey voxels.
void Set_Ultrasound_Defaults(Image_Header& ima);

/// Rows along x and columns along y.
void Set_Ultrasound_Directions(Image_Header& ima);

/// Describes the whole slice as the record's only region.
void Set_Ultrasound_Region(Image_Header& ima);

/// For voxels that are `size` bytes of a container: when the volume claims more, its read fails there and does not run
/// on into what follows.
void Confine_Voxels(Image_Header& ima, int64_t size);

}  // namespace pelm
