#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "codecs/transfer_syntax.h"
#include "dicom/attribute.h"
#include "foundation/input.h"
#include "image/image_header.h"

// From the bytes of an input to the tree of one data set.

namespace pelm {

inline constexpr DICOM_Tag Float_Pixel_Data_Tag = 0x7FE00008;
inline constexpr DICOM_Tag Double_Pixel_Data_Tag = 0x7FE00009;

constexpr bool Is_Pixel_Data(DICOM_Tag tag) {
    return tag == Pixel_Data_Tag || tag == Float_Pixel_Data_Tag || tag == Double_Pixel_Data_Tag;
}

struct Data_Set {
    Input input;  ///< what the offsets in the tree refer to
    Attribute_List tree{};
    const Transfer_Syntax* syntax = nullptr;  ///< null when the file states none

    /// Why the elements ended early, as a sentence for the user. The tree holds all before that place, and as much of
    /// the pixel data as there is.
    std::string damage{};
};

/// Reads the data set of the record's input, and sets its `data_set_offset`, `NEMA_transfert` and `next_data_set`.
/// A record whose data set is deflated goes on with the inflated bytes as a memory input.
std::optional<Data_Set> Read_Data_Set(Window_Handle context, Image_Header& ima);

}  // namespace pelm
