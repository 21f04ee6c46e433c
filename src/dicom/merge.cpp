#include <algorithm>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

#include "dicom/attribute.h"
#include "dicom/internal.h"
#include "foundation/allocate.h"

namespace pelm {
namespace {

constexpr uint16_t Functional_Groups = 0x5200;

void Warn_Unable_To_Append(Window_Handle context, const DICOM_Attribute& source) {
    Error_Fct(context, Warning_Level, WARNING_HEADING " Unable to append to tag (%04x,%04x)", source.group,
              source.element);
}

bool Join_Values(Window_Handle context, DICOM_Attribute& target, std::string_view separator, const std::string& value,
                 std::string_view padding) {
    const int64_t length = std::ssize(target.data) + std::ssize(separator) + std::ssize(value) + std::ssize(padding);
    if (!Narrow<int32_t>(length)) {
        Report_Memory_Error(context, "target->data", length, 1);
        return false;
    }
    if (!Checked_Count(context, "target->data", {length}, 1)) return false;
    target.data.append(separator).append(value).append(padding);
    target.length = static_cast<int32_t>(length);
    return true;
}

bool Append_Value(Window_Handle context, DICOM_Attribute& target, const DICOM_Attribute& source) {
    if (target.data.empty() || source.data.empty()) {
        Warn_Unable_To_Append(context, source);
        return true;
    }
    using enum VR;
    // clang-format off
    switch (source.effective_vr()) {
        case AE: case AS: case CS: case DS: case IS: case LO: case PN: case SH:
            return Join_Values(context, target, "\\", source.data, " ");
        case LT: case ST: case UT:
            return Join_Values(context, target, "\n", source.data, " ");
        case AT: case FD: case FL: case OB: case OF: case OW: case OX: case SL: case SS: case UL: case UN: case US:
            return Join_Values(context, target, "", source.data, "");
        case DA: case DT: case SQ: case TM: case UI:
            Warn_Unable_To_Append(context, source);
            return true;
        default:
            return true;
    }
    // clang-format on
}

template <class T>
void Take_If_Set(T& target, const T& source) {
    if (source != T{}) target = source;
}

bool Lacks_Its_Value(const DICOM_Attribute& attribute) { return attribute.length > 0 && attribute.data.empty(); }

bool Merge_Fields(Window_Handle context, int depth, DICOM_Attribute& target, const DICOM_Attribute& source) {
    const bool appends = source.has(Attribute_Flag::Append) && source.length != 0 && target.length != 0;
    if (appends && (Lacks_Its_Value(source) || Lacks_Its_Value(target))) {
        Warn_Unable_To_Append(context, source);
        return true;
    }

    target.depth = static_cast<uint8_t>(depth);
    target.group = source.group;
    target.element = source.element;
    target.flags |= source.flags;
    Take_If_Set(target.mode, source.mode);
    Take_If_Set(target.type, source.type);
    Take_If_Set(target.vr_read, source.vr_read);
    Take_If_Set(target.vr, source.has(Attribute_Flag::Unknown_VR) ? VR::UN : source.vr);
    Take_If_Set(target.line_offset, source.line_offset);
    Take_If_Set(target.element_offset, source.element_offset);
    Take_If_Set(target.value_offset, source.value_offset);

    if (appends) {
        if (!Append_Value(context, target, source)) return false;
    } else if (source.length != 0) {
        target.length = source.length;
        target.data = source.data;
        target.source = source.source;
    }
    Take_If_Set(target.description, source.description);
    Take_If_Set(target.entry, source.entry);
    return true;
}

/// The records of one list by tag: the record of a tag, or a new one at its place in the tag order, which is before
/// the first record with a greater tag (items and delimiters aside) or else at the end of the records. Once the list
/// is long, and while it is in order, an index gives the same answers as that search, so that merging many records
/// into one list stays near linear.
class Tag_Places {
public:
    DICOM_Attribute& Counterpart(Attribute_List& list, const DICOM_Sequence_Cursor& cursor,
                                 const DICOM_Attribute& model) {
        const DICOM_Tag tag = model.tag();
        const bool indexed = Is_Indexed(list);
        if (indexed) {
            const auto found = index_.find(tag);
            if (found != index_.end()) return *found->second;
        } else if (DICOM_Attribute* found = DICOM_Attribute_Find(list, tag)) {
            return *found;
        }
        const auto record = Insert_Empty(cursor, list, indexed ? Indexed_Place(list, tag) : Place_In_Order(list, tag),
                                         model.group, model.element);
        // Placed in order, so the list stays in order and the index whole.
        if (indexed) index_.emplace(tag, record);
        return *record;
    }

private:
    static constexpr size_t Longest_Searched_List = 16;

    enum class State { Short, Unordered, Indexed };

    static bool Is_Delimiter(const DICOM_Attribute& record) { return record.group == Delimiter_Group; }

    bool Is_Indexed(Attribute_List& list) {
        if (state_ == State::Short && list.size() > Longest_Searched_List) state_ = Index(list);
        return state_ == State::Indexed;
    }

    /// In a list in tag order, the first greater tag of the index is also the first in the list.
    State Index(Attribute_List& list) {
        DICOM_Tag last = 0;
        for (auto record = list.begin(); record != list.end(); ++record) {
            if (!Is_Delimiter(*record)) {
                if (record->tag() < last) {
                    index_.clear();
                    return State::Unordered;
                }
                last = record->tag();
            }
            index_.emplace(record->tag(), record);  // keeps the first record of a tag, as the search finds it
        }
        return State::Indexed;
    }

    Attribute_List::iterator Indexed_Place(Attribute_List& list, DICOM_Tag tag) const {
        auto greater = index_.upper_bound(tag);
        while (greater != index_.end() && Is_Delimiter(*greater->second)) ++greater;
        return greater != index_.end() ? greater->second : End_Of_Records(list);
    }

    State state_ = State::Short;
    std::map<DICOM_Tag, Attribute_List::iterator> index_;
};

// The index keeps its iterators while the items that hold the lists are moved.
static_assert(std::is_nothrow_move_constructible_v<Attribute_List>);

/// One merge, however deep.
class Merger {
public:
    Merger(Window_Handle context, DICOM_Sequence_Cursor& cursor) : context_(context), cursor_(cursor) {}

    bool Merge_Record(DICOM_Attribute& target, const DICOM_Attribute& source) {
        DICOM_TRACE(context_, Level::Trace_4, "in DICOM_Attribute_Copy_Tag(%04x,%04x)", source.group, source.element);
        const int depth = cursor_.Sequence_Depth;
        cursor_.sequence[depth] = {source.group, source.element};

        const bool open =
            target.flags == Attribute_Flag::None || target.length == 0 || source.has(Attribute_Flag::Append);
        if (open && !target.has(Attribute_Flag::Forced) && !Merge_Fields(context_, depth, target, source)) return false;
        return source.items.empty() || Merge_Items(target, source);
    }

    bool Merge_List(Attribute_List& target, const Attribute_List& source) {
        DICOM_TRACE(context_, Level::Trace_5, "in DICOM_Attribute_Copy()");
        Tag_Places& places = places_[path_];
        for (const auto& record : source) {
            DICOM_TRACE(context_, Level::Trace_4, "DICOM_Attribute_Copy (%04x,%04x)", record.group, record.element);
            if (record.group == Functional_Groups) break;
            if (Merge_Record(places.Counterpart(target, cursor_, record), record)) continue;
            Error_Fct(context_, Warning_Level,
                      MARK_BOLD MARK_YELLOW "Warning:" MARK_BLACK " Failed in DICOM_Attribute_Copy(%04x,%04x)",
                      record.group, record.element);
            return false;
        }
        return true;
    }

private:
    bool Merge_Items(DICOM_Attribute& target, const DICOM_Attribute& source) {
        const size_t count = source.items.size();
        const size_t earlier = source.has(Attribute_Flag::Append) ? target.items.size() : 0;
        target.items.resize(std::max(target.items.size(), earlier + count));

        constexpr Level Banner = Level::Trace_5;
        const int depth = cursor_.Sequence_Depth;
        DICOM_Attribute_Sequence_Start(context_, cursor_, source.group, source.element, source.flags, Banner);
        for (size_t index = 0; index < earlier; ++index) DICOM_Attribute_Item_Start(context_, cursor_, Banner);
        bool copied = true;
        for (size_t index = 0; copied && index < count && !source.has(Attribute_Flag::Forced); ++index) {
            DICOM_Attribute_Item_Start(context_, cursor_, Banner);
            path_.emplace_back(target.tag(), earlier + index);
            copied = Merge_List(target.items[earlier + index], source.items[index]);
            path_.pop_back();
            DICOM_Attribute_Item_Stop(context_, cursor_, Banner);
        }
        for (size_t index = 0; index < earlier; ++index) DICOM_Attribute_Item_Stop(context_, cursor_, Banner);
        if (cursor_.Sequence_Depth > depth) DICOM_Attribute_Sequence_Stop(context_, cursor_, Banner);
        return copied;
    }

    /// Which list of the target tree: the tag and item number of each sequence on the way from the merge's root
    /// list. A list is reached only through the first record of its tag, so the path names one list, and it holds
    /// while the lists move as items are added. Many sequences of one tag thus go into one list through one index.
    using List_Path = std::vector<std::pair<DICOM_Tag, size_t>>;

    Window_Handle context_;
    DICOM_Sequence_Cursor& cursor_;
    List_Path path_;
    std::map<List_Path, Tag_Places> places_;
};

template <class Trace, class Match>
bool Delete_Matching(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list, const Trace& trace,
                     const Match& match) {
    trace();
    Attribute_List* current = DICOM_Attribute_Current_List(cursor, list);
    if (current == nullptr || current->empty()) return false;
    for (int level = list.front().depth; level < cursor.Sequence_Depth; ++level) trace();

    for (auto record = current->begin(); record != current->end();) {
        record = match(*record) ? Erase_Record(context, *current, record) : std::next(record);
    }
    for (auto& record : *current) {
        For_Each_Item(context, cursor, record, Level::Trace_5,
                      [&](Attribute_List& item) { Delete_Matching(context, cursor, item, trace, match); });
    }
    return true;
}

}  // namespace

bool DICOM_Attribute_Copy_Tag(Window_Handle context, DICOM_Sequence_Cursor& cursor, DICOM_Attribute& target,
                              const DICOM_Attribute& source) {
    return Merger(context, cursor).Merge_Record(target, source);
}

bool DICOM_Attribute_Copy(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& target,
                          const Attribute_List& source) {
    Attribute_List& current = source.empty() ? target : Make_Current_List(cursor, target, cursor.Sequence_Depth);
    return Merger(context, cursor).Merge_List(current, source);
}

bool DICOM_Attribute_Delete(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list, uint16_t group,
                            uint16_t element) {
    const auto trace = [&] {
        DICOM_TRACE(context, Level::Trace_5, "in DICOM_Attribute_Delete(%04x,%04x)", group, element);
    };
    return Delete_Matching(context, cursor, list, trace, [&](const DICOM_Attribute& record) {
        const bool in_group =
            group == Any_Group || group == record.group || (group == Any_Odd_Group && Is_Odd(record.group));
        return in_group && (element == Any_Element || element == record.element);
    });
}

bool DICOM_Attribute_Delete(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                            std::string_view group_pattern, std::string_view element_pattern) {
    const auto trace = [&] {
        DICOM_TRACE(context, Level::Trace_5, "in DICOM_Attribute_Delete(%s,%s)", std::string(group_pattern).c_str(),
                    std::string(element_pattern).c_str());
    };
    return Delete_Matching(context, cursor, list, trace, [&](const DICOM_Attribute& record) {
        return DICOM_Tag_Match(group_pattern, element_pattern, record.group, record.element);
    });
}

void DICOM_Attribute_Free(Window_Handle context, DICOM_Attribute& attribute) {
    DICOM_TRACE(context, Level::Trace_5, "in DICOM_Attribute_Free(%04x,%04x)", attribute.group, attribute.element);
    for (auto& item : attribute.items) {
        for (auto& record : item) DICOM_Attribute_Free(context, record);
    }
    const DICOM_Attribute released = std::move(attribute);
    attribute = {.depth = released.depth, .group = released.group, .element = released.element};
}

Attribute_List::iterator Erase_Record(Window_Handle context, Attribute_List& list, Attribute_List::iterator record) {
    if (Trace_Level >= Trace_Depth(Level::Trace_5)) DICOM_Attribute_Free(context, *record);  // for its trace lines
    return list.erase(record);
}

}  // namespace pelm
