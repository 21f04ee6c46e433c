#include "formats/siemens_toshiba/rda.h"

#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "formats/common/patient.h"
#include "formats/common/text_header.h"
#include "formats/siemens_toshiba/siemens_common.h"
#include "foundation/allocate.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

using namespace siemens;

/// What the record becomes. Detection never gives this code.
constexpr auto Spectroscopy = static_cast<Format_Code>(0x106);

constexpr size_t Longest_Line = 259;
constexpr int Dump_Key_Width = -25;
constexpr int64_t Point_Size = 2 * sizeof(double);

using Record = Image_Header&;
using Value = std::string_view;

char Letter(Value value, size_t index) { return index < value.size() ? value[index] : '\0'; }
void Set_Date(Pelm_Date& date, Value value) { Pelm_Date_Set_Str(date, value, "yyyymmdd"); }
void Set_Time(Pelm_Time& time, Value value) { Pelm_Time_Set_Str(time, value, "hhmmss.ffffff"); }

void Set_Patient_Name(Record ima, Value value) {
    Pelm_Name_Free(ima.g3.write().patient_name);
    Make_Pelm_Name_From_Str(ima.g3.write().patient_name, value);
}

/// "HFS", "FFP" and the like.
void Set_Patient_Position(Record ima, Value value) {
    ima.g3.write().patient_entry = value.starts_with('F') ? Patient_Entry::Feet_First : Patient_Entry::Head_First;
    Set_Posture_From_Letter(ima.g3.write(), Letter(value, 2));
}

constexpr Keyword<Record, Value> Keywords[] = {
    {"PatientName", Set_Patient_Name},
    {"PatientID", [](Record r, Value v) { r.g3.write().patient_ID = v; }},
    {"PatientSex", [](Record r, Value v) { r.g3.write().patient_sex = Letter(v, 0); }},
    {"PatientBirthDate", [](Record r, Value v) { Set_Date(r.g3.write().birth_date, v); }},
    {"StudyDate", [](Record r, Value v) { Set_Date(r.g1.study_date, v); }},
    {"StudyTime", [](Record r, Value v) { Set_Time(r.g1.study_time, v); }},
    {"StudyDescription", [](Record r, Value v) { r.g1.study_comment = v; }},
    {"PatientAge", [](Record r, Value v) { Set_Age(r.g3.write(), To_Int(v), Letter(v, 3)); }},
    {"PatientWeight", [](Record r, Value v) { r.g3.write().patient_weight = To_Float(v); }},
    {"SeriesDate", [](Record r, Value v) { Set_Date(r.g1.series_date, v); }},
    {"SeriesTime", [](Record r, Value v) { Set_Time(r.g1.series_time, v); }},
    {"SeriesDescription", [](Record r, Value v) { r.g1.series_comment = r.g4.spectro.write().name = v; }},
    {"PatientPosition", Set_Patient_Position},
    {"SeriesNumber", [](Record r, Value v) { r.g1.series_num = To_Int(v); }},
    {"InstitutionName", [](Record r, Value v) { r.g3.write().hospital_name = v; }},
    {"ModelName", [](Record r, Value v) { r.g4.model = v; }},
    {"SoftwareVersion", [](Record r, Value v) { r.g4.software_version = v; }},
    {"InstanceDate", [](Record r, Value v) { Set_Date(r.g1.image_date, v); }},
    {"InstanceTime", [](Record r, Value v) { Set_Time(r.g1.image_time, v); }},
    {"InstanceNumber", [](Record r, Value v) { r.g1.image_num = To_Int(v); }},
    {"InstanceComments", [](Record r, Value v) { r.g1.image_comment = v; }},
    {"AcquisitionNumber", [](Record r, Value v) { r.g1.acquisition_num = To_Int(v); }},
    {"SequenceName", [](Record r, Value v) { r.g4.mr.write().pulse_seq = r.g4.spectro.write().pulse_seq = v; }},
    {"TR", [](Record r, Value v) { r.g4.mr.write().repetition_time = r.g4.spectro.write().TR = To_Float(v); }},
    {"TE", [](Record r, Value v) { r.g4.mr.write().echo_time = r.g4.spectro.write().TE = To_Float(v); }},
    {"TI", [](Record r, Value v) { r.g4.mr.write().inversion_time = r.g4.spectro.write().TI = To_Float(v); }},
    {"DwellTime", [](Record r, Value v) { r.g4.spectro.write().dwell_time = To_Float(v) / 1000; }},
    {"EchoNumber", [](Record r, Value v) { r.g4.mr.write().echo_number = To_Count(v); }},
    {"NumberOfAverages",
     [](Record r, Value v) { r.g4.mr.write().averages = r.g4.spectro.write().averages = To_Float(v); }},
    {"MRFrequency",
     [](Record r, Value v) { r.g4.mr.write().imaging_frequency = r.g4.spectro.write().frequency = To_Float(v); }},
    {"Nucleus", [](Record r, Value v) { r.g4.mr.write().imaging_nucleus = r.g4.spectro.write().nucleus = v; }},
    {"MagneticFieldStrength",
     [](Record r, Value v) { r.g4.mr.write().field_strength = r.g4.spectro.write().field_strength = To_Float(v); }},
    {"NumOfPhaseEncodingSteps", [](Record r, Value v) { r.g4.mr.write().phase_encoding_steps = To_Count(v); }},
    {"FlipAngle", [](Record r, Value v) { r.g4.mr.write().flip_angle = To_Float(v); }},
    {"CSIMatrixSize[0]", [](Record r, Value v) { r.g4.spectro.write().columns = To_Count(v); }},
    {"CSIMatrixSize[1]", [](Record r, Value v) { r.g4.spectro.write().rows = To_Count(v); }},
    {"TransmitCoil", [](Record r, Value v) { r.g4.mr.write().transmitting_coil = v; }},
    {"SliceThickness", [](Record r, Value v) { r.g4.spectro.write().slice_thickness = To_Float(v); }},
    {"VOIPositionSag", [](Record r, Value v) { r.g4.spectro.write().voi_position[0] = To_Float(v); }},
    {"VOIPositionCor", [](Record r, Value v) { r.g4.spectro.write().voi_position[1] = To_Float(v); }},
    {"VOIPositionTra", [](Record r, Value v) { r.g4.spectro.write().voi_position[2] = To_Float(v); }},
    {"PixelSpacingRow", [](Record r, Value v) { r.g4.spectro.write().pixel_spacing_row = To_Float(v); }},
    {"PixelSpacingCol", [](Record r, Value v) { r.g4.spectro.write().pixel_spacing_col = To_Float(v); }},
};

/// Gives the number of points that the header announces, and leaves the input at the first.
std::optional<int32_t> Siemens_RDA_Read_Header_2(Window_Handle context, Input& input, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    ima.g2.pix_plane = 1;
    Dump_Heading(context, "------ ------ Siemens RDA Header ------ ------");

    int32_t points = 0;
    Line_Reader lines(input, {.longest = Longest_Line});
    while (const auto next = lines.Next()) {
        const std::string text = Before_Nul(*next);
        const std::string_view line = text;
        if (line.starts_with(">>> B")) continue;
        const size_t colon = line.find(':');
        if (line.starts_with(">>> E") || colon == line.npos) break;

        const std::string_view key = line.substr(0, colon);
        const Value value = Trim_Left(line.substr(colon + 1), " ");
        Dump_Key_Value(context, key, value, Dump_Key_Width);
        if (key == "VectorSize") points = To_Int(value);
        if (const auto* keyword = Find_Keyword(Keywords, key)) keyword->apply(ima, value);
    }
    return lines.Failed() ? std::nullopt : std::optional(points);
}

bool Siemens_RDA_Read_Data(Window_Handle context, Input& input, int32_t points, Image_Header& ima) {
    if (points < 0) return Report_Error(context, "Invalid VectorSize (" MARK_BLUE "%d" MARK_BLACK ")", points);
    const auto bytes = input.Read(points * Point_Size);
    auto zeros = bytes ? Allocate<float>(context, "spectro->data[0].x", {points}) : std::nullopt;
    if (!zeros) return false;

    Spectro_Data& signal = ima.g4.spectro.write().data.emplace_back();
    signal.kind = Spectro_Data::Kind_Time_Signal;
    signal.title_x = "Time";
    signal.title_y = "Amplitude";
    signal.title_i = "Phase";
    signal.i = signal.y = signal.x = std::move(*zeros);

    Byte_Cursor values = bytes->cursor();
    for (int32_t k = 0; k < points; ++k) {
        signal.x[k] = static_cast<float>(k);
        signal.y[k] = static_cast<float>(values.f64());
        signal.i[k] = static_cast<float>(values.f64());
        Error_Fct(context, Level::Trace_1, "[%d] = %12.2f %12.2f", k, signal.y[k], signal.i[k]);
    }
    return true;
}

}  // namespace

bool Siemens_RDA_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    Start_Record(ima, Modality::MR);
    ima.image_flags |= Position_Is_Centre;
    ima.format = Without_Pixels(Spectroscopy);

    auto input = Image_Open(context, ima);
    const auto points = input ? Siemens_RDA_Read_Header_2(context, *input, ima) : std::nullopt;
    return points && Siemens_RDA_Read_Data(context, *input, *points, ima);
}

namespace {

using enum Format_Code;

constexpr Format_Row Siemens_RDA_Rows[] = {
    {Siemens_RDA, Siemens_RDA_Read_Header},
};

constexpr Signature Siemens_RDA_Signatures[] = {
    {Head::Short, Siemens_RDA, 0, ">>> "},
};

}  // namespace

constexpr Format_Entry Siemens_RDA_Format = {Siemens_RDA_Rows, Siemens_RDA_Signatures};

}  // namespace pelm
