#pragma once

#include "image/image_header.h"
#include "platform/window_handle.h"

namespace pelm {

inline constexpr float Radians_Per_Degree = 0.017453292F;

/// A direction or position that a header did not give. Its `t` does not count.
constexpr bool Is_Zero(const Vect& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

/// The directions of a record that gives no hint of its own.
struct Direction_Codes {
    Direction_Code horizontal;
    Direction_Code vertical;
};
inline constexpr Direction_Codes Orientation_Default_Codes{Direction_Code::Plus_X, Direction_Code::Plus_Y};

enum class Orientation_Source {
    Given = 1,      ///< as vectors or as direction codes
    Derived = 2,    ///< from the scan type or the normal
    Defaulted = 3,  ///< from nothing in the header
};

/// Completes the row direction, column direction and normal, which may be the record's own or copies of them.
/// Unless they were given as vectors or are the defaults, it clears the record's `orient_code`.
Orientation_Source Image_Orientation(Window_Handle context, Image_Header& ima, Vect& h, Vect& v, Vect& n);

/// A position that a reader gave only in part is completed with zeros, as the format holds no more of it; a position,
/// an entry of `org_vect` or a spacing that is not a finite number, and a spacing of 0, is dropped with a warning, so
/// that it stays unset and no step computes with it. Components beyond any length (those made from an unset one) count
/// as unset.
void Image_Settle_Geometry(Window_Handle context, Image_Header& ima);

/// Direction cosines are of unit length: a given pair that is not is normalised, and one that spans no plane is
/// dropped, each with a warning, so that positions are not scaled and a plane is never made of a line.
void Image_Normalise_Directions(Window_Handle context, Image_Header& ima);

/// Brings position and directions into our convention, moves the position to the first pixel, and builds what follows
/// from them. Once per record: a second call would negate and move again.
void Image_Header_Orient(Window_Handle context, Image_Header& ima);

/// How many pixels the centre of `size` pixels lies from the first, along that axis: the middle of the middle pixel
/// when the count is odd, the edge between the middle two when it is even.
constexpr float Image_Centre_Offset(int size) { return static_cast<float>(size - 1) / 2; }

/// Builds `orient_matrix` and its inverse from the directions, spacing and position. Unset spacings count as 1.
void Image_Build_Orient_Matrix(Image_Group_Study& g1);

/// The distance of a position from the origin along a normal; 0 when there is no normal.
float Image_Position_Along_Normal(const Vect& position, const Vect& normal);

}  // namespace pelm
