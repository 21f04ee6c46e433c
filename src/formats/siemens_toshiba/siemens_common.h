#pragma once

#include <optional>
#include <string_view>

#include "formats/common/dump.h"
#include "image/reader.h"

// What several generations of Siemens headers have in common.

namespace pelm::siemens {

/// A stored CT value plus this is in Hounsfield units.
inline constexpr float CT_Intercept = -1024;

inline constexpr const char* Date_Template = "dd-mmm-yyyy";
inline constexpr const char* Time_Template = "hh:mm:ss.ff";

/// Names the maker and makes the record one image.
void Start_Record(Image_Header& ima, Modality modality);

/// Unsigned 12-bit values in 16-bit words, 0 being air.
void Set_CT_Pixels(Image_Header& ima);

/// 1 supine, 2 prone, 3 on the right side, 4 on the left; any other code changes nothing.
void Set_Posture(Image_Header& ima, int code);

/// NUMARIS gives the largest value in place of the number of bits. A negative one changes nothing.
void Set_Bits_From_Depth(Image_Header& ima, int depth);

/// NUMARIS marks the image's right and top edges with a letter, of which only 'R' is understood.
void Set_Edge_Letters(Image_Header& ima, char right, char top);

/// Whether both direction codes are set.
bool Has_Edges(const Image_Header& ima);

/// Axial, unless the direction codes put the head or the feet at an edge: then a sagittal or coronal scout.
Scan_Type Scan_Type_From_Edges(const Image_Header& ima);

/// The native formats store no compressed pixels that can be read.
bool Refuse_Compressed_Native(Window_Handle context, Image_Header& ima);

/// The dump line "<label> <code> (<name>)".
void Dump_Code(Window_Handle context, const Dump_Style& style, const char* label, int code, const char* name);

// The text that the console showed around an image is dumped in a frame.
inline constexpr int Screen_Width = 40;
void Dump_Box_Top(Window_Handle context, std::string_view title);
void Dump_Box_Line(Window_Handle context, const std::string& text);
void Dump_Box_Bottom(Window_Handle context);

/// A whole frame around the first `lines` lines of a screen.
void Dump_Screen(Window_Handle context, std::string_view title, const Bytes& screen, int lines);

}  // namespace pelm::siemens
