#include "formats/other/shimadzu_sct.h"

#include <algorithm>

#include "formats/common/checks.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "formats/common/tables.h"
#include "foundation/numbers.h"

namespace pelm {
namespace {

using namespace field;

constexpr int Header_Size = 512;
constexpr int Size_With_Cursor = 1536;

// Texts.
constexpr int Name_At = 0;
constexpr int Patient_ID_At = 26;
constexpr int Sex_Age_At = 52;
constexpr int Hospital_At = 78;
constexpr int Tube_Rating_At = 136;
constexpr int Row_Side_At = 262;
constexpr int Column_Side_At = 274;

// Big-endian words.
constexpr int Entry_At = 280;
constexpr int Posture_At = 282;
constexpr int Month_At = 284;
constexpr int Day_At = 286;
constexpr int Year_At = 288;
constexpr int Hour_At = 290;
constexpr int Minute_At = 292;
constexpr int Second_At = 294;
constexpr int Thickness_At = 300;
constexpr int Scan_Speed_At = 302;
constexpr int Table_Position_At = 304;
constexpr int Voltage_At = 306;
constexpr int Current_At = 308;
constexpr int Tilt_At = 310;
constexpr int Scout_Plane_At = 314;
constexpr int Contrast_At = 318;
constexpr int Delay_Minutes_At = 320;
constexpr int Delay_Seconds_At = 322;
constexpr int Recon_Area_At = 324;
constexpr int Centre_X_At = 338;
constexpr int Centre_Y_At = 340;
constexpr int Matrix_At = 342;
constexpr int File_Number_At = 350;
constexpr int Image_Number_At = 354;
constexpr int Image_Type_At = 356;
constexpr int Window_Saved_At = 364;
constexpr int Window_Level_At = 366;
constexpr int Window_Width_At = 368;

constexpr int16_t Fill_Value = -2000;
constexpr int64_t Word_Size = 2;
constexpr uint16_t Row_Separator = 0x8080;
constexpr int8_t End_Of_Deltas = -128;

// By code, from 1.
constexpr Patient_Entry Entries[] = {Patient_Entry::Head_First, Patient_Entry::Feet_First};
constexpr Patient_Position Postures[] = {Patient_Position::Supine, Patient_Position::Prone,
                                         Patient_Position::Decubitus_Right, Patient_Position::Decubitus_Left};
constexpr float Scan_Times[] = {1.4F, 2, 3, 4, 6};
constexpr Scan_Type Scout_Planes[] = {Scan_Type::Sagittal, Scan_Type::Coronal};

struct Side {
    char letter;
    Direction_Code rows;
    Direction_Code columns;
};
using enum Direction_Code;
constexpr Side Sides[] = {
    {'A', Minus_Y, Plus_Y}, {'F', Minus_Z, Plus_Z}, {'H', Plus_Z, Minus_Z},
    {'L', Plus_X, Minus_X}, {'P', Plus_Y, Minus_Y}, {'R', Minus_X, Plus_X},
};

struct Image_Type {
    int code;
    const char* name;
    Scan_Type scan_type;
};
constexpr int No_Image_Data = -32768;
constexpr int Scanogram = -2;
constexpr int Scanogram_With_Cursor = -1;
constexpr Image_Type Image_Types[] = {
    {No_Image_Data, "no image data", Scan_Type::None},
    {Scanogram, "CR image without cursor", Scan_Type::Scout},
    {Scanogram_With_Cursor, "CR image with cursor", Scan_Type::Scout},
    {0, "CT image", Scan_Type::Axial},
    {1, "oblique reference image", Scan_Type::Scout},
    {2, "oblique image", Scan_Type::Oblique},
    {3, "reformated reference image", Scan_Type::Derived},
    {4, "reformated image", Scan_Type::Derived},
    {5, "3D image", Scan_Type::Derived},
    {6, "other image", Scan_Type::None},
};

const Image_Type* Find_Image_Type(int code) { return Find_Row(Image_Types, code, &Image_Type::code); }

std::optional<std::string> Image_Type_Name(const Bytes& header, const Dump_Field& field) {
    const Image_Type* type = Find_Image_Type(header.i16(field.offset));
    return type ? type->name : "UNKNOWN image type";
}

constexpr const char* Entry_Names[] = {nullptr, "Head first", "Feet first"};
constexpr const char* Posture_Names[] = {nullptr, "Supine", "Prone", "Right lateral", "Left lateral"};

constexpr Dump_Style Style{.label_width = -23, .before_label = MARK_BLACK " "};
constexpr Dump_Field Fields[] = {
    {Name_At, Text(26), "Patient name:"},
    {Patient_ID_At, Text(26), "Patient ID:"},
    {Sex_Age_At, Text(8), "Patient sex/age:"},
    {60, Text(6), "Scan date:", "%s %s %s"},
    {162, Text(6), "Scan time:", "%s %s %s"},
    {Hospital_At, Text(18), "Hospital:"},
    {106, Text(10), "tube volt:"},
    {116, Text(10), "tube amp:"},
    {126, Text(10), "scan speed:"},
    {Tube_Rating_At, Text(10), "tube rating:"},
    {96, Text(10), "file num:"},
    {156, Text(6), "image num:"},
    {180, Text(8), "slice num:"},
    {188, Text(8), "tilt angle:"},
    {196, Text(10), "table pos:"},
    {146, Text(10), "slice thick:"},
    {206, Text(20), "contrast:"},
    {226, Text(36), "recon_area:"},
    {Row_Side_At, Text(4), "image dir 1:"},
    {Column_Side_At, Text(6), "image dir 2:"},
    {266, Text(8), "P-filter:"},
    {.offset = Entry_At, .type = I16, .label = "posture 1:", .names = Entry_Names, .to_text = Name_If_Known},
    {.offset = Posture_At, .type = I16, .label = "posture 2:", .names = Posture_Names, .to_text = Name_If_Known},
    {Month_At, I16, "Scan date:", "%02d/%02d/%d"},
    {Hour_At, I16, "Scan time:", "%d:%d:%d"},
    {298, I16, "area size:"},
    {Thickness_At, I16, "slice thick:"},
    {Scan_Speed_At, I16, "scan speed:"},
    {Table_Position_At, I16, "table pos.:"},
    {Voltage_At, I16, "tube volt:"},
    {Current_At, I16, "tube amp:"},
    {Tilt_At, I16, "tilt_angle:"},
    {312, I16, "scan dir.:"},
    {Scout_Plane_At, I16, "CR posture:"},
    {Contrast_At, I16, "CE use:"},
    {Delay_Minutes_At, I16, "CE time min:"},
    {Delay_Seconds_At, I16, "CE time sec:"},
    {Recon_Area_At, I16, "recon_area:"},
    {326, I16, "slice num:"},
    {328, I16, "segment num:"},
    {330, I16, "kernel:"},
    {332, I16, "recon cent x:"},
    {334, I16, "recon cent y:"},
    {Centre_X_At, I16, "recon from rot. x:", "%d mm"},
    {Centre_Y_At, I16, "recon from rot. y:", "%d mm"},
    {Matrix_At, I16, "recon matrix:"},
    {344, I16, "point_filter:"},
    {346, I16, "median filt.:"},
    {File_Number_At, I16, "file_num:"},
    {Image_Number_At, I16, "image_num:"},
    {.offset = Image_Type_At, .type = I16, .label = "image_type:", .to_text = Image_Type_Name},
    {358, I16, "mag_center_x:"},
    {360, I16, "mag_center_y:"},
    {362, I16, "mag_rate:"},
    {Window_Saved_At, I16, "window saved:"},
    {Window_Level_At, I16, "window saved level:"},
    {Window_Width_At, I16, "window saved width:"},
};

void Warn_Bad_Value(Window_Handle context, const char* name, int value) {
    Report_Warning(context, "Bad \"%s\": (val=%d)", name, value);
}

template <class Value, size_t Count>
void Set_By_Code(Window_Handle context, Value& field, const Value (&values)[Count], int code, const char* name) {
    const Value* value = Row_Of(values, code - 1);
    if (!value) return Warn_Bad_Value(context, name, code);
    field = *value;
}

/// "M/45" or "45/M".
void Set_Sex_And_Age(Image_Group_Patient& g3, const std::string& text) {
    if (text.size() > 1 && text[1] == '/') {
        g3.patient_sex = text[0];
        g3.age_years = To_Count(text.substr(2));
    } else if (text.size() > 2 && text[2] == '/') {
        g3.patient_sex = text[3];
        g3.age_years = To_Count(text);
    }
}

void Set_Patient(Window_Handle context, const Bytes& header, Image_Group_Patient& g3) {
    Set_Name(g3.patient_name, header, Name_At, 26);
    Set_If_Empty(g3.patient_ID, header.trimmed(Patient_ID_At, 26));
    Set_If_Empty(g3.hospital_name, header.trimmed(Hospital_At, 18));
    Set_Sex_And_Age(g3, header.text(Sex_Age_At, 8));
    Set_By_Code(context, g3.patient_entry, Entries, header.i16(Entry_At), "patient posture 1");
    Set_By_Code(context, g3.patient_position, Postures, header.i16(Posture_At), "patient posture 2");
}

void Set_Geometry(const Bytes& header, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    g1.image_extent.x = g1.image_extent.y = header.i16(Recon_Area_At);
    g1.voxel_size.z = header.i16(Thickness_At);
    g1.position.x = header.i16(Centre_X_At);
    g1.position.y = header.i16(Centre_Y_At);
    g1.position.z = ima.g4.table_position = header.i16(Table_Position_At);
    ima.g4.gantry_tilt = header.i16(Tilt_At);
    for (const Side& side : Sides) {
        if (side.letter == header.get<char>(Row_Side_At)) g1.slice_org_horiz = side.rows;
        if (side.letter == header.get<char>(Column_Side_At)) g1.slice_org_vert = side.columns;
    }
}

/// The header gives the delay from the injection to the scan.
void Set_Contrast(const Bytes& header, Image_Group_Equipment& g4) {
    constexpr int Day = 24 * 3600;
    const int scan = header.i16(Hour_At) * 3600 + header.i16(Minute_At) * 60 + header.i16(Second_At);
    const int delay = header.i16(Delay_Minutes_At) * 60 + header.i16(Delay_Seconds_At);
    const int start = ((scan - delay) % Day + Day) % Day;
    g4.contrast_route = Contrast_Route::Given;
    Pelm_Time_Set(g4.contrast_start, start / 3600, start / 60 % 60, start % 60);
}

void Set_Acquisition(Window_Handle context, const Bytes& header, Image_Header& ima) {
    Pelm_Date_Set(ima.g1.image_date, header.i16(Year_At), header.i16(Month_At), header.i16(Day_At));
    Pelm_Time_Set(ima.g1.image_time, header.i16(Hour_At), header.i16(Minute_At), header.i16(Second_At));
    ima.g1.study_num = header.i16(File_Number_At);
    ima.g1.image_num = header.i16(Image_Number_At);
    if (header.i16(Contrast_At) != 0) Set_Contrast(header, ima.g4);
    if (const int speed = header.i16(Scan_Speed_At); speed != 0) {
        Set_By_Code(context, ima.g4.scan_time, Scan_Times, speed, "scan speed");
    }
    ima.g4.kvp = header.i16(Voltage_At);
    ima.g4.tube_current = header.i16(Current_At);
    ima.g4.exposure = To_Float(header.text(Tube_Rating_At, 8));
}

void Set_Image_Type(Window_Handle context, const Bytes& header, Image_Header& ima) {
    const int code = header.i16(Image_Type_At);
    const Image_Type* type = Find_Image_Type(code);
    if (!type) return Warn_Bad_Value(context, "type of image", code);

    ima.scan_type = type->scan_type;
    if (code == Scanogram || code == Scanogram_With_Cursor) {
        if (const Scan_Type* plane = Row_Of(Scout_Planes, header.i16(Scout_Plane_At) - 1)) ima.scan_type |= *plane;
    }
    if (code == Scanogram_With_Cursor) ima.ima_offset = Size_With_Cursor;
    if (code == No_Image_Data) ima.z = 0;
}

bool Shimadzu_Read_Header_2(Window_Handle context, const Bytes& header, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Heading(context, "------ ------ Shimadzu header ------ ------");
    Dump_Table(context, header, Fields, Style);

    Set_If_Empty(ima.g4.manufacturer, "Shimadzu");
    Set_If_Empty(ima.g4.model, "Shimadzu SCT-5000");
    ima.modality = Modality::CT;
    ima.image_flags |= Image_Flag::Directions_Given | Image_Flag::Trusted_Pixels;
    if (!Image_Set_Size(context, ima, header.i16(Matrix_At), header.i16(Matrix_At))) return false;
    Image_Set_Bits(ima, 16, 16, true);
    ima.g2.storage_kind = Storage_Kind::Format_Own;
    ima.g2.pix_swap = Byte_Order::Little;
    ima.g2.pix_fill = Fill_Value;
    if (header.i16(Window_Saved_At) != 0) {
        ima.g2.window_center = header.i16(Window_Level_At);
        ima.g2.window_width = header.i16(Window_Width_At);
    }

    Set_Patient(context, header, ima.g3);
    Set_Geometry(header, ima);
    Set_Acquisition(context, header, ima);
    Set_Image_Type(context, header, ima);
    return true;
}

/// A row is its start column, then runs: an absolute word, and words of two deltas up to an `End_Of_Deltas`.
bool SCT_Uncompress(Window_Handle context, std::span<int16_t> row, const Bytes& code, int row_number) {
    enum Step { Start = 1, Absolute, High_Delta, Low_Delta };
    const int width = static_cast<int>(row.size());
    int column = code.i16(0);
    const auto refuse = [&](Step step) {
        Error_Fct(context, Level::Trace_4, "%d ERROR pos(=%d) > %d (line %d)", step, column, width, row_number);
        return false;
    };
    if (column < 0 || column > width) return refuse(Start);

    int16_t value = 0;
    const auto store = [&](int next, Step step) {
        if (column++ == width) return refuse(step);
        row[column - 1] = value = static_cast<int16_t>(next);
        return true;
    };
    bool in_run = false;
    for (int64_t at = Word_Size; at < code.size(); at += Word_Size) {
        if (!in_run) {
            if (!store(code.i16(at), Absolute)) return false;
            in_run = true;
            continue;
        }
        const int8_t high = code.i8(at);
        const int8_t low = code.i8(at + 1);
        in_run = high != End_Of_Deltas && low != End_Of_Deltas;
        if (high != End_Of_Deltas && !store(value + high, High_Delta)) return false;
        if (in_run && !store(value + low, Low_Delta)) return false;
    }
    return true;
}

/// Rows come bottom first, each ended by a separator; an empty row ends the image.
bool Decode_Rows(Window_Handle context, const Input& input, const Bytes& stream, const Image_Header& ima,
                 std::span<int16_t> pixels) {
    const int64_t longest_row = 2 * Word_Size * ima.x;
    const int bottom_row = ima.y - 1;
    int row = bottom_row;
    int64_t start = 0;
    for (int64_t at = 0; stream.has(at, Word_Size); at += Word_Size) {
        if (stream.u16(at) != Row_Separator) {
            if (at + Word_Size - start < longest_row) continue;
            Error_Fct(context, Level::Trace_3, "--> WARNING (line %d) too long !", row);
            return row < 0 || Report_Error(context, "Line " MARK_BLUE "%d" MARK_BLACK " of the image is too long", row);
        }
        if (at > start) {
            if (row < 0) {
                return Report_Error(context, "The image has more than " MARK_BLUE "%d" MARK_BLACK " lines", ima.y);
            }
            const auto target = pixels.subspan(static_cast<size_t>(row) * ima.x, ima.x);
            if (!SCT_Uncompress(context, target, stream.sub(start, at - start), row)) {
                Error_Fct(context, Level::Trace_3, "--> ERROR in SCT_Uncompress() (line %d)", row);
                return Report_Error(context, "Line " MARK_BLUE "%d" MARK_BLACK " runs outside the image", row);
            }
            --row;
        } else if (row < bottom_row) {
            Error_Fct(context, Level::Trace_3, "--> EOF \n");
            return true;
        }
        start = at + Word_Size;
    }
    return input.Require(input.Size() - stream.size() % Word_Size, Word_Size);  // reports the missing word
}

}  // namespace

bool Shimadzu_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.image_flags |= Position_Is_Centre;
    ima.z = ima.t = 1;
    ima.ima_offset = Header_Size;
    auto input = Image_Open(context, ima);
    const auto header = input ? input->Read(Header_Size, Byte_Order::Big) : std::nullopt;
    return header && Shimadzu_Read_Header_2(context, *header, ima);
}

bool Shimadzu_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.image_flags |= Position_Is_Centre;
    auto input = Image_Open(context, ima);
    const auto stream = input && input->Seek(ima.ima_offset) ? input->Read_Rest(Byte_Order::Big) : std::nullopt;
    if (!stream || !Require_Plausible_Expansion(context, ima, stream->size())) return false;

    auto buffer = Image_Allocate_Pixels(context, ima, sizeof(int16_t), Buffer::Fill::None);
    if (!buffer) return false;
    const std::span<int16_t> pixels = buffer->writable<int16_t>();
    std::ranges::fill(pixels, Fill_Value);
    if (std::ssize(pixels) < Image_Frame_Pixels(ima)) return Report_Error(context, "The file holds no pixel data");
    if (!Decode_Rows(context, *input, *stream, ima, pixels)) return false;
    ima.data = std::move(*buffer);
    return true;
}

namespace {

using namespace std::string_view_literals;

bool Is_Shimadzu_CT(const Detect_Subject& s) {
    constexpr int Zero_Bytes[] = {24, 25, 50, 51, 58, 59, 64, 65, 70, 71};
    return std::ranges::all_of(Zero_Bytes, [&](int at) { return s.head.u8(at) == 0; });
}

constexpr Format_Row Shimadzu_CT_Rows[] = {
    {Format_Code::Shimadzu_CT, Shimadzu_Read_Header, Nothing_To_Prepare, Shimadzu_Read_Image},
};

constexpr Signature Shimadzu_CT_Signatures[] = {
    {Head::Long, Format_Code::Shimadzu_CT, 512, "\x80\x80", Is_Shimadzu_CT, 514},
    {Head::Long, Format_Code::Shimadzu_CT, 1536, "\x80\x80", Is_Shimadzu_CT, 1538},
};

}  // namespace

constexpr Format_Entry Shimadzu_CT_Format = {Shimadzu_CT_Rows, Shimadzu_CT_Signatures};

}  // namespace pelm
