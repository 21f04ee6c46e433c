#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "foundation/input.h"
#include "foundation/path.h"
#include "image/reader.h"

// What a reader tells the pipeline about its format: how to know its files, and which functions read them. Each
// reader's file ends with its `Format_Entry`; convert/detect.cpp and convert/format_table.cpp list the entries.

namespace pelm {

// ---- Knowing a file

/// What a signature's test looks at.
struct Detect_Subject {
    Input& input;
    Path_Parts file;  ///< empty for a memory input
    Bytes head;       ///< the start of the input, as much as the signature's group may see
};

/// How much of an input's start a signature needs, which decides the group of signatures that it is tried in.
enum class Head : int64_t { Short = 80, Text = 300, Long = 3328 };

/// For `Signature::at`: somewhere before the first zero byte.
inline constexpr int64_t Anywhere = -1;

/// A text at a place in the head, and when that is too weak a test of its own; the first match decides.
struct Signature {
    Head head;
    Format_Code format;
    int64_t at;
    std::string_view text;
    bool (*also)(const Detect_Subject&) = nullptr;
    int64_t least_size = 0;                   ///< an input shorter than this is not the format's
    void (*notice)(Window_Handle) = nullptr;  ///< said when the signature matches
};

bool Matches(const Detect_Subject& subject, const Signature& signature);

/// A format, or nothing when the tests that follow must decide; `None` after a read that failed.
using Format_Verdict = std::optional<Format_Code>;

// Small tests that several signatures use.

/// The text is in the head before its first zero byte.
bool Head_Contains(const Bytes& head, std::string_view text);
/// The byte at `at` is one of `letters`.
bool Is_One_Of(const Bytes& head, int64_t at, std::string_view letters);
constexpr bool Is_Between(int32_t value, int32_t lowest, int32_t highest) {
    return value >= lowest && value <= highest;
}

/// The warning that a format is still in development; a run gives it once.
void Warn_In_Development(Window_Handle context, const char* format_name);
/// Whether it has been given.
extern bool Development_Warning_Given;

// ---- Reading a file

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

// Preparations that several rows name.

/// For a format whose every storage its pixel reader reads.
bool Nothing_To_Prepare(Window_Handle context, Image_Header& ima);
/// "No compression supported for <family> images!", with the record's file and storage. Always false.
bool Refuse_Compressed(Window_Handle context, const Image_Header& ima, const char* family);
/// The line on the record's file and storage that follows such a refusal. Always false.
bool Report_Compression(Window_Handle context, const Image_Header& ima);

// ---- The entry

/// A format, or a family of formats that one reader reads.
struct Format_Entry {
    std::span<const Format_Row> rows;
    std::span<const Signature> signatures;  ///< in the order in which they are tried
};

}  // namespace pelm
