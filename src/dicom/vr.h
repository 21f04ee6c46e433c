#pragma once

#include <array>
#include <cstdint>

namespace pelm {

/// Two characters in 16 bits, the first in the high byte: how VRs, attribute types and modalities are coded.
constexpr uint16_t Pack_Letters(char first, char second) {
    return static_cast<uint16_t>(static_cast<uint8_t>(first) << 8 | static_cast<uint8_t>(second));
}

/// The characters of such a code as a C string, with `missing` for a zero byte.
constexpr std::array<char, 3> Unpack_Letters(uint16_t code, char missing = '-') {
    const auto letter = [missing](int byte) { return byte != 0 ? static_cast<char>(byte) : missing; };
    return {letter(code >> 8), letter(code & 0xFF), '\0'};
}

/// A value representation. A file may hold any two letters, so a value need not be one of these.
enum class VR : uint16_t {
    None = 0,

    AE = Pack_Letters('A', 'E'),
    AS = Pack_Letters('A', 'S'),
    AT = Pack_Letters('A', 'T'),
    CS = Pack_Letters('C', 'S'),
    DA = Pack_Letters('D', 'A'),
    DS = Pack_Letters('D', 'S'),
    DT = Pack_Letters('D', 'T'),
    FD = Pack_Letters('F', 'D'),
    FL = Pack_Letters('F', 'L'),
    IS = Pack_Letters('I', 'S'),
    LO = Pack_Letters('L', 'O'),
    LT = Pack_Letters('L', 'T'),
    OB = Pack_Letters('O', 'B'),
    OD = Pack_Letters('O', 'D'),
    OF = Pack_Letters('O', 'F'),
    OL = Pack_Letters('O', 'L'),
    OV = Pack_Letters('O', 'V'),
    OW = Pack_Letters('O', 'W'),
    PN = Pack_Letters('P', 'N'),
    SH = Pack_Letters('S', 'H'),
    SL = Pack_Letters('S', 'L'),
    SQ = Pack_Letters('S', 'Q'),
    SS = Pack_Letters('S', 'S'),
    ST = Pack_Letters('S', 'T'),
    SV = Pack_Letters('S', 'V'),
    TM = Pack_Letters('T', 'M'),
    UC = Pack_Letters('U', 'C'),
    UI = Pack_Letters('U', 'I'),
    UL = Pack_Letters('U', 'L'),
    UN = Pack_Letters('U', 'N'),
    UR = Pack_Letters('U', 'R'),
    US = Pack_Letters('U', 'S'),
    UT = Pack_Letters('U', 'T'),
    UV = Pack_Letters('U', 'V'),

    // Not in the standard, but found in files.
    OX = Pack_Letters('O', 'X'),  ///< "OB or OW"
    UH = Pack_Letters('U', 'H'),  ///< read like US

    // The library's own.
    Item = Pack_Letters('I', '-'),       ///< an item
    Delimiter = Pack_Letters('I', 'a'),  ///< the end of an item or of a sequence
    RT = Pack_Letters('R', 'T'),         ///< a dictionary entry that names no VR
};

constexpr VR Make_VR(char first, char second) { return static_cast<VR>(Pack_Letters(first, second)); }

/// The two letters for a message, with `missing` for a zero byte: Error_Fct(..., "VR=%s", VR_Text(vr).data()).
constexpr std::array<char, 3> VR_Text(VR vr, char missing = '-') {
    return Unpack_Letters(static_cast<uint16_t>(vr), missing);
}

}  // namespace pelm
