#pragma once

#include "image/format_entry.h"

namespace pelm {

/// The two steps of the pipeline that the reader runs itself, to give all images of a data set one grey range.
struct Bruker_Pipeline {
    bool (*Header_PostProc)(Window_Handle context, Image_Header& ima);
    bool (*Get_Image)(Window_Handle context, Image_Header& ima);
};

/// A ParaVision reconstruction. The file that was opened only names its folder. The records come back post-processed
/// and with their pixels.
[[nodiscard]] bool Bruker_Read_Header(Window_Handle context, Header_List& list, const Bruker_Pipeline& pipeline);

/// Its signature. The format table, which hands this reader the pipeline, holds its row.
extern const Signature Bruker_Signatures[1];

/// Does nothing: the pixels are plain.
[[nodiscard]] bool Bruker_Read_Image(Window_Handle context, Image_Header& ima);

}  // namespace pelm
