#pragma once

#include <cstdint>

namespace pelm {

/// The number by which the whole program knows a file format. Rules files can name it, so the numbers are fixed.
enum class Format_Code : uint16_t {
    None = 0,  ///< detection could not read the input; as a forced format, "detect it"
    Unknown = 1,
    Not_An_Image = 2,
    Raw = 4,
    IGB = 5,
    TAR = 6,
    ATL = 7,
    Bruker = 9,
    GE_Signa_3 = 10,
    GE_Signa_4 = 11,
    GE_Signa_5 = 12,
    GE_PACE = 14,
    GE_Sytec = 15,
    GE_CT9800 = 16,
    NEMA_1 = 21,
    NEMA_2 = 22,
    DICOM = 23,  ///< without a preamble
    NEMA_Compressed = 24,
    DICOM_File = 25,  ///< with a preamble and "DICM"
    ISAC = 26,
    Toshiba_NM = 28,
    Fuji_DICOM = 29,
    Lead = 30,
    Lumisys = 32,
    Lumisys_Compressed = 33,
    SIENET = 45,
    SIENET_Swapped = 46,
    Siemens_NUMARIS_1 = 50,
    Siemens_NUMARIS_2 = 51,
    Siemens_Somatom_Plus = 52,
    Siemens_Somatom_Plus_4 = 53,
    Siemens_Somatom_AR = 54,
    Siemens_Somatom_DR = 55,       ///< signature at 512
    Siemens_Somatom_DR_Long = 56,  ///< signature at 2560
    Siemens_Vision = 57,
    SPI = 58,
    SPI_Compressed = 60,
    SPI_Lempel_Ziv = 61,
    Elscint = 62,
    Elscint_Rice = 63,
    Elscint_Esteen = 64,
    Hitachi_MPR = 65,
    Toshiba_VF = 67,
    Toshiba_PD = 68,
    Philips_HDL1 = 70,
    Philips_MRH1 = 71,
    Philips_JUSTFF = 72,
    Philips_PMSCT = 73,
    Shimadzu_CT = 75,
    Shimadzu_MR = 77,
    Sirona = 78,
    JMorita = 79,
    Picker = 80,
    Picker_IIF = 81,
    SMIS = 82,
    NRRD = 83,
    Fonar = 84,
    Imatron = 85,
    PQCT = 86,
    Interfile_3_2 = 90,
    Interfile_3_3 = 91,
    Pegasus = 95,
    Papyrus_2 = 100,
    Papyrus_3_0 = 101,
    Papyrus_3_1 = 102,
    Analyze_Big = 104,
    Analyze_Little = 105,
    Materialise = 106,
    Varian = 108,
    DEFF = 110,
    DSR = 111,
    Medison = 112,
    Siemens_US = 113,
    Kretz = 115,
    MVL_Medison = 116,
    MVL_Samsung = 117,
    Camtronics_XA = 118,
    Optimed_XA = 119,
    TIFF = 120,
    TARGA = 121,
    GIF = 122,
    JPEG = 123,
    JPEG_2000_File = 124,
    JPEG_2000_Stream = 125,
    BMP = 126,
    PNG = 128,
    TIFF_Picture = 129,  ///< decoded as a picture file
    TIFF_Uncompressed = 130,
    Siemens_SPF = 132,
    Philips_QLAB = 133,
    GE_GEMS_PET = 135,
    Siemens_ECAT = 136,
    ADAC = 137,
    GE_Lunar = 150,
    Siemens_RDA = 260,
};

/// A reader adds this to its code when the record describes the file but has no pixels.
inline constexpr uint16_t No_Pixels_Bit = 0x1000;

constexpr Format_Code Without_Pixels(Format_Code code) {
    return static_cast<Format_Code>(static_cast<uint16_t>(code) | No_Pixels_Bit);
}
constexpr bool Is_Without_Pixels(Format_Code code) { return (static_cast<uint16_t>(code) & No_Pixels_Bit) != 0; }

/// The display name; "?" for a code that has none.
const char* Format_Code_Name(Format_Code code);
inline const char* Image_Format_Name(Format_Code code) { return Format_Code_Name(code); }

}  // namespace pelm
