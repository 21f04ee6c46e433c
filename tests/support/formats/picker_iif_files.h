#pragma once

#include "support/formats/file_set.h"

namespace pelm::test {

/// The entries of one block. A later entry replaces an earlier one of the same code.
struct IIF_Block {
    struct Entry {
        int code;
        int type;
        std::vector<uint8_t> value;
    };
    std::vector<Entry> entries;

    IIF_Block& number(int code, int value);  ///< of 16 bits
    IIF_Block& numbers(int code, const std::vector<int>& values);
    IIF_Block& text(int code, std::string_view value);
};

/// A block for the 2 x 2 pixels 4 * index + 1 to 4 * index + 4.
IIF_Block IIF_Image(int index);

/// The same with a patient, dates and a coronal geometry.
IIF_Block IIF_Full_Image();

/// The first block gets the entry that must open it. The pixels count from 1, one byte each.
File_Builder IIF_File(std::vector<IIF_Block> blocks, int pixels = 64);

/// One image whose pixel entry points at the value of its patient name.
File_Builder IIF_Pixels_In_Name();

}  // namespace pelm::test
