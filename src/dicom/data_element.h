#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dicom/attribute.h"
#include "foundation/input.h"

// Reads element headers and raw fields from a file or a memory buffer, and repairs known vendor faults on the way.

namespace pelm {

/// The header of one element.
struct NEMA_Data_Element {
    enum class Status : uint8_t {
        Failed,
        Read,              ///< the input stands after the header
        Wrong_Byte_Order,  ///< (FEFF,00E0): flip `Big_Endian` and read again from the same position
    };

    Status status = Status::Failed;
    uint16_t group = 0;
    uint16_t element = 0;
    VR vr = VR::None;  ///< none for an implicit element
    int32_t length = 0;

    DICOM_Tag tag() const { return Make_Tag(group, element); }
    explicit operator bool() const { return status == Status::Read; }
};

/// Whether an explicit element of this VR has a reserved word and then a 32-bit length.
bool NEMA_Has_Long_Length(VR vr);

/// Reads the header at the input's position. A length at or above `limit` (0 for none) fails; that the value ends
/// within the input is for the caller to check. Group 0002 is read little-endian whatever the mode.
[[nodiscard]] NEMA_Data_Element NEMA_Get_Data_Element(Input& input, NEMA_Transfer_Mode mode, int64_t limit);

/// Fuji's layout: always little-endian, with a VR and then a 32-bit length.
[[nodiscard]] NEMA_Data_Element NEMA_Get_Data_Element_Fuji(Input& input, NEMA_Transfer_Mode mode, int64_t limit);

/// `count` bytes, with those of each word exchanged under `Swapped_Bytes`; only `Big_Endian` is left to their order.
std::optional<Bytes> NEMA_Read_Buffer(Input& input, NEMA_Transfer_Mode mode, int64_t count);

/// The same, viewed in the input's memory where no bytes are exchanged: valid until its next read, for a value that is
/// copied at once.
std::optional<Bytes> NEMA_Read_View(Input& input, NEMA_Transfer_Mode mode, int64_t count);

/// The same as a text.
std::optional<std::string> NEMA_Read_String(Input& input, NEMA_Transfer_Mode mode, int64_t count);

[[nodiscard]] inline bool NEMA_Read_Bytes(Input& input, std::span<uint8_t> target) { return input.Read_Into(target); }

std::optional<int16_t> NEMA_Read_Short(Input& input, NEMA_Transfer_Mode mode);
std::optional<int32_t> NEMA_Read_Short_To_Int(Input& input, NEMA_Transfer_Mode mode);
std::optional<int32_t> NEMA_Read_Long(Input& input, NEMA_Transfer_Mode mode);
std::optional<int32_t> NEMA_Read_Int32(Input& input, NEMA_Transfer_Mode mode);
std::optional<float> NEMA_Read_Float(Input& input, NEMA_Transfer_Mode mode);
std::optional<double> NEMA_Read_Double(Input& input, NEMA_Transfer_Mode mode);

/// Skips a value; one of undefined length is nothing to skip. Going beyond the end fails with a message.
[[nodiscard]] bool NEMA_Skip(Input& input, int64_t count);

/// One number of `bytes` under a mode, whatever their own order.
template <class T>
T NEMA_Get(NEMA_Transfer_Mode mode, const Bytes& bytes, int64_t at) {
    return Bytes::Borrow(bytes.span(), Byte_Order_Of(mode)).get<T>(at);
}
inline constexpr auto NEMA_Get_Short = NEMA_Get<int16_t>;
inline constexpr auto NEMA_Get_UShort = NEMA_Get<uint16_t>;
inline constexpr auto NEMA_Get_Long = NEMA_Get<int32_t>;
inline constexpr auto NEMA_Get_Float = NEMA_Get<float>;
inline constexpr auto NEMA_Get_Double = NEMA_Get<double>;

}  // namespace pelm
