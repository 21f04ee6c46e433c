#include "formats/siemens_toshiba/numaris_2.h"

#include <algorithm>

#include "formats/common/checks.h"
#include "formats/common/fields.h"
#include "formats/common/fixed_header.h"
#include "formats/common/tables.h"
#include "formats/siemens_toshiba/siemens_common.h"
#include "foundation/format.h"
#include "foundation/numbers.h"

namespace pelm {
namespace {

using namespace field;
using namespace siemens;

constexpr int Header_Size = 5632;

// Directory.
constexpr int Entry_Count_At = 0;
constexpr int Entry_Words_At = 2;
constexpr int Record_Size_At = 4;
constexpr int Entries_At = 8;
constexpr int Most_Entries = 10;
constexpr int Pixel_Entry = 3;
constexpr int First_Record = 5;  // the number of the record that the header starts with
constexpr int Usual_Record_Size = 512;

// Patient section.
constexpr int Patient_Name_At = 0;
constexpr int Patient_ID_At = 28;
constexpr int Birthday_At = 40;
constexpr int Sex_At = 52;
constexpr int Physician_At = 84;
constexpr int Study_Number_At = 112;
constexpr int Study_Name_At = 116;

// Image section.
constexpr int Columns_At = 138;
constexpr int Rows_At = 140;
constexpr int Depth_At = 148;
constexpr int Window_Width_At = 158;
constexpr int Window_Center_At = 160;
constexpr int Pixel_Min_At = 184;
constexpr int Pixel_Max_At = 186;
constexpr int View_Direction_At = 194;
constexpr int Patient_Entry_At = 196;
constexpr int Posture_At = 198;
constexpr int Flip_Left_Right_At = 204;
constexpr int Flip_Up_Down_At = 206;
constexpr int Head_First = -1;
constexpr int Feet_First = 1;

// Measurement section.
constexpr int Duration_At = 12;
constexpr int Weight_At = 16;
constexpr int Measurement_ID_At = 40;
constexpr int Mode_At = 44;
constexpr int TI_At = 264;
constexpr int TR_At = 268;
constexpr int Slice_Number_At = 364;
constexpr int Sagittal_At = 368;
constexpr int Coronal_At = 372;
constexpr int Transverse_At = 376;
constexpr int Thickness_At = 392;
constexpr int FOV_At = 400;
constexpr int Slice_Position_At = 404;
constexpr int Echoes_At = 512;
constexpr int TE_At = 520;
constexpr int Gating_At = 760;
constexpr int Field_Strength_At = 884;
constexpr int Nucleus_At = 980;
constexpr int Coil_At = 988;
constexpr int Coil_FOV_At = 1020;
constexpr int Amplitude_Filter_At = 1800;

// Image-text section.
constexpr int Top_Label_At = 391;
constexpr int Right_Label_At = 403;
constexpr int Model_At = 411;

struct Mode {
    int code;
    const char* sequence;
    const char* description;
};
constexpr Mode Modes[] = {
    {100, "SE", "Spin Echo"},
    {200, "IR", "Inversion Recovery"},
    {500, "FID", "Free Induction Decay"},
    {600, "SEM", "Spin Echo; Multi Echo; CPMG"},
    {800, "FW", "Lipid Separation"},
    {850, "MRA", "Angio Measurement"},
};

struct Model {
    std::string_view name;
    Modality modality;
};
constexpr Model Models[] = {{"MAGNETOM", Modality::MR}, {"SOMATOM", Modality::CT}};
constexpr size_t Model_Letters_Compared = 6;

constexpr Named_Code View_Directions[] = {{-1, "Caudal"}, {1, "Cranial"}};
constexpr Named_Code Patient_Entries[] = {{Head_First, "Head First"}, {Feet_First, "Feet First"}};
constexpr Named_Code Postures[] = {{1, "Supine"}, {2, "Prone"}, {3, "Right Lateral"}, {4, "Left Lateral"}};
constexpr Named_Code Amplitude_Filters[] = {{0, "No Filter"}, {1, "Symmetric"}, {2, "Asymmetric"}};
constexpr Named_Code Gating_Bits[] = {
    {1, "Breath Gated"},
    {2, "ECG Gated"},
    {4, "Breath Gate High"},
    {8, "Breath Gate Threshold Remote"},
};

/// Each code is the last of its range.
constexpr Named_Code Measurement_Ranges[] = {
    {19, "Test (service)"},
    {21, "Adjustments"},
    {22, "Adjustments: Standard ref. measurement"},
    {23, "Adjustments: Phase ref. measurement"},
    {24, "Adjustments: ADJ/FREquency"},
    {25, "Adjustments: ADJ/TRAnsmitter n.sel."},
    {26, "Adjustments: ADJ/TRAnsmitter sel."},
    {27, "Adjustments: ADJ/RECeiver"},
    {39, "Imaging"},
    {40, "Spectroscopy"},
    {41, "Spectroscopy: CSI sequence"},
    {49, "Spectroscopy"},
};

constexpr Dump_Style Style{.label_width = -26};
constexpr Dump_Field Directory_Fields[] = {
    {Entry_Count_At, I16, "nb_entry"},
    {Entry_Words_At, U16, "sz_entry"},
    {Record_Size_At, I16, "sz_record"},
};
constexpr Dump_Field Installation_Fields[] = {
    {0, Text(4), "installation"}, {4, Text(20), "installation"}, {16, Text(8), "Soft version"},
    {24, Text(8), "Soft Level"},  {32, Text(32), "Serial num"},
};
constexpr Dump_Field Patient_Fields[] = {
    {Patient_Name_At, Text(26), "Name"},
    {Patient_ID_At, Text(12), "ID"},
    {Birthday_At, Text(10), "Birthday"},
    {Sex_At, Text(2), "Sex"},
    {56, Text(26), "Maiden name"},
    {Physician_At, Text(26), "Physician"},
    {Study_Number_At, I32, "Study Num", "%x"},
    {Study_Name_At, Text(8), "Study Name"},
};
constexpr Dump_Field Image_Fields[] = {
    {8, I32, "image mask", "%x"},
    {128, I16, "image code"},
    {Columns_At, I16, "matrix X"},
    {Rows_At, I16, "matrix Y"},
    {Depth_At, I16, "nb bits/pix"},
    {154, I16, "Window upper value"},
    {156, I16, "Window lower value"},
    {Window_Width_At, I16, "Window width"},
    {Window_Center_At, I16, "Window center"},
    {172, I16, "Magnified Area X pos"},
    {174, I16, "Magnified Area Y pos"},
    {176, I16, "Magnified Area X dim"},
    {178, I16, "Magnified Area Y dim"},
    {Pixel_Min_At, I16, "Min Pixel Value"},
    {Pixel_Max_At, I16, "Max Pixel Value"},
    {View_Direction_At, I16, "View Direction"},
    {Patient_Entry_At, I16, "Patient Position 1"},
    {Posture_At, I16, "Patient Position 2"},
    {Flip_Left_Right_At, I16, "Image Flip left/right"},
    {Flip_Up_Down_At, I16, "Image Flip up/down"},
    {208, I16, "Image Rotation", "%d (degrees)"},
};
constexpr Dump_Field Measurement_Fields[] = {
    {Duration_At, F32_VAX, "measur. time", "%.2f (sec)"},
    {Weight_At, F32_VAX, "patient weight", "%.2f"},
    {Measurement_ID_At, I32, "measur Id"},
    {Mode_At, I32, "measur mode"},
    {64, I32, "# fourier lines"},
    {100, Text(64), "seq. name"},
    {164, Text(8), "seq. orig"},
    {172, Text(8), "seq. mode"},
    {188, I32, "seq. code 1", "%x"},
    {192, I32, "seq. code 2", "%x"},
    {TI_At, F32_VAX, "Inversion Time", "%.2f (msec)"},
    {TR_At, F32_VAX, "Repetition Time", "%.2f (msec)"},
    {272, F32_VAX, "Second Echo TR", "%.2f"},
    {276, I32, "Num. Acquisition"},
    {284, I32, "Flip Angle", "%d (deg)"},
    {328, I32, "Num. of Echos"},
    {360, I32, "tot num of slices"},
    {Slice_Number_At, I32, "actual slice num"},
    {Sagittal_At, F32_VAX, "slice pos sagittal", "%.2f (mm)"},
    {Coronal_At, F32_VAX, "slice pos coronal", "%.2f (mm)"},
    {Transverse_At, F32_VAX, "slice pos transvers", "%.2f (mm)"},
    {380, F32_VAX, "slice normal sag.", "%.2f"},
    {384, F32_VAX, "slice normal cor.", "%.2f"},
    {388, F32_VAX, "slice normal tran.", "%.2f"},
    {Thickness_At, F32_VAX, "slice thickness", "%.2f (mm)"},
    {FOV_At, F32_VAX, "Fiel Of View", "%.2f (mm)"},
    {Slice_Position_At, F32_VAX, "slice posit", "%.2f (mm)"},
    {408, F32_VAX, "slice gap", "%.2f"},
    {424, I32, "num satur. pulses"},
    {428, F32_VAX, "FOV Horiz", "%.2f (mm)"},
    {432, F32_VAX, "FOV Vertical", "%.2f (mm)"},
    {440, F32_VAX, "slice delay time", "%.2f (msec)"},
    {Echoes_At, I32, "tot num. of echoes"},
    {TE_At, F32_VAX, "echo time", "%.2f (msec)"},
    {Gating_At, I32, "Gating Mode"},
    {764, I32, "ECG delay time"},
    {768, F32_VAX, "Num. ECG trigger pulse", "%.2f"},
    {772, I32, "Breath Gate Thresh."},
    {776, I32, "Num of Measur. Phases"},
    {Field_Strength_At, F32_VAX, "Magnetic Field Strenght", "%.2f (Tesla)"},
    {888, F32_VAX, "Max. Voltage of ADC", "%.2f (V)"},
    {Nucleus_At, Text(8), "Nucleus String"},
    {Coil_At, Text(32), "Coil String"},
    {Coil_FOV_At, F32_VAX, "Coil FOV", "%.2f (mm)"},
    {1080, F32_VAX, "Demodulator Gain", "%.2f (db)"},
    {1084, F32_VAX, "Preamplifier Gain", "%.2f (db)"},
    {1088, F32_VAX, "Intermediate Gain", "%.2f (db)"},
    {1092, F32_VAX, "Cable Attenuation", "%.2f (db)"},
    {1096, F32_VAX, "Reciever Total Gain", "%.2f (db)"},
    {1100, I32, "Low pass Filter Freq.", "%d (Hz)"},
    {1104, F32_VAX, "Actual image scale fact", "%.2f"},
    {1264, Text(16), "image filter"},
    {Amplitude_Filter_At, I32, "Amplitude filter"},
};

/// Each code is the offset of the first field under the heading.
constexpr Named_Code Measurement_Headings[] = {
    {Duration_At, "Administration Parameters"},
    {Measurement_ID_At, "Sequence File Parameters"},
    {TI_At, "Sequence/Change Physical Parameters"},
    {328, "Phase Correction Measur. & Calc."},
    {360, "Slice Parameters"},
    {Echoes_At, "Echo Parameters"},
    {Gating_At, "Physiological Measurement"},
    {Field_Strength_At, "Hardware Parameters"},
    {Nucleus_At, "Nucleus and Coil Parameters"},
    {1080, "Adjust Parameters: Receiver Channel"},
    {Amplitude_Filter_At, "Segmented K-Space Parameters"},
};

struct Screen_Line {
    int left_at;
    int left_width;
    int right_at = 0;
    int right_width = 0;
};
constexpr Screen_Line Screen_Lines[] = {
    {2, 14, 20, 11},
    {35, 33},
    {68, 33},
    {101, 33},
    {135, 33},
    {168, 33},
    {192, 33},
    {233, 11, 288, 11},
    {244, 11, 299, 11},
    {255, 11, 310, 11},
    {266, 11, 321, 11},
    {277, 11, 332, 11},
    {Model_At, 9, 420, 6},
    {426, 25},
};
constexpr Dump_Field Label_Fields[] = {
    {Top_Label_At, Text(4), "label top:"},
    {Right_Label_At, Text(4), "label right:"},
};

// A section may run past the end of the header. The fields out there are absent, which is no reason to refuse a file.

template <class T>
std::optional<T> Number_At(const Bytes& section, int64_t at) {
    return section.has(at, sizeof(T)) ? std::optional(section.get<T>(at)) : std::nullopt;
}

std::string Text_At(const Bytes& section, int at, int width) {
    return section.has(at, width) ? section.trimmed(at, width) : std::string();
}

template <class T, class Target>
void Take(Target& target, const Bytes& section, int at) {
    if (section.has(at, sizeof(T))) target = section.get<T>(at);
}

void Take_Real(float& target, const Bytes& section, int at) {
    if (section.has(at, F32_VAX.size)) target = section.f32_vax(at);
}

const Mode* Mode_Of(const Bytes& section) {
    return Find_Row(Modes, Number_At<int32_t>(section, Mode_At).value_or(0), &Mode::code);
}

using Field_Dumper = void (*)(Window_Handle, const Bytes& section, const Dump_Field& field);

void Dump_Plain_Field(Window_Handle context, const Bytes& section, const Dump_Field& field) {
    Dump_Table(context, section, {&field, 1}, Style);
}

void Dump_Image_Field(Window_Handle context, const Bytes& section, const Dump_Field& field) {
    const int code = section.i16(field.offset);
    const auto line = [&](const char* text) { Dump_Value(context, Style, field.label, "%s", text); };
    switch (field.offset) {
        case View_Direction_At: return line(Code_Name(View_Directions, code, "Invalid"));
        case Patient_Entry_At: return line(Code_Name(Patient_Entries, code, "Invalid"));
        case Posture_At: return line(Code_Name(Postures, code, "Invalid"));
        case Flip_Left_Right_At:
        case Flip_Up_Down_At: return line(code != 0 ? "Yes" : "No");
        default: return Dump_Plain_Field(context, section, field);
    }
}

void Dump_Measurement_Field(Window_Handle context, const Bytes& section, const Dump_Field& field) {
    if (const char* heading = Code_Name(Measurement_Headings, field.offset, nullptr)) {
        Dump_Heading(context, String_Format("---- %s ----", heading));
    }
    const int32_t code = section.i32(field.offset);
    const auto line = [&](const char* text) { Dump_Value(context, Style, field.label, "%s", text); };
    switch (field.offset) {
        case Measurement_ID_At: {
            const Named_Code* range = std::ranges::lower_bound(Measurement_Ranges, code, {}, &Named_Code::code);
            if (range != std::end(Measurement_Ranges)) line(range->name);
            return;
        }
        case Mode_At:
            if (const Mode* mode = Mode_Of(section)) {
                Dump_Value(context, Style, field.label, "%s (%s)", mode->sequence, mode->description);
            }
            return;
        case Gating_At:
            for (const auto& [bit, name] : Gating_Bits) {
                if ((code & bit) != 0) line(name);
            }
            return;
        case Amplitude_Filter_At: return line(Code_Name(Amplitude_Filters, code, "Invalid"));
        default: return Dump_Plain_Field(context, section, field);
    }
}

void Dump_Section(Window_Handle context, const char* name, const Bytes& section, std::span<const Dump_Field> fields,
                  Field_Dumper dump = Dump_Plain_Field) {
    if (!Dump_Wanted()) return;
    Dump_Heading(context, String_Format("---- NUMARIS-2 %s information ----", name));
    for (const Dump_Field& field : fields) {
        if (section.has(field.offset, field.type.size)) dump(context, section, field);
    }
}

/// The console's escape sequences, "[" and two bytes, become markup.
std::string Screen_Text(const Bytes& section, int at, int width) {
    std::string text = Text_At(section, at, width);
    for (size_t i = text.find('['); i != std::string::npos; i = text.find('[', i)) {
        text.replace(i, 3, text[i + 1] == '\7' ? MARK_WHITE : MARK_BLACK);
    }
    return text;
}

void Dump_Image_Text(Window_Handle context, const Bytes& section) {
    if (!Dump_Wanted()) return;
    Dump_Box_Top(context, "NUMARIS-2");
    for (const Screen_Line& line : Screen_Lines) {
        const std::string left = Screen_Text(section, line.left_at, line.left_width);
        const std::string right = Screen_Text(section, line.right_at, line.right_width);
        Dump_Box_Line(context, String_Format("%-*s%*s", Screen_Width - line.right_width, left.c_str(), line.right_width,
                                             right.c_str()));
    }
    Dump_Box_Bottom(context);
    Dump_Table(context, section, Label_Fields, Style);
}

bool NUMARIS_2_Installation(Window_Handle context, const Bytes& section, Image_Header&) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Section(context, "Installation", section, Installation_Fields);
    return true;
}

bool NUMARIS_2_Patient(Window_Handle context, const Bytes& section, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Section(context, "Patient", section, Patient_Fields);

    Make_Pelm_Name_From_Field(ima.g3.write().patient_name, 26, Text_At(section, Patient_Name_At, 26));
    Set_If_Empty(ima.g3.write().patient_ID, Text_At(section, Patient_ID_At, 12));
    Pelm_Date_Set_Str(ima.g3.write().birth_date, Text_At(section, Birthday_At, 10), "yyyy-mm-dd");
    Take<char>(ima.g3.write().patient_sex, section, Sex_At);
    Make_Pelm_Name_From_Field(ima.g3.write().physician_name, 26, Text_At(section, Physician_At, 26));
    Take<int32_t>(ima.g1.study_num, section, Study_Number_At);
    Set_If_Empty(ima.g1.study_comment, Text_At(section, Study_Name_At, 8));
    return true;
}

bool NUMARIS_2_Image(Window_Handle context, const Bytes& section, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Section(context, "Image", section, Image_Fields, Dump_Image_Field);

    if (const auto depth = Number_At<int16_t>(section, Depth_At)) Set_Bits_From_Depth(ima, *depth);
    if (ima.g2.window_width == 0) Take<int16_t>(ima.g2.window_width, section, Window_Width_At);
    if (ima.g2.window_center == 0) Take<int16_t>(ima.g2.window_center, section, Window_Center_At);
    Take<int16_t>(ima.g2.image_min_stored, section, Pixel_Min_At);
    Take<int16_t>(ima.g2.image_max_stored, section, Pixel_Max_At);

    const auto number = [&](int at) { return Number_At<int16_t>(section, at).value_or(0); };
    if (number(Patient_Entry_At) == Head_First) ima.g3.write().patient_entry = Patient_Entry::Head_First;
    if (number(Patient_Entry_At) == Feet_First) ima.g3.write().patient_entry = Patient_Entry::Feet_First;
    Set_Posture(ima, number(Posture_At));
    return Image_Set_Size(context, ima, ima.x != 0 ? ima.x : number(Columns_At), ima.y != 0 ? ima.y : number(Rows_At));
}

bool NUMARIS_2_Measurement(Window_Handle context, const Bytes& section, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Section(context, "Measurement", section, Measurement_Fields, Dump_Measurement_Field);

    Take_Real(ima.g4.scan_time, section, Duration_At);
    Take_Real(ima.g3.write().patient_weight, section, Weight_At);
    if (const Mode* mode = Mode_Of(section)) Set_If_Empty(ima.g4.scanning_sequence, mode->sequence);

    Image_Group_Study& g1 = ima.g1;
    if (g1.image_num == 0) Take<int32_t>(g1.image_num, section, Slice_Number_At);
    Take_Real(g1.position.z, section, Sagittal_At);
    Take_Real(g1.position.y, section, Coronal_At);
    Take_Real(g1.position.x, section, Transverse_At);
    Take_Real(g1.voxel_size.z, section, Thickness_At);
    if (!Is_Set(g1.image_extent.x)) Take_Real(g1.image_extent.x, section, FOV_At);
    if (!Is_Set(g1.image_extent.y)) Take_Real(g1.image_extent.y, section, FOV_At);
    Take_Real(ima.g4.table_position, section, Slice_Position_At);
    Take_Real(ima.g4.recon_diameter, section, section.has(Coil_FOV_At, F32_VAX.size) ? Coil_FOV_At : FOV_At);

    Image_MR_Info& mr = ima.g4.mr.write();
    Take_Real(mr.inversion_time, section, TI_At);
    Take_Real(mr.repetition_time, section, TR_At);
    Take_Real(mr.echo_time, section, TE_At);
    Take_Real(mr.field_strength, section, Field_Strength_At);
    Take<uint16_t>(mr.echo_train_length, section, Echoes_At);
    Set_If_Empty(mr.imaging_nucleus, Text_At(section, Nucleus_At, 8));
    Set_If_Empty(mr.receiving_coil, Text_At(section, Coil_At, 32));
    return true;
}

bool NUMARIS_2_Image_Text(Window_Handle context, const Bytes& section, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Image_Text(context, section);

    const auto letter = [&](int label_at) { return Number_At<char>(section, label_at + 1).value_or('\0'); };
    Set_Edge_Letters(ima, letter(Right_Label_At), letter(Top_Label_At));
    for (const Model& model : Models) {
        if (!section.matches(Model_At, model.name.substr(0, Model_Letters_Compared))) continue;
        ima.modality = model.modality;
        Set_If_Empty(ima.g4.model, model.name);
    }
    return true;
}

struct Section {
    int entry;
    const char* name;
    const char* dump_label;
    bool (*decode)(Window_Handle, const Bytes&, Image_Header&);
};
constexpr Section Sections[] = {
    {0, "Instalation", "offset_installation", NUMARIS_2_Installation},
    {9, "Patient", "offset_patient", NUMARIS_2_Patient},
    {10, "Image", "offset_image", NUMARIS_2_Image},
    {1, "Measurement", "offset_measurement", NUMARIS_2_Measurement},
    {2, "Image Text", "offset_image_text", NUMARIS_2_Image_Text},
};

class Directory {
public:
    /// Some headers state a record size that would put their sections outside them; half of it, or less, is meant.
    explicit Directory(const Bytes& header) : header_(header), record_size_(header.i16(Record_Size_At)) {
        const auto is_too_far = [this](const Section& section) { return Offset(section.entry) > Header_Size; };
        while (record_size_ > Usual_Record_Size && std::ranges::any_of(Sections, is_too_far)) record_size_ /= 2;
    }

    int64_t Entry_At(int entry) const { return Entries_At + int64_t{2} * header_.u16(Entry_Words_At) * entry; }

    /// Where an entry points; -1 when the entry itself is outside the header.
    int32_t Offset(int entry) const {
        const auto record = Number_At<int16_t>(header_, Entry_At(entry));
        return record ? (*record - First_Record) * record_size_ : -1;
    }

    int Offset(const Section& section) const { return static_cast<int16_t>(Offset(section.entry)); }

private:
    Bytes header_;
    int record_size_;
};

void Dump_Directory(Window_Handle context, const Bytes& header, const Directory& directory) {
    if (!Dump_Wanted()) return;
    Dump_Heading(context, "------ SIEMENS NUMARIS-2 Raw ------");
    Dump_Table(context, header, Directory_Fields, Style);
    for (const Section& section : Sections) {
        Dump_Value(context, Style, section.dump_label, "%d", directory.Offset(section));
    }
    Dump_Value(context, Style, "ima->ima_offset", "%d", directory.Offset(Pixel_Entry));
    for (int i = 0; i < header.i16(Entry_Count_At) && header.has(directory.Entry_At(i), 4); ++i) {
        const int64_t at = directory.Entry_At(i);
        Dump_Value(context, Style, String_Format("Entry[%d]", i), "%04x %04x", header.u16(at), header.u16(at + 2));
    }
    Dump_Heading(context, "---- Original NUMARIS-2 Header ----");
}

}  // namespace

bool Siemens_NUMARIS_2_Read_Header_2(Window_Handle context, const Bytes& bytes, Image_Header& ima) {
    Error_Fct(context, Level::Report, "in Siemens_NUMARIS_2_Read_Header_2(SWAB=%04x)", To_Number(ima.NEMA_transfert));
    Trace_Entry(context, Level::Trace_4);
    const Bytes header = bytes.with_order(Byte_Order::Little);
    if (header.size() < Entries_At || header.i16(Entry_Count_At) > Most_Entries) return false;

    const Directory directory(header);
    ima.ima_offset = directory.Offset(Pixel_Entry);
    Dump_Directory(context, header, directory);
    for (const Section& section : Sections) {
        const int offset = directory.Offset(section);
        if (offset > Header_Size || !header.has(offset, 1)) {
            Report_Error(context, "Part of the header (=%s) is out of bounds!", section.name);
        } else if (!section.decode(context, header.from(offset), ima)) {
            return false;
        }
    }
    return true;
}

bool Siemens_NUMARIS_2_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    Start_Record(ima, Modality::None);
    ima.g2.pix_store = 16;
    ima.g2.pix_signed = false;
    ima.g2.pix_swap = Byte_Order::Little;

    const auto header = Read_Fixed_Header(context, ima, Header_Size, Byte_Order::Little);
    if (!header) return false;
    if (Siemens_NUMARIS_2_Read_Header_2(context, *header, ima)) {
        return Require_Pixels_Behind(context, ima.ima_offset, Header_Size);
    }

    // The decoder keeps quiet about this, since a DICOM file that carries such a header still opens.
    if (const int entries = header->i16(Entry_Count_At); entries > Most_Entries) {
        Report_Error(context, "Invalid number of directory entries (" MARK_BLUE "%d" MARK_BLACK ")", entries);
    }
    return false;
}

namespace {

using enum Format_Code;

constexpr Format_Row Siemens_NUMARIS_2_Rows[] = {
    {Siemens_NUMARIS_2, Siemens_NUMARIS_2_Read_Header, siemens::Refuse_Compressed_Native},
};

}  // namespace

constexpr Format_Entry Siemens_NUMARIS_2_Format = {Siemens_NUMARIS_2_Rows};

}  // namespace pelm
