#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dicom/transfer_mode.h"
#include "dicom/vr.h"
#include "foundation/bytes.h"
#include "foundation/flags.h"
#include "foundation/message.h"
#include "foundation/node_blocks.h"

// The attribute tree: one list per level, in which a sequence owns one list per item.

namespace pelm {

/// Group and element as one number, which sorts as tags do: 0x00100020 is (0010,0020).
using DICOM_Tag = uint32_t;
constexpr DICOM_Tag Make_Tag(uint16_t group, uint16_t element) { return DICOM_Tag{group} << 16 | element; }

inline constexpr uint16_t Delimiter_Group = 0xFFFE;
inline constexpr DICOM_Tag Item_Tag = 0xFFFEE000;
inline constexpr DICOM_Tag Item_Delimiter_Tag = 0xFFFEE00D;
inline constexpr DICOM_Tag Sequence_Delimiter_Tag = 0xFFFEE0DD;
inline constexpr DICOM_Tag Pixel_Data_Tag = 0x7FE00010;
inline constexpr DICOM_Tag Invalid_Tag = 0xFFFFFFFF;

// Wildcards of a search or a deletion.
inline constexpr uint16_t Any_Group = 0xFFFF;
inline constexpr uint16_t Any_Element = 0xFFFF;
inline constexpr uint16_t Any_Odd_Group = 0xFFF1;  ///< deletion only

inline constexpr int32_t Undefined_Length = -1;

/// A longer value may be left in its source until somebody asks for it.
inline constexpr int32_t Longest_Loaded_Value = 1024;

enum class DICOM_Attribute_Flags : uint16_t {
    None = 0,
    From_Data_Set = 0x0001,
    From_Program = 0x0002,
    From_Module = 0x0004,  ///< a module table or a private dictionary
    From_Rules = 0x0008,
    Origin_Mask = 0x000F,
    Syntax_Error = 0x0010,
    Retired = 0x0020,
    Private = 0x0040,
    Used = 0x0080,           ///< a parse handler has taken the value
    Deleted = 0x0100,        ///< marked for removal
    Delete_Prefix = 0x0200,  ///< '-' in a module table
    Unknown_VR = 0x0400,     ///< the VR was UN or missing
    Invalid = 0x0800,
    Forced = 0x1000,   ///< '!' in a module table
    Default = 0x2000,  ///< '='
    Append = 0x8000,   ///< '+'
};
template <>
inline constexpr bool Is_Flag_Set<DICOM_Attribute_Flags> = true;
using Attribute_Flag = DICOM_Attribute_Flags;

/// How much a module requires an attribute; two characters, the first in the high byte.
enum class Attribute_Type : uint16_t {
    None = 0,
    Type_1 = Pack_Letters('1', ' '),
    Type_1C = Pack_Letters('1', 'C'),
    Type_2 = Pack_Letters('2', ' '),
    Type_2C = Pack_Letters('2', 'C'),
    Type_3 = Pack_Letters('3', ' '),
};

struct DICOM_Attribute;
struct NEMA_db_Entry;
struct NEMA_Source;

/// A linked list, so that a record stays where it is while others are inserted, deleted or moved into a tree.
/// Copying one copies the whole tree; an image record holds its tree in a `Shared_Attributes`. The records of a data
/// set that is being read lie in the blocks of that reading.
using Attribute_List = std::list<DICOM_Attribute, Node_Block_Allocator<DICOM_Attribute>>;

/// One element of a data set, a module table or a private dictionary.
struct DICOM_Attribute {
    NEMA_Transfer_Mode mode{};
    uint8_t depth = 0;  ///< of the list it is in: 0 for the root list
    DICOM_Attribute_Flags flags{};
    uint16_t group = 0;
    uint16_t element = 0;
    VR vr_read{};  ///< as found in the stream
    VR vr{};       ///< as expected for the tag
    Attribute_Type type{};
    int32_t line_offset = 0;  ///< in its module table
    int32_t element_offset = 0;
    int32_t value_offset = 0;
    int32_t length = 0;
    std::string data{};  ///< the value's bytes; empty for a deferred value
    std::string description{};
    const NEMA_db_Entry* entry = nullptr;
    std::vector<Attribute_List> items{};          ///< an empty item keeps its place
    std::shared_ptr<const NEMA_Source> source{};  ///< where a deferred value lies

    DICOM_Tag tag() const { return Make_Tag(group, element); }
    bool has(DICOM_Attribute_Flags wanted) const { return Has(flags, wanted); }
    bool is_deferred() const { return data.empty() && length > Longest_Loaded_Value; }

    /// The VR read, or else the one expected.
    VR effective_vr() const { return vr_read != VR::None ? vr_read : vr; }

    /// A view of `data` in the byte order of `mode`, valid until the value changes.
    Bytes bytes() const {
        return Bytes::Borrow({reinterpret_cast<const uint8_t*>(data.data()), data.size()}, Byte_Order_Of(mode));
    }

    /// Replaces the value and its length.
    void set_value(std::string value) {
        data = std::move(value);
        length = static_cast<int32_t>(data.size());
    }
};

/// The tree of an image record. Copies share it until one of them is written to.
class Shared_Attributes {
public:
    Shared_Attributes() = default;
    Shared_Attributes(Attribute_List list);  // NOLINT(google-explicit-constructor)

    bool empty() const { return list().empty(); }
    const Attribute_List& list() const;

    /// A shared tree is copied first. Do not write through the result once the holder has been copied.
    Attribute_List& writable();

    /// What `DICOM_Attribute_Copy` makes of the tree, that is without group 5200 and all after it: the tree for a copy
    /// of a record. It is made once, however many copies ask.
    Shared_Attributes For_Copy(Window_Handle context) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// ---- The cursor ----

inline constexpr int Deepest_Sequence = 9;

struct Sequence_Tag {
    uint16_t group = 0;
    uint16_t element = 0;
    DICOM_Attribute_Flags flags{};

    DICOM_Tag tag() const { return Make_Tag(group, element); }
};

/// A position in a tree. A list of depth L lies in item `Item_Number[L]` (from 1) of the sequence `sequence[L - 1]`.
/// A new cursor is a reset one.
struct DICOM_Sequence_Cursor {
    int32_t Sequence_Depth = 0;
    std::array<int32_t, Deepest_Sequence + 1> Item_Number{};
    std::array<Sequence_Tag, Deepest_Sequence + 1> sequence{};  ///< entered from each level, or last touched there
};

// `banner` is the level at which a line marks the step; `Level::None` for no line.

void DICOM_Attribute_Sequence_Reset(Window_Handle context, DICOM_Sequence_Cursor& cursor);

/// Enters a sequence and returns the new depth. Beyond the deepest level it warns and uses that level again.
int DICOM_Attribute_Sequence_Start(Window_Handle context, DICOM_Sequence_Cursor& cursor, uint16_t group,
                                   uint16_t element, DICOM_Attribute_Flags flags, Level banner);

/// The same for the tag already recorded at the current level.
int DICOM_Attribute_Sequence_Start(Window_Handle context, DICOM_Sequence_Cursor& cursor, Level banner);

/// Leaves the sequence and returns the new depth; at depth 0 it only warns.
int DICOM_Attribute_Sequence_Stop(Window_Handle context, DICOM_Sequence_Cursor& cursor, Level banner);

void DICOM_Attribute_Item_Start(Window_Handle context, DICOM_Sequence_Cursor& cursor, Level banner);
void DICOM_Attribute_Item_Stop(Window_Handle context, const DICOM_Sequence_Cursor& cursor, Level banner);

/// The index, from 0, of the current item at that depth; -1 before the first.
int DICOM_Attribute_Sequence_End(Window_Handle context, const DICOM_Sequence_Cursor& cursor, int depth);

/// Returns to depth 0, with a warning if a sequence was still open.
void DICOM_Attribute_Sequence_End(Window_Handle context, DICOM_Sequence_Cursor& cursor);

inline int DICOM_Attribute_Sequence_Depth(const DICOM_Sequence_Cursor& cursor) { return cursor.Sequence_Depth; }

/// A level that does not exist has the tag (0000,0000) and takes no other.
Sequence_Tag DICOM_Attribute_Sequence_Get_Tag(const DICOM_Sequence_Cursor& cursor, int level);
void DICOM_Attribute_Sequence_Set_Tag(DICOM_Sequence_Cursor& cursor, int level, Sequence_Tag tag);

/// Calls `visit(list)` for every item of a record, empty ones included, with the cursor standing in that item.
template <class Attribute, class Visit>
void For_Each_Item(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute& attribute, Level banner,
                   Visit&& visit) {
    if (attribute.items.empty()) return;
    const int depth = cursor.Sequence_Depth;
    DICOM_Attribute_Sequence_Start(context, cursor, attribute.group, attribute.element, attribute.flags, banner);
    for (size_t index = 0; index < attribute.items.size(); ++index) {
        DICOM_Attribute_Item_Start(context, cursor, banner);
        visit(attribute.items[index]);
        DICOM_Attribute_Item_Stop(context, cursor, banner);
    }
    if (cursor.Sequence_Depth > depth) DICOM_Attribute_Sequence_Stop(context, cursor, banner);
}

// ---- Finding and inserting ----
// `list` is the root list or any list on the way to the cursor's item; its first record's depth tells which.

/// The first record of this very list with that tag.
const DICOM_Attribute* DICOM_Attribute_Find(const Attribute_List& list, DICOM_Tag tag);
DICOM_Attribute* DICOM_Attribute_Find(Attribute_List& list, DICOM_Tag tag);

/// The list of the cursor's item, or null if a sequence or item on the way is missing. Creates nothing.
const Attribute_List* DICOM_Attribute_Current_List(const DICOM_Sequence_Cursor& cursor, const Attribute_List& list);
Attribute_List* DICOM_Attribute_Current_List(const DICOM_Sequence_Cursor& cursor, Attribute_List& list);

/// One step towards the cursor's item, creating the sequence and the items that are missing. Null if `list` is at the
/// cursor's depth already. The result is valid until that sequence gets more items.
Attribute_List* DICOM_Attribute_Item_List(Window_Handle context, const DICOM_Sequence_Cursor& cursor,
                                          Attribute_List& list);

/// The first record of the cursor's item that matches; `Any_Group` and `Any_Element` match all.
const DICOM_Attribute* DICOM_Attribute_Get(Window_Handle context, const DICOM_Sequence_Cursor& cursor,
                                           const Attribute_List& list, uint16_t group, uint16_t element);
DICOM_Attribute* DICOM_Attribute_Get(Window_Handle context, const DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                                     uint16_t group, uint16_t element);

/// The same with the patterns of `DICOM_Tag_Match`.
const DICOM_Attribute* DICOM_Attribute_Get(Window_Handle context, const DICOM_Sequence_Cursor& cursor,
                                           const Attribute_List& list, std::string_view group_pattern,
                                           std::string_view element_pattern);
DICOM_Attribute* DICOM_Attribute_Get(Window_Handle context, const DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                                     std::string_view group_pattern, std::string_view element_pattern);

/// Matches four upper-case hexadecimal digits each against a pattern such as "60??".
bool DICOM_Tag_Match(std::string_view group_pattern, std::string_view element_pattern, uint16_t group,
                     uint16_t element);

/// Appends `model` to the cursor's item, as `DICOM_Attribute_Copy_Tag` would merge it into a new record; move it in if
/// it is of no further use. `level` is the depth of `list`, for when that is empty. Null only for a failed merge.
DICOM_Attribute* DICOM_Attribute_Insert(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                                        DICOM_Attribute model, int level = 0);

/// Makes a record without items, which its reader has built at the end of the cursor's item, what inserting it there
/// would: the reader of a stream builds each record in its place rather than move it in.
void DICOM_Attribute_Settle_Appended(Window_Handle context, DICOM_Sequence_Cursor& cursor, DICOM_Attribute& record);

/// The record with that tag in the cursor's item, or a new empty one at its place in tag order.
DICOM_Attribute& DICOM_Attribute_Get_Or_Insert(Window_Handle context, DICOM_Sequence_Cursor& cursor,
                                               Attribute_List& list, uint16_t group, uint16_t element);

// ---- Merging and deleting ----

/// Merges `source` into `target`, a record of the cursor's item. A target that has flags and a value keeps its fields
/// unless the source is to be appended, and a forced one always does; items are merged either way.
[[nodiscard]] bool DICOM_Attribute_Copy_Tag(Window_Handle context, DICOM_Sequence_Cursor& cursor,
                                            DICOM_Attribute& target, const DICOM_Attribute& source);

/// Merges `source` into the cursor's item of another tree. It ends at group 5200: a copy of the per-frame functional
/// groups for each frame would make a multi-frame file quadratic.
[[nodiscard]] bool DICOM_Attribute_Copy(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& target,
                                        const Attribute_List& source);

/// Deletes what matches in the cursor's item and in all items below it. False if that list is empty or missing.
bool DICOM_Attribute_Delete(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list, uint16_t group,
                            uint16_t element);
bool DICOM_Attribute_Delete(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                            std::string_view group_pattern, std::string_view element_pattern);

/// Releases all that a record owns. It stays in its list, empty.
void DICOM_Attribute_Free(Window_Handle context, DICOM_Attribute& attribute);

}  // namespace pelm
