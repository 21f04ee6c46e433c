#include "formats/siemens_toshiba/toshiba_vf_tags.h"

#include <array>

#include "dicom/attribute_add.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/tables.h"
#include "formats/common/units.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr int Series_Step = 100;
constexpr int Image_Number_Step = 10;
constexpr int32_t No_Time = -1;

/// The value of the current tag. A tag overwrites only what it holds, and the later tags of its block see the rest.
struct Scratch {
    std::array<int32_t, 128> integers{};
    std::array<float, 128> floats{};
    std::string text;

    void Take(VF_Value_Layout::Kind kind, const Bytes& data);
    Vect Vector() const { return {floats[0], floats[1], floats[2]}; }
    float Length(size_t index) const { return floats[index] * Millimetres_Per_Metre; }
};

void Scratch::Take(VF_Value_Layout::Kind kind, const Bytes& data) {
    using enum VF_Value_Layout::Kind;
    if (kind == Text) {
        text = Before_Nul(data.chars());
        return;
    }
    for (int64_t i = 0; i < data.size() / 4; ++i) {
        if (kind == Integers || (kind == Integer_And_Float && i == 0)) {
            integers[i] = data.i32(4 * i);
        } else {
            floats[i] = data.f32(4 * i);
        }
    }
}

enum class Meaning {
    New_Series,
    Matrix,
    Companion_Number,
    Image_Number,
    Study_UID,
    Software_Version,
    Study_ID,
    Family_Name,
    Given_Name,
    Referring_Physician,
    Study_Time,
    Hospital,
    Image_Count,
    Patient_ID,
    Study_Comment,
    Series_Comment,
    Series_Description,
    Series_Time,
    Direction_X,
    Direction_Y,
    Direction_Z,
    Slice_Position,
    Thickness,
    Field_Of_View,
    Distance,
};

enum class Shown { Not, Integer, Image_Number, Text, Time, Direction, Position, Length, Extent };

struct Known_Tag {
    int32_t identifier;
    Meaning meaning;
    Shown shown = Shown::Not;
    const char* label = nullptr;
};

using enum Meaning;
constexpr Known_Tag Known_Tags[] = {
    {9, New_Series},
    {103, Matrix},
    {110, Companion_Number},
    {7113, Image_Number, Shown::Image_Number, "Image Number:"},
    {20002, Study_UID, Shown::Text, "Study UID:"},
    {20003, Software_Version, Shown::Text, "Soft. Version:"},
    {22001, Study_ID, Shown::Text, "Study ID:"},
    {22002, Family_Name, Shown::Text, "Patient family name:"},
    {22028, Family_Name, Shown::Text, "Patient family name:"},
    {22003, Given_Name, Shown::Text, "Patient first name:"},
    {22029, Given_Name, Shown::Text, "Patient first name:"},
    {22012, Referring_Physician, Shown::Text, "Refering Physician:"},
    {22034, Referring_Physician, Shown::Text, "Refering Physician:"},
    {22015, Study_Time, Shown::Time, "Study Date:"},
    {22022, Hospital, Shown::Text, "Hospital Name:"},
    {22040, Hospital, Shown::Text, "Hospital Name:"},
    {22026, Image_Count, Shown::Integer, "Nb Images in Study:"},
    {22027, Patient_ID, Shown::Text, "Patient ID:              "},
    {22032, Study_Comment, Shown::Text, "Study Comment:"},
    {43000, Series_Comment, Shown::Text, "Series Comment:"},
    {43201, Series_Description, Shown::Text, "Series Desc:"},
    {65000, Series_Time, Shown::Time, "Series date:"},
    {83000, Direction_Z, Shown::Direction, "dir \"z\":"},
    {83001, Direction_X, Shown::Direction, "dir \"x\":"},
    {166004, Direction_X, Shown::Direction, "dir \"x\":"},
    {166005, Direction_Y, Shown::Direction, "dir \"y\":"},
    {83002, Slice_Position, Shown::Position, "Slice pos:"},
    {166003, Thickness, Shown::Length, "Thickness:"},
    {166007, Field_Of_View, Shown::Extent, "Filed Of View:"},
    {186001, Distance, Shown::Length, "Image pos \"d\":"},
};

void Dump_Tag(Window_Handle context, const Known_Tag& tag, const Scratch& value) {
    constexpr Dump_Style Style{.label_width = -24, .before_label = "    ", .before_value = ""};
    const int32_t integer = value.integers[0];
    switch (tag.shown) {
        case Shown::Not: break;
        case Shown::Integer: return Dump_Value(context, Style, tag.label, "%d", integer);
        case Shown::Image_Number: return Dump_Value(context, Style, tag.label, "%d", integer / Image_Number_Step);
        case Shown::Text: return Dump_Value(context, Style, tag.label, "%s", value.text.c_str());
        case Shown::Time:
            if (integer != No_Time) Dump_Value(context, Style, tag.label, "%s", Time_Stamp_Text(integer).c_str());
            break;
        case Shown::Direction:
        case Shown::Position: {
            const Vect v = value.Vector() * (tag.shown == Shown::Position ? Millimetres_Per_Metre : 1);
            return Dump_Value(context, Style, tag.label, "%.2f %.2f %.2f", v.x, v.y, v.z);
        }
        case Shown::Length: return Dump_Value(context, Style, tag.label, "%.2f", value.Length(0));
        case Shown::Extent: return Dump_Value(context, Style, tag.label, "%.2f %.2f", value.Length(1), value.Length(0));
    }
}

void Apply_To_State(Meaning meaning, const Scratch& value, VF_Analysis_State& state) {
    switch (meaning) {
        case New_Series:
            state.Forget_Directions();
            state.series_counter += Series_Step;
            state.image_counter = 1;
            break;
        case Matrix:
            state.rows = value.integers[0];
            state.columns = value.integers[1];
            ++state.matrix_tags;
            break;
        case Companion_Number: state.companion_number = value.integers[1]; break;
        case Image_Number: state.image_counter = value.integers[0] / Image_Number_Step; break;
        case Series_Comment: state.series_comment = value.text; break;
        case Series_Description: state.series_description = value.text; break;
        case Series_Time:
            if (value.integers[0] != No_Time) state.series_time = value.integers[0];
            break;
        case Direction_X: state.direction_x = value.Vector(); break;
        case Direction_Y: state.direction_y = value.Vector(); break;
        case Direction_Z: state.direction_z = value.Vector(); break;
        case Slice_Position: state.slice_position = value.Vector() * Millimetres_Per_Metre; break;
        case Thickness: state.thickness = value.Length(0); break;
        case Field_Of_View:
            state.horizontal_extent = value.Length(1);
            state.vertical_extent = value.Length(0);
            break;
        case Distance: state.distance = value.Length(0); break;
        default: break;
    }
}

void Apply_To_Record(Window_Handle context, Meaning meaning, const Scratch& value, Image_Header& ima) {
    const std::string& text = value.text;
    switch (meaning) {
        case Study_UID: {
            DICOM_Sequence_Cursor cursor;
            DICOM_Attribute_Add(context, cursor, ima.DICOM_attributes.writable(), 0x0020, 0x000D, VR::UI,
                                DICOM_Texts{text});
            break;
        }
        case Software_Version: Set_If_Empty(ima.g4.software_version, text); break;
        case Study_ID: Set_If_Empty(ima.g1.study_ID, text); break;
        case Family_Name: Make_Pelm_Name(ima.g3.write().patient_name, text); break;
        case Given_Name: Make_Pelm_Name(ima.g3.write().patient_name, {}, text); break;
        case Referring_Physician:
            if (text.empty()) break;
            Pelm_Name_Free(ima.g3.write().referring_physician);
            Make_Pelm_Name_From_Str(ima.g3.write().referring_physician, text);
            break;
        case Study_Time:
            if (value.integers[0] != No_Time) Set_Instant(ima.g1.study_date, ima.g1.study_time, value.integers[0]);
            break;
        case Hospital: Set_If_Empty(ima.g3.write().hospital_name, String_Trim(text)); break;
        case Patient_ID: Set_If_Empty(ima.g3.write().patient_ID, text); break;
        case Study_Comment: Set_If_Empty(ima.g1.study_comment, text); break;
        default: break;
    }
}

}  // namespace

bool VF_Apply_Tags(Window_Handle context, const Bytes& file, const VF_Header& header, VF_Analysis_State& state,
                   Image_Header& next) {
    for (const auto& [code, value] : VF_Header_Values(header)) {
        if (code == VF_Value_Code::Slice_Count) state.slice_count = static_cast<uint16_t>(value);
    }

    Scratch value;
    for (int64_t at = 0; at < header.tags.size(); at += VF_Entry_Size) {
        const VF_Tag tag = VF_Tag_At(header.tags, at);
        if (tag.empty()) continue;
        if (const VF_Value_Layout* layout = VF_Layout_Of(tag.type())) {
            const auto data = VF_Tag_Data(file, tag, *layout);
            if (!data) return false;
            value.Take(layout->kind, *data);
        }

        const auto* known = Find_Row(Known_Tags, tag.identifier, &Known_Tag::identifier);
        if (!known) continue;
        if (Dump_Wanted()) Dump_Tag(context, *known, value);
        Apply_To_State(known->meaning, value, state);
        Apply_To_Record(context, known->meaning, value, next);
    }
    return true;
}

}  // namespace pelm
