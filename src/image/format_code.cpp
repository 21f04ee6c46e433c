#include "image/format_code.h"

namespace pelm {
namespace {

using enum Format_Code;

struct Format_Name {
    Format_Code code;
    const char* name;
};

constexpr Format_Name Format_Names[] = {
    {Unknown, "Unknown Format"},
    {Not_An_Image, "Not an image"},
    {Raw, "Raw Image File"},
    {IGB, "IGB"},
    {TAR, "TAR"},
    {ATL, "ATL I"},
    {Bruker, "Bruker"},
    {GE_Signa_3, "GE SIGNA-3"},
    {GE_Signa_4, "GE SIGNA-4"},
    {GE_Signa_5, "GE SIGNA-5"},
    {GE_PACE, "GE PACE"},
    {GE_Sytec, "GE SYTEC"},
    {GE_CT9800, "GE CT 9800"},
    {NEMA_1, "NEMA 1"},
    {NEMA_2, "NEMA 2"},
    {DICOM, "DICOM"},
    {NEMA_Compressed, "NEMA COMPRESSED"},
    {DICOM_File, "DICOM FILE"},
    {ISAC, "IS&C"},
    {Toshiba_NM, "TOSHIBA NEMA NM"},
    {Fuji_DICOM, "FUJI DICOM"},
    {Lead, "LEAD Technologies optical scanner"},
    {Lumisys, "Lumisys"},
    {Lumisys_Compressed, "Lumisys compressed"},
    {SIENET, "SIEMENS SIENET"},
    {SIENET_Swapped, "SIEMENS SIENET (byte swapped)"},
    {Siemens_NUMARIS_1, "SIEMENS NUMARIS 1"},
    {Siemens_NUMARIS_2, "SIEMENS NUMARIS 2"},
    {Siemens_Somatom_Plus, "SIEMENS SOMATOM PLUS"},
    {Siemens_Somatom_Plus_4, "SIEMENS SOMATOM PLUS 4"},
    {Siemens_Somatom_AR, "SIEMENS SOMATOM AR"},
    {Siemens_Somatom_DR, "SIEMENS SOMATOM DR"},
    {Siemens_Somatom_DR_Long, "SIEMENS SOMATOM DR"},
    {Siemens_Vision, "SIEMENS VISION"},
    {SPI, "SPI"},
    {SPI_Compressed, "SIEMENS SPI (compressed)"},
    {SPI_Lempel_Ziv, "SIEMENS SPI (compressed with Lempel-Ziv)"},
    {Elscint, "ELSCINT"},
    {Elscint_Rice, "ELSCINT DICOM Lossless Rice"},
    {Elscint_Esteen, "ELSCINT Esteen MR"},
    {Hitachi_MPR, "Hitachi MPR/AIRIS"},
    {Toshiba_VF, "Toshiba VF"},
    {Toshiba_PD, "Toshiba PD"},
    {Philips_HDL1, "Philips HDL1"},
    {Philips_MRH1, "Philips MRH1"},
    {Philips_JUSTFF, "Philips CT Tomoscan (JUSTFF)"},
    {Philips_PMSCT, "Philips DICOM PMSCT"},
    {Shimadzu_CT, "SHIMADZU SCT-5000"},
    {Shimadzu_MR, "SHIMADZU MR"},
    {Sirona, "SIRONA CBCT"},
    {JMorita, "J.Morita CBCT"},
    {Picker, "PICKER IQ/PQ"},
    {Picker_IIF, "Picker IIF"},
    {SMIS, "SMIS NMR"},
    {NRRD, "NRRD"},
    {Fonar, "FONAR"},
    {Imatron, "IMATRON"},
    {PQCT, "pQCT"},
    {Interfile_3_2, "INTERFILE 3.2"},
    {Interfile_3_3, "INTERFILE 3.3"},
    {Pegasus, "PEGASUS"},
    {Papyrus_2, "PAPYRUS 2"},
    {Papyrus_3_0, "PAPYRUS 3.0"},
    {Papyrus_3_1, "PAPYRUS 3.1"},
    {Analyze_Big, "Analyze 7.5"},
    {Analyze_Little, "Analyze 7.5"},
    {Materialise, "Materialise"},
    {Varian, "Varian"},
    {DEFF, "DEFF"},
    {DSR, "DSR"},
    {Medison, "MEDISON"},
    {Siemens_US, "SIEMENS US"},
    {Kretz, "Kretz File"},
    {MVL_Medison, "MVL (Medison)"},
    {MVL_Samsung, "MVL (Samsung)"},
    {Camtronics_XA, "Camtronics XA"},
    {Optimed_XA, "Optimed XA"},
    {TIFF, "TIFF"},
    {TARGA, "TARGA"},
    {GIF, "GIF"},
    {JPEG, "JPEG"},
    {JPEG_2000_File, "JPEG-2000 file box"},
    {JPEG_2000_Stream, "JPEG-2000 code stream"},
    {PNG, "PNG"},
    {TIFF_Picture, "TIFF"},
    {GE_GEMS_PET, "GE GEMS PET"},
    {Siemens_ECAT, "SIEMENS ECAT"},
    {ADAC, "ADAC"},
};

}  // namespace

const char* Format_Code_Name(Format_Code code) {
    for (const auto& row : Format_Names) {
        if (row.code == code) return row.name;
    }
    return "?";
}

}  // namespace pelm
