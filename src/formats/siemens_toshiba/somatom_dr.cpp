#include "formats/siemens_toshiba/somatom_dr.h"

#include <algorithm>

#include "formats/common/checks.h"
#include "formats/common/fields.h"
#include "formats/common/fixed_header.h"
#include "formats/siemens_toshiba/siemens_common.h"
#include "foundation/numbers.h"

namespace pelm {
namespace {

using namespace field;
using namespace siemens;

// A file from tape has the tape header in front, padded to this size.
constexpr int Tape_Prefix_Size = 2048;
constexpr int Header_Size = 2048;

// Tape header.
constexpr int Tape_Header_Size = 64;
constexpr int File_Code_At = 0;
constexpr int Tape_Archive_Mode_At = 2;
constexpr int Scan_Number_At = 44;
constexpr int Date_At = 47;
constexpr int Time_At = 56;

// Binary information block.
constexpr int Binary_Size = 512;
constexpr int Model_At = 2;
constexpr int Archive_Mode_At = 66;
constexpr int Matrix_At = 72;
constexpr int Scan_Mode_At = 130;
constexpr int Diameter_At = 132;
constexpr int Scan_Time_At = 134;
constexpr int Voltage_At = 136;
constexpr int Dose_At = 138;
constexpr int Thickness_At = 140;
constexpr int Gantry_Angle_At = 142;
constexpr int Table_Position_At = 144;
constexpr int Table_Height_At = 146;
constexpr int Power_At = 170;
constexpr int Rotation_At = 190;
constexpr int Patient_Entry_At = 238;
constexpr int Posture_At = 239;
constexpr int Window_Width_At = 310;
constexpr int Window_Center_At = 312;
constexpr int Head_First = 0;
constexpr int Feet_First = 1;

// Annotation block: the screen, line by line.
constexpr int Annotation_Size = 1024;
constexpr int Screen_Lines = 12;
constexpr int Hospital_At = 15;
constexpr int Patient_Name_At = 40;
constexpr int Top_Letters_At = 97;
constexpr int Image_Number_At = 204;
constexpr int Right_First_Letter_At = 236;
constexpr int Right_Second_Letter_At = 276;

// Compressed pixels.
constexpr int Row_Entry_Size = 4;
constexpr int Long_Code_Mask = 0xF0;
constexpr int Long_Code = 0xE0;
constexpr int Long_Code_Size = 3;

struct Archive_Mode {
    std::string_view code;
    const char* description;
};
constexpr Archive_Mode Archive_Modes[] = {
    {"A0", "256x256 uncompressed, 11 bits"},
    {"A2", "256x256 compressed, 11 bits"},
    {"B0", "256x256 uncompressed, 12 bits"},
    {"B2", "256x256 compressed, 12 bits"},
    {"C0", "512x512 uncompressed, 12 bits"},
    {"C2", "512x512 compressed, 12 bits"},
    {"0", "raw data"},
};

constexpr Named_Code Models[] = {
    {0, "foreing unit"},     {1, "EVALUSKOP A"},      {2, "EVALUSKOP B"},     {9, "SIRETOM 1"},
    {10, "SIRETOM 2000"},    {20, "SIRETOM 2000 E"},  {100, "SOMATOM 1"},     {110, "SOMATOM SD"},
    {120, "SOMATOM SF"},     {200, "SOMATOM 2"},      {210, "SOMATOM 2N"},    {310, "SOMATOM DR1"},
    {312, "SOMATOM DR1-25"}, {314, "SOMATOM DR1-SG"}, {320, "SOMATOM DR2"},   {322, "SOMATOM DR2-G"},
    {330, "SOMATOM DR3"},    {332, "SOMATOM DR3-G"},  {500, "SOMATOM DR3-H"}, {600, "PROJECT 036"},
    {700, "PROJECT 023"},
};
constexpr const char* Patient_Entries[] = {"head first", "feet first"};
constexpr const char* Postures[] = {"supine", "prone", "right lateral", "left lateral"};
constexpr const char* Invalid = "invalid value";

struct Side {
    std::string_view letters;
    Direction_Code at_top;
    Direction_Code at_right;
};
constexpr Side Sides[] = {
    {"LE", Direction_Code::From_Left, Direction_Code::From_Right},
    {"RI", Direction_Code::From_Right, Direction_Code::From_Left},
    {"BA", Direction_Code::From_Posterior, Direction_Code::From_Anterior},
    {"FR", Direction_Code::From_Anterior, Direction_Code::From_Posterior},
    {"HE", Direction_Code::From_Head, Direction_Code::From_Feet},
    {"FE", Direction_Code::From_Feet, Direction_Code::From_Head},
};

constexpr Dump_Style Tape_Style{.label_width = -22, .before_value = MARK_BLUE " "};
constexpr Dump_Field Tape_Fields[] = {
    {4, Text(3), "File number:", "%-3.3s"},
    {7, Text(37), "Patient ID:", "%-37.37s"},
    {Scan_Number_At, Text(3), "Scan number:", "%-3.3s"},
    {Date_At, Text(9), "Exposure date:", "%-9.9s"},
    {Time_At, Text(8), "Exposure time:", "%-8.8s"},
};

constexpr Dump_Style Style{.label_width = -21, .before_value = MARK_BLUE " "};
constexpr Dump_Field Unit_Fields[] = {
    {26, I16, "nb of detector elem:"},
    {34, Text(32), "Unit serial number:", "%-32.32s"},
};
constexpr Dump_Field Scan_Fields[] = {
    {68, I16, "nb of data blocks:"},
    {70, I16, "first data block:"},
    {Matrix_At, I16, "Image matrix size:"},
    {Scan_Mode_At, Text(2), "Scan mode:", "%-2.2s"},
    {Diameter_At, I16, "Scan field diameter:", "%d mm"},
    {Scan_Time_At, I16, "Scan time:", "%d sec"},
    {Voltage_At, I16, "Generator Voltage:", "%d KV"},
    {Dose_At, I16, "Dose:", "%d mAs"},
    {Thickness_At, I16, "Slice thickness:", "%d mm"},
    {Gantry_Angle_At, I16, "Gantry angle:", "%d deg"},
    {Table_Position_At, I16, "Table position:", "%d mm"},
    {Table_Height_At, I16, "Table height:", "%d mm"},
    {162, I16, "Number of proj.:"},
    {Power_At, I16, "Generator power:", "%d KW"},
};
constexpr Dump_Field Window_Fields[] = {
    {Window_Width_At, I16, "Window width:"},
    {Window_Center_At, I16, "Window center:"},
};

void Dump_Archive_Mode(Window_Handle context, const Dump_Style& style, const char* label, const std::string& code) {
    const auto* mode = std::ranges::find_if(Archive_Modes, [&](const auto& row) { return code.starts_with(row.code); });
    Dump_Value(context, style, label, "%-2.2s (%s)", code.c_str(),
               mode == std::end(Archive_Modes) ? "invalid code!" : mode->description);
}

/// The bits stored for an archive mode's letter; 0 for an unknown one.
uint16_t Bits_Of_Mode(char letter) { return letter == 'A' ? 11 : letter == 'B' || letter == 'C' ? 12 : 0; }

void Siemens_Somatom_DR_Tape_Header(Window_Handle context, const Bytes& block, Image_Header& ima) {
    const std::string mode = block.text(Tape_Archive_Mode_At, 2);
    Dump_Heading(context, "------ SIEMENS SOMATOM DR Raw ------");
    Dump_Heading(context, "------ SOMATOM DR Tape Header ------");
    Dump_Value(context, Tape_Style, "File code:", "%s (%s)", block.text(File_Code_At, 1).c_str(),
               block.matches(File_Code_At, "P") ? "image file" : "raw data file");
    Dump_Value(context, Tape_Style, "Measurement mode:", "%s", block.text(File_Code_At + 1, 1).c_str());
    Dump_Archive_Mode(context, Tape_Style, "Archive mode:", mode);
    Dump_Table(context, block, Tape_Fields, Tape_Style);

    const uint16_t bits = Bits_Of_Mode(mode[0]);
    if (bits != 0 && (mode[1] == '0' || mode[1] == '2')) {
        ima.g2.pix_store = 16;
        ima.g2.high_bit = static_cast<uint8_t>(bits - 1);
    }
    ima.g1.image_num = To_Int(block.text(Scan_Number_At, 3));
    Pelm_Date_Set_Str(ima.g1.image_date, block.text(Date_At, 9), Date_Template);
    Pelm_Time_Set_Str(ima.g1.image_time, block.text(Time_At, 8), Time_Template);
}

void Dump_Binary_Info(Window_Handle context, const Bytes& block) {
    if (!Dump_Wanted()) return;
    const int model = block.i16(Model_At);
    const int rotation = block.i16(Rotation_At);
    const int entry = block.u8(Patient_Entry_At);
    const int posture = block.u8(Posture_At);
    Dump_Heading(context, "------ SOMATOM DR Binary Information ------");
    Dump_Code(context, Style, "Model designation:", model, Code_Name(Models, model, Invalid));
    Dump_Table(context, block, Unit_Fields, Style);
    Dump_Archive_Mode(context, Style, "Archiving mode:", block.text(Archive_Mode_At, 2));
    Dump_Table(context, block, Scan_Fields, Style);
    Dump_Code(context, Style, "Rotation direction:", rotation, rotation > 0 ? "clockwise" : "counterclockwise");
    Dump_Code(context, Style, "Patient pos. 1:", entry, Code_Name(Patient_Entries, entry, Invalid));
    Dump_Code(context, Style, "Patient pos. 2:", posture, Code_Name(Postures, posture, Invalid));
    Dump_Table(context, block, Window_Fields, Style);
}

bool Siemens_Somatom_DR_Binary_Info(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Dump_Binary_Info(context, block);

    ima.g2.pix_store = 16;
    if (const uint16_t bits = Bits_Of_Mode(block.get<char>(Archive_Mode_At))) Image_Set_Bits(ima, 16, bits, false);
    if (block.matches(Archive_Mode_At + 1, "2")) ima.g2.storage_kind = Storage_Kind::Format_Own;
    ima.g2.window_width = block.i16(Window_Width_At);
    ima.g2.window_center = block.i16(Window_Center_At);

    Image_Group_Equipment& g4 = ima.g4;
    if (const char* model = Code_Name(Models, block.i16(Model_At), nullptr)) Set_If_Empty(g4.model, model);
    g4.scan_time = block.i16(Scan_Time_At);
    g4.kvp = block.i16(Voltage_At);
    g4.exposure = block.i16(Dose_At);
    g4.generator_power = block.i16(Power_At);
    g4.gantry_tilt = block.i16(Gantry_Angle_At);
    g4.table_position = block.i16(Table_Position_At);
    g4.table_height = block.i16(Table_Height_At);
    g4.rotation_direction =
        block.i16(Rotation_At) > 0 ? Rotation_Direction::Clockwise : Rotation_Direction::Counter_Clockwise;

    ima.scan_type = block.matches(Scan_Mode_At + 1, "T") ? Scan_Type::Scout : Scan_Type::Axial;
    ima.g1.image_extent.x = ima.g1.image_extent.y = block.i16(Diameter_At);
    ima.g1.voxel_size.z = block.i16(Thickness_At);
    ima.g1.position.y = -g4.table_height;
    ima.g1.position.z = g4.table_position;

    if (block.u8(Patient_Entry_At) == Head_First) ima.g3.write().patient_entry = Patient_Entry::Head_First;
    if (block.u8(Patient_Entry_At) == Feet_First) ima.g3.write().patient_entry = Patient_Entry::Feet_First;
    Set_Posture(ima, block.u8(Posture_At) + 1);
    return Image_Set_Size(context, ima, block.i16(Matrix_At), block.i16(Matrix_At));
}

void Siemens_Somatom_DR_Annotation(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Dump_Screen(context, "Image Annotation", block, Screen_Lines);

    Set_If_Empty(ima.g3.write().hospital_name, block.trimmed(Hospital_At, 25));
    Set_Name(ima.g3.write().patient_name, block, Patient_Name_At, 37);
    ima.g1.image_num = To_Int(block.text(Image_Number_At, 2));

    const std::string right = block.text(Right_First_Letter_At, 1) + block.text(Right_Second_Letter_At, 1);
    for (const Side& side : Sides) {
        if (block.matches(Top_Letters_At, side.letters)) ima.g1.slice_org_vert = side.at_top;
        if (right == side.letters) ima.g1.slice_org_horiz = side.at_right;
    }
    ima.image_flags |= Image_Flag::Direction_H_Given;
}

/// The running value of the delta code. The stream was written as 16-bit words, its first byte in the high half.
class Delta_Stream {
public:
    explicit Delta_Stream(std::span<const uint8_t> bytes) : bytes_(bytes.first(bytes.size() / 2 * 2)) {}

    /// False when the stream ends first.
    bool Decode(std::span<uint16_t> pixels) {
        for (uint16_t& pixel : pixels) {
            if (at_ < bytes_.size() && (Current() & Long_Code_Mask) == Long_Code) at_ += Long_Code_Size - 1;
            if (at_ >= bytes_.size()) return false;
            pixel = value_ = static_cast<uint16_t>(value_ + static_cast<int8_t>(Current()));
            ++at_;
        }
        return true;
    }

private:
    uint8_t Current() const { return bytes_[at_ ^ 1]; }

    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    uint16_t value_ = 0;
};

/// A table gives the uncoded margins of each row; the deltas of all rows follow it.
bool Siemens_Somatom_DR_Decompress(Window_Handle context, Image_Header& ima, const Bytes& code) {
    const int table_size = Row_Entry_Size * ima.y;
    if (code.size() < table_size) return Report_Error(context, "The row table of the compressed image ends early");
    if (!Require_Plausible_Expansion(context, ima, code.size())) return false;

    auto data = Image_Allocate_Pixels(context, ima, sizeof(uint16_t));
    if (!data) return false;
    const std::span<uint16_t> pixels = data->writable<uint16_t>();
    Delta_Stream stream(code.span().subspan(table_size));
    for (int row = 0; row < ima.y; ++row) {
        const int left = code.i16(row * Row_Entry_Size);
        const int right = code.i16(row * Row_Entry_Size + 2);
        const int count = ima.x - left - right;
        if (count <= 0) continue;
        if (left < 0 || right < 0) return Report_Error(context, "Invalid margins in compressed row %d", row);
        if (!stream.Decode(pixels.subspan(int64_t{row} * ima.x + left, count))) {
            return Report_Error(context, "The compressed image ends early, in row %d", row);
        }
    }
    ima.data = std::move(*data);
    ima.g2.pix_size = 16;
    ima.g2.high_bit = 15;
    ima.g2.intercept = 0;
    return true;
}

}  // namespace

bool Siemens_Somatom_DR_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    Start_Record(ima, Modality::CT);
    ima.g2.pix_signed = false;
    ima.g2.pix_swap = Byte_Order::Little;
    ima.g2.pix_plane = 1;
    ima.g2.intercept = CT_Intercept;

    const bool from_tape = ima.format == Format_Code::Siemens_Somatom_DR_Long;
    const int start = from_tape ? Tape_Prefix_Size : 0;
    const auto header = Read_Fixed_Header(context, ima, start + Binary_Size + Annotation_Size, Byte_Order::Little);
    if (!header) return false;
    ima.ima_offset = start + Header_Size;

    if (from_tape) Siemens_Somatom_DR_Tape_Header(context, header->sub(0, Tape_Header_Size), ima);
    if (!Siemens_Somatom_DR_Binary_Info(context, header->sub(start, Binary_Size), ima)) return false;
    Siemens_Somatom_DR_Annotation(context, header->from(start + Binary_Size), ima);
    return true;
}

bool Siemens_Somatom_DR_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    auto input = Image_Open(context, ima);
    const auto code = input && input->Seek(ima.ima_offset) ? input->Read_Rest() : std::nullopt;
    if (!code) return false;
    ima.image_flags |= Image_Flag::Trusted_Pixels;
    return Siemens_Somatom_DR_Decompress(context, ima, *code);
}

namespace {

using enum Format_Code;

constexpr Format_Row Siemens_Somatom_DR_Rows[] = {
    {Siemens_Somatom_DR, Siemens_Somatom_DR_Read_Header, Nothing_To_Prepare, Siemens_Somatom_DR_Read_Image},
    {Siemens_Somatom_DR_Long, Siemens_Somatom_DR_Read_Header, Nothing_To_Prepare, Siemens_Somatom_DR_Read_Image},
};

constexpr Signature Siemens_Somatom_DR_Signatures[] = {
    {Head::Long, Siemens_Somatom_DR, 512, "SOMATOM", nullptr, 520},
    {Head::Long, Siemens_Somatom_DR_Long, 2560, "SOMATOM", nullptr, 2568},
};

}  // namespace

constexpr Format_Entry Siemens_Somatom_DR_Format = {Siemens_Somatom_DR_Rows, Siemens_Somatom_DR_Signatures};

}  // namespace pelm
