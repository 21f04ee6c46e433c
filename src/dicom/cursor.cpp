#include <algorithm>

#include "dicom/attribute.h"
#include "dicom/internal.h"

namespace pelm {
namespace {

#define BANNER "%*s------------------------ ---- "
constexpr int Indent = 4;

bool Is_Level(int level) { return level >= 0 && level <= Deepest_Sequence; }

bool Shows(Level banner) { return banner != Level::None && Trace_Depth(banner) <= std::max<int>(Trace_Level, 0); }

void Trace_Item_Number(Window_Handle context, const DICOM_Sequence_Cursor& cursor) {
    const int depth = cursor.Sequence_Depth;
    DICOM_TRACE(context, Level::Trace_5, "-> Item_Number[%d] = %d", depth, cursor.Item_Number[depth]);
}

int Enter(Window_Handle context, DICOM_Sequence_Cursor& cursor) {
    if (cursor.Sequence_Depth < Deepest_Sequence) ++cursor.Sequence_Depth;
    cursor.Item_Number[cursor.Sequence_Depth] = 0;
    Trace_Item_Number(context, cursor);
    return cursor.Sequence_Depth;
}

}  // namespace

void DICOM_Attribute_Sequence_Reset(Window_Handle context, DICOM_Sequence_Cursor& cursor) {
    Trace_Entry(context, Level::Trace_5);
    cursor = {};
    Trace_Item_Number(context, cursor);
}

int DICOM_Attribute_Sequence_Start(Window_Handle context, DICOM_Sequence_Cursor& cursor, uint16_t group,
                                   uint16_t element, DICOM_Attribute_Flags flags, Level banner) {
    DICOM_TRACE(context, Level::Trace_5, "in DICOM_Attribute_Sequence_Start(%04x,%04x)", group, element);
    const int depth = cursor.Sequence_Depth;
    if (Shows(banner)) Error_Fct(context, banner, BANNER "Sequence in ----(depth=%d)-----", Indent * depth, "", depth);
    cursor.sequence[depth] = {group, element, flags};
    if (depth == Deepest_Sequence) Report_Warning(context, "To many \"sequences\" in DICOM stream");
    return Enter(context, cursor);
}

int DICOM_Attribute_Sequence_Start(Window_Handle context, DICOM_Sequence_Cursor& cursor, Level banner) {
    Trace_Entry(context, Level::Trace_5);
    const int depth = cursor.Sequence_Depth;
    if (Shows(banner)) Error_Fct(context, banner, BANNER "Sequence in ---------------", Indent * depth, "");
    if (depth == Deepest_Sequence) {
        const Sequence_Tag& tag = cursor.sequence[depth - 1];
        Report_Warning(context, "To many \"sequences\" in DICOM stream (%04x,%04x)", tag.group, tag.element);
    }
    return Enter(context, cursor);
}

int DICOM_Attribute_Sequence_Stop(Window_Handle context, DICOM_Sequence_Cursor& cursor, Level banner) {
    DICOM_TRACE(context, Level::Trace_5, "in DICOM_Attribute_Sequence_Stop()");
    const int depth = cursor.Sequence_Depth;
    if (depth == 0) {
        const Sequence_Tag& tag = cursor.sequence[0];
        Report_Warning(context, "To many \"out of sequences\" in DICOM stream (%04x,%04x)", tag.group, tag.element);
        return 0;
    }
    if (Shows(banner)) Error_Fct(context, banner, BANNER "Sequence out --------------", Indent * (depth - 1), "");
    cursor.Item_Number[depth] = 0;
    --cursor.Sequence_Depth;
    Trace_Item_Number(context, cursor);
    return cursor.Sequence_Depth;
}

void DICOM_Attribute_Item_Start(Window_Handle context, DICOM_Sequence_Cursor& cursor, Level banner) {
    DICOM_TRACE(context, Level::Trace_5, "in DICOM_Attribute_Item_Start()");
    const int depth = cursor.Sequence_Depth;
    const int item = ++cursor.Item_Number[depth];
    if (Shows(banner)) Error_Fct(context, banner, BANNER "Item[%d] in ---------------", Indent * depth, "", item);
    DICOM_TRACE(context, Level::Trace_5, "-> root->Item_Number[%d] = %d", depth, item);
}

void DICOM_Attribute_Item_Stop(Window_Handle context, const DICOM_Sequence_Cursor& cursor, Level banner) {
    DICOM_TRACE(context, Level::Trace_5, "in DICOM_Attribute_Item_Stop()");
    const int depth = cursor.Sequence_Depth;
    const int item = cursor.Item_Number[depth];
    if (Shows(banner)) Error_Fct(context, banner, BANNER "Item[%d] out --------------", Indent * depth, "", item);
    Trace_Item_Number(context, cursor);
}

int DICOM_Attribute_Sequence_End(Window_Handle context, const DICOM_Sequence_Cursor& cursor, int depth) {
    DICOM_TRACE(context, Level::Trace_5, "in DICOM_Attribute_Sequence_End(depth:%d)", depth);
    return Is_Level(depth) ? cursor.Item_Number[depth] - 1 : -1;
}

void DICOM_Attribute_Sequence_End(Window_Handle context, DICOM_Sequence_Cursor& cursor) {
    Trace_Entry(context, Level::Trace_5);
    if (const int depth = cursor.Sequence_Depth; depth != 0) {
        const Sequence_Tag& tag = cursor.sequence[depth];
        Report_Warning(context, "%d \"sequences\" still open in DICOM stream (%04x,%04x)", depth, tag.group,
                       tag.element);
    }
    cursor.Sequence_Depth = 0;
    DICOM_TRACE(context, Level::Trace_5, "-> root->Sequence_Depth = %d", cursor.Sequence_Depth);
}

Sequence_Tag DICOM_Attribute_Sequence_Get_Tag(const DICOM_Sequence_Cursor& cursor, int level) {
    return Is_Level(level) ? cursor.sequence[level] : Sequence_Tag{};
}

void DICOM_Attribute_Sequence_Set_Tag(DICOM_Sequence_Cursor& cursor, int level, Sequence_Tag tag) {
    if (Is_Level(level)) cursor.sequence[level] = tag;
}

}  // namespace pelm
