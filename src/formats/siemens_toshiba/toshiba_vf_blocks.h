#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/message.h"

// The blocks of a Toshiba VF file and the tags in them. `file` is always the whole file, in its own byte order.

namespace pelm {

struct VF_Block {
    enum class Kind : uint8_t { Unclassified, VF, Allocation, Image, Child };

    Kind kind;
    int64_t offset;  ///< of a child: unchecked, like its size
    int64_t size;
    bool used = false;  ///< analysed, or claimed by an image tag
};

struct VF_Scan_State {
    Bytes file;
    std::vector<VF_Block> blocks;  ///< by offset

    /// The pixels are in this file, so that large blocks which no tag claims are worth showing.
    bool image_blocks = true;
};

/// Finds the blocks. Nothing lists them, so it looks for their marks at every fourth byte.
VF_Scan_State Toshiba_VF_Tag_Blocks(Window_Handle context, const Bytes& file);

/// The first block that starts exactly there, or null.
VF_Block* Toshiba_VF_Locate_Block(Window_Handle context, VF_Scan_State& scan, int64_t offset);

// ---- VF blocks ----

inline constexpr int VF_Header_Size = 32;
inline constexpr int VF_Entry_Size = 16;

/// The type of the blocks that are reached only through links.
inline constexpr uint8_t VF_Linked_Only = 8;

struct VF_Header {
    uint8_t type;

    // From the start of the block.
    uint16_t values_at;
    uint16_t tags_at;
    uint16_t tags_end;
    uint16_t links_at;

    // The whole entries of the two tables that the file holds.
    Bytes values;
    Bytes tags;
};

/// Nothing when the file has no room for a header there.
std::optional<VF_Header> VF_Header_At(const Bytes& file, int64_t offset);

enum class VF_Value_Code : uint8_t { External_Pixels = 5, Slice_Count = 10 };

struct VF_Header_Value {
    VF_Value_Code code;
    int32_t value;
};
std::vector<VF_Header_Value> VF_Header_Values(const VF_Header& header);

// ---- Tags ----

enum class VF_Type : uint16_t { Time = 1, ISO_Text = 3, Image_Link = 34, Words = 6002, Block_Link = 0xF002 };

struct VF_Tag {
    int32_t identifier;
    uint32_t type_word;
    int32_t size;
    int32_t value;  ///< the value itself when it has at most four bytes, else its offset in the file
    Bytes value_field;

    VF_Type type() const { return static_cast<VF_Type>(type_word & 0xFFFF); }
    bool empty() const { return size == 0 || value == 0; }
};
VF_Tag VF_Tag_At(const Bytes& tags, int64_t at);

struct VF_Value_Layout {
    enum class Kind : uint8_t { Integers, Floats, Integer_And_Float, Text };

    uint16_t type;
    Kind kind;
    int size = 0;               ///< the only one that is decoded; 0 for any
    bool is_structure = false;  ///< its value field is an offset whatever its size
};

/// Null for a type that holds no value.
const VF_Value_Layout* VF_Layout_Of(VF_Type type);

/// The bytes of a tag's value: empty when its size does not suit its type, nothing when they lie outside the file.
std::optional<Bytes> VF_Tag_Data(const Bytes& file, const VF_Tag& tag, const VF_Value_Layout& layout);

// ---- Allocation blocks ----

struct VF_Allocation {
    struct Child {
        uint16_t index;
        int32_t offset;
        int32_t size;
    };

    static constexpr uint32_t Code = 0x01000719;

    int32_t byte_count;
    int32_t entry_count;
    int32_t used_count;
    std::vector<Child> children;
};

/// Nothing unless a consistent allocation block lies there.
std::optional<VF_Allocation> VF_Allocation_At(const Bytes& file, int64_t offset);

// ---- Traces ----

/// The banner that opens a step of the read.
void VF_Trace_Step(Window_Handle context, const char* title);

void Toshiba_VF_Dump_Blocks(Window_Handle context, const VF_Scan_State& scan, const char* prefix, Level level);

// One block in full: a VF block, an allocation block, and any block as bytes.
void Stool_VF(Window_Handle context, const Bytes& file, const VF_Block& block, const char* prefix, Level level);
void Stool_01000719(Window_Handle context, const Bytes& file, const VF_Block& block, const char* prefix, Level level);
void Stool_Unknown(Window_Handle context, const Bytes& file, const VF_Block& block, const char* prefix, Level level);

}  // namespace pelm
