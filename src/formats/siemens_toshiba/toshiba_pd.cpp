#include "formats/siemens_toshiba/toshiba_pd.h"

#include "formats/common/companion.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "formats/common/text_header.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/strings.h"
#include "image/header_copy.h"

namespace pelm {
namespace {

using namespace field;

constexpr int Block_Size = 512;
constexpr int Name_Size = 36;
constexpr int Date_Size = 9;
constexpr int Time_Size = 8;
constexpr auto Date_Template = "dd-ccc-yy";
constexpr auto Time_Template = "hh:mm:ss";

// The study block.
constexpr int Study_ID_At = 0;
constexpr int Patient_Name_At = 14;
constexpr int Description_At = 50;
constexpr int Hospital_At = 86;
constexpr int Series_Count_At = 206;
constexpr int Series_Blocks_At = 208;
constexpr int Sex_At = 408;
constexpr int Series_Numbers_At = 410;
constexpr int Most_Series = Block_Size - Series_Numbers_At;

// A series block.
constexpr int Date_At = 2;
constexpr int Physician_At = 48;
constexpr int Operator_At = 84;
constexpr int Columns_At = 250;
constexpr int Rows_At = 252;
constexpr int Orientation_At = 256;
constexpr int Image_Count_At = 314;
constexpr int Image_Blocks_At = 316;
constexpr int Most_Images = (Block_Size - Image_Blocks_At) / 2;

// An image block.
constexpr int Image_Number_At = 0;
constexpr int Time_At = 2;
constexpr int Voxel_Size_At = 148;
constexpr int Position_At = 180;

// A pilot file.
constexpr int Pilot_Header_Size = 32;
constexpr int Pilot_Time_At = 8;
constexpr int Pilot_Date_At = 16;
constexpr int Pilot_Pixels_At = 512;
constexpr uint16_t Pilot_Width = 512;

constexpr int Series_Files = 5;
constexpr int Pilot_Files = 9;
constexpr int Most_Lines = 18;
constexpr size_t Longest_Line = 259;

struct Orientation {
    std::string_view key;
    Scan_Type scan_type;
    Direction_Code left;
    Direction_Code top;
};
using enum Direction_Code;
constexpr Orientation Orientations[] = {
    {"XYZ", Scan_Type::Axial, From_Right, From_Anterior},   {"YXZ", Scan_Type::Axial, From_Anterior, From_Right},
    {"XZY", Scan_Type::Coronal, From_Right, From_Head},     {"ZXY", Scan_Type::Coronal, From_Right, From_Head},
    {"YZX", Scan_Type::Sagittal, From_Anterior, From_Head}, {"ZYX", Scan_Type::Sagittal, From_Anterior, From_Head},
};

constexpr Dump_Style Style{.before_label = MARK_BLACK, .before_value = MARK_BLUE};
constexpr Dump_Field Study_Fields[] = {
    {Study_ID_At, Text(Patient_Name_At), " study ID:         "},
    {Patient_Name_At, Text(Name_Size), " Patient Name:     ", "%-36.36ss"},
    {Description_At, Text(Name_Size), "Study description:     ", "%-36.36s"},
    {Hospital_At, Text(Series_Count_At - Hospital_At), " Hospital:         "},
    {Sex_At, Text(1), " Patient Sex:      "},
    {Series_Count_At, U16, "    This file has ", "%d series"},
};
constexpr Dump_Field Series_Fields[] = {
    {0, U16, "Series block:             "},
    {Date_At, Text(Date_Size), "Date:                     "},
    {Physician_At, Text(Name_Size), "Refering doctor?:         ", "%-36.36s"},
    {Operator_At, Text(Name_Size), "operator?:                ", "%-36.36s"},
    {208, U16, "-   ? (0x0D0):   ", "%d %d"},
    {212, Text(38), "-   ? (0x0D4):   "},
    {Columns_At, U16, "-   res ? (0x0FA):   ", "%dx%d %d"},
    {Orientation_At, Text(22), "-   orientation (0x100): "},
    {278, U16, "-   ? (0x116):   ", "%d %d %d %d"},
    {310, U16, "-   ? (0x136):   ", "%d %d"},
    {466, Text(6), "-   ? (0x1D2):   "},
    {472, U16, "-   ? (0x1D8):   ", "%d %d %d %d"},
    {484, U16, "-   ? (0x1E4):   "},
    {490, Text(10), "-   ? (0x1EA):   "},
    {500, U16, "-   ? (0x1F4):   ", "%d %d %d %d %d"},
    {Image_Count_At, U16, "    This series has ", "%d images"},
};
constexpr Dump_Field Image_Fields[] = {
    {130, F32_VAX, "-   ? (0x082): ", "%8.4f"},
    {138, U16, "-   ? (0x08A): ", "%d %d (?)"},
    {144, U16, "-   ? (0x090): ", "%d (Encoding) %d (PE/SE)"},
    {Voxel_Size_At, F32_VAX, "-   Pixel size: ", "%8.4f %8.4f %8.4f"},
    {160, F32_VAX, "-   Voxel size: ", "%8.4f (RO) %8.4f (PE) %8.4f (SS)"},
    {Position_At, F32_VAX, "-   Pos: ", "%8.4f (X)  %8.4f (Y)"},
    {188, F32_VAX, "-   ? (0x0BC): ", "%8.4f"},
    {194, F32_VAX, "-   ? (0x0C2): ", "%8.4f"},
    {198, U8, "-   ? (0x0C6): "},
    {200, Text(84), "-   ? (0x0C8): "},
    {284, I16, "-   ? (0x11C): ", "%d %d %d %d %d %d %d %d"},
    {300, I16, "-   ? (0x12C): ", "%d %d %d %d %d %d %d %d"},
    {328, U8, "-   ? (0x148): ", "%02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X"},
    {340, U8, "-   ? (0x154): ", "%02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X"},
    {344, F32_VAX, "-   ? (0x158): ", "%8.4f"},
};

struct Companion {
    std::string path;
    std::string extension;  ///< with its version
};

/// The series header or pilot of that number, which may still carry the version of the system that wrote it.
std::optional<Companion> Find_Companion(const Image_Header& ima, char letter, int number) {
    for (const char* version : {"", ";2", ";3"}) {
        const std::string extension = String_Format("%c%02d%s", letter, number, version);
        if (const auto path = File_Find(ima.path + ima.name + '.' + extension)) return Companion{*path, extension};
    }
    return std::nullopt;
}

void Warn_About_File(Window_Handle context, const char* text, const std::string& path) {
    Error_Fct(context, Warning_Level, MARK_BOLD MARK_YELLOW "WARINIG:" MARK_BLACK " %s " MARK_BLUE "%s", text,
              path.c_str());
}

std::optional<Bytes> Read_Block(Input& input, int64_t number) { return input.Read_At(number * Block_Size, Block_Size); }

std::string Text_To_End(const Bytes& block, int at) { return block.text(at, block.size() - at); }

/// The word after the maker's name.
std::string_view Model_In(std::string_view line) {
    constexpr std::string_view Maker = "TOSHIBA";
    const size_t at = line.find(Maker);
    if (at == std::string_view::npos || at + Maker.size() == line.size()) return {};
    line.remove_prefix(at + Maker.size() + 1);
    return line.substr(0, line.find(' '));
}

void Toshiba_PD_Read_Series_File(Window_Handle context, Input& input, Image_Header& ima) {
    Image_Group_Patient& g3 = ima.g3;
    Line_Reader lines(input, {.longest = Longest_Line});
    while (lines.Number() < Most_Lines) {
        const auto line = lines.Next();
        if (!line) break;
        Error_Fct(context, Header_Dump_Level, "%s", line->c_str());
        if (lines.Number() == 1) Set_If_Empty(ima.g4.model, Model_In(*line));
        if (Contains(*line, "Head First")) g3.patient_entry = Patient_Entry::Head_First;
        if (Contains(*line, "Feet First")) g3.patient_entry = Patient_Entry::Feet_First;
        if (Contains(*line, "Supine")) g3.patient_position = Patient_Position::Supine;
        if (Contains(*line, "Prone")) g3.patient_position = Patient_Position::Prone;
    }
    if (g3.patient_entry == Patient_Entry::Unknown || g3.patient_position == Patient_Position::Unknown) {
        Warn_About_File(context, "Undefine patinet orientation in", input.Name());
        Error_Fct(context, Warning_Level, MARK_BOLD " Please contact Pelmarinth for assistance");
    }
}

bool Read_Series_Files(Window_Handle context, Image_Header& ima) {
    for (int number = 0; number < Series_Files; ++number) {
        const auto file = Find_Companion(ima, 'S', number);
        if (!file) continue;
        auto input = Image_File_Open(context, file->path);
        if (!input) return false;
        Image_List_File_Add(ima, file->path);
        Dump_Heading(context, "----- ----- Toshiba \"" + file->extension + "\" Header ----- -----");
        Toshiba_PD_Read_Series_File(context, *input, ima);
    }
    return true;
}

/// Whether the block describes an image.
bool Toshiba_PD_Read_Image_Block(Window_Handle context, const Bytes& block, Image_Header& ima) {
    if (!block.matches(Time_At + 2, ":")) return false;
    const std::string time = block.text(Time_At, Time_Size);
    Error_Fct(context, Header_Dump_Level, "==== %2d ===== %s", block.u16(Image_Number_At), time.c_str());
    Dump_Table(context, block, Image_Fields, Style);

    Image_Group_Study& g1 = ima.g1;
    Pelm_Time_Set_Str(g1.series_time, time, Time_Template);
    Pelm_Time_Set_Str(g1.image_time, time, Time_Template);
    for (int axis = 0; axis < 3; ++axis) g1.voxel_size[axis] = block.f32_vax(Voxel_Size_At + 4 * axis);

    const float position = -block.f32_vax(Position_At);
    if (ima.scan_type == Scan_Type::Sagittal) g1.position.x = position;
    if (ima.scan_type == Scan_Type::Coronal) g1.position.y = position;
    if (ima.scan_type == Scan_Type::Axial) g1.position.z = position;
    return true;
}

bool Toshiba_PD_Read_Series_Block(Window_Handle context, Input& input, const Bytes& block, Image_Header& ima) {
    Dump_Table(context, block, Series_Fields, Style);
    for (Pelm_Date* date : {&ima.g1.study_date, &ima.g1.series_date, &ima.g1.image_date}) {
        Pelm_Date_Set_Str(*date, block.text(Date_At, Date_Size), Date_Template);
    }
    Set_Name(ima.g3.physician_name, block, Physician_At, Name_Size);
    Set_Name(ima.g3.operator_name, block, Operator_At, Name_Size);
    ima.x = block.u16(Columns_At);
    ima.y = block.u16(Rows_At);
    ima.z = block.u16(Image_Count_At);
    if (const Orientation* orientation = Find_Keyword(Orientations, block.text(Orientation_At, 3))) {
        ima.scan_type = orientation->scan_type;
        ima.g1.slice_org_horiz = orientation->left;
        ima.g1.slice_org_vert = orientation->top;
        ima.image_flags |= Image_Flag::Direction_H_Given;
    }

    if (ima.z > Most_Images) {
        return Report_Error(context, "Invalid number of images (" MARK_BLUE "%d" MARK_BLACK ")", ima.z);
    }
    // Each image block places its own image; the series lies where its first one does.
    std::vector<Vect> positions;
    for (int i = 0; i < ima.z; ++i) {
        const auto image = Read_Block(input, block.u16(Image_Blocks_At + 2 * i));
        if (!image) return false;
        if (Toshiba_PD_Read_Image_Block(context, *image, ima)) positions.push_back(ima.g1.position);
    }
    if (!positions.empty()) ima.g1.position = positions.front();
    if (ima.z > 1 && std::ssize(positions) == ima.z) ima.g1.org_vect = std::move(positions);
    return true;
}

void Read_Study_Block(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Dump_Table(context, block, Study_Fields, Style);
    ima.modality = Modality::MR;
    ima.g2.pix_store = 16;
    ima.image_flags = Position_Is_Centre;
    Set_If_Empty(ima.g4.manufacturer, "Toshiba");
    Set_If_Empty(ima.g1.study_ID, Text_To_End(block, Study_ID_At));
    Set_Name(ima.g3.patient_name, block, Patient_Name_At, Name_Size);
    Set_If_Empty(ima.g1.study_comment, block.trimmed(Description_At, Name_Size));
    Set_If_Empty(ima.g3.hospital_name, Text_To_End(block, Hospital_At));
    ima.g3.patient_sex = block.get<char>(Sex_At);
}

/// Appends a copy of `study` for each series whose pixels are there.
bool Toshiba_PD_Read_PD_File(Window_Handle context, Input& input, Image_Header& study, Header_List& records) {
    const auto block = Read_Block(input, 0);
    if (!block) return false;
    Dump_Heading(context, "----- ----- Toshiba \"PD\" File ----- -----");
    Read_Study_Block(context, *block, study);

    const int count = block->u16(Series_Count_At);
    if (count > Most_Series) {
        return Report_Error(context, "Invalid number of series (" MARK_BLUE "%d" MARK_BLACK ")", count);
    }
    for (int s = 0; s < count; ++s) {
        const int block_number = block->u16(Series_Blocks_At + 2 * s);
        if (block_number == 0) {
            Error_Fct(context, Header_Dump_Level, "    Series[%d]: Not present", s);
            continue;
        }
        const std::string pixels = Companion_Path(study, study.name + String_Format(".P%02d", s + 1));
        if (!File_Exists(pixels)) {
            Warn_About_File(context, "Unable to locate pixel file", pixels);
            continue;
        }
        Image_List_File_Add(study, pixels);

        Image_Header& ima = records.emplace_back();
        if (!Pelm_Image_Copy_Header(context, ima, study)) return false;
        ima.file_data = pixels;
        ima.g1.series_num = block->u8(Series_Numbers_At + s);
        const auto series = Read_Block(input, block_number);
        if (!series || !Toshiba_PD_Read_Series_Block(context, input, *series, ima)) return false;
    }
    return !records.empty() || Report_Error(context, "The study has no series with pixels");
}

void Number_Images(Header_List& records) {
    int32_t number = 1;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i > 0 && records[i].g1.series_num != records[i - 1].g1.series_num) number = 1;
        records[i].g1.image_num = number;
        if (records[i].z >= 1) ++number;
    }
}

bool Toshiba_PD_Read_Pilot(Window_Handle context, const std::string& path, Image_Header& ima) {
    auto input = Image_File_Open(context, path);
    const auto header = input ? input->Read(Pilot_Header_Size) : std::nullopt;
    if (!header) return false;

    ima.modality = Modality::SC;
    ima.image_flags = Image_Flag::None;
    ima.x = ima.y = Pilot_Width;
    ima.z = ima.t = 1;
    ima.file_data = path;
    ima.file_size = static_cast<int32_t>(input->Size());
    ima.ima_offset = Pilot_Pixels_At;
    Pelm_Time_Set_Str(ima.g1.series_time, header->text(Pilot_Time_At, Time_Size), Time_Template);
    Pelm_Date_Set_Str(ima.g1.study_date, header->text(Pilot_Date_At, Date_Size), Date_Template);
    return true;
}

bool Read_Pilots(Window_Handle context, const Image_Header& study, Header_List& records) {
    for (int number = 0; number < Pilot_Files; ++number) {
        const auto file = Find_Companion(study, 'G', number);
        if (!file) continue;
        Image_List_File_Add(study, file->path);
        Dump_Heading(context, "----- ----- Toshiba \"" + file->extension + "\" Pilot ----- -----");
        if (!Pelm_Image_Header_Append_Copy(context, records)) return false;
        records.back().g1.series_num = static_cast<int32_t>(records.size());
        if (!Toshiba_PD_Read_Pilot(context, file->path, records.back())) return false;
    }
    return true;
}

}  // namespace

bool Toshiba_PD_Read_Header(Window_Handle context, Header_List& list) {
    Trace_Entry(context, Level::Trace_3);
    Image_Header& study = list.front();
    if (!Require_File_Input(context, study) || !Read_Series_Files(context, study)) return false;

    Header_List records;
    auto input = Image_Open(context, study);
    if (!input || !Toshiba_PD_Read_PD_File(context, *input, study, records)) return false;
    Number_Images(records);
    if (!Read_Pilots(context, study, records)) return false;
    list = std::move(records);
    return true;
}

namespace {

using namespace std::string_view_literals;

bool Is_Toshiba_PD(const Detect_Subject& s) {
    const Bytes& head = s.head;
    return Is_One_Of(head, 8, "pP") && Is_One_Of(head, 9, "dD") && head.u16(10) == 0 && head.matches(520, "-");
}

constexpr Format_Row Toshiba_PD_Rows[] = {
    {Format_Code::Toshiba_PD, Toshiba_PD_Read_Header},
};

constexpr Signature Toshiba_PD_Signatures[] = {
    {Head::Long, Format_Code::Toshiba_PD, 516, "-", Is_Toshiba_PD, 528},
};

}  // namespace

constexpr Format_Entry Toshiba_PD_Format = {Toshiba_PD_Rows, Toshiba_PD_Signatures};

}  // namespace pelm
