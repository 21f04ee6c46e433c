#pragma once

#include <cstddef>
#include <span>

#include "image/reader.h"

namespace pelm {

/// A header reader of either kind, or none.
class Header_Reader {
public:
    // NOLINTBEGIN(google-explicit-constructor): a row of the table just names its function.
    constexpr Header_Reader(std::nullptr_t = nullptr) {}
    constexpr Header_Reader(Header_Reader_Fn read) : read_record_(read) {}
    constexpr Header_Reader(Header_List_Reader_Fn read) : read_list_(read) {}
    // NOLINTEND(google-explicit-constructor)

    constexpr explicit operator bool() const { return read_record_ || read_list_; }

    /// Reads into a list that holds one prepared record. Success leaves at least one.
    bool operator()(Window_Handle context, Header_List& list) const;

private:
    Header_Reader_Fn read_record_ = nullptr;
    Header_List_Reader_Fn read_list_ = nullptr;
};

/// What the header read does differently for a format.
enum class Header_Extra : uint8_t {
    None,
    Further_Data_Sets,      ///< calls the reader again for each `next_data_set`
    Swap_Input,             ///< first exchanges the bytes of every 16-bit word of the input
    Reader_Post_Processes,  ///< leaves `Image_Header_PostProc` to the reader, so that no rule acts twice
};

/// The readers of one format code. Plain pixels need neither `prepare` nor `read_image`.
struct Format_Row {
    Format_Code format = Format_Code::None;
    Header_Reader read_header;
    Image_Reader_Fn prepare = nullptr;  ///< without one, pixels that are not plain are refused
    Image_Reader_Fn read_image = nullptr;
    Header_Extra extra = Header_Extra::None;
};

std::span<const Format_Row> Format_Table();

/// A code that is not in the table gets a row without readers.
Format_Row Format_Row_Of(Format_Code format);

}  // namespace pelm
