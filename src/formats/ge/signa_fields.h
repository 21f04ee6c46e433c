#pragma once

#include "foundation/bytes.h"
#include "image/image_header.h"

// The fields that mean the same in Signa 4.x and Genesis 5.x headers, wherever they stand.

namespace pelm::signa {

/// "CT", or else MR.
Modality Modality_At(const Bytes& block, int64_t at);

/// From gauss.
float Tesla_At(const Bytes& block, int64_t at);

/// The duration of a scan, which MR gives in microseconds.
float Seconds_At(const Bytes& block, int64_t at, Modality modality);

// An unknown code gives `Unknown` or `None`.
Patient_Position Position_Of(int code);
Patient_Entry Entry_Of(int code);
Scan_Type CT_Scan_Type_Of(int code);
Scan_Type Plane_Of(int code);

/// A number, the code of its unit and the code of the sex. An unknown code sets nothing.
void Set_Age_And_Sex(Image_Group_Patient& patient, const Bytes& block, int64_t at);

/// The rule of 4.x and 5B, by which the series' scan type replaces the record's.
void Replace_Scan_Type(Image_Header& ima, int code);

/// Adds the plane that a scout shows.
void Add_Scout_Plane(Image_Header& ima, int scout_type);

/// Stores the agents that the mode says were given.
void Set_Contrast(Image_Header& ima, const Bytes& block, int mode, int64_t IV_at, int64_t oral_at);

/// TR, TI and TE, in that order.
void Set_MR_Times(Image_MR_Info& mr, const Bytes& block, int64_t at);

/// Kilovolts, milliamperes and the gantry's tilt, in that order.
void Set_Generator_And_Tilt(Image_Group_Equipment& equipment, const Bytes& block, int64_t at);

struct Geometry_Offsets {
    int thickness;
    int pixel_size;  ///< x and y
    int scan_spacing;
    int corners;  ///< top left, top right and bottom right
};

/// The corners of an image that a GE header states, in the scanner's axes: right, anterior and superior.
struct Corners {
    Vect top_left, top_right, bottom_left;
};

/// Whether the corners span a right-angled frame of the image's extent; a block that holds other data does not.
bool Frame_The_Image(const Corners& corners, const Image_Header& ima);

/// The position is the top-left corner, and the directions run from it to the two others.
void Place_By_Corners(Image_Header& ima, const Corners& corners);

/// Spacing, extent, position and directions, for a record that has its size and modality.
void Set_Geometry(Image_Header& ima, const Bytes& block, const Geometry_Offsets& at);

}  // namespace pelm::signa
