#include "rules/locate.h"

#include <algorithm>

#include "dicom/dictionary.h"
#include "foundation/background.h"
#include "foundation/program.h"
#include "foundation/strings.h"
#include "image/image_header.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "rules/local_variables.h"
#include "rules/tokens.h"

namespace pelm {
namespace {

using Value = Rules_Value;

template <size_t Count>
std::array<Rules_Text, Count> Empty_Texts() {
    std::array<Rules_Text, Count> texts;
    texts.fill("");
    return texts;
}

// ---- Variables ----

Value Current_Date() {
    Pelm_Date date;
    Pelm_Date_Set_Time(date, Clock_Now());
    return Value::Holding(date);
}

Value Current_Time() {
    Pelm_Time time;
    Pelm_Time_Set_Time(time, Clock_Now());
    return Value::Holding(time);
}

Value Unquoted(std::string_view text) { return Value::Holding<Rules_Text>(String_Unquote(text)); }

Value From_Environment(const char* name) {
    return Value::Holding<Rules_Text>(Environment_Variable(name).value_or("Unknown"));
}

/// Seconds since the start of the century, in months of 31 days.
Value Date_Time_Number(const Pelm_Date& stored_date, const Pelm_Time& stored_time) {
    const Pelm_Date date = Rules_Checked(stored_date);
    const int64_t days = (date.year % 100 * 12 + date.month) * 31 + date.day;
    return Value::Holding(static_cast<uint32_t>(days * 24 * 60 * 60 + Pelm_Time_Seconds(Rules_Checked(stored_time))));
}

/// A part of one of the names in the record. A part is a text, but changing it counts the parts of the name again.
template <Pelm_Name Image_Group_Patient::*Name, std::string Pelm_Name::*Part>
Value Name_Part(Image_Header& ima) {
    return Value::Name_Part(ima.g3.write().*Name, Part);
}

struct Variable {
    std::string_view name;
    Value (*locate)(Image_Header& ima);
};

// A variable has the type of its field. docs/conversion-rules.md lists them for users.
constexpr Variable Variables[] = {
    {"CURRENT_DATE", [](Image_Header&) { return Current_Date(); }},
    {"CURRENT_TIME", [](Image_Header&) { return Current_Time(); }},
    {"PROG_NAME", [](Image_Header&) { return Unquoted(Prog_Name); }},
    {"PROG_VERSION", [](Image_Header&) { return Unquoted(Prog_Version); }},
    {"PROG_DATE", [](Image_Header&) { return Unquoted(Prog_Date); }},
    {"CURRENT_USER", [](Image_Header&) { return From_Environment("USERNAME"); }},
    {"CURRENT_STATION", [](Image_Header&) { return From_Environment("USERDOMAIN"); }},
    {"TEMPLATE_TIME", [](Image_Header&) { return Value::At(Template_Time); }},
    {"TEMPLATE_DATE", [](Image_Header&) { return Value::At(Template_Date); }},
    {"TRACE_MODE", [](Image_Header&) { return Value::At(Trace_Level); }},
    {"AUDIT_MODE", [](Image_Header&) { return Value::Seen_As<int8_t>(Audit_Mode); }},
    {"BACKGROUND_R", [](Image_Header&) { return Value::At(Background_R); }},
    {"BACKGROUND_G", [](Image_Header&) { return Value::At(Background_G); }},
    {"BACKGROUND_B", [](Image_Header&) { return Value::At(Background_B); }},

    {"FILE_PATH", [](Image_Header& ima) { return Value::At(ima.path); }},
    {"FILE_NAME", [](Image_Header& ima) { return Value::At(ima.name); }},
    {"FILE_EXT", [](Image_Header& ima) { return Value::At(ima.ext); }},
    {"FORMAT", [](Image_Header& ima) { return Value::At(ima.format); }},
    {"SCAN_TYPE", [](Image_Header& ima) { return Value::At(ima.scan_type); }},
    {"MODALITY", [](Image_Header& ima) { return Value::At(ima.modality); }},
    {"MANUFACTURER", [](Image_Header& ima) { return Value::At(ima.g4.manufacturer); }},
    {"MODEL", [](Image_Header& ima) { return Value::At(ima.g4.model); }},

    {"PATIENT_NAME", [](Image_Header& ima) { return Value::At(ima.g3.write().patient_name); }},
    {"PATIENT_NAME_FAMILY", Name_Part<&Image_Group_Patient::patient_name, &Pelm_Name::family>},
    {"PATIENT_NAME_GIVEN", Name_Part<&Image_Group_Patient::patient_name, &Pelm_Name::given>},
    {"PATIENT_NAME_MIDDLE", Name_Part<&Image_Group_Patient::patient_name, &Pelm_Name::middle>},
    {"PATIENT_NAME_PREFIX", Name_Part<&Image_Group_Patient::patient_name, &Pelm_Name::prefix>},
    {"PATIENT_NAME_SUFFIX", Name_Part<&Image_Group_Patient::patient_name, &Pelm_Name::suffix>},
    {"OPERATOR_NAME", [](Image_Header& ima) { return Value::At(ima.g3.write().operator_name); }},
    {"OPERATOR_NAME_FAMILY", Name_Part<&Image_Group_Patient::operator_name, &Pelm_Name::family>},
    {"OPERATOR_NAME_GIVEN", Name_Part<&Image_Group_Patient::operator_name, &Pelm_Name::given>},
    {"OPERATOR_NAME_MIDDLE", Name_Part<&Image_Group_Patient::operator_name, &Pelm_Name::middle>},
    {"OPERATOR_NAME_PREFIX", Name_Part<&Image_Group_Patient::operator_name, &Pelm_Name::prefix>},
    {"OPERATOR_NAME_SUFFIX", Name_Part<&Image_Group_Patient::operator_name, &Pelm_Name::suffix>},
    {"PHYSICIAN_NAME", [](Image_Header& ima) { return Value::At(ima.g3.write().physician_name); }},
    {"PHYSICIAN_NAME_FAMILY", Name_Part<&Image_Group_Patient::physician_name, &Pelm_Name::family>},
    {"PHYSICIAN_NAME_GIVEN", Name_Part<&Image_Group_Patient::physician_name, &Pelm_Name::given>},
    {"PHYSICIAN_NAME_MIDDLE", Name_Part<&Image_Group_Patient::physician_name, &Pelm_Name::middle>},
    {"PHYSICIAN_NAME_PREFIX", Name_Part<&Image_Group_Patient::physician_name, &Pelm_Name::prefix>},
    {"PHYSICIAN_NAME_SUFFIX", Name_Part<&Image_Group_Patient::physician_name, &Pelm_Name::suffix>},
    {"RADIOLOGIST_NAME", [](Image_Header& ima) { return Value::At(ima.g3.write().radiologist_name); }},
    {"RADIOLOGIST_NAME_FAMILY", Name_Part<&Image_Group_Patient::radiologist_name, &Pelm_Name::family>},
    {"RADIOLOGIST_NAME_GIVEN", Name_Part<&Image_Group_Patient::radiologist_name, &Pelm_Name::given>},
    {"RADIOLOGIST_NAME_MIDDLE", Name_Part<&Image_Group_Patient::radiologist_name, &Pelm_Name::middle>},
    {"RADIOLOGIST_NAME_PREFIX", Name_Part<&Image_Group_Patient::radiologist_name, &Pelm_Name::prefix>},
    {"RADIOLOGIST_NAME_SUFFIX", Name_Part<&Image_Group_Patient::radiologist_name, &Pelm_Name::suffix>},
    {"PATIENT_ID", [](Image_Header& ima) { return Value::At(ima.g3.write().patient_ID); }},
    {"PATIENT_SEX", [](Image_Header& ima) { return Value::At(ima.g3.write().patient_sex); }},
    {"PATIENT_WEIGHT", [](Image_Header& ima) { return Value::At(ima.g3.write().patient_weight); }},
    {"PATIENT_DOB", [](Image_Header& ima) { return Value::Birth_Date(ima.g3.write().birth_date); }},
    {"HOSPITAL", [](Image_Header& ima) { return Value::At(ima.g3.write().hospital_name); }},

    {"STUDY_DATE", [](Image_Header& ima) { return Value::At(ima.g1.study_date); }},
    {"STUDY_TIME", [](Image_Header& ima) { return Value::At(ima.g1.study_time); }},
    {"STUDY_DATE_TIME", [](Image_Header& ima) { return Date_Time_Number(ima.g1.study_date, ima.g1.study_time); }},
    {"STUDY_NUM", [](Image_Header& ima) { return Value::Seen_As<uint32_t>(ima.g1.study_num); }},
    {"SERIES_DATE", [](Image_Header& ima) { return Value::At(ima.g1.series_date); }},
    {"SERIES_TIME", [](Image_Header& ima) { return Value::At(ima.g1.series_time); }},
    {"SERIES_DATE_TIME", [](Image_Header& ima) { return Date_Time_Number(ima.g1.series_date, ima.g1.series_time); }},
    {"SERIES_NUM", [](Image_Header& ima) { return Value::Seen_As<uint32_t>(ima.g1.series_num); }},
    {"ACQUISITION_DATE", [](Image_Header& ima) { return Value::At(ima.g1.acquisition_date); }},
    {"ACQUISITION_TIME", [](Image_Header& ima) { return Value::At(ima.g1.acquisition_time); }},
    {"ACQUISITION_DATE_TIME",
     [](Image_Header& ima) { return Date_Time_Number(ima.g1.acquisition_date, ima.g1.acquisition_time); }},
    {"ACQUISITION_NUM", [](Image_Header& ima) { return Value::Seen_As<uint32_t>(ima.g1.acquisition_num); }},
    {"IMAGE_DATE", [](Image_Header& ima) { return Value::At(ima.g1.image_date); }},
    {"IMAGE_TIME", [](Image_Header& ima) { return Value::At(ima.g1.image_time); }},
    {"IMAGE_DATE_TIME", [](Image_Header& ima) { return Date_Time_Number(ima.g1.image_date, ima.g1.image_time); }},
    {"IMAGE_NUM", [](Image_Header& ima) { return Value::Seen_As<uint32_t>(ima.g1.image_num); }},
    {"STUDY_ID", [](Image_Header& ima) { return Value::At(ima.g1.study_ID); }},
    {"ACCESSION", [](Image_Header& ima) { return Value::At(ima.g1.accession_num); }},

    {"STUDY_DESCRIPTION", [](Image_Header& ima) { return Value::At(ima.g1.study_comment); }},
    {"SERIES_DESCRIPTION", [](Image_Header& ima) { return Value::At(ima.g1.series_comment); }},
    {"IMAGE_COMMENTS", [](Image_Header& ima) { return Value::At(ima.g1.image_comment); }},
    {"PATIENT_COMMENTS", [](Image_Header& ima) { return Value::At(ima.g1.patient_comment); }},
    {"PATIENT_HISTORY", [](Image_Header& ima) { return Value::At(ima.g3.write().patient_history); }},
    {"PATIENT_DIAGNOSTIC", [](Image_Header& ima) { return Value::At(ima.g3.write().diagnostic); }},
    {"COMMENT_1", [](Image_Header& ima) { return Value::At(ima.g3.write().comments[0]); }},
    {"COMMENT_2", [](Image_Header& ima) { return Value::At(ima.g3.write().comments[1]); }},
    {"COMMENT_3", [](Image_Header& ima) { return Value::At(ima.g3.write().comments[2]); }},
    {"COMMENT_4", [](Image_Header& ima) { return Value::At(ima.g3.write().comments[3]); }},
    {"COMMENT_5", [](Image_Header& ima) { return Value::At(ima.g3.write().comments[4]); }},
    {"COMMENT_6", [](Image_Header& ima) { return Value::At(ima.g3.write().comments[5]); }},
    {"COMMENT_7", [](Image_Header& ima) { return Value::At(ima.g3.write().comments[6]); }},
    {"COMMENT_8", [](Image_Header& ima) { return Value::At(ima.g3.write().comments[7]); }},
    {"COMMENT_9", [](Image_Header& ima) { return Value::At(ima.g3.write().comments[8]); }},

    {"PIXEL_FILL", [](Image_Header& ima) { return Value::At(ima.g2.pix_fill); }},
    {"PIXEL_OFFSET", [](Image_Header& ima) { return Value::At(ima.g2.intercept); }},
    {"PIXEL_SCALE", [](Image_Header& ima) { return Value::At(ima.g2.slope); }},
    {"RESCALE_INTERCEPT", [](Image_Header& ima) { return Value::At(ima.g2.intercept); }},
    {"RESCALE_SLOPE", [](Image_Header& ima) { return Value::At(ima.g2.slope); }},
    {"WINDOW_CENTER", [](Image_Header& ima) { return Value::At(ima.g2.window_center); }},
    {"WINDOW_WIDTH", [](Image_Header& ima) { return Value::At(ima.g2.window_width); }},
    {"PHOTOMETRIC", [](Image_Header& ima) { return Value::At(ima.g2.pix_photometric); }},
    {"FLOAT_MIN", [](Image_Header& ima) { return Value::At(ima.g2.float_min); }},
    {"FLOAT_MAX", [](Image_Header& ima) { return Value::At(ima.g2.float_max); }},
    {"FLOAT_OFFSET", [](Image_Header& ima) { return Value::At(ima.g2.float_offset); }},
    {"FLOAT_SCALE", [](Image_Header& ima) { return Value::At(ima.g2.float_scale); }},
    {"IMAGE_FLAG", [](Image_Header& ima) { return Value::At(ima.image_flags); }},

    {"IMAGE_POS_X", [](Image_Header& ima) { return Value::At(ima.g1.position.x); }},
    {"IMAGE_POS_Y", [](Image_Header& ima) { return Value::At(ima.g1.position.y); }},
    {"IMAGE_POS_Z", [](Image_Header& ima) { return Value::At(ima.g1.position.z); }},
    {"IMAGE_POS_D", [](Image_Header& ima) { return Value::At(ima.g1.position_d); }},
    {"IMAGE_ORIENTATION_H_X", [](Image_Header& ima) { return Value::At(ima.g1.direction_h.x); }},
    {"IMAGE_ORIENTATION_H_Y", [](Image_Header& ima) { return Value::At(ima.g1.direction_h.y); }},
    {"IMAGE_ORIENTATION_H_Z", [](Image_Header& ima) { return Value::At(ima.g1.direction_h.z); }},
    {"IMAGE_ORIENTATION_V_X", [](Image_Header& ima) { return Value::At(ima.g1.direction_v.x); }},
    {"IMAGE_ORIENTATION_V_Y", [](Image_Header& ima) { return Value::At(ima.g1.direction_v.y); }},
    {"IMAGE_ORIENTATION_V_Z", [](Image_Header& ima) { return Value::At(ima.g1.direction_v.z); }},
    {"PIXEL_SPACING_H", [](Image_Header& ima) { return Value::At(ima.g1.spacing.x); }},
    {"PIXEL_SPACING_V", [](Image_Header& ima) { return Value::At(ima.g1.spacing.y); }},
    {"PIXEL_SPACING_D", [](Image_Header& ima) { return Value::At(ima.g1.spacing.z); }},
    // These two are the wrong way round, but rules files count on it.
    {"IMAGE_ROWS", [](Image_Header& ima) { return Value::At(ima.x); }},
    {"IMAGE_COLUMN", [](Image_Header& ima) { return Value::At(ima.y); }},

    {"GANTRY_TILT", [](Image_Header& ima) { return Value::At(ima.g4.gantry_tilt); }},
    {"TABLE_POSITION", [](Image_Header& ima) { return Value::At(ima.g4.table_position); }},
    {"SCAN_SEQUENCE", [](Image_Header& ima) { return Value::At(ima.g4.scanning_sequence); }},
    {"SCAN_DIAMETER", [](Image_Header& ima) { return Value::At(ima.g4.scan_diameter); }},
    {"SCAN_TIME", [](Image_Header& ima) { return Value::At(ima.g4.scan_time); }},
    {"CT_TUBE_VOLTAGE", [](Image_Header& ima) { return Value::At(ima.g4.kvp); }},
    {"CT_TUBE_CURRENT", [](Image_Header& ima) { return Value::At(ima.g4.tube_current); }},
    {"CT_EXPOSURE", [](Image_Header& ima) { return Value::At(ima.g4.exposure); }},
    {"MR_FIELD_STRENGTH", [](Image_Header& ima) { return Value::At(ima.g4.mr.write().field_strength); }},
    {"MR_TR", [](Image_Header& ima) { return Value::At(ima.g4.mr.write().repetition_time); }},
    {"MR_TE", [](Image_Header& ima) { return Value::At(ima.g4.mr.write().echo_time); }},
    {"MR_TI", [](Image_Header& ima) { return Value::At(ima.g4.mr.write().inversion_time); }},
};

std::optional<Value> Locate_In_Family(std::string_view token, std::string_view prefix, int base, auto& family) {
    const auto index = token.starts_with(prefix) ? Parse_Int(token.substr(prefix.size()), base) : std::nullopt;
    if (!index || *index < 0 || *index >= std::ssize(family)) return std::nullopt;
    return Value::At(family[static_cast<size_t>(*index)]);
}

std::optional<Value> Locate_Variable(std::string_view token, Image_Header& ima) {
    const auto* row = std::ranges::find(Variables, token, &Variable::name);
    if (row != std::end(Variables)) return row->locate(ima);

    if (auto value = Locate_In_Family(token, "USER_", 16, Local_Var_User)) return value;
    if (auto value = Locate_In_Family(token, "INT_", 10, Local_Var_Int)) return value;
    if (auto value = Locate_In_Family(token, "FLOAT_", 10, Local_Var_Float)) return value;
    if (auto value = Locate_In_Family(token, "STRING_", 10, Local_Var_Str)) return value;
    return Locate_In_Family(token, "PATH_", 10, Local_Var_Path);
}

// ---- Tags and numbers ----

std::optional<uint16_t> Tag_Half(std::string_view digits) {
    if (!std::ranges::all_of(digits, Is_Hex_Digit)) return std::nullopt;
    return static_cast<uint16_t>(Parse_Int(digits, 16).value_or(0));
}

std::optional<Value> Locate_Tag(Window_Handle context, std::string_view token, Shared_Attributes& tree) {
    const auto group = Tag_Half(token.substr(1, 4)), element = Tag_Half(token.substr(6, 4));
    if (!group || !element) return std::nullopt;

    // By its exact tag: a lookup by group and element takes FFFF for "any".
    const DICOM_Tag tag = Make_Tag(*group, *element);
    if (DICOM_Attribute_Find(tree.list(), tag)) return Value::Holding(Rules_Attribute(tree, tag));

    const NEMA_db_Entry* entry = NEMA_db_Get(*group, *element);
    if (!entry) return std::nullopt;
    DICOM_Sequence_Cursor cursor;
    DICOM_Attribute& added = DICOM_Attribute_Get_Or_Insert(context, cursor, tree.writable(), *group, *element);
    added.mode = NEMA_Transfer_Mode::Explicit_VR;
    added.flags = Attribute_Flag::From_Rules;
    added.vr = entry->vr[0];
    added.entry = entry;
    return Value::Holding(Rules_Attribute(tree, added.tag()));
}

std::optional<Value> Locate_Number(std::string_view token) {
    if (token.empty() || (token.size() == 1 && !Is_Digit(token[0]))) return std::nullopt;
    if (Starts_With_No_Case(token, "0x")) {
        const auto bits = Parse_Int(token.substr(2), 16);
        if (!bits) return std::nullopt;
        return Value::Holding(static_cast<Image_Flag>(Saturate<uint32_t>(*bits)));
    }
    if (token.find_first_not_of("0123456789+-.eE") != token.npos) return std::nullopt;
    if (token.find_first_of(".eE") != token.npos) return Value::Holding(To_Float(token));

    // The date-time numbers of the last century are beyond the signed range.
    const int64_t number = Parse_Int(token).value_or(0);
    return number > INT32_MAX ? Value::Holding(Saturate<uint32_t>(number)) : Value::Holding(Saturate<int32_t>(number));
}

}  // namespace

std::array<Rules_Text, Local_Var_Count> Local_Var_Path = Empty_Texts<Local_Var_Count>();
std::array<Rules_Text, User_Var_Count> Local_Var_User = Empty_Texts<User_Var_Count>();

std::optional<Rules_Value> Rules_Locate(Window_Handle context, std::string_view token, Image_Header& ima) {
    if (auto variable = Locate_Variable(token, ima)) return variable;
    if (Rules_Is_Tag(token)) return Locate_Tag(context, token, ima.DICOM_attributes);
    if (token.starts_with('"')) return Unquoted(token);
    return Locate_Number(token);
}

}  // namespace pelm
