#pragma once

#include "dicom_reader/data_set.h"
#include "dicom_reader/nema.h"

namespace pelm {

/// The handlers of the vendors' private elements, for the parse of one list.
class Private_Handlers {
public:
    Private_Handlers(Input& input, const Attribute_List& list, const NEMA_Vendor_Parsers& parsers);

    /// The object must outlive the parse.
    void Register();

    /// Whether a private element has told the first record where its pixels are.
    bool Located_Pixels() const { return located_pixels_; }

private:
    void Private_Parse_SIEMENS_MED(DICOM_Attribute& attribute, Header_List& images);
    void Private_Parse_KRETZ_US(DICOM_Attribute& attribute, Header_List& images);
    void Private_Parse_ELSCINT1(DICOM_Attribute& attribute, Header_List& images);
    void SPI_Parse_Compression(DICOM_Attribute& attribute, Header_List& images);

    Window_Handle context_;
    Input& input_;
    const Attribute_List& list_;
    const NEMA_Vendor_Parsers& parsers_;
    bool has_pixel_data_;
    bool located_pixels_ = false;
    bool seen_volume_ = false;
};

}  // namespace pelm
