#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/image_header.h"
#include "support/file_builder.h"
#include "support/temp_dir.h"

namespace pelm::test {

struct Named_File {
    Named_File(std::string file_name, const File_Builder& file) : name(std::move(file_name)), content(file.content()) {}
    Named_File(std::string file_name, std::string_view text)
        : name(std::move(file_name)), content(text.begin(), text.end()) {}
    Named_File(std::string file_name, std::vector<uint8_t> bytes)
        : name(std::move(file_name)), content(std::move(bytes)) {}

    std::string name;  ///< may include folders
    std::vector<uint8_t> content;
};

/// The file to open, then its companions.
struct File_Set {
    std::vector<Named_File> files;
    Format_Code forced = Format_Code::None;  ///< for a reader that detection never chooses

    /// Writes them all and gives the path of the first.
    std::string Write(const Temp_Dir& folder) const;
};

/// What the viewer would get.
struct Loaded {
    Format_Code format = {};
    Header_List images;    ///< none when the file was refused
    std::string messages;  ///< without markup, a line each
    int complaints = 0;    ///< how many of them are errors, warnings or reports

    /// Whether there are images, or a reason beside the line that ends every refusal.
    bool Is_Explained() const { return !images.empty() || complaints > 1; }
};

Loaded Load(const File_Set& set);

/// A file that is already written, as the viewer opens it.
Loaded Load_File(const std::string& path, Format_Code forced = Format_Code::None);

/// The first file alone, as a memory input.
Loaded Load_From_Memory(const File_Set& set);

/// The messages of a load with the header dump turned on.
std::string Dump(const File_Set& set);

/// What `Image_Get_Pixel` gives for a 2-D image, row by row.
std::vector<int> Pixels(const Image_Header& image);

/// Enters a good file, or one that must be refused, in the list that starts the fuzzer and that
/// tests/convert/seeds_test.cpp damages in turn:
/// `const Seed Big{"analyze_big", [] { return Analyze_Files(...); }};`
struct Seed {
    enum class Kind {
        Checked,    ///< when cut short it is refused, or shows what the whole file shows
        Unchecked,  ///< nothing in the format tells a cut file from a smaller image
        No_Image,   ///< read, but holds nothing to show
        Refused,    ///< damaged so that it must be refused with a message, whole or cut short
    };

    Seed(const char* seed_name, File_Set (*maker)(), Kind seed_kind = Kind::Checked);
    static const std::vector<const Seed*>& All();

    const char* name;
    File_Set (*make)();
    Kind kind;
};

}  // namespace pelm::test
