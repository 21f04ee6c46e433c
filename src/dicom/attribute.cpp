#include "dicom/attribute.h"

#include <algorithm>
#include <utility>

#include "dicom/internal.h"
#include "foundation/format.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

/// The depth of a list, or `otherwise` if it has no record to tell.
int Depth_Of(const Attribute_List& list, int otherwise) { return list.empty() ? otherwise : list.front().depth; }

/// The cursor's item within a list of depth `level`, with the sequence and the items up to it made as needed.
Attribute_List& Make_Item(const DICOM_Sequence_Cursor& cursor, Attribute_List& list, int level) {
    const Sequence_Tag& tag = cursor.sequence[level];
    DICOM_Attribute* sequence = DICOM_Attribute_Find(list, tag.tag());
    if (sequence == nullptr) {
        sequence = &list.emplace_back(DICOM_Attribute{.depth = static_cast<uint8_t>(level),
                                                      .flags = tag.flags,
                                                      .group = tag.group,
                                                      .element = tag.element,
                                                      .vr_read = VR::SQ,
                                                      .vr = VR::SQ});
    }
    // What comes before the first item tag goes into the first item.
    const auto number = static_cast<size_t>(std::max(cursor.Item_Number[level + 1], 1));
    if (sequence->items.size() < number) sequence->items.resize(number);
    return sequence->items[number - 1];
}

/// Searches the cursor's item. `trace` runs once for each level on the way there.
template <class Trace, class Match>
const DICOM_Attribute* Search(const DICOM_Sequence_Cursor& cursor, const Attribute_List& list, Trace trace,
                              Match match) {
    trace();
    const Attribute_List* current = DICOM_Attribute_Current_List(cursor, list);
    if (current == nullptr) return nullptr;
    for (int level = Depth_Of(list, Deepest_Sequence); level < cursor.Sequence_Depth; ++level) trace();
    const auto found = std::ranges::find_if(*current, match);
    return found != current->end() ? &*found : nullptr;
}

void Trace_Insert(Window_Handle context, const DICOM_Attribute& model) {
    DICOM_TRACE(context, Level::Trace_5, "in DICOM_Attribute_Insert(%04x,%04x) %s %d bytes", model.group, model.element,
                VR_Text(model.vr_read).data(), model.length);
}

}  // namespace

Attribute_List& Make_Current_List(const DICOM_Sequence_Cursor& cursor, Attribute_List& list, int level) {
    Attribute_List* current = &list;
    for (level = Depth_Of(list, std::max(level, 0)); level < cursor.Sequence_Depth; ++level) {
        current = &Make_Item(cursor, *current, level);
    }
    return *current;
}

Attribute_List::iterator End_Of_Records(Attribute_List& list) {
    return !list.empty() && list.back().tag() == Item_Delimiter_Tag ? std::prev(list.end()) : list.end();
}

Attribute_List::iterator Place_In_Order(Attribute_List& list, DICOM_Tag tag) {
    const auto greater = std::ranges::find_if(
        list, [tag](const DICOM_Attribute& record) { return record.group != Delimiter_Group && record.tag() > tag; });
    return greater != list.end() ? greater : End_Of_Records(list);
}

Attribute_List::iterator Insert_Empty(const DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                                      Attribute_List::iterator before, uint16_t group, uint16_t element) {
    const auto record = list.emplace(before);
    record->depth = static_cast<uint8_t>(cursor.Sequence_Depth);
    record->group = group;
    record->element = element;
    return record;
}

void Settle_Inserted(Window_Handle context, DICOM_Sequence_Cursor& cursor, DICOM_Attribute& attribute) {
    Trace_Insert(context, attribute);
    DICOM_TRACE(context, Level::Trace_4, "in DICOM_Attribute_Copy_Tag(%04x,%04x)", attribute.group, attribute.element);
    cursor.sequence[cursor.Sequence_Depth] = {attribute.group, attribute.element};
    attribute.depth = static_cast<uint8_t>(cursor.Sequence_Depth);
    if (attribute.has(Attribute_Flag::Unknown_VR)) attribute.vr = VR::UN;
    if (attribute.length == 0) attribute.data.clear();
}

const DICOM_Attribute* DICOM_Attribute_Find(const Attribute_List& list, DICOM_Tag tag) {
    const auto found = std::ranges::find(list, tag, &DICOM_Attribute::tag);
    return found != list.end() ? &*found : nullptr;
}

const Attribute_List* DICOM_Attribute_Current_List(const DICOM_Sequence_Cursor& cursor, const Attribute_List& list) {
    const Attribute_List* current = &list;
    for (int level = Depth_Of(list, Deepest_Sequence); level < cursor.Sequence_Depth; ++level) {
        const DICOM_Attribute* sequence = DICOM_Attribute_Find(*current, cursor.sequence[level].tag());
        const int number = cursor.Item_Number[level + 1];
        if (sequence == nullptr || number < 1 || number > std::ssize(sequence->items)) return nullptr;
        current = &sequence->items[number - 1];
    }
    return current;
}

Attribute_List* DICOM_Attribute_Item_List(Window_Handle /*context*/, const DICOM_Sequence_Cursor& cursor,
                                          Attribute_List& list) {
    const int level = Depth_Of(list, Deepest_Sequence);
    return level < cursor.Sequence_Depth ? &Make_Item(cursor, list, level) : nullptr;
}

const DICOM_Attribute* DICOM_Attribute_Get(Window_Handle context, const DICOM_Sequence_Cursor& cursor,
                                           const Attribute_List& list, uint16_t group, uint16_t element) {
    return Search(
        cursor, list,
        [&] { DICOM_TRACE(context, Level::Trace_5, "in DICOM_Attribute_Get(%04x,%04x)", group, element); },
        [&](const DICOM_Attribute& record) {
            return (group == Any_Group || group == record.group) &&
                   (element == Any_Element || element == record.element);
        });
}

const DICOM_Attribute* DICOM_Attribute_Get(Window_Handle context, const DICOM_Sequence_Cursor& cursor,
                                           const Attribute_List& list, std::string_view group_pattern,
                                           std::string_view element_pattern) {
    const auto trace = [&] {
        DICOM_TRACE(context, Level::Trace_5, "in DICOM_Attribute_Get(%s,%s)", std::string(group_pattern).c_str(),
                    std::string(element_pattern).c_str());
    };
    return Search(cursor, list, trace, [&](const DICOM_Attribute& record) {
        return DICOM_Tag_Match(group_pattern, element_pattern, record.group, record.element);
    });
}

DICOM_Attribute* DICOM_Attribute_Find(Attribute_List& list, DICOM_Tag tag) {
    return const_cast<DICOM_Attribute*>(DICOM_Attribute_Find(std::as_const(list), tag));
}

Attribute_List* DICOM_Attribute_Current_List(const DICOM_Sequence_Cursor& cursor, Attribute_List& list) {
    return const_cast<Attribute_List*>(DICOM_Attribute_Current_List(cursor, std::as_const(list)));
}

DICOM_Attribute* DICOM_Attribute_Get(Window_Handle context, const DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                                     uint16_t group, uint16_t element) {
    return const_cast<DICOM_Attribute*>(DICOM_Attribute_Get(context, cursor, std::as_const(list), group, element));
}

DICOM_Attribute* DICOM_Attribute_Get(Window_Handle context, const DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                                     std::string_view group_pattern, std::string_view element_pattern) {
    return const_cast<DICOM_Attribute*>(
        DICOM_Attribute_Get(context, cursor, std::as_const(list), group_pattern, element_pattern));
}

bool DICOM_Tag_Match(std::string_view group_pattern, std::string_view element_pattern, uint16_t group,
                     uint16_t element) {
    return String_Match(String_Format("%04X", group), group_pattern) &&
           String_Match(String_Format("%04X", element), element_pattern);
}

DICOM_Attribute* DICOM_Attribute_Insert(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                                        DICOM_Attribute model, int level) {
    Attribute_List& current = Make_Current_List(cursor, list, level);
    if (model.items.empty()) {
        Settle_Inserted(context, cursor, current.emplace_back(std::move(model)));
        return &current.back();
    }

    Trace_Insert(context, model);
    DICOM_Attribute& record = *Insert_Empty(cursor, current, current.end(), model.group, model.element);
    if (DICOM_Attribute_Copy_Tag(context, cursor, record, model)) return &record;
    Report_Warning(context, "Failed in DICOM_Attribute_Copy(%04x,%04x)", model.group, model.element);
    return nullptr;
}

void DICOM_Attribute_Settle_Appended(Window_Handle context, DICOM_Sequence_Cursor& cursor, DICOM_Attribute& record) {
    Settle_Inserted(context, cursor, record);
}

DICOM_Attribute& DICOM_Attribute_Get_Or_Insert(Window_Handle /*context*/, DICOM_Sequence_Cursor& cursor,
                                               Attribute_List& list, uint16_t group, uint16_t element) {
    Attribute_List& current = Make_Current_List(cursor, list, cursor.Sequence_Depth);
    cursor.sequence[cursor.Sequence_Depth] = {group, element};
    const DICOM_Tag tag = Make_Tag(group, element);
    if (DICOM_Attribute* found = DICOM_Attribute_Find(current, tag)) return *found;
    return *Insert_Empty(cursor, current, Place_In_Order(current, tag), group, element);
}

}  // namespace pelm
