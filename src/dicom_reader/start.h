#pragma once

#include <cstdint>
#include <optional>

#include "dicom/transfer_mode.h"
#include "foundation/input.h"
#include "image/format_code.h"

// Where a data set begins, and how it is encoded.

namespace pelm {

inline constexpr uint16_t Meta_Group = 0x0002;
inline constexpr uint32_t Transfer_Syntax_Tag = 0x00020010;

/// Some ACR-NEMA writers put such a block ahead of the data set.
inline constexpr int32_t Directory_Block_Size = 64;

struct Data_Set_Start {
    int32_t offset = 0;
    NEMA_Transfer_Mode mode{};
    Format_Code format = Format_Code::None;
};

/// The offset of the data set that follows a preamble and "DICM" at `at`. It moves the input.
std::optional<int32_t> Find_Marked_Start(Input& input, int64_t at);

/// The data set with which the input begins, after a preamble or a directory block if it has one.
std::optional<Data_Set_Start> Find_Start(Input& input);

/// The first data set behind a vendor's header of unknown length.
std::optional<Data_Set_Start> Search_Start(Input& input);

/// `expected`, corrected by the header of a data set's first element: files do not always keep their word.
NEMA_Transfer_Mode Actual_Mode(const Bytes& header, NEMA_Transfer_Mode expected);

}  // namespace pelm
