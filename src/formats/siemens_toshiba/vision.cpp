#include "formats/siemens_toshiba/vision.h"

#include <algorithm>
#include <cinttypes>

#include "formats/common/fields.h"
#include "formats/common/fixed_header.h"
#include "formats/common/geometry.h"
#include "formats/common/patient.h"
#include "formats/siemens_toshiba/siemens_common.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

using namespace field;
using namespace siemens;

constexpr int Header_Size = 6144;

// A date or a time is three 32-bit numbers, the largest unit first.
constexpr int Study_Date_At = 0;
constexpr int Acquisition_Date_At = 12;
constexpr int Image_Date_At = 24;
constexpr int Study_Time_At = 36;
constexpr int Acquisition_Time_At = 52;
constexpr int Image_Time_At = 68;
constexpr int Hospital_At = 105;
constexpr int Model_At = 281;
constexpr int Patient_Name_At = 768;
constexpr int Patient_ID_At = 795;
constexpr int Birth_Date_At = 808;
constexpr int Age_At = 851;
constexpr int Age_Unit_At = 854;
constexpr int Thickness_At = 1544;
constexpr int TR_At = 1560;
constexpr int TE_At = 1568;
constexpr int Frequency_At = 1592;
constexpr int Coil_At = 1767;
constexpr int Nucleus_At = 1828;
constexpr int Field_Strength_At = 2560;
constexpr int FOV_X_At = 3744;
constexpr int FOV_Y_At = 3752;
constexpr int Centre_At = 3768;
constexpr int Normal_At = 3792;
constexpr int Row_Direction_At = 3832;
constexpr int Column_Direction_At = 3856;
constexpr int Sequence_Name_At = 3904;
constexpr int Spacing_X_At = 5000;
constexpr int Spacing_Y_At = 5008;
constexpr int Sex_At = 5517;
constexpr int Slice_Number_At = 5546;
constexpr int Annotations_At = 5632;
constexpr int Echo_Number_At = 5752;
constexpr int Series_Number_At = 5944;
constexpr int Annotations_End = Header_Size - 1;

struct CT_Annotation {
    std::string_view prefix;
    float Image_Group_Equipment::*value;
};
constexpr CT_Annotation CT_Annotations[] = {
    {"mA", &Image_Group_Equipment::tube_current},
    {"kV", &Image_Group_Equipment::kvp},
    {"GT", &Image_Group_Equipment::gantry_tilt},
};

constexpr Dump_Style Style{.label_width = -22};
constexpr const char* Real = "%-10.5f";
constexpr const char* Pair = "%-10.5f %-10.5f";
constexpr const char* Triple = "%-10.5f %-10.5f %-10.5f";
constexpr Dump_Field Identity_Fields[] = {
    {96, Text(7), "Manufacturer"},
    {Model_At, Text(18), "Scanner Model"},
    {Hospital_At, Text(25), "Hospital Name"},
    {186, Text(4), "Annotation"},
    {Patient_Name_At, Text(25), "Patient Name"},
    {Patient_ID_At, Text(12), "Patient ID"},
    {Sex_At, Text(1), "Patient Sex"},
    {Age_At, Text(4), "Patient Age"},
    {Image_Time_At, I32, "Image Time", "%02dh%02d:%02d"},
};
constexpr Dump_Field Image_Fields[] = {
    {Series_Number_At, Text(1), "Serie num"},
    {Slice_Number_At, Text(3), "Slice num"},
    {Centre_At, F64, "Slice Origin", Triple},
    {Thickness_At, F64, "Slice Thicknes", Real},
    {2864, I32, "Image matrix size"},
    {FOV_X_At, F64, "Field Of View", Pair},
    {Spacing_X_At, F64, "Pixel Dimention", Pair},
    {Normal_At, F64, "Image Normal", Triple},
    {Row_Direction_At, F64, "Image Orient. horiz.", Triple},
    {Column_Direction_At, F64, "Image Orient. vert.", Triple},
    {3880, Text(3), "Orientation Set1 Top"},
    {3884, Text(3), "Orientation Set1 Left"},
    {3888, Text(3), "Orientation Set1 Back"},
    {3892, Text(3), "Orientation Set2 Down"},
    {3896, Text(3), "Orientation Set2 Right"},
    {3900, Text(3), "Orientation Set2 Front"},
    {5814, Text(3), "Text Angle Flag 1"},
};
constexpr Dump_Field MR_Fields[] = {
    {TR_At, F64, "TR", Real},
    {TE_At, F64, "TE", Real},
    {Frequency_At, F64, "Imagin Freq (Mhz)", Real},
    {1639, Text(5), "Station"},
    {Coil_At, Text(16), "Coil Type"},
    {Coil_At, Text(16), "Receiving Coil"},
    {Nucleus_At, Text(4), "Imaging Nucleus"},
    {2112, F64, "Flip Angle", Real},
    {Field_Strength_At, F64, "Field Strength", Real},
    {2944, Text(65), "Sequence Prg Name"},
    {3009, Text(65), "Sequence Wkc Name"},
    {3074, Text(9), "Sequence Author"},
    {3083, Text(8), "Sequence Type"},
    {Sequence_Name_At, Text(32), "Sequence Name"},
    {Echo_Number_At, Text(1), "Echo Number"},
};

float Real_At(const Bytes& header, int at) { return static_cast<float>(header.f64(at)); }

void Dump_Date(Window_Handle context, const char* label, const Bytes& header, int at) {
    Dump_Value(context, Style, label, "%02d/%02d/%04d", header.i32(at + 8), header.i32(at + 4), header.i32(at));
}

void Dump_Fields(Window_Handle context, const Bytes& header, const std::string& study, Modality modality) {
    Dump_Heading(context, "------ SIEMENS VISION Raw ------");
    Dump_Table(context, header, Identity_Fields, Style);
    Dump_Date(context, "Image Date", header, Image_Date_At);
    Dump_Date(context, "Patient Birth", header, Birth_Date_At);
    if (!study.empty()) Dump_Value(context, Style, "Study num", "%s", study.c_str());
    Dump_Table(context, header, Image_Fields, Style);
    if (modality == Modality::MR) Dump_Table(context, header, MR_Fields, Style);
}

/// The scanner names its files <study>-<series>-<image>.
std::string Study_From_Name(const std::string& name) {
    std::string study = name.substr(0, name.find('-'));
    if (!std::ranges::all_of(study, Is_Digit)) study.clear();
    return study;
}

void Set_Patient(const Bytes& header, Image_Header& ima) {
    Set_If_Empty(ima.g3.write().hospital_name, header.trimmed(Hospital_At, 25));
    Set_Name(ima.g3.write().patient_name, header, Patient_Name_At, 25);
    Set_If_Empty(ima.g3.write().patient_ID, header.trimmed(Patient_ID_At, 12));
    Set_Age(ima.g3.write(), To_Int(header.text(Age_At, 3)), header.get<char>(Age_Unit_At));
    ima.g3.write().patient_sex = header.get<char>(Sex_At);
    Set_If_Empty(ima.g3.write().comments[0], header.trimmed(Sequence_Name_At, 32));
}

void Set_MR(const Bytes& header, Image_MR_Info& mr) {
    mr.repetition_time = Real_At(header, TR_At);
    mr.echo_time = Real_At(header, TE_At);
    mr.imaging_frequency = Real_At(header, Frequency_At);
    mr.field_strength = Real_At(header, Field_Strength_At);
    Set_If_Empty(mr.receiving_coil, header.trimmed(Coil_At, 16));
    Set_If_Empty(mr.imaging_nucleus, header.trimmed(Nucleus_At, 4));
    const char echo = header.get<char>(Echo_Number_At);
    if (Is_Digit(echo)) mr.echo_number = static_cast<uint16_t>(echo - '0');
}

/// The texts shown around the image, which are the only place where a CT header has its exposure.
void Read_Annotations(Window_Handle context, const Bytes& header, Image_Header& ima) {
    Dump_Heading(context, " ---- VISION  text ----");
    for (int64_t at = Annotations_At; at < Annotations_End; ++at) {
        const std::string text = header.text(at, Annotations_End - at);
        const auto start = static_cast<unsigned>(at);
        at += std::ssize(text);
        if (text.empty() || at == Annotations_End) continue;  // the last one may lack its NUL

        Dump_Value(context, {}, String_Format(" %04x", start), "\"%s\"", text.c_str());
        if (ima.modality != Modality::CT) continue;
        for (const auto& [prefix, value] : CT_Annotations) {
            if (text.starts_with(prefix)) ima.g4.*value = To_Float(text.substr(prefix.size()));
        }
    }
    Dump_Heading(context, " ----------------------");
}

void Set_Dates_And_Times(const Bytes& header, Image_Header& ima) {
    const auto date = [&](Pelm_Date& target, int at) {
        Pelm_Date_Set(target, header.i32(at), header.i32(at + 4), header.i32(at + 8));
    };
    const auto time = [&](Pelm_Time& target, int at) {
        Pelm_Time_Set(target, header.i32(at), header.i32(at + 4), header.i32(at + 8));
    };
    date(ima.g1.study_date, Study_Date_At);
    time(ima.g1.study_time, Study_Time_At);
    date(ima.g1.acquisition_date, Acquisition_Date_At);
    time(ima.g1.acquisition_time, Acquisition_Time_At);
    date(ima.g1.image_date, Image_Date_At);
    time(ima.g1.image_time, Image_Time_At);
    date(ima.g3.write().birth_date, Birth_Date_At);
}

/// 0 when there is no such number. Rounding can leave the quotient a hair short, and a column less shears the image.
uint16_t Pixels_Across(float extent, float spacing) {
    constexpr double Tolerance = 0.001;
    if (spacing == 0) return 0;
    return Narrow<uint16_t>(double{extent} / spacing + Tolerance).value_or(0);
}

/// The matrix size of the header is one number, which does not describe a rectangular image.
void Set_Geometry(const Bytes& header, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    g1.position = Vect_At<double>(header, Centre_At);
    g1.image_extent.x = Real_At(header, FOV_X_At);
    g1.image_extent.y = Real_At(header, FOV_Y_At);
    g1.spacing.x = Real_At(header, Spacing_X_At);
    g1.spacing.y = Real_At(header, Spacing_Y_At);
    ima.x = Pixels_Across(g1.image_extent.x, g1.spacing.x);
    ima.y = Pixels_Across(g1.image_extent.y, g1.spacing.y);

    ima.image_flags |= Image_Flag::Directions_Given | Image_Flag::Trusted_Pixels;
    g1.orient_code = Orient_Code::Negate_YZ;
    g1.voxel_size.z = Real_At(header, Thickness_At);
    g1.direction_h = Vect_At<double>(header, Row_Direction_At);
    g1.direction_v = Vect_At<double>(header, Column_Direction_At);
    g1.direction_n = Vect_At<double>(header, Normal_At);
}

void Siemens_Vision_Read_Header_2(Window_Handle context, const Bytes& header, Image_Header& ima) {
    Set_If_Empty(ima.g4.model, header.trimmed(Model_At, 18));
    ima.modality = Contains(ima.g4.model, "SOMATOM") ? Modality::CT : Modality::MR;
    const std::string study = Study_From_Name(ima.name);
    Dump_Fields(context, header, study, ima.modality);

    Set_Patient(header, ima);
    if (ima.modality == Modality::MR) Set_MR(header, ima.g4.mr.write());
    Read_Annotations(context, header, ima);
    ima.g2.pix_plane = 1;
    Image_Set_Bits(ima, 16, 12, false);
    Set_Dates_And_Times(header, ima);
    if (!ima.name.empty()) ima.g1.study_ID = study;
    ima.g1.image_num = To_Int(header.text(Slice_Number_At, 6));
    ima.g1.series_num = To_Int(header.text(Series_Number_At, 6));
    Set_Geometry(header, ima);
    Dump_Rule(context);
}

}  // namespace

bool Siemens_Vision_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    Start_Record(ima, Modality::MR);
    ima.image_flags |= Position_Is_Centre;
    ima.g2.pix_swap = Byte_Order::Big;
    const auto header = Read_Fixed_Header(context, ima, Header_Size, Byte_Order::Big);
    if (!header) return false;
    Siemens_Vision_Read_Header_2(context, *header, ima);

    const int64_t size = Image_Frame_Pixels(ima) * (ima.g2.pix_store / 8);
    const int64_t room = int64_t{ima.file_size} - Header_Size;
    if (size > room) {
        return Report_Error(context, "End of File while reading: (%" PRId64 " /vs/ %" PRId64 ") (%s)", room, size,
                            ima.file_data.c_str());
    }
    return Image_Set_Offset(context, ima, ima.file_size - size);
}

namespace {

using enum Format_Code;

bool Is_Somatom_AR(const Detect_Subject& s) { return Head_Contains(s.head.from(280), "SOMATOM AR"); }

constexpr Format_Row Siemens_Vision_Rows[] = {
    {Siemens_Vision, Siemens_Vision_Read_Header, siemens::Refuse_Compressed_Native},
    {Siemens_Somatom_AR, Siemens_Vision_Read_Header, siemens::Refuse_Compressed_Native},
};

constexpr Signature Siemens_Vision_Signatures[] = {
    {Head::Text, Siemens_Somatom_AR, 96, "SIEMENS", Is_Somatom_AR},
    {Head::Text, Siemens_Vision, 96, "SIEMENS"},
};

}  // namespace

constexpr Format_Entry Siemens_Vision_Format = {Siemens_Vision_Rows, Siemens_Vision_Signatures};

}  // namespace pelm
