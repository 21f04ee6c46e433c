#include "formats/other/lead.h"

#include <span>

#include "formats/common/companion.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/jpeg_data_file.h"
#include "formats/common/text_header.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr size_t Longest_Field = 127;

using Text = std::string_view;

struct Field {
    const char* label = "?";
    void (*store)(Image_Header&, Text) = nullptr;  ///< never given an empty text
    const char* legend = "";
};

void Set_History(Image_Header& ima, Text text) {
    Set_If_Empty(ima.g1.patient_comment, text);
    Set_If_Empty(ima.g3.write().patient_history, text);
}

void Set_Phone(Image_Header& ima, Text text) { Set_If_Empty(ima.g3.write().referring_physician_phone, text); }

constexpr Field Patient_Fields[] = {
    {"Patient ID:", [](Image_Header& ima, Text t) { Set_If_Empty(ima.g3.write().patient_ID, t); }},
    {"Patient last name:", [](Image_Header& ima, Text t) { Make_Pelm_Name(ima.g3.write().patient_name, t); }},
    {"Patient first name:", [](Image_Header& ima, Text t) { Make_Pelm_Name(ima.g3.write().patient_name, {}, t); }},
    {"Patient mid. initials:",
     [](Image_Header& ima, Text t) { Make_Pelm_Name(ima.g3.write().patient_name, {}, {}, t); }},
    {"priority:", nullptr, "  (0=normal,1=stat)"},
    {"sex:", [](Image_Header& ima, Text t) { ima.g3.write().patient_sex = t.front(); }},
    {"SSN:", [](Image_Header& ima, Text t) { Set_If_Empty(ima.g3.write().patient_other_ID, t); }},
    {"Doctor's name:", [](Image_Header& ima, Text t) { Make_Pelm_Name(ima.g3.write().referring_physician, t); }},
    {"Doctor's phone num.:", Set_Phone},
    {"Patient's history:", Set_History},
    {"Patient date of birth:",
     [](Image_Header& ima, Text t) { Pelm_Date_Set_Str(ima.g3.write().birth_date, t, "mmddyyyy"); }},
    {"Hospital's phone num.:"},
    {"Hospital:", [](Image_Header& ima, Text t) { Set_If_Empty(ima.g3.write().hospital_name, t); }},
};

constexpr Field Exam_Fields[] = {
    {"Exam ID:", [](Image_Header& ima, Text t) { Set_If_Empty(ima.g1.study_ID, t); }},
    {"Exam type:", [](Image_Header& ima, Text t) { Set_If_Empty(ima.g1.study_comment, t); }},
    {"Exam date:", [](Image_Header& ima, Text t) { Pelm_Date_Set_Str(ima.g1.study_date, t, "mmddyy"); }},
    {"Exam time:", [](Image_Header& ima, Text t) { Pelm_Time_Set_Str(ima.g1.study_time, t, "hhmmss"); }},
    {"Technician's name:", [](Image_Header& ima, Text t) { Make_Pelm_Name_From_Str(ima.g3.write().operator_name, t); }},
    {},
    {"Ordering doctor:",
     [](Image_Header& ima, Text t) { Make_Pelm_Name_From_Str(ima.g3.write().referring_physician, t); }},
    {"Ordering doc's phone:", Set_Phone},
    {"Disagnosis:", [](Image_Header& ima, Text t) { Set_If_Empty(ima.g3.write().diagnostic, t); }},
    {"Status:"},
    {"Patient ID:"},
    {"Image Path:"},
};

constexpr Field Image_Fields[] = {
    {"Patient ID:"},
    {"Exam ID:"},
    {"Image number:", [](Image_Header& ima, Text t) { ima.g1.image_num = To_Int(t); }},
    {},
    {},
    {},
    {},
    {"Image file:"},
};
constexpr int Image_File_Field = 7;

constexpr int Last_Number(std::span<const Field> fields) { return static_cast<int>(fields.size()) - 1; }

std::string Field_Value(Text raw) { return String_Trim(raw.substr(0, Longest_Field)); }

/// Gives the number of the line's last field.
int Read_Fields(Window_Handle context, Text line, Image_Header& ima, std::span<const Field> fields) {
    int number = -1;
    for (const Text raw : Split(line, '^')) {
        ++number;
        const std::string value = Field_Value(raw);
        if (value.empty()) continue;
        const Field field = number <= Last_Number(fields) ? fields[number] : Field();
        Error_Fct(context, Header_Dump_Level,
                  MARK_BLACK "[" MARK_BLUE "%02d" MARK_BLACK "] %-22s " MARK_BLUE "%s" MARK_BLACK "%s", number,
                  field.label, value.c_str(), field.legend);
        if (field.store) field.store(ima, value);
    }
    return number;
}

int Lead_Read_Patient(Window_Handle context, Text line, Image_Header& ima) {
    Dump_Heading(context, "------ ------ Patient Header ------ ------");
    return Read_Fields(context, line, ima, Patient_Fields);
}

int Lead_Read_Exam(Window_Handle context, Text line, Image_Header& ima) {
    Dump_Heading(context, "------ ------ Exam Header ------ ------");
    return Read_Fields(context, line, ima, Exam_Fields);
}

/// `file` takes the name of the JPEG file, if the line has one.
int Lead_Read_Image_Line(Window_Handle context, Text line, Image_Header& ima, std::string& file) {
    Dump_Heading(context, "------ ------ Image Header ------ ------");
    const int last = Read_Fields(context, line, ima, Image_Fields);
    std::string name = last >= Image_File_Field ? Field_Value(Split(line, '^')[Image_File_Field]) : "";
    if (!name.empty()) file = std::move(name);
    return last;
}

bool Lead_Read_Header_2(Window_Handle context, Input& input, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Heading(context, "------ ------ LEAD Technologies Header ------ ------");

    int patient = 0;
    int exam = 0;
    int image = 0;
    std::string image_file;
    std::string section;  // the line before, unless that was a data line
    Line_Reader lines(input);
    while (const auto raw = lines.Next()) {
        std::string line = Before_Nul(*raw);
        if (section == "TABLE:PATIENT") {
            patient = Lead_Read_Patient(context, line, ima);
            Error_Fct(context, Level::Trace_4, "nb_arg_patient = %d", patient);
        } else if (section == "TABLE:EXAM") {
            exam = Lead_Read_Exam(context, line, ima);
            Error_Fct(context, Level::Trace_4, "nb_arg_exam = %d", exam);
        } else if (section == "TABLE:IMAGE") {
            image = Lead_Read_Image_Line(context, line, ima, image_file);
            Error_Fct(context, Level::Trace_4, "nb_arg_image = %d", image);
        } else {
            section = std::move(line);
            continue;
        }
        section.clear();
    }
    if (lines.Failed()) return false;

    const auto require = [&](bool complete, const char* table) {
        return complete || Report_Error(context, "No \"%s\" information in this file", table);
    };
    return require(patient == Last_Number(Patient_Fields), "Patient") &&
           require(exam == Last_Number(Exam_Fields), "Exam") &&
           require(image == Last_Number(Image_Fields) && !image_file.empty(), "Image") &&
           Image_Set_Named_Data_File(context, ima, image_file);
}

}  // namespace

bool Lead_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    if (ima.input_kind != Input_Kind::File) return Report_Error(context, "A LEAD header needs its JPEG file");
    ima.z = ima.t = 1;
    ima.g2.pix_swap = Byte_Order::Little;
    ima.modality = Modality::SC;
    Set_If_Empty(ima.g4.sc.write().manufacturer, "LEAD Technologies");
    ima.g4.sc.write().conversion_type = Conversion_Type::SI;

    auto input = Image_Open(context, ima);
    if (!input || !Lead_Read_Header_2(context, *input, ima) || !Analyse_JPEG_Data_File(context, ima)) return false;

    // The scanner signs its JPEG files with a comment that ends in its version.
    const Text comment = ima.g1.image_comment;
    if (const size_t at = comment.find('V'); at != Text::npos) {
        Set_If_Empty(ima.g4.sc.write().software_version, comment.substr(at));
    }
    return true;
}

bool Lead_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    return Refuse_JPEG_Data_File(context, ima, "JPEG");
}

namespace {

using enum Format_Code;

constexpr Format_Row Lead_Rows[] = {
    {Lead, Lead_Read_Header, Nothing_To_Prepare, Lead_Read_Image},
};

constexpr Signature Lead_Signatures[] = {
    {Head::Short, Lead, 0, "TABLE:PATIENT\n"},
    {Head::Short, Lead, 0, "TABLE:PATIENT\r\n"},
};

}  // namespace

constexpr Format_Entry Lead_Format = {Lead_Rows, Lead_Signatures};

}  // namespace pelm
