#pragma once

#include <string>

#include "support/formats/file_set.h"

namespace pelm::test {

/// A data set of little-endian 16-bit images of 2 x 2 pixels that count up from 1. The texts are parameter lines, which
/// follow those that every such data set has.
struct Bruker_Scan {
    std::string reco = {};
    std::string d3proc = "##$IM_SIZ=3\n";
    std::string imnd = {};
    std::string acqp = {};
    std::string subject = {};
    int stored_images = 3;

    /// "d3proc" first and "2dseq" last.
    File_Set Files() const;
};

/// An FDF header with these declarations, then the pixels.
File_Builder FDF_File(const std::string& declarations, const File_Builder& pixels);

/// A slice of 3 x 2 big-endian words that count up from 1; `more` adds declarations.
File_Builder FDF_Slice(const std::string& more = {});

/// A parameter of "procpar" or "studypar" with one text.
std::string Procpar_Text(const std::string& name, const std::string& text);

}  // namespace pelm::test
