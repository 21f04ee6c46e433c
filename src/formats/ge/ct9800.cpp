#include "formats/ge/ct9800.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "platform/clock.h"

namespace pelm {
namespace {

using namespace field;

constexpr Dump_Style Style{.label_width = -22, .before_value = MARK_BLUE};
constexpr const char* Length = "%g mm";

std::optional<std::string> Name_Or_Blank(const Bytes& block, const Dump_Field& field) {
    return Code_Name(field.names, block.i16(field.offset), "");
}

std::optional<std::string> Yes_Or_No(const Bytes& block, const Dump_Field& field) {
    return block.i16(field.offset) == 1 ? "yes" : "no";
}

constexpr Dump_Field Named(int at, const char* label, Code_Names names) {
    return {.offset = at, .type = I16, .label = label, .names = names, .to_text = Name_Or_Blank};
}

constexpr Dump_Field Flag(int at, const char* label) {
    return {.offset = at, .type = I16, .label = label, .to_text = Yes_Or_No};
}

void Dump_Invalid(Window_Handle context, const char* name, int value) {
    Error_Fct(context, Header_Dump_Level, "    " WARNING_HEADING " Invalid value for %s (val=%d)", name, value);
}

// ---- Dates ----

/// Six words, the month first.
Calendar_Time Read_Calendar(Window_Handle context, const Bytes& block, int at) {
    const auto word = [&](int index) { return block.i16(at + 2 * index); };
    const Calendar_Time t{word(2), word(0), word(1), word(3), word(4), word(5)};
    Error_Fct(context, Level::Trace_3, "month:%d day:%d year:%d H:%d M:%d S:%d", t.month, t.day, t.year, t.hour,
              t.minute, t.second);
    return t;
}

void Set_Calendar(Window_Handle context, const char* label, const Calendar_Time& t, Pelm_Date& date, Pelm_Time& time) {
    Pelm_Date_Set(date, t.year, t.month, t.day);
    Pelm_Time_Set(time, t.hour, t.minute, t.second);
    Dump_Value(context, Style, label, "%s", Pelm_Date_Time_To_Str(date, time).c_str());
}

/// Years have two digits or four. The clock goes through decimal hours in single precision, so a late hour loses
/// seconds and a second may round up.
std::string Calendar_Text(const Calendar_Time& t) {
    if (t.year == 0 && t.month == 0 && t.day == 0) return {};
    const float hours =
        static_cast<float>(t.hour) + static_cast<float>(t.minute) / 60 + static_cast<float>(t.second) / 3600;
    const float minutes = (hours - std::trunc(hours)) * 60;
    const float seconds = (minutes - std::trunc(minutes)) * 60 + 0.5F;
    std::tm local{};
    local.tm_year = t.year > 1000 ? t.year - 1900 : t.year;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = static_cast<int>(hours);
    local.tm_min = static_cast<int>(minutes);
    local.tm_sec = static_cast<int>(seconds);
    local.tm_isdst = -1;
    return Local_Time_Text(std::mktime(&local));  // a failure is before 1970, and so gives no text
}

void Dump_Calendar(Window_Handle context, const char* label, const Calendar_Time& t) {
    if (Dump_Wanted()) Dump_Value(context, Style, label, "%s", Calendar_Text(t).c_str());
}

// ---- The global header ----

constexpr int Exam_Created_At = 12;
constexpr Dump_Field Global_Fields[] = {
    {6, Text(2), "Revision Code:"},
    {32, Text(14), "File Name:"},
};

bool GE_CT9800_Read_Global_Header(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Heading(context, "------ ------ GE CT 9800 Global header ------ ------");
    Dump_Table(context, block, Global_Fields, Style);
    Set_Calendar(context, "Exam Creation date:", Read_Calendar(context, block, Exam_Created_At), ima.g1.study_date,
                 ima.g1.study_time);
    return true;
}

// ---- The exam header ----

constexpr int Exam_Number_At = 6;
constexpr int Patient_ID_At = 22;
constexpr int Patient_Name_At = 34;
constexpr int Physician_At = 64;
constexpr int Hospital_At = 94;
constexpr int Exam_Description_At = 152;
constexpr int Exam_Start_At = 244;
constexpr int Exam_End_At = 256;
constexpr int Source_Detector_At = 284;
constexpr int Source_Centre_At = 288;

constexpr const char* Exam_Directions[] = {"CW", "CCW"};
constexpr Dump_Field Exam_Fields[] = {
    {0, Text(2), "Revision Code:"},
    {2, I16, "CT System number:"},
    {4, I16, "CT Station ID:"},
    {Exam_Number_At, I16, "Exam number:"},
    {Patient_ID_At, Text(12), "Patient ID:"},
    {Patient_Name_At, Text(30), "Patient Name:"},
    {Physician_At, Text(30), "Referring Physician:"},
    {Hospital_At, Text(24), "Hospital:"},
    {148, Text(4), "Operator initials:"},
    {Exam_Description_At, Text(80), "Exam description:"},
    {232, I16, "Number of scouts:"},
};
constexpr Dump_Field Detector_Fields[] = {
    {272, I16, "Detector type:"},
    {274, I16, "Number of detectors:"},
    {280, F32_IBM, "Detector spacing:", Length},
    {Source_Detector_At, F32_IBM, "Dist Source-Detector"},
    {Source_Centre_At, F32_IBM, "Dist Source-Center"},
    {294, Text(4), "DAS type:"},
    Named(298, "DAS read dir. :", Exam_Directions),
};

bool GE_CT9800_Read_Exam_Header(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Heading(context, "------ ------ GE CT 9800 Exam header ------ ------");
    Dump_Table(context, block, Exam_Fields, Style);
    Dump_Calendar(context, "Exam start:", Read_Calendar(context, block, Exam_Start_At));
    Dump_Calendar(context, "Exam end:", Read_Calendar(context, block, Exam_End_At));
    Dump_Table(context, block, Detector_Fields, Style);

    ima.g1.study_num = block.i16(Exam_Number_At);
    Set_If_Empty(ima.g3.write().patient_ID, block.trimmed(Patient_ID_At, 12));
    Set_Name(ima.g3.write().patient_name, block, Patient_Name_At, 30);
    Set_Name(ima.g3.write().physician_name, block, Physician_At, 30);
    Set_If_Empty(ima.g3.write().hospital_name, block.trimmed(Hospital_At, 24));
    Set_If_Empty(ima.g1.study_comment, block.trimmed(Exam_Description_At, 80));
    ima.g4.distance_source_detector = block.f32_ibm(Source_Detector_At);
    ima.g4.distance_source_patient = block.f32_ibm(Source_Centre_At);
    return true;
}

// ---- The image header ----

constexpr int Group_Number_At = 26;
constexpr int Group_Description_At = 28;
constexpr int Scan_Number_At = 92;
constexpr int Image_Number_At = 94;
constexpr int Patient_Orientation_At = 98;
constexpr int AP_Orientation_At = 100;
constexpr int Contrast_At = 108;
constexpr int Contrast_Description_At = 110;
constexpr int Aperture_At = 176;
constexpr int Voltage_At = 180;
constexpr int Current_At = 182;
constexpr int Tilt_At = 184;
constexpr int Table_Height_At = 188;
constexpr int Table_Position_At = 192;
constexpr int Scan_Time_At = 196;
constexpr int Image_Size_At = 246;
constexpr int Detectors_Per_View_At = 262;
constexpr int Views_Per_Scan_At = 272;
constexpr int Diameter_X_At = 286;
constexpr int Diameter_Y_At = 290;
constexpr int Centre_X_At = 312;
constexpr int Centre_Y_At = 316;
constexpr int Window_At = 320;
constexpr int Level_At = 322;
constexpr int Image_Created_At = 330;
constexpr int Map_Used_At = 348;
constexpr int Pixel_Size_At = 430;
constexpr int File_Type_At = 434;
constexpr int Scout_Orientation_At = 470;

enum class File_Type : int16_t { Prospective = 1, Scout, Retrospective, Segmented, Screen_Save, Plot };
enum class Scout_Orientation : int16_t { AP = 1, Lateral };

constexpr float Intercept = -1000;

constexpr const char* Group_Types[] = {nullptr, nullptr, "scout", "standard", "dynamic"};
constexpr const char* Fields_Of_View[] = {nullptr, "head", "small", "med", "large"};
constexpr const char* Patient_Orientations[] = {nullptr, "head first", "feet first"};
constexpr const char* AP_Orientations[] = {nullptr, "prone", "supine", "left lateral", "right lateral"};
constexpr const char* Bowtie_Filters[] = {nullptr, "body", "head"};
constexpr const char* Image_Directions[] = {nullptr, "CW", "CCW"};
constexpr const char* File_Types[] = {nullptr,     "prospective", "scout", "retrospective",
                                      "segmented", "screen save", "plot"};
constexpr const char* Scout_Orientations[] = {nullptr, "AP", "Lateral"};

constexpr Dump_Field Group_Fields[] = {
    {0, Text(2), "Revision Code:"},
    {2, I16, "Scan Station ID:"},
    {4, I16, "Exam number:"},
    {20, I16, "Position number:"},
    Named(24, "Group type:", Group_Types),
    {Group_Number_At, I16, "Group number:"},
    {Group_Description_At, Text(30), "Group description:"},
    {Scan_Number_At, I16, "Scan number:"},
    {Image_Number_At, I16, "Image number:"},
    Named(96, "Recon fiel of View:", Fields_Of_View),
    Named(Patient_Orientation_At, "Patient orient.:", Patient_Orientations),
    Named(AP_Orientation_At, "AP orient.:", AP_Orientations),
    {102, Text(6), "Position reference:"},
    Flag(Contrast_At, "Contrast:"),
};
constexpr Dump_Field Scan_Fields[] = {
    Named(174, "Bowtie filter:", Bowtie_Filters),
    {Aperture_At, F32_IBM, "Aperture:", Length},
    {Voltage_At, I16, "Generator voltage:", "%d kVp"},
    {Current_At, I16, "Tube current:", "%d mA"},
    {Tilt_At, F32_IBM, "Gantry tilt:"},
    {Table_Height_At, F32_IBM, "Table height:", Length},
    {Table_Position_At, F32_IBM, "Table position:", Length},
    {Scan_Time_At, F32_IBM, "Scan time:"},
    Named(242, "DAS read dir. :", Image_Directions),
    {Image_Size_At, I16, "Image size:"},
    {Detectors_Per_View_At, I16, "Detectors per view:"},
    {Views_Per_Scan_At, I16, "Views per scan:"},
    {Diameter_X_At, F32_IBM, "X recon diameter:"},
    {Diameter_Y_At, F32_IBM, "Y recon diameter:"},
    {308, F32_IBM, "Magnification factor:"},
    {Centre_X_At, F32_IBM, "Image X center:"},
    {Centre_Y_At, F32_IBM, "Image Y center:"},
    {Window_At, I16, "Window setting:"},
    {Level_At, I16, "Level setting:"},
};
constexpr Dump_Field Reconstruction_Fields[] = {
    Flag(Map_Used_At, "Image map used:"),
    {Pixel_Size_At, F32_IBM, "Image pixel size:", Length},
    Named(File_Type_At, "File Type:", File_Types),
    {436, I16, "Data range:"},
    {444, F32_IBM, "Recon X diameter:"},
    {448, F32_IBM, "Recon Y diameter:"},
    {452, F32_IBM, "Recon X center:"},
    {456, F32_IBM, "Recon Y center:"},
    {460, F32_IBM, "Target mag. factor:"},
    {468, I16, "Compression type:"},
    Named(Scout_Orientation_At, "Scout Orient:", Scout_Orientations),
};

void Set_Posture(Window_Handle context, const Bytes& block, Image_Group_Patient& g3) {
    switch (const int code = block.i16(Patient_Orientation_At)) {
        case 1: g3.patient_entry = Patient_Entry::Head_First; break;
        case 2: g3.patient_entry = Patient_Entry::Feet_First; break;
        default: Dump_Invalid(context, "Patient orient.", code);
    }
    switch (const int code = block.i16(AP_Orientation_At)) {
        case 1: g3.patient_position = Patient_Position::Prone; break;
        case 2: g3.patient_position = Patient_Position::Supine; break;
        case 3: g3.patient_position = Patient_Position::Decubitus_Left; break;
        case 4: g3.patient_position = Patient_Position::Decubitus_Right; break;
        default: Dump_Invalid(context, "AP orient.", code);
    }
}

void Set_Scan_Type(Window_Handle context, const Bytes& block, Image_Header& ima) {
    switch (const auto type = static_cast<File_Type>(block.i16(File_Type_At))) {
        case File_Type::Prospective:
            ima.scan_type = Scan_Type::Axial;
            ima.image_flags |= Image_Flag::Direction_H_Given;
            break;
        case File_Type::Scout: ima.scan_type = Scan_Type::Scout; break;
        case File_Type::Screen_Save: ima.scan_type = Scan_Type::Screen_Save; break;
        case File_Type::Retrospective:
        case File_Type::Segmented:
        case File_Type::Plot: ima.scan_type = Scan_Type::None; break;
        default: Dump_Invalid(context, "File Type", To_Number(type));
    }
    if (!Has(ima.scan_type, Scan_Type::Scout)) return;

    const auto view = static_cast<Scout_Orientation>(block.i16(Scout_Orientation_At));
    ima.scan_type |= view == Scout_Orientation::AP ? Scan_Type::Sagittal : Scan_Type::Coronal;
    if (view != Scout_Orientation::AP && view != Scout_Orientation::Lateral) {
        Dump_Invalid(context, "Scout Orient.", To_Number(view));
    }
}

void Set_Technique(const Bytes& block, Image_Group_Equipment& g4) {
    g4.contrast_route = block.i16(Contrast_At) != 0 ? Contrast_Route::Given : Contrast_Route::None;
    g4.kvp = block.i16(Voltage_At);
    g4.tube_current = block.i16(Current_At);
    g4.gantry_tilt = block.f32_ibm(Tilt_At);
    g4.table_height = block.f32_ibm(Table_Height_At);
    g4.scan_time = block.f32_ibm(Scan_Time_At);
    g4.recon_diameter = block.f32_ibm(Diameter_X_At);
}

/// The diameter is the image's extent only where it agrees with the stated pixel size.
void Set_Extent(float diameter, int pixels, float pixel_size, float& extent, float& voxel_size) {
    constexpr double Tolerance = 0.01;
    const float implied = diameter / static_cast<float>(std::max(pixels, 1));
    const bool disagrees = implied < pixel_size - Tolerance || implied > pixel_size + Tolerance;
    extent = disagrees ? Unset : diameter;
    if (disagrees) voxel_size = pixel_size;
}

bool Set_Geometry(Window_Handle context, const Bytes& block, Image_Header& ima) {
    const bool is_scout = static_cast<File_Type>(block.i16(File_Type_At)) == File_Type::Scout;
    if (!Image_Set_Size(context, ima, block.i16(is_scout ? Detectors_Per_View_At : Image_Size_At),
                        block.i16(is_scout ? Views_Per_Scan_At : Image_Size_At))) {
        return false;
    }
    Image_Group_Study& g1 = ima.g1;
    const float pixel_size = block.f32_ibm(Pixel_Size_At);
    Set_Extent(block.f32_ibm(Diameter_X_At), ima.x, pixel_size, g1.image_extent.x, g1.voxel_size.x);
    Set_Extent(block.f32_ibm(Diameter_Y_At), ima.y, pixel_size, g1.image_extent.y, g1.voxel_size.y);
    g1.voxel_size.z = block.f32_ibm(Aperture_At);
    g1.position = {block.f32_ibm(Centre_X_At), block.f32_ibm(Centre_Y_At), block.f32_ibm(Table_Position_At)};
    g1.orient_code = Orient_Code::None;
    return true;
}

void Set_Pixel_Description(const Bytes& block, Image_Header& ima) {
    Image_Set_Bits(ima, 16, 12, false);
    ima.image_flags |= Image_Flag::Trusted_Pixels;
    ima.g2.pix_plane = 1;
    ima.g2.pix_fill = INT32_MIN;
    ima.g2.intercept = Intercept;
    ima.g2.window_width = block.i16(Window_At);
    ima.g2.window_center = block.i16(Level_At);
    ima.g2.storage_kind = Storage_Kind::Format_Own;
}

bool GE_CT9800_Read_Image_Header(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    const std::string contrast = String_Trim(block.text(Contrast_Description_At, 64));
    Dump_Heading(context, "------ ------ GE Ct 9800 Image header ------ ------");
    Dump_Table(context, block, Group_Fields, Style);
    Dump_Value(context, Style, "Contrast description:", "%s", contrast.c_str());
    Dump_Table(context, block, Scan_Fields, Style);
    Set_Calendar(context, "Image Creation date:", Read_Calendar(context, block, Image_Created_At), ima.g1.image_date,
                 ima.g1.image_time);
    Dump_Table(context, block, Reconstruction_Fields, Style);
    Set_Posture(context, block, ima.g3.write());
    Set_Scan_Type(context, block, ima);
    Dump_Rule(context);

    ima.g1.series_num = block.i16(Group_Number_At);
    ima.g1.acquisition_num = block.i16(Scan_Number_At);
    ima.g1.image_num = block.i16(Image_Number_At);
    Set_If_Empty(ima.g1.series_comment, block.trimmed(Group_Description_At, 30));
    Set_If_Empty(ima.g4.contrast_str, contrast);
    Set_Technique(block, ima.g4);
    Set_Pixel_Description(block, ima);
    return Set_Geometry(context, block, ima);
}

bool GE_CT9800_Read_Line_Sizes(Window_Handle, const Bytes& map, Image_Header& ima) {
    CT9800_Compression storage;
    storage.line_size.resize(ima.y);
    Byte_Cursor cursor = map.cursor();
    for (int16_t& half_width : storage.line_size) half_width = cursor.i16();
    ima.g2.storage = std::move(storage);
    return true;
}

// ---- The directory ----

constexpr int Block_Size = 512;
constexpr int Positions_At = 66;
constexpr int Lengths_At = 78;

enum class Section_Index { Global, Exam, Image, Second_Image, Map, Data };
constexpr const char* Section_Labels[] = {"global:", "exam:", "ima head:", "ima head2:", "ima map:", "ima data:"};

struct Section {
    Section(const Bytes& directory, Section_Index index)
        : label(Section_Labels[To_Number(index)]),
          position_word(directory.i16(Positions_At + 2 * To_Number(index))),
          length_word(directory.i16(Lengths_At + 2 * To_Number(index))) {}

    int Offset() const { return 4 * (position_word / 2); }
    int Size() const { return (length_word + 1) * Block_Size; }

    const char* label;
    int position_word;
    int length_word;
};

void Trace_Directory(Window_Handle context, const Bytes& directory) {
    for (int index = 0; index < std::ssize(Section_Labels); ++index) {
        const Section section(directory, static_cast<Section_Index>(index));
        Error_Fct(context, Level::Trace_1, "%-11s%06x (%d)", section.label, static_cast<unsigned>(section.Offset()),
                  section.Size());
    }
}

bool Report_Bad_Section(Window_Handle context, const Section& section) {
    return Report_Error(context, "Invalid directory entry (%s " MARK_BLUE "%d, %d" MARK_BLACK ")", section.label,
                        section.position_word, section.length_word);
}

std::optional<Bytes> Read_Section(Input& input, const Section& section, int least_size = 0) {
    if (section.position_word < 0 || section.length_word < 0) {
        Report_Bad_Section(input.Context(), section);
        return std::nullopt;
    }
    return input.Read_At(section.Offset(), std::max(section.Size(), least_size), Byte_Order::Big);
}

bool Read_Sections(Window_Handle context, Input& input, const Bytes& directory, Image_Header& ima) {
    const auto global = Read_Section(input, {directory, Section_Index::Global});
    if (!global || !GE_CT9800_Read_Global_Header(context, *global, ima)) return false;
    const auto exam = Read_Section(input, {directory, Section_Index::Exam});
    if (!exam || !GE_CT9800_Read_Exam_Header(context, *exam, ima)) return false;
    const auto image = Read_Section(input, {directory, Section_Index::Image});
    if (!image || !GE_CT9800_Read_Image_Header(context, *image, ima)) return false;

    if (image->i16(Map_Used_At) % 2 != 0) {
        const auto map = Read_Section(input, {directory, Section_Index::Map}, 2 * ima.y);
        if (!map || !GE_CT9800_Read_Line_Sizes(context, *map, ima)) return false;
    }

    // The code runs to the end of the input, whatever its length word says.
    const Section data(directory, Section_Index::Data);
    if (data.Offset() < Block_Size || data.Offset() > input.Size()) return Report_Bad_Section(context, data);
    ima.ima_offset = data.Offset();
    return true;
}

}  // namespace

bool GE_CT9800_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.z = ima.t = 1;
    ima.modality = Modality::CT;
    ima.image_flags |= Position_Is_Centre | Image_Flag::Head_First_Axial;
    ima.g2.pix_swap = Byte_Order::Big;
    Set_If_Empty(ima.g4.manufacturer, "GE");
    Set_If_Empty(ima.g4.model, "9800");

    auto input = Image_Open(context, ima);
    const auto directory = input ? input->Read(Block_Size, Byte_Order::Big) : std::nullopt;
    if (!directory) return false;
    if (!directory->matches(0, "9800")) return Report_Error(context, "Invalid Image: Misplaced key work \"9800\"");
    Trace_Directory(context, *directory);
    return Read_Sections(context, *input, *directory, ima);
}

namespace {

using enum Format_Code;

constexpr Format_Row GE_CT9800_Rows[] = {
    {GE_CT9800, GE_CT9800_Read_Header, Nothing_To_Prepare, GE_CT9800_Read_Image},
};

constexpr Signature GE_CT9800_Signatures[] = {
    {Head::Short, GE_CT9800, 0, "9800"},
};

}  // namespace

constexpr Format_Entry GE_CT9800_Format = {GE_CT9800_Rows, GE_CT9800_Signatures};

}  // namespace pelm
