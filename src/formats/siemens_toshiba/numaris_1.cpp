#include "formats/siemens_toshiba/numaris_1.h"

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

constexpr int Header_Size = 4096;

// Directory.
constexpr int Entry_Count_At = 0;
constexpr int Entry_Words_At = 2;
constexpr int Record_Size_At = 4;
constexpr int Entries_At = 20;
constexpr int Pixel_Entry = 3;

// Installation section, counted from the end of its preamble.
constexpr int Installation_Preamble = 128;
constexpr int Columns_At = 10;
constexpr int Rows_At = 12;
constexpr int Depth_At = 24;
constexpr int Window_Width_At = 38;
constexpr int Window_Center_At = 40;
constexpr int Pixel_Min_At = 76;
constexpr int Pixel_Max_At = 78;
constexpr int Pixel_Mean_At = 80;
constexpr int Patient_Entry_At = 258;
constexpr int Posture_At = 260;
constexpr int Installation_Size = Installation_Preamble + 262;
constexpr int Feet_First = 1;

// Measurement section.
constexpr int Echoes_Per_Slice_At = 138;
constexpr int Averages_At = 140;
constexpr int Coil_At = 180;
constexpr int Echo_Number_At = 222;
constexpr int Slice_Number_At = 224;
constexpr int Plane_At = 228;
constexpr int Minutes_At = 472;
constexpr int TR_At = 476;
constexpr int TI_At = 480;
constexpr int Field_Strength_At = 756;
constexpr int Thickness_At = 772;
constexpr int Gap_At = 776;
constexpr int Echo_Times_At = 780;  // whatever their labels say
constexpr int Nucleus_At = 952;
constexpr int Table_Position_At = 1020;
constexpr int Measurement_Size = 1024;

/// For the codes from 1 on.
constexpr Scan_Type Planes[] = {Scan_Type::Coronal, Scan_Type::Sagittal, Scan_Type::Axial};

// Image-text section: the screen, line by line.
constexpr int Hospital_At = 15;
constexpr int Patient_Name_At = 40;
constexpr int Patient_ID_At = 80;
constexpr int Top_Letter_At = 99;
constexpr int Date_At = 120;
constexpr int Time_At = 160;
constexpr int Right_Letter_At = 236;
constexpr int Screen_Lines = 24;
constexpr int Image_Text_Size = 960;

constexpr Dump_Style Style{.label_width = -32};
constexpr Dump_Field Directory_Fields[] = {
    {Entry_Count_At, I16, "nb_entry"},
    {Entry_Words_At, I16, "sz_entry"},
    {Record_Size_At, I16, "sz_record"},
};
constexpr Dump_Field Display_Fields[] = {
    {0, I16, "Code for data"},
    {2, I16, "Version of image header"},
    {4, I16, "Number of CRT text (lines/col)", "x=%d y=%d"},
    {Columns_At, I16, "image matrix", "x=%d y=%d"},
    {Depth_At, I16, "bit depth of image"},
    {34, I16, "Window upper value"},
    {36, I16, "Window lower value"},
    {Window_Width_At, I16, "Window width"},
    {Window_Center_At, I16, "Window center"},
    {54, I16, "Pixels per 10cm"},
    {60, I16, "coordinate mag", "x=%d y=%d"},
    {64, I16, "size mag", "x=%d y=%d"},
    {68, I16, "scrolling", "x=%d y=%d"},
    {72, F32_VAX, "norm fact", "%f"},
};
constexpr Dump_Field Patient_Fields[] = {
    {126, I16, "archiving info"},
    {Patient_Entry_At, I16, "patient position 1"},
    {Posture_At, I16, "patient position 2"},
};
constexpr Dump_Field Measurement_Fields[] = {
    {0, I16, "id of measurement"},
    {2, I16, "gating mode"},
    {48, Text(60), "sequence filename"},
    {108, Text(8), "sequence originator"},
    {120, Text(8), "sequence mode"},
    {128, I32, "sequence availability", "%x"},
    {132, I16, "measurement type"},
    {Echoes_Per_Slice_At, I16, "no. of echos per slices"},
    {Averages_At, I16, "no. of averages"},
    {144, I16, "no. of offset vectors"},
    {150, I16, "no. of lines"},
    {152, I16, "no. of columns"},
    {158, I16, "calculation mode"},
    {160, I16, "no. of freq samples"},
    {164, I16, "no. of samples x"},
    {168, I32, "no. of samples y"},
    {172, I32, "no. of samples z"},
    {Coil_At, Text(16), "measured coil"},
    {196, Text(10), "filter"},
    {Echo_Number_At, I16, "no. of echos times"},
    {Slice_Number_At, I16, "no. of actual slice"},
    {226, I16, "total no. of slices"},
    {Plane_At, I16, "slices orienattion (1, 2 ou 3)"},
    {236, I16, "3D resol factor"},
    {378, F32_VAX, "Phase encoding grad. ampl.", "%f (mT/m)"},
    {382, F32_VAX, "readout grad. ampl.", "%f (mT/m)"},
    {386, F32_VAX, "selection grad. ampl.", "%f (mT/m)"},
    {402, F32_VAX, "3D partition thickness", "%f"},
    {440, F32_VAX, "NMR freq", "%f (Hz)"},
    {444, F32_VAX, "freq range", "%f (Hz)"},
    {448, I32, "measurement data (binary)", "%x"},
    {452, I32, "measurement time (binary)", "%x"},
    {456, I32, "sample interval", "%d (u sec)"},
    {Minutes_At, F32_VAX, "total meas. time", "%f (min)"},
    {TR_At, F32_VAX, "repetition time", "%f (s)"},
    {TI_At, F32_VAX, "inversion time", "%f (s)"},
    {744, F32_VAX, "gradient step (phasecoding)", "%f (mm)"},
    {748, F32_VAX, "gradient step (selection)", "%f (mm)"},
    {752, F32_VAX, "gradient step (readout)", "%f (mm)"},
    {Field_Strength_At, F32_VAX, "magnetic strenght", "%f (Tesla)"},
    {Thickness_At, F32_VAX, "slice thickness", "%f"},
    {Gap_At, F32_VAX, "slice gap", "%f"},
    {Echo_Times_At, F32_VAX, "slice dist. 1", "%f"},
    {784, F32_VAX, "slice dist. 2", "%f"},
    {788, F32_VAX, "slice dist. 3", "%f"},
    {792, F32_VAX, "slice dist. 4", "%f"},
    {796, F32_VAX, "slice dist. 5", "%f"},
    {800, F32_VAX, "slice dist. 6", "%f"},
    {804, F32_VAX, "slice dist. 7", "%f"},
    {944, I16, "actual number of meas."},
    {Nucleus_At, Text(8), "nucleus string"},
    {Table_Position_At, F32_VAX, "table pos", "%f"},
};

bool NUMARIS_1_Installation(Window_Handle context, const Bytes& section, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    const Bytes data = section.from(Installation_Preamble);
    Dump_Heading(context, "---- NUMARIS-1 data info ----");
    Dump_Table(context, data, Display_Fields, Style);
    Dump_Value(context, Style, "pix", "min=%d mean=%d max=%d", data.i16(Pixel_Min_At), data.i16(Pixel_Mean_At),
               data.i16(Pixel_Max_At));
    Dump_Table(context, data, Patient_Fields, Style);

    Set_Bits_From_Depth(ima, data.i16(Depth_At));
    if (ima.g2.window_width == 0) ima.g2.window_width = data.i16(Window_Width_At);
    if (ima.g2.window_center == 0) ima.g2.window_center = data.i16(Window_Center_At);
    ima.g2.image_min_stored = data.i16(Pixel_Min_At);
    ima.g2.image_max_stored = data.i16(Pixel_Max_At);
    const bool feet_first = data.i16(Patient_Entry_At) == Feet_First;
    ima.g3.write().patient_entry = feet_first ? Patient_Entry::Feet_First : Patient_Entry::Head_First;
    Set_Posture(ima, data.i16(Posture_At));
    return Image_Set_Size(context, ima, ima.x != 0 ? ima.x : data.i16(Columns_At),
                          ima.y != 0 ? ima.y : data.i16(Rows_At));
}

bool NUMARIS_1_Measurement(Window_Handle context, const Bytes& section, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Heading(context, "---- NUMARIS-1 measurement info ----");
    Dump_Table(context, section, Measurement_Fields, Style);

    Image_MR_Info& mr = ima.g4.mr.write();
    mr.phase_encoding_steps = Saturate<uint16_t>(section.i16(Echoes_Per_Slice_At));
    mr.averages = section.i16(Averages_At);
    mr.repetition_time = section.f32_vax(TR_At);
    mr.inversion_time = section.f32_vax(TI_At);
    mr.field_strength = section.f32_vax(Field_Strength_At);
    Set_If_Empty(mr.receiving_coil, section.trimmed(Coil_At, 16));
    Set_If_Empty(mr.imaging_nucleus, section.trimmed(Nucleus_At, 8));
    mr.echo_number = Saturate<uint16_t>(section.i16(Echo_Number_At));
    const int echo_time_at = Echo_Times_At + F32_VAX.size * (mr.echo_number - 1);
    if (mr.echo_number >= 1 && section.has(echo_time_at, F32_VAX.size)) mr.echo_time = section.f32_vax(echo_time_at);

    Set_From_Code(ima.scan_type, Planes, section.i16(Plane_At) - 1);
    ima.g4.scan_time = section.f32_vax(Minutes_At) * 60;
    ima.g1.image_num = section.i16(Slice_Number_At);
    ima.g1.voxel_size.z = section.f32_vax(Thickness_At);
    ima.g1.spacing.z = section.f32_vax(Gap_At) + ima.g1.voxel_size.z;
    ima.g1.position.z = section.f32_vax(Table_Position_At);
    return true;
}

bool NUMARIS_1_Image_Text(Window_Handle context, const Bytes& section, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Screen(context, "NUMARIS-1", section, Screen_Lines);

    Set_If_Empty(ima.g3.write().hospital_name, section.trimmed(Hospital_At, 25));
    Set_Name(ima.g3.write().patient_name, section, Patient_Name_At, 25);
    Set_If_Empty(ima.g3.write().patient_ID, section.trimmed(Patient_ID_At, 12));
    Pelm_Date_Set_Str(ima.g1.image_date, section.text(Date_At, 12), Date_Template);
    Pelm_Time_Set_Str(ima.g1.image_time, section.text(Time_At, 12), Time_Template);
    Set_Edge_Letters(ima, section.get<char>(Right_Letter_At), section.get<char>(Top_Letter_At));
    return true;
}

struct Section {
    int entry;
    const char* name;
    int size;
    bool (*decode)(Window_Handle, const Bytes&, Image_Header&);
};
constexpr Section Sections[] = {
    {0, "installation", Installation_Size, NUMARIS_1_Installation},
    {1, "measurement", Measurement_Size, NUMARIS_1_Measurement},
    {2, "image_text", Image_Text_Size, NUMARIS_1_Image_Text},
};

int64_t Entry_At(const Bytes& header, int entry) {
    return Entries_At + int64_t{2} * header.i16(Entry_Words_At) * entry;
}

/// Where an entry points; -1 when the entry itself is outside the header.
int32_t Entry_Offset(const Bytes& header, int entry) {
    const int64_t at = Entry_At(header, entry);
    return header.has(at, 2) ? header.i16(at) * header.i16(Record_Size_At) : -1;
}

int Section_Offset(const Bytes& header, const Section& section) {
    return static_cast<int16_t>(Entry_Offset(header, section.entry));
}

void Dump_Directory(Window_Handle context, const Bytes& header, const Image_Header& ima) {
    if (!Dump_Wanted()) return;
    Dump_Heading(context, "------ SIEMENS NUMARIS-1 Raw ------");
    Dump_Table(context, header, Directory_Fields, Style);
    for (const Section& section : Sections) {
        Dump_Value(context, Style, String_Format("offset_%s", section.name), "%d", Section_Offset(header, section));
    }
    Dump_Value(context, Style, "ima->ima_offset", "%d", ima.ima_offset);
    for (int i = 0; i < header.i16(Entry_Count_At) && header.has(Entry_At(header, i), 4); ++i) {
        const int64_t at = Entry_At(header, i);
        Dump_Value(context, Style, String_Format("Entry[%d]", i), "%04x %04x", header.u16(at), header.u16(at + 2));
    }
}

bool Siemens_NUMARIS_1_Read_Header_2(Window_Handle context, const Bytes& header, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    ima.ima_offset = Entry_Offset(header, Pixel_Entry);
    Dump_Directory(context, header, ima);
    for (const Section& section : Sections) {
        const int offset = Section_Offset(header, section);
        if (!header.has(offset, section.size)) {
            return Report_Error(context, "Part of the header (=%s) is out of bounds!", section.name);
        }
        if (!section.decode(context, header.from(offset), ima)) return false;
    }
    return true;
}

}  // namespace

bool Siemens_NUMARIS_1_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    Start_Record(ima, Modality::MR);
    Set_If_Empty(ima.g4.model, "MAGNETOM");
    ima.g2.pix_store = 16;
    ima.g2.pix_signed = false;
    ima.g2.pix_swap = Byte_Order::Little;  // unlike the header

    const auto header = Read_Fixed_Header(context, ima, Header_Size, Byte_Order::Big);
    return header && Siemens_NUMARIS_1_Read_Header_2(context, *header, ima) &&
           Require_Pixels_Behind(context, ima.ima_offset, Header_Size);
}

namespace {

using enum Format_Code;

constexpr Format_Row Siemens_NUMARIS_1_Rows[] = {
    {Siemens_NUMARIS_1, Siemens_NUMARIS_1_Read_Header, siemens::Refuse_Compressed_Native},
};

}  // namespace

constexpr Format_Entry Siemens_NUMARIS_1_Format = {Siemens_NUMARIS_1_Rows};

}  // namespace pelm
