#pragma once

#include <cstdint>

#include "foundation/flags.h"
#include "foundation/vect.h"

// The codes and bits that an image record holds. Rules files and some formats give them as numbers, so those are fixed.

namespace pelm {

/// What a float field holds while it has no value.
inline constexpr float Unset = 1e21F;
constexpr bool Is_Set(float value) { return value != Unset; }

/// A position that the file does not state. Its t, a time offset, is not part of the place.
inline constexpr Vect Unset_Position{Unset, Unset, Unset, 0};

/// A position is stated as a whole: every step that moves, flips or shows one asks this first.
constexpr bool Is_Set(const Vect& position) { return Is_Set(position.x) && Is_Set(position.y) && Is_Set(position.z); }

/// A reader may state a position a coordinate at a time.
constexpr bool Has_Any_Coordinate(const Vect& position) {
    return Is_Set(position.x) || Is_Set(position.y) || Is_Set(position.z);
}

/// For a reader that sums a position from several fields of a file that states it: each unset coordinate starts at 0.
constexpr Vect Origin_If_Unset(const Vect& position) {
    const auto coordinate = [](float value) { return Is_Set(value) ? value : 0; };
    return {coordinate(position.x), coordinate(position.y), coordinate(position.z), position.t};
}

/// The fill value of a record that has none.
inline constexpr int32_t No_Fill = INT32_MAX;

enum class Input_Kind : uint8_t { File = 1, Memory = 2 };

enum class Image_Flag : uint32_t {
    None = 0,
    Direction_H_Given = 0x1,
    Direction_V_Given = 0x2,
    Directions_Given = 0x3,
    Trusted_Pixels = 0x4,  ///< byte order and sign are known, so the coherence repair leaves the record alone

    // The point of the image that the stored position names, when it is not the first pixel.
    SLICE_ORG_CENTER_HORIZ = 0x10,
    SLICE_ORG_CENTER_VERT = 0x20,
    SLICE_ORG_BOT = 0x40,
    SLICE_ORG_RIGHT = 0x80,
    Slice_Origin_Mask = 0xF0,

    // That component of the stored position and directions has the opposite sign.
    Negate_X = 0x100,
    Negate_Y = 0x200,
    Negate_Z = 0x400,

    Head_First_Axial = 0x800,  ///< derived axial directions are those of a patient who entered head first

    // Applied to the pixels once they are read, in this order.
    Mirror_Columns = 0x1000,  ///< left-right
    Mirror_Rows = 0x2000,     ///< top-bottom
    Rotate_Clockwise = 0x4000,

    Size_Guessed = 0x8000,  ///< no header describes the image, so its columns and rows come from the pixels

    // The format states the sign or the byte order in fields of its own, so the coherence repair keeps what is stated
    // unless the empty bits contradict it or the range as read is one that only a misread gives.
    Stated_Sign = 0x10000,
    Stated_Order = 0x100000,
    Stated_Pixels = 0x110000,

    Orientation_Defaulted = 0x20000,  ///< nothing in the header hints at the directions, so they name no plane

    // Made by the post-processing from other fields, for the steps that need one; not to be shown as given.
    Slice_Spacing_Derived = 0x40000,
    Thickness_Derived = 0x80000,
    /// The file states no position, which stays unset; `position_d` may still come from a slice location or the
    /// table, for sorting.
    Position_Derived = 0x200000,

    Overlay_Written = 0x6000000,
};

/// Two ASCII letters, the first in the high byte; a letter and a digit where the DICOM term is longer.
enum class Modality_Code : uint16_t {
    None = 0,
    A1 = 0x4131,  ///< ANN
    A2 = 0x4132,  ///< ASMT
    AR = 0x4152,
    AU = 0x4155,
    B1 = 0x4231,  ///< BDUS
    B2 = 0x4232,  ///< BMD
    BI = 0x4249,
    C1 = 0x4331,  ///< CFM
    C2 = 0x4332,  ///< CTPROTOCOL
    CD = 0x4344,
    CR = 0x4352,
    CT = 0x4354,
    D1 = 0x4431,  ///< DMS
    D2 = 0x4432,  ///< DOC
    DD = 0x4444,
    DF = 0x4446,
    DG = 0x4447,
    DX = 0x4458,
    E1 = 0x4531,  ///< ECG
    E2 = 0x4532,  ///< EPS
    E3 = 0x4533,  ///< EEG
    E4 = 0x4534,  ///< EMG
    E5 = 0x4535,  ///< EOG
    ES = 0x4553,
    F1 = 0x4631,  ///< FID
    GM = 0x474D,
    HC = 0x4843,
    HD = 0x4844,
    I1 = 0x4931,  ///< IVUS
    I2 = 0x4932,  ///< IOL
    I3 = 0x4933,  ///< IVOCT
    IO = 0x494F,
    K1 = 0x4B31,  ///< KER
    KO = 0x4B4F,
    L1 = 0x4C31,  ///< LEN
    LS = 0x4C53,
    M1 = 0x4D31,  ///< M3D
    MG = 0x4D47,
    MR = 0x4D52,
    NM = 0x4E4D,
    O1 = 0x4F31,  ///< OAM
    O2 = 0x4F32,  ///< OCT
    O3 = 0x4F33,  ///< OPM
    O4 = 0x4F34,  ///< OPT
    O5 = 0x4F35,  ///< OPTBSV
    O6 = 0x4F36,  ///< OPTENF
    O7 = 0x4F37,  ///< OPV
    O8 = 0x4F38,  ///< OSS
    OP = 0x4F50,
    OT = 0x4F54,
    P1 = 0x5031,  ///< PLAN
    P2 = 0x5032,  ///< POS
    PA = 0x5041,
    PH = 0x5048,
    PR = 0x5052,
    PT = 0x5054,
    PX = 0x5058,
    R0 = 0x5230,  ///< RTSEGANN
    R1 = 0x5231,  ///< RTIMAGE
    R2 = 0x5232,  ///< RTDOSE
    R3 = 0x5233,  ///< RTSTRUCT
    R4 = 0x5234,  ///< RTPLAN
    R5 = 0x5235,  ///< RTRECORD
    R6 = 0x5236,  ///< REG
    R7 = 0x5237,  ///< RESP
    R8 = 0x5238,  ///< RTINTENT
    R9 = 0x5239,  ///< RTRAD
    RF = 0x5246,
    RG = 0x5247,
    S1 = 0x5331,  ///< SEG
    S2 = 0x5332,  ///< SMR
    S3 = 0x5333,  ///< SRF
    S4 = 0x5334,  ///< STAIN
    SC = 0x5343,
    SM = 0x534D,
    SR = 0x5352,
    ST = 0x5354,
    T1 = 0x5431,  ///< TEXTUREMAP
    TG = 0x5447,
    US = 0x5553,
    VA = 0x5641,
    W1 = 0x5731,  ///< RWV
    X1 = 0x5831,  ///< XAPROTOCOL
    XA = 0x5841,
    XC = 0x5843,
};
using Modality = Modality_Code;

enum class Scan_Type_Bits : uint16_t {
    None = 0,
    Axial = 0x01,
    Sagittal = 0x02,
    Coronal = 0x04,
    Oblique = 0x08,
    Scout = 0x10,
    Derived = 0x20,
    Screen_Save = 0x40,
    Sinogram = 0x80,
};
using Scan_Type = Scan_Type_Bits;

enum class Pixel_Type_Code : uint8_t {
    None = 0,  ///< until the header post-processing derives it
    UInt8 = 2,
    Int8 = 3,
    UInt16 = 4,
    Int16 = 5,
    UInt32 = 8,
    Int32 = 9,
    Float = 25,
    Float_IBM = 26,
    Float_VAX = 28,
    Double = 32,
    RGB_8 = 130,
    RGB_16 = 132,
    RGB_32 = 136,
    Palette_8 = 178,
    Palette_16 = 180,
    RGBA_8 = 194,
    RGBA_16 = 196,
    RGBA_32 = 200,
};
using Pixel_Type = Pixel_Type_Code;

/// 0 for a code that names no type.
constexpr int Bytes_Per_Pixel(Pixel_Type type) {
    using enum Pixel_Type_Code;
    // clang-format off
    switch (type) {
        case UInt8: case Int8: case Palette_8: return 1;
        case UInt16: case Int16: case Palette_16: return 2;
        case RGB_8: return 3;
        case UInt32: case Int32: case Float: case Float_IBM: case Float_VAX: case RGBA_8: return 4;
        case RGB_16: return 6;
        case Double: case RGBA_16: return 8;
        case RGB_32: return 12;
        case RGBA_32: return 16;
        default: return 0;
    }
    // clang-format on
}

constexpr bool Is_Word(Pixel_Type type) { return type == Pixel_Type::UInt16 || type == Pixel_Type::Int16; }
constexpr bool Is_Float(Pixel_Type type) { return type >= Pixel_Type::Float && type <= Pixel_Type::Double; }
constexpr bool Is_Palette(Pixel_Type type) { return type == Pixel_Type::Palette_8 || type == Pixel_Type::Palette_16; }

/// RGB, RGBA or palette.
constexpr bool Is_Colour(Pixel_Type type) { return (To_Number(type) & 0x80) != 0; }

/// The signed or unsigned form of a grey integer type; any other type as it is.
constexpr Pixel_Type With_Sign(Pixel_Type type, bool is_signed) {
    if (type < Pixel_Type::UInt8 || type > Pixel_Type::Int32) return type;
    return static_cast<Pixel_Type>((To_Number(type) & ~1) | (is_signed ? 1 : 0));
}

/// One byte with two uses: how colour samples are laid out, or what a single 32-bit sample is.
enum class Pixel_Kind : uint8_t {
    Interleaved = 0,
    Planar = 1,

    Integer = 0,
    Float_IEEE = 1,
    Float_IBM = 2,
    Float_VAX = 3,
};

/// Chooses the pixel reader. Beside the values named here a format may store codes of its own, as DICOM does with its
/// `NEMA_Compression_Code`.
enum class Storage_Kind : uint8_t {
    Plain = 0,
    Format_Own = 1,  ///< read by the format's pixel reader

    // The values of `JPEG_Decoder_Code`.
    JPEG_Lossless = 129,
    JPEG_DCT = 130,
    JPEG_LS = 131,
    JPEG_2000 = 132,
    JPEG_Arithmetic = 133,
    Picture = 134,

    Plain_Whole = 255,  ///< plain too, but read before it is split
};

/// Whether the generic reader reads the pixels.
constexpr bool Is_Plain(Storage_Kind kind) { return kind == Storage_Kind::Plain || kind == Storage_Kind::Plain_Whole; }

/// The axis system of the stored geometry. Volume ultrasound keeps more in the high bits, which nothing reads.
enum class Orient_Code : uint16_t {
    None = 0,
    Negate_XY = 1,
    Negate_YZ = 2,
    Sign_Mask = 3,
    Sector = 8,  ///< positions and spacings hold angles
    Axis_Mask = 0xF,
};

/// Where a row or column runs. In patient axes x points to the left, y to the back and z to the head.
enum class Direction_Code : uint8_t {
    None = 0,
    Minus_X = 1,
    Plus_X = 2,
    Minus_Y = 3,
    Plus_Y = 4,
    Minus_Z = 5,
    Plus_Z = 6,

    // The same, by the side of the patient at the image's left or top edge.
    From_Left = Minus_X,
    From_Right = Plus_X,
    From_Posterior = Minus_Y,
    From_Anterior = Plus_Y,
    From_Head = Minus_Z,
    From_Feet = Plus_Z,
};

enum class Patient_Position : uint8_t { Unknown = 0, Supine = 1, Prone = 2, Decubitus_Left = 3, Decubitus_Right = 4 };
enum class Patient_Entry : uint8_t { Unknown = 0, Head_First = 0x10, Feet_First = 0x20 };

enum class Contrast_Route : uint8_t { None = 0, Given = 1, Intravenous = 2, Oral = 4 };
enum class Rotation_Direction : uint8_t { Unknown = 0, Clockwise = 1, Counter_Clockwise = 2 };

/// The terms of (0008,0064).
enum class Conversion_Type : uint16_t { None = 0, DV = 1, DI, DF, WSD, SD, SI, DRW, SYN };

// clang-format off
template <> inline constexpr bool Is_Flag_Set<Image_Flag> = true;
template <> inline constexpr bool Is_Flag_Set<Scan_Type> = true;
template <> inline constexpr bool Is_Flag_Set<Orient_Code> = true;
template <> inline constexpr bool Is_Flag_Set<Contrast_Route> = true;
// clang-format on

}  // namespace pelm
