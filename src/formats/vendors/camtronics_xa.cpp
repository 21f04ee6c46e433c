#include "formats/vendors/camtronics_xa.h"

#include <algorithm>

#include "codecs/jpeg.h"
#include "dicom/attribute_add.h"
#include "dicom_reader/nema.h"
#include "formats/common/companion.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/header_copy.h"
#include "image/load_scope.h"
#include "image/whole_file.h"

namespace pelm {
namespace {

using namespace field;
using namespace std::string_view_literals;

constexpr int32_t Companion_File_Size = 1050072;
constexpr int Date_Size = 8;
constexpr int Time_Size = 6;
constexpr int Study_Number_At = 64;  // in both kinds of header

// The series header, with which a run starts.
constexpr int Series_Header_Size = 472;
constexpr int Group_Number_At = 180;
constexpr int Series_Number_At = 188;
constexpr int Image_Count_At = 212;
constexpr int Height_At = 220;
constexpr int Width_At = 224;
constexpr int Series_Date_At = 236;
constexpr int Series_Time_At = 244;
constexpr float Frame_Time = 66.666664F;     // ms
constexpr float Frame_Period = 0.06666667F;  // s

// A frame.
constexpr int Frame_Head_Size = 24;
constexpr int Frame_Study_At = 12;
constexpr int Frame_Length_At = 16;
constexpr int Frame_Flag_At = 20;
constexpr int Payload_At = 1024;

// A payload that holds attributes.
constexpr int Run_Title_At = 18;
constexpr int Exam_Title_At = 53;
constexpr int Data_Set_At = 38;
constexpr int Payload_Mark_Size = 80;

// The "header" file.
constexpr int Last_Name_At = 244;
constexpr int First_Name_At = 268;
constexpr int Study_Date_At = 320;
constexpr int Study_Time_At = 328;
constexpr int Patient_ID_At = 340;
constexpr int Hospital_At = 360;
constexpr int Comment_At = 380;
constexpr int Sex_At = 412;
constexpr int Birth_Date_At = 428;
constexpr int Physician_At = 440;
constexpr int Original_Series_At = 596;
constexpr int Manufacturer_At = 612;

constexpr Dump_Style Style{.label_width = -23, .before_label = MARK_BLACK " ", .before_value = MARK_BLUE};
constexpr Dump_Field Group_Fields[] = {
    {Study_Number_At, I32, "Study number:"},
    {Group_Number_At, I32, "Group number:"},
};
constexpr Dump_Field Series_Fields[] = {
    {Image_Count_At, I32, "Number of images:"},
    {Height_At, I32, "Images height:"},
    {Width_At, I32, "Images width:"},
    {Series_Date_At, Text(Date_Size), "Series Date:", "%8.8s"},
    {Series_Time_At, Text(Time_Size), "Series Time:", "%6.6s"},
};
constexpr Dump_Field Header_File_Fields[] = {
    {Study_Number_At, I32, "Study number:"},
    {Last_Name_At, Text(24), "Patient last name:"},
    {First_Name_At, Text(36), "Patient first name:"},
    {Study_Date_At, Text(Date_Size), "Study Date:", "%8.8s"},
    {Study_Time_At, Text(Time_Size), "Study Time:", "%6.6s"},
    {Patient_ID_At, Text(40), "Patient ID:"},
    {Hospital_At, Text(20), "Hospital Name:"},
    {Comment_At, Text(32), "Study comment:"},
    {Sex_At, Text(1), "Patient Sex:"},
    {Birth_Date_At, Text(Date_Size), "Patient DoB:", "%8.8s"},
    {Physician_At, Text(36), "Performing physician:"},
    {588, I32, "Total frames in study:"},
    {592, I32, "Total num. of series:"},
    {Original_Series_At, I32, "Number of org. series:"},
    {Manufacturer_At, Text(16), "Manufacturer:"},
};

bool Is_Run_Attributes(const Bytes& payload) {
    return payload.matches(0, "\x05\0"sv) && payload.matches(Run_Title_At, "RUN ATTRIBUTES");
}

bool Is_Exam_Attributes(const Bytes& payload) {
    return payload.matches(0, "\0\0"sv) && payload.matches(Exam_Title_At, "EXAM ATTRIBUTE");
}

// ---- The attributes in the next file of a sequence ----

/// The n of a name such as "E1234S000A", or 0.
int Sequence_Number(std::string_view name) {
    if (name.size() <= 5 || name.front() != 'E' || name[name.size() - 5] != 'S') return 0;
    return Saturate<int>(std::max<int64_t>(Parse_Int(name.substr(name.size() - 4), 16).value_or(0), 0));
}

/// The ACR-NEMA data set of `file`, if that describes run `number`; otherwise empty.
Bytes Embedded_Data_Set(const Bytes& file, int number) {
    constexpr int Start = Series_Header_Size + Payload_At + Data_Set_At;
    if (!file.has(Start, 0) || file.i32(Group_Number_At) != number + 1 || file.i32(Series_Number_At) != number ||
        !Is_Run_Attributes(file.from(Series_Header_Size + Payload_At))) {
        return {};
    }
    const int64_t size = int64_t{file.i32(Series_Header_Size + Frame_Length_At)} - Frame_Head_Size - Data_Set_At;
    return file.sub(Start, std::clamp<int64_t>(size, 0, file.size() - Start));
}

/// A data set that cannot be read leaves the record alone.
bool Take_Data_Set(Window_Handle context, const Bytes& data_set, Image_Header& ima) {
    Header_List records(1);
    records.front().input_kind = Input_Kind::Memory;
    records.front().input_buffer = data_set;
    records.front().file_size = static_cast<int32_t>(data_set.size());
    records.front().format = Format_Code::NEMA_2;
    records.front().NEMA_transfert = NEMA_Transfer_Mode::Big_Endian;
    const Overrun_Watch watch;  // marked by every `Bytes` that the reader reads on this thread
    if (!NEMA_Read_Header(context, records) || watch.Tripped()) return true;

    // It describes the whole run, and knows nothing of where and how this file holds the frames.
    Image_Header& described = records.front();
    Image_Copy_Input(described, ima);
    described.format = ima.format;
    described.z = described.t = 1;
    described.ima_offset_vect.clear();
    described.g2.storage.reset();
    described.g2.pix_type = Pixel_Type::None;
    return Pelm_Image_Copy_Header(context, ima, described);
}

bool Read_Run_Attributes(Window_Handle context, Image_Header& ima) {
    const int number = Sequence_Number(ima.name);
    if (number == 0) return true;
    const std::string stem = ima.name.substr(0, ima.name.size() - 4);
    auto file = Conv_Get_File(context, ima.path + stem + String_Format("%04X", number + 1));
    if (!file) return true;

    const Bytes data_set = Embedded_Data_Set(file->with_order(Byte_Order::Big), number);
    const bool read = data_set.empty() || Take_Data_Set(context, data_set, ima);
    Conv_Free_File(*file);
    return read;
}

// ---- The two headers ----

bool Camtronics_XA_Read_Header_File(Window_Handle context, const Bytes& file, Image_Header& ima) {
    if (!file.has(Manufacturer_At, 0)) return false;
    Dump_Heading(context, "------ \"header\" file ------");
    Dump_Table(context, file, Header_File_Fields, Style);

    const auto text = [&](int at) { return file.text(at, file.size() - at); };
    Image_Group_Patient& g3 = ima.g3;
    Set_Name_Parts(g3.patient_name, text(Last_Name_At), text(First_Name_At));
    Set_Name_Parts(g3.physician_name, text(Physician_At));
    Set_If_Empty(g3.patient_ID, text(Patient_ID_At));
    Set_If_Empty(g3.hospital_name, text(Hospital_At));
    g3.patient_sex = file.get<char>(Sex_At);
    Pelm_Date_Set_Str(g3.birth_date, file.text(Birth_Date_At, Date_Size), "yyyymmdd");
    Pelm_Date_Set_Str(ima.g1.study_date, file.text(Study_Date_At, Date_Size), "yyyymmdd");
    Pelm_Time_Set_Str(ima.g1.study_time, file.text(Study_Time_At, Time_Size), "hhmmss");
    Set_If_Empty(ima.g1.study_comment, text(Comment_At));
    ima.g1.series_in_study = Saturate<uint16_t>(file.i32(Original_Series_At));
    Set_If_Empty(ima.g4.model, text(Manufacturer_At));
    return true;
}

bool Find_Header_File(Window_Handle context, Image_Header& ima) {
    for (const char* name : {"header", "../header", "header.dat"}) {
        auto file = Conv_Get_File(context, ima.path + name);
        if (!file) continue;
        const bool read = Camtronics_XA_Read_Header_File(context, file->with_order(Byte_Order::Big), ima);
        Conv_Free_File(*file);
        return read || Report_Error(context, "Error reading file \"header\"");
    }
    Report_Warning(context, "Unable to locate file \"header\" in " MARK_BLUE "%s", ima.path.c_str());
    return true;
}

void Add_Aspect_Ratio(Window_Handle context, int vertical, Image_Header& ima) {
    DICOM_Sequence_Cursor cursor;
    DICOM_Attribute_Add(context, cursor, ima.DICOM_attributes.writable(), 0x0028, 0x0034, VR::IS,
                        DICOM_Integers{vertical, 1000});
}

bool Camtronics_XA_Read_Series_Header(Window_Handle context, const Bytes& header, Image_Header& ima) {
    const auto series = Saturate<int32_t>(int64_t{header.i32(Series_Number_At)} + 1);
    Dump_Heading(context, "------ Series Header ------");
    Dump_Table(context, header, Group_Fields, Style);
    Dump_Value(context, Style, "Series number:", "%d", series);
    Dump_Table(context, header, Series_Fields, Style);

    Image_Set_Bits(ima, 8, 8, false);
    if (!Image_Set_Size(context, ima, header.i32(Width_At), header.i32(Height_At))) return false;

    Image_Group_Study& g1 = ima.g1;
    g1.study_num = header.i32(Study_Number_At);
    g1.study_ID.clear();
    if (g1.series_num == 0) g1.series_num = series;
    g1.temporal_positions = Saturate<uint16_t>(header.i32(Image_Count_At));
    Pelm_Date_Set_Str(g1.series_date, header.text(Series_Date_At, Date_Size), "yyyymmdd");
    Pelm_Time_Set_Str(g1.series_time, header.text(Series_Time_At, Time_Size), "hhmmss");
    Pelm_Time_Set_Str(g1.image_time, header.text(Series_Time_At, Time_Size), "hhmmss");

    if (g1.temporal_positions < 2) {
        Add_Aspect_Ratio(context, 1000, ima);
        return true;
    }
    g1.frame_time = Frame_Time;
    g1.temporal_resolution = g1.spacing.t = Frame_Period;
    if (ima.y < ima.x) {  // every other line
        Add_Aspect_Ratio(context, 2000, ima);
        g1.spacing.y = 2;
    }
    return true;
}

// ---- Frames ----

bool Describe_JPEG_Frame(Window_Handle context, const Bytes& stream, bool is_first, Image_Header& frame) {
    const JPEG_Decoder_Code code = [&] {
        const Lowered_Dump lowered(is_first ? 0 : 1);
        return JPEG_Analyse_Header(stream, frame);
    }();
    Error_Fct(context, Level::Trace_1, "Camtronics_XA_Read_Header: JPEG_Analyse_Header=%02x", To_Number(code));
    if (code != JPEG_Decoder_Code::Lossless) {
        return Report_Error(context, "Bad JPEG header for frame #%d", frame.g1.image_num);
    }
    frame.g2.storage_kind = To_Storage_Kind(code);

    const Lowered_Dump lowered(is_first ? 0 : 2);
    const Overrun_Watch watch;  // a damaged frame costs only itself
    return (JPEG_Lossless_Image(stream) && !watch.Tripped()) ||
           Report_Error(context, "Bad JPEG data for frame #%d", frame.g1.image_num);
}

bool Describe_Raw_Frame(Window_Handle context, int64_t payload_size, Image_Header& frame) {
    frame.scan_type = Scan_Type::Screen_Save;
    frame.g2.storage_kind = Storage_Kind::Plain;
    frame.ima_offset += Payload_At;
    return Image_Frame_Pixels(frame) * frame.g2.pix_plane <= payload_size ||
           Report_Error(context, "Frame #%d is too short for its image", frame.g1.image_num);
}

/// Appends a record for the frame, unless its pixels are unusable. False when the whole file is.
bool Read_Frame(Window_Handle context, Input& input, int64_t start, int64_t length, int number, const Image_Header& run,
                Header_List& records) {
    const int64_t size = length - Payload_At;
    if (!input.Require(start + Frame_Head_Size, length - Frame_Head_Size)) return false;
    const Unmeasured_Reads payload(input);  // it tells what the frame holds
    const auto mark = input.Read_At(start + Payload_At, std::min<int64_t>(size, Payload_Mark_Size));
    if (!mark) return false;
    if (Is_Run_Attributes(*mark) || Is_Exam_Attributes(*mark)) {
        Report_Warning(context, "This is not an image!");
        return false;
    }

    Image_Header frame;
    if (!Pelm_Image_Copy_Header(context, frame, run) || !Image_Set_Offset(context, frame, start)) return false;
    frame.g1.image_num = number;
    frame.g1.temporal_position = Saturate<uint16_t>(records.size() + 1);
    if (mark->matches(0, "\xFF\xD8")) {
        const auto stream = input.Read_At(start + Payload_At, size);
        if (!stream) return false;
        if (!Describe_JPEG_Frame(context, *stream, records.empty(), frame)) return true;
    } else if (!Describe_Raw_Frame(context, size, frame)) {
        return true;
    }
    records.push_back(std::move(frame));
    return true;
}

bool Scan_Frames(Window_Handle context, Input& input, const Image_Header& run, Header_List& records) {
    const int count = run.g1.temporal_positions;
    int64_t start = Series_Header_Size;
    int64_t beyond = 0;
    for (int number = 1; number <= count && start < input.Size(); ++number) {
        Error_Fct(context, Level::Trace_1, "offset:%d max:%d", static_cast<int>(start), count);
        const auto head = [&] {
            const Unmeasured_Reads frame(input);  // its head is part of it: the pixel reader steps over it again
            return input.Read_At(start, Frame_Head_Size, Byte_Order::Big);
        }();
        if (!head) return false;
        const int64_t length = head->i32(Frame_Length_At);
        Error_Fct(context, Level::Trace_1, "%3zu: offset:%d head: %08x %08x  size=%d flag=%08x", records.size(),
                  static_cast<int>(start), head->u32(0), head->u32(Frame_Study_At),
                  Saturate<int>(length - Frame_Head_Size), head->u32(Frame_Flag_At));
        if (head->i32(Frame_Study_At) != run.g1.study_num || length < Payload_At) {
            Report_Error(context, "I got lost during scan of file at image " MARK_BLUE "%d", number);
            break;
        }
        // Beyond the room the frames are only counted, for the warning, and make no records.
        if (std::ssize(records) < Load_Scope::Room()) {
            if (!Read_Frame(context, input, start, length, number, run, records)) return false;
        } else if (input.Has(start, length)) {
            ++beyond;
        } else {
            break;
        }
        start += length;
    }
    if (beyond > 0) static_cast<void>(Images_That_Fit(context, std::ssize(records) + beyond));
    return !records.empty() || Report_Error(context, "The run has no usable frame");
}

bool Is_Run(Window_Handle context, const Image_Header& ima) {
    const bool is_header = Equal_No_Case(ima.name, "header");
    if (!is_header && ima.file_size != Companion_File_Size) return true;
    Report_Warning(context, "We do not need to process the %s", is_header ? "header file" : "companion files");
    return false;
}

}  // namespace

bool Camtronics_XA_Read_Header(Window_Handle context, Header_List& list) {
    Trace_Entry(context, Level::Trace_3);
    Image_Header& run = list.front();
    if (!Is_Run(context, run)) return false;
    run.image_flags |= Image_Flag::SLICE_ORG_BOT;
    run.modality = Modality::XA;
    run.g4.lossy_compression = true;  // so that the JPEG frames get their compression ratio
    Dump_Heading(context, "------ Camtronics XA ------");
    if (!Require_File_Input(context, run) || !Read_Run_Attributes(context, run) || !Find_Header_File(context, run)) {
        return false;
    }

    auto input = Image_Open(context, run);
    const auto header = input ? input->Read(Series_Header_Size, Byte_Order::Big) : std::nullopt;
    Header_List records;
    if (!header || !Camtronics_XA_Read_Series_Header(context, *header, run) ||
        !Scan_Frames(context, *input, run, records)) {
        return false;
    }
    list = std::move(records);
    return true;
}

bool Camtronics_XA_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    auto input = Image_Open(context, ima);
    const auto head = input ? input->Read_At(ima.ima_offset, Frame_Head_Size, Byte_Order::Big) : std::nullopt;
    if (!head) return false;
    const int64_t size = int64_t{head->i32(Frame_Length_At)} - Frame_Head_Size;
    Error_Fct(context, Level::Trace_1, "[%d] head: %08x %08x  size=%d flag=%08x", ima.g1.image_num, head->u32(0),
              head->u32(Frame_Study_At), Saturate<int>(size), head->u32(Frame_Flag_At));
    return input->Skip(size) && Report_Error(context, "Unable to read JPEG image");
}

namespace {

using enum Format_Code;
using namespace std::string_view_literals;

constexpr auto Camtronics_Start = "\0\0\0\0\x01\x30\x91\x94\0\0\0\0\0\0\0\0"sv;

/// The index of a run, which names its images and holds none.
bool Is_Camtronics_Index(const Detect_Subject& s) {
    constexpr int64_t Index_Size = 1050072;
    return s.input.Size() == Index_Size || Equal_No_Case(s.file.name, "header");
}

constexpr Format_Row Camtronics_XA_Rows[] = {
    {Camtronics_XA, Camtronics_XA_Read_Header, Nothing_To_Prepare, Camtronics_XA_Read_Image},
};

constexpr Signature Camtronics_XA_Signatures[] = {
    {Head::Short, Not_An_Image, 0, Camtronics_Start, Is_Camtronics_Index},
    {Head::Short, Camtronics_XA, 0, Camtronics_Start},
};

}  // namespace

constexpr Format_Entry Camtronics_XA_Format = {Camtronics_XA_Rows, Camtronics_XA_Signatures};

}  // namespace pelm
