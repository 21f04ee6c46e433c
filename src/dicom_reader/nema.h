#pragma once

#include <any>
#include <cstdint>

#include "foundation/input.h"
#include "image/format_entry.h"
#include "image/image_header.h"

// The reader of DICOM files and of their forerunners: ACR-NEMA 1 and 2, SPI and Papyrus.

namespace pelm {

/// Whether a palette image keeps its indexes and palette. If not, its pixels are read as RGB.
extern bool Keep_Palette;

/// The signatures of the forerunners that name themselves: Papyrus, and SIENET in either byte order. The format table,
/// which hands this reader the vendors' parsers, holds the rows.
extern const Signature NEMA_Signatures[3];

/// The format code of a DICOM or ACR-NEMA input, or `None` without a message. The input's position is left anywhere.
Format_Code NEMA_Get_Format(Input& input);

/// Reads the data set of the first record's input, file or memory, up to `file_size` if that is set. What the data set
/// gives replaces what the record held, and the rest stays. Frames that differ by more than their position get a record
/// each.
///
/// With a `data_set_offset` it starts there, in the mode `NEMA_transfert`. Otherwise it finds the start and the mode;
/// `NEMA_transfert` then holds only where the first elements are too few to tell.
///
/// A data set without pixel data is read all the same, and keeps its `format`, `ima_offset` and storage kind.
[[nodiscard]] bool NEMA_Read_Header(Window_Handle context, Header_List& list);

/// The parsers of the native headers that some vendors embed in a private element. They belong to a higher layer, which
/// hands them down; an element without its parser is passed over.
struct NEMA_Vendor_Parsers {
    using Header_Parser = bool (*)(Window_Handle context, const Bytes& header, Image_Header& ima);

    Header_Parser Somatom_Plus = nullptr;
    Header_Parser NUMARIS_2 = nullptr;

    /// Turns `ima`, a copy of the first record with 8-bit grey pixels and neither size nor place, into the record of
    /// the volume whose stream begins at `base`, where `input` stands. That includes its ultrasound region.
    bool (*Kretz)(Window_Handle context, Input& input, int64_t base, Image_Header& ima) = nullptr;
};

/// What the pipeline calls for a DICOM file of its own, which is of no use without an image: `NEMA_Read_Header` with
/// those parsers, and a data set without pixel data gets the `No_Pixels_Bit`.
[[nodiscard]] bool NEMA_Read_File_Header(Window_Handle context, Header_List& list, const NEMA_Vendor_Parsers& parsers);

/// Reads pixel data that is compressed, or whose colours or layout must be converted.
[[nodiscard]] bool NEMA_Read_Image(Window_Handle context, Image_Header& ima);

/// The same, but for the two vendors that keep the pixels in a JPEG file beside the data set.
[[nodiscard]] bool DICOM_Read_Pixels(Window_Handle context, Image_Header& ima);

/// The record's `Storage_NEMA`, or nothing.
std::any NEMA_Copy_Compression(Window_Handle context, const Image_Header& source);
void NEMA_Free_Header(Window_Handle context, Image_Header& ima);

}  // namespace pelm
