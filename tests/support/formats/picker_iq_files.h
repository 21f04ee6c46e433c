#pragma once

#include "support/formats/file_set.h"

namespace pelm::test {

using Picker_Keywords = std::vector<std::pair<std::string, std::string>>;

/// The keywords in this order, behind one that puts the pixels at 1024.
File_Builder Picker_Header(Picker_Keywords keywords);

/// A 4 x 4 CT image made of these code words.
File_Builder Picker_Compressed_File(const std::vector<int>& words, const Picker_Keywords& more = {});

}  // namespace pelm::test
