#include "formats/vendors/dichte_pqct.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cinttypes>

#include "formats/common/checks.h"
#include "formats/common/companion.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/text_header.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/reformat.h"
#include "image/whole_file.h"

namespace pelm {
namespace {

using namespace field;

constexpr int Word_Size = 4;
constexpr int Prefix_Size = 8;
constexpr int Pixels_Offset_At = 4;

// Offsets in a record count from its size word. First the detector record.
constexpr int Detector_Record_Size = 1069;
constexpr int Voxel_Size_At = 4;
constexpr int Slice_Start_At = 24;
constexpr int Slice_Spacing_At = 32;
constexpr int Source_Distance_At = 48;
constexpr int Offset_X_At = 56;
constexpr int Slope_At = 386;
constexpr int Intercept_At = 394;
constexpr int Device_Type_At = 1042;
constexpr int Tube_Current_At = 1056;
constexpr int Tube_Potential_At = 1060;
constexpr int Group_At = 1064;
constexpr int Slice_Number_At = 1065;
constexpr int Distance_Flag_At = 1066;

// The patient record.
constexpr int Gender_At = 4;
constexpr int Patient_Number_At = 10;
constexpr int Birth_At = 14;
constexpr int Patient_Name_At = 22;
constexpr int Last_String_At = 218;

// The picture record.
constexpr int Columns_At = 8;
constexpr int Rows_At = 10;
constexpr int Picture_Record_Size = 12;

constexpr uint16_t Mosaic_Width = 416;
constexpr size_t Strip_Rows = 25;
constexpr int Most_Strips = Mosaic_Width / (Strip_Rows + 1);
constexpr uint16_t Separator_Value = 0x0404;

/// Where the pixels of each strip start. The last strip is not part of the mosaic.
struct Dichte_pQCT_Offsets {
    std::vector<int64_t> offset;
};

struct Calibration {
    std::string_view key;
    float intercept;
    float slope;
};
constexpr Calibration Calibrations[] = {
    {"1010I00.TYP", -200, 0.8281F},  {"1011M00.TYP", -200, 0.8281F},    {"2010I00.TYP", -200, 0.8281F},
    {"2011MI00.TYP", -200, 0.8281F}, {"2001IR00.TYP", -242.7F, 1.024F}, {"2001HI00.TYP", -306, 1.409F},
    {"2002HI00.TYP", -306, 1.409F},  {"2008I00.TYP", -306, 1.409F},     {"2009I00.TYP", -306, 1.409F},
    {"3009M.TYP", -306, 1.409F},     {"3009MC2.TYP", -306, 1.409F},     {"2003I00.TYP", -322, 1.724F},
    {"XCT1000.TYP", -165, 0.44F},    {"XCT3000.TYP", -341, 1.495F},     {"XCT3010.TYP", -337.3F, 1.484F},
};

struct String_Field {
    int offset;
    const char* label;
};

constexpr Dump_Style Style{.before_label = MARK_BLACK, .before_value = MARK_BLUE " "};
constexpr auto Millimetres = "%.2f (mm)";
constexpr auto Degrees = "%.2f (deg)";
constexpr auto Percent = "%.2f (%%)";

constexpr Dump_Field Prefix_Fields[] = {
    {0, I32, "        Version :  "},
    {Pixels_Offset_At, I32, "         Lenght :  "},
};
constexpr Dump_Field Geometry_Fields[] = {
    {Voxel_Size_At, F64, "     Voxel size  : ", Millimetres},
    {12, U16, " Nb of intervals : "},
    {22, U16, "    Nb of slices : "},
    {Slice_Start_At, F64, "     Slice Start : ", Millimetres},
    {Slice_Spacing_At, F64, "   Slice Spacing : ", Millimetres},
    {Source_Distance_At, F64, " Dist Src to Cnt : ", Millimetres},
    {Offset_X_At, F64, "        Offset X : ", Millimetres},
    {156, U16, " Nb of Detectors : "},
    {233, F64, "     Start Angle : ", Degrees},
    {245, I16, "       Syst. Dir : "},
    {247, I16, "      Mirror Dir : "},
    {261, F64, "      Step Angle : ", Degrees},
    {269, F64, "     Delta Angle : ", Degrees},
    {278, F64, "      ZPos_Start : ", Millimetres},
    {286, F64, "ZPos_DiffRefMeas : ", Millimetres},
    {294, F64, "     ZPos_MeasCT : ", Millimetres},
    {302, F64, "       ZPos_Step : ", Millimetres},
    {310, F64, "          ObjLen : ", Millimetres},
    {318, F64, "         Percent : ", Percent},
    {Slope_At, F64, "          XSlope : ", Percent},
    {Intercept_At, F64, "          XInter : ", Percent},
};
constexpr String_Field Detector_Strings[] = {
    {654, "              ? :  "},
    {735, "        Comment :  "},
    {816, "        Scan ID :  "},
    {897, "              ? :  "},
    {Device_Type_At, "    Device Type :  "},
};
constexpr Dump_Field Tube_Fields[] = {
    {Tube_Current_At, F32, "    Tube Current : ", "%.2f (mA)"},
    {Tube_Potential_At, F32, "  Tube Potential : ", "%.2f (kV)"},
    {Group_At, U8, "       Group No :  "},
    {Slice_Number_At, U8, "      Slice Num :  "},
    {Distance_Flag_At, U8, "      Dist Flag :  "},
};
constexpr Dump_Field Patient_Fields[] = {
    {Gender_At, U16, "         Gender :  "},
    {Patient_Number_At, I32, " Patient Number :  "},
    {Birth_At, I32, "  Patient Birth :  "},
};
constexpr String_Field Patient_Strings[] = {
    {Patient_Name_At, "   Patient Name :  "},
    {64, "  Patient Title :  "},
    {106, "Patient Comment :  "},
    {192, "        User ID :  "},
    {205, "     Patient ID :  "},
    {Last_String_At, "              ? :  "},
};
constexpr Dump_Field Picture_Fields[] = {
    {4, U16, "      Left Edge :  "},
    {6, U16, "     Upper Edge :  "},
    {Columns_At, U16, "   x resolution :  "},
    {Rows_At, U16, "   y resolution :  "},
};

void Set_Sex(int code, Image_Header& ima) {
    if (code == 1) ima.g3.patient_sex = 'F';
    if (code == 2) ima.g3.patient_sex = 'M';
}

// ---- Companion text files ----

using Lines = std::array<std::string, 10>;

Lines Read_Lines(Window_Handle context, const Bytes& file, size_t longest) {
    const std::string content = Before_Nul(file.chars());
    std::string_view rest = content;
    Lines lines;
    for (size_t i = 0; i < lines.size() && !rest.empty(); ++i) {
        lines[i] = rest.substr(0, std::min(rest.find_first_of("\r\n"), longest));
        Error_Fct(context, Header_Dump_Level, "string[%zu] = %s", i, lines[i].c_str());
        const size_t end = rest.find('\n');
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return lines;
}

void Set_Day(Pelm_Date& date, std::string_view day_number) {
    const auto day = Dichte_pQCT_Day_To_Date(To_Int(day_number));
    if (day && !Is_Set(date)) Pelm_Date_Set(date, day->year, day->month, day->day);
}

void Dichte_pQCT_Read_Patient_File(Window_Handle context, Image_Header& ima, const Bytes& file) {
    enum Line { ID = 0, Last_Name = 1, First_Name = 2, Birth_Day = 4, Sex = 5 };
    Dump_Heading(context, "------ ------ Dichte pQCT Patient File ------ ------");
    const Lines lines = Read_Lines(context, file, 79);
    Set_If_Empty(ima.g3.patient_ID, lines[ID]);
    Set_Name_Parts(ima.g3.patient_name, lines[Last_Name], lines[First_Name]);
    Set_Day(ima.g3.birth_date, lines[Birth_Day]);
    Set_Sex(To_Int(lines[Sex]), ima);
}

void Dichte_pQCT_Read_Measurement_File(Window_Handle context, Image_Header& ima, const Bytes& file) {
    enum Line { ID = 0, Side = 2, Study_ID = 3, Day = 4 };
    Dump_Heading(context, "------ ------ Dichte pQCT Measurement File ------ ------");
    const Lines lines = Read_Lines(context, file, 1079);
    Set_If_Empty(ima.g3.patient_ID, lines[ID]);
    if (lines[Side].starts_with('L')) ima.g1.slice_org_horiz = Direction_Code::From_Left;
    Set_If_Empty(ima.g1.study_ID, lines[Study_ID]);
    Set_Day(ima.g1.image_date, lines[Day]);
}

/// "I0001234.M01" goes with "D0001234.PAT" and "D0001234.MEA".
void Read_Companions(Window_Handle context, Image_Header& ima) {
    struct Companion {
        const char* extension;
        void (*read)(Window_Handle, Image_Header&, const Bytes&);
    };
    constexpr Companion Companions[] = {{".PAT", Dichte_pQCT_Read_Patient_File},
                                        {".MEA", Dichte_pQCT_Read_Measurement_File}};

    if (!ima.name.starts_with('I')) return;
    for (const Companion& companion : Companions) {
        auto file = Conv_Get_File(context, ima.path + 'D' + ima.name.substr(1) + companion.extension);
        if (!file) continue;
        Dump_Heading(context, String_Format("----- ----- XCT pQCT \"%s\" Header ----- -----", companion.extension));
        companion.read(context, ima, *file);
        Conv_Free_File(*file);
    }
}

// ---- Records ----

bool Report_Short_Record(Window_Handle context, int64_t size, int64_t needed) {
    return Report_Error(context, "Header record too short (%d /vs/ %d)", Saturate<int>(size), Saturate<int>(needed));
}

/// The record at the input's position, with its size word.
std::optional<Bytes> Get_Header(Window_Handle context, Input& input, int least_size) {
    const int64_t start = input.Position();
    const auto word = input.Read(Word_Size);
    if (!word) return std::nullopt;
    const int32_t size = word->i32(0);
    Error_Fct(context, Level::Trace_1, "Get_Header: size=%d (%08x)", size, size);
    if (size >= least_size) return input.Read_At(start, size);
    Report_Short_Record(context, size, least_size);
    return std::nullopt;
}

/// A length byte and that many characters, as far as the record goes.
std::string Dichte_pQCT_Counted_String(const Bytes& record, int at) {
    return record.text(at + 1, std::min<int64_t>(record.u8(at), record.size() - at - 1));
}

void Dump_Record(Window_Handle context, const char* name, const char* size_label, const Bytes& record,
                 std::span<const Dump_Field> fields, std::span<const String_Field> strings = {}) {
    Dump_Heading(context, String_Format("------ ------ XCT pQCT %s File Header ------ ------", name));
    Dump_Value(context, Style, size_label, "%d " MARK_BLACK "----------------", record.i32(0));
    Dump_Table(context, record, fields, Style);
    for (const auto& [at, label] : strings) {
        Dump_Value(context, Style, label, "%s", Dichte_pQCT_Counted_String(record, at).c_str());
    }
}

/// Older devices do not write their calibration into the file.
void Calibrate(Window_Handle context, const Bytes& record, Image_Group_Pixel& g2) {
    if (const double slope = record.f64(Slope_At); slope != 0) g2.slope = static_cast<float>(slope * 0.001);
    g2.intercept = static_cast<float>(record.f64(Intercept_At));
    if (g2.intercept != 0) return;

    const std::string device = Dichte_pQCT_Counted_String(record, Device_Type_At);
    if (const Calibration* calibration = Find_Keyword(Calibrations, device)) {
        g2.intercept = calibration->intercept;
        g2.slope = calibration->slope;
        return;
    }
    Report_Warning(context, "Your Device Type is: " MARK_BLUE "%s", device.c_str());
    for (const char* line :
         {"We do not have the calibration information for", "this device.  Please contact Pelmarinth"}) {
        Error_Fct(context, Warning_Level, "    " MARK_BOLD "\t" MARK_BLACK " %s", line);
    }
}

bool Dichte_pQCT_Read_DetRec(Window_Handle context, Input& input, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    const auto record = Get_Header(context, input, Distance_Flag_At + 1);
    if (!record) return false;
    Dump_Record(context, "DetRec", "-   Header Size  : ", *record, Geometry_Fields, Detector_Strings);
    Dump_Table(context, *record, Tube_Fields, Style);

    const auto real = [&](int at) { return static_cast<float>(record->f64(at)); };
    Image_Group_Study& g1 = ima.g1;
    g1.series_num = record->u8(Group_At);
    g1.image_num = record->u8(Slice_Number_At);
    g1.spacing.x = g1.spacing.y = real(Voxel_Size_At);
    g1.spacing.z = real(Slice_Spacing_At);
    g1.position.x = real(Offset_X_At);
    g1.position.z = real(Slice_Start_At);
    if (g1.image_num > 1) g1.position.z += g1.spacing.z * static_cast<float>(g1.image_num - 1);
    ima.g4.distance_source_detector = real(Source_Distance_At);
    ima.g4.tube_current = record->f32(Tube_Current_At);
    ima.g4.kvp = record->f32(Tube_Potential_At);
    Calibrate(context, *record, ima.g2);
    return true;
}

bool Dichte_pQCT_Read_PatInfoRec(Window_Handle context, Input& input, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    const auto record = Get_Header(context, input, Last_String_At + 1);
    if (!record) return false;
    const int needed = Last_String_At + 1 + record->u8(Last_String_At);
    if (record->size() < needed) return Report_Short_Record(context, record->size(), needed);
    Dump_Record(context, "PatInfoRec", "- Header Size B :  ", *record, Patient_Fields, Patient_Strings);

    Set_Sex(record->u16(Gender_At), ima);
    Set_If_Empty(ima.g3.patient_ID, std::to_string(record->i32(Patient_Number_At)));
    const std::string birth = std::to_string(record->i32(Birth_At));
    if (birth.size() == 8) Pelm_Date_Set_Str(ima.g3.birth_date, birth, "yyyymmdd");
    Make_Pelm_Name_From_Str(ima.g3.patient_name, Dichte_pQCT_Counted_String(*record, Patient_Name_At));
    return true;
}

bool Dichte_pQCT_Read_PicInfoRec(Window_Handle context, Input& input, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    const auto record = Get_Header(context, input, Picture_Record_Size);
    if (!record) return false;
    Dump_Record(context, "PicInfoRec", "- Header Size C :  ", *record, Picture_Fields);
    ima.x = record->u16(Columns_At);
    ima.y = record->u16(Rows_At);
    return true;
}

/// Passes over a strip's record, which its pixels follow.
bool Dichte_pQCT_Read_D(Window_Handle context, Input& input) {
    Trace_Entry(context, Level::Trace_4);
    const auto record = Get_Header(context, input, Word_Size);
    if (record) Error_Fct(context, Level::Trace_1, "--> head_d: size=%d", record->i32(0));
    return record.has_value();
}

/// A strip's pixels run from the end of its record to the next record or the end of the file. The layout gives a strip
/// no other shape than its 25 rows, so a shorter run is refused: read whole, it would show the next record.
bool Require_Whole_Strips(Window_Handle context, const Input& input, std::vector<int64_t> records,
                          const Dichte_pQCT_Offsets& strips, size_t shown) {
    constexpr int64_t Strip_Bytes = int64_t{Strip_Rows} * Mosaic_Width * sizeof(uint16_t);
    const std::vector<int64_t> record_of_strip = records;
    std::ranges::sort(records);
    for (size_t i = 0; i < shown; ++i) {
        const auto next = std::ranges::upper_bound(records, record_of_strip[i]);
        const bool is_last = next == records.end();
        const int64_t payload = (is_last ? input.Size() : *next) - strips.offset[i];
        if (payload >= Strip_Bytes) continue;
        return Report_Error(context,
                            "Strip %zu has %" PRId64 " bytes of pixels before %s, not the %" PRId64 " of its %zu rows",
                            i + 1, std::max<int64_t>(payload, 0), is_last ? "the end of the file" : "the next record",
                            Strip_Bytes, Strip_Rows);
    }
    return true;
}

bool Locate_Strips(Window_Handle context, Input& input, int32_t count, Image_Header& ima) {
    const auto table = input.Read(int64_t{count} * Word_Size);
    if (!table) return false;
    const int64_t header_end = input.Position();
    const int shown = std::min(count - 1, Most_Strips);
    std::vector<int64_t> records;  // those that are read, and so known to be records
    for (int64_t i = 0; i <= shown; ++i) records.push_back(table->i32(i * Word_Size));
    Dichte_pQCT_Offsets strips;
    for (int64_t i = 0; i <= shown; ++i) {
        if (!input.Seek(records[i]) || !Dichte_pQCT_Read_D(context, input)) return false;
        if (i < shown && !Require_Pixels_Behind(context, input.Position(), header_end)) return false;
        strips.offset.push_back(input.Position());
    }
    if (!Require_Whole_Strips(context, input, std::move(records), strips, static_cast<size_t>(std::max(shown, 0))))
        return false;
    ima.x = ima.y = Mosaic_Width;
    ima.g2.storage_kind = Storage_Kind::Format_Own;
    ima.g2.storage = std::move(strips);
    return true;
}

/// A single image has its detector record right behind the prefix; a mosaic has two words in between.
std::optional<int32_t> Read_Strip_Count(Window_Handle context, Input& input) {
    const auto words = input.Read(2 * Word_Size);
    if (!words) return std::nullopt;
    if (words->i32(0) == Detector_Record_Size) return input.Seek(Prefix_Size) ? std::optional(0) : std::nullopt;
    const int32_t count = words->i32(Word_Size);
    if (count >= 0) return count;
    Report_Error(context, "Invalid number of strips (" MARK_BLUE "%d" MARK_BLACK ")", count);
    return std::nullopt;
}

}  // namespace

std::optional<Date_Numbers> Dichte_pQCT_Day_To_Date(int32_t day) {
    using namespace std::chrono;
    constexpr int32_t First_Of_1900 = 693596;
    constexpr int32_t Last_Of_9999 = 3652059;
    if (day <= First_Of_1900 || day > Last_Of_9999) return std::nullopt;
    const year_month_day date = sys_days(year(1900) / January / 1) + days(day - First_Of_1900);
    return Date_Numbers{static_cast<int>(date.year()), static_cast<int>(unsigned{date.month()}),
                        static_cast<int>(unsigned{date.day()})};
}

bool Dichte_pQCT_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.modality = Modality::CT;
    ima.scan_type = Scan_Type::Axial;
    ima.g2.pix_units = "mg/cc";
    ima.g2.pix_size = 16;
    ima.g2.pix_signed = true;
    // The pixels are stored column by column.
    ima.image_flags = Image_Flag::Mirror_Rows | Image_Flag::Rotate_Clockwise | Image_Flag::SLICE_ORG_CENTER_VERT |
                      Image_Flag::Trusted_Pixels;
    Set_If_Empty(ima.g4.manufacturer, "Stratec");
    if (!Require_File_Input(context, ima)) return false;
    Read_Companions(context, ima);

    auto input = Image_Open(context, ima);
    const auto prefix = input ? input->Read(Prefix_Size) : std::nullopt;
    if (!prefix) return false;
    Dump_Heading(context, "------ ------ XCT pQCT FilePrefix File Header ------ ------");
    Dump_Table(context, *prefix, Prefix_Fields, Style);

    const auto strips = Read_Strip_Count(context, *input);
    if (!strips || !Dichte_pQCT_Read_DetRec(context, *input, ima) ||
        !Dichte_pQCT_Read_PatInfoRec(context, *input, ima)) {
        return false;
    }
    const bool located = *strips > 0 ? Locate_Strips(context, *input, *strips, ima)
                                     : Image_Set_Offset(context, ima, prefix->i32(Pixels_Offset_At)) &&
                                           Dichte_pQCT_Read_PicInfoRec(context, *input, ima);
    if (located) Error_Fct(context, Header_Dump_Level, MARK_BLACK "-----------------------------------------");
    return located;
}

bool Dichte_pQCT_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    const auto* strips = Image_Storage<Dichte_pQCT_Offsets>(context, ima);
    auto input = strips ? Image_Open_Data(context, ima) : std::nullopt;
    auto mosaic = input ? Image_Allocate_Pixels(context, ima, sizeof(uint16_t)) : std::nullopt;
    if (!mosaic) return false;

    const size_t width = ima.x;
    const size_t shown = std::min(strips->offset.size() - 1, ima.y / (Strip_Rows + 1));
    for (size_t i = 0; i < shown; ++i) {
        const size_t first = i * (Strip_Rows + 1) * width;
        const auto rows = mosaic->writable().subspan(first * sizeof(uint16_t), Strip_Rows * width * sizeof(uint16_t));
        if (!input->Seek(strips->offset[i]) || !input->Read_Into(rows)) return false;
        std::ranges::fill(mosaic->writable<uint16_t>().subspan(first + Strip_Rows * width, width), Separator_Value);
    }
    return Image_Attach_Pixels(context, ima, std::move(*mosaic));
}

namespace {

using enum Format_Code;
using namespace std::string_view_literals;

void Notice_pQCT(Window_Handle context) { Warn_In_Development(context, "pQCT"); }

constexpr Format_Row PQCT_Rows[] = {
    {PQCT, Dichte_pQCT_Read_Header, Nothing_To_Prepare, Dichte_pQCT_Read_Image},
};

constexpr Signature PQCT_Signatures[] = {
    {.head = Head::Short, .format = PQCT, .at = 0, .text = "\x05\0\0\0\x49\x06\0\0"sv, .notice = Notice_pQCT},
    {.head = Head::Short, .format = PQCT, .at = 0, .text = "\x05\0\0\0\xF9\x05\0\0"sv, .notice = Notice_pQCT},
};

}  // namespace

constexpr Format_Entry PQCT_Format = {PQCT_Rows, PQCT_Signatures};

}  // namespace pelm
