#include "formats/other/optimed.h"

#include <algorithm>
#include <cinttypes>

#include "codecs/jpeg.h"
#include "formats/common/checks.h"
#include "formats/common/companion.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/read_watch.h"
#include "image/header_copy.h"
#include "image/load_scope.h"
#include "image/whole_file.h"

namespace pelm {
namespace {

using namespace field;

// A compressed run is a short header, then frames that each begin with their byte count.
constexpr int Run_Header_Size = 8;
constexpr int Compression_At = 4;
constexpr int Count_Size = 4;

// What is assumed without ARCHIVE.PAT.
constexpr uint16_t Default_Size = 512;
constexpr uint16_t Default_Frame_Limit = 1000;

// ARCHIVE.PAT: an optional version, then the patient record, from whose start these offsets count.
constexpr int Version_Size = 4;
constexpr int Record_Size = 670;
constexpr int Name_At = 0;
constexpr int Patient_ID_At = 30;
constexpr int Date_At = 45;
constexpr int Time_At = 54;
constexpr int Birth_Date_At = 61;
constexpr int Sex_At = 70;
constexpr int Physician_At = 71;
constexpr int Injections_At = 102;
constexpr int Width_At = 103;
constexpr int Height_At = 105;
constexpr int Comments_At = 108;
constexpr int Hospital_At = 180;

constexpr int Runs_At = 270;
constexpr int Most_Runs = 100;
constexpr int Run_Size = 4;
constexpr int Plane_At = 0;
constexpr int Speed_At = 1;
constexpr int Image_Count_At = 2;

enum class Run_Kind { Frames = 1, Uncompressed = 2 };

std::optional<std::string> Disk_Info_Text(const Bytes& record, const Dump_Field& field) {
    return String_Format("%d %s", record.u16(field.offset), record.text(field.offset + 2, 1).c_str());
}

std::optional<std::string> UUID_Text(const Bytes& record, const Dump_Field& field) {
    const Bytes id = record.from(field.offset);
    const Bytes tail = id.with_order(Byte_Order::Big);
    return String_Format("%08x %04x%04x %08x %08x", id.u32(0), id.u16(4), id.u16(6), tail.u32(8), tail.u32(12));
}

constexpr Dump_Style Style{.label_width = -17, .before_label = MARK_BLACK " ", .before_value = " "};
constexpr Dump_Field Record_Fields[] = {
    {Name_At, Text(30), "Patient Name:"},
    {Patient_ID_At, Text(15), "Patient ID:"},
    {Date_At, Text(9), "Date:"},
    {Time_At, Text(7), "Time:"},
    {Birth_Date_At, Text(9), "Patient DoB:"},
    {Sex_At, Text(1), "Sex:"},
    {Physician_At, Text(30), "Doc:"},
    {101, U8, "Compression:", "0x%02x"},
    {Injections_At, U8, "nb Injections:"},
    {Width_At, U16, "images width:"},
    {Height_At, U16, "images height:"},
    {107, U8, "Flags:", "0x%02x"},
    {Comments_At, Text(62), "Comments:"},
    {.offset = 170, .type = U16, .label = "Disk Info #1:", .to_text = Disk_Info_Text},
    {.offset = 173, .type = U16, .label = "Disk Info #2:", .to_text = Disk_Info_Text},
    {176, U8, "Lab:", "0x%02x"},
    {177, U8, "Color Info:", "0x%02x"},
    {178, U8, "HRPC:", "0x%02x"},
    {179, U8, "Ex Flags:", "0x%02x"},
    {Hospital_At, Text(3), "Hospital:", "%3.3s"},
    {183, Text(2), "Modality:", "%2.2s"},
    {.offset = 185, .type = U32, .label = "UUID:", .to_text = UUID_Text},
};

int Run_Count(const Bytes& record) { return std::min<int>(record.u8(Injections_At), Most_Runs); }
Bytes Run_Entry(const Bytes& record, int number) { return record.sub(Runs_At + Run_Size * (number - 1), Run_Size); }

void Dump_Archive(Window_Handle context, const std::string& version, const Bytes& record) {
    if (!Dump_Wanted()) return;
    Dump_Heading(context, "----- ----- Optimed \"ARCHIVE.PAT\" Header " + version + " ----- -----");
    Dump_Table(context, record, Record_Fields, Style);

    constexpr Dump_Field Run_Fields[] = {
        {Plane_At, Text(1), "plane:"}, {Speed_At, U8, "speed:"}, {Image_Count_At, U16, "nb ima:"}};
    for (int number = 1; number <= Run_Count(record); ++number) {
        const std::string prefix = String_Format(MARK_BLACK " Run[%02d] ", number);
        Dump_Table(context, Run_Entry(record, number), Run_Fields, {-7, prefix.c_str(), " "});
    }
}

void Set_Study(Image_Header& ima, const Bytes& record) {
    Set_Name(ima.g3.write().patient_name, record, Name_At, 30);
    Set_If_Empty(ima.g3.write().patient_ID, record.text(Patient_ID_At, 15));
    Pelm_Date_Set_Str(ima.g1.study_date, record.text(Date_At, 9), "yyyymmdd");
    Pelm_Time_Set_Str(ima.g1.study_time, record.text(Time_At, 7), "hhmmss");
    Pelm_Date_Set_Str(ima.g3.write().birth_date, record.text(Birth_Date_At, 9), "yyyymmdd");
    if (const char sex = record.get<char>(Sex_At); sex != '\0') ima.g3.write().patient_sex = sex;
    Set_Name(ima.g3.write().physician_name, record, Physician_At, 30);
    ima.g1.series_in_study = record.u8(Injections_At);
    ima.x = record.u16(Width_At);
    ima.y = record.u16(Height_At);
    Set_If_Empty(ima.g1.study_comment, record.text(Comments_At, 62));
    Set_If_Empty(ima.g3.write().hospital_name, record.text(Hospital_At, 3));
}

void Set_Run(Image_Header& ima, const Bytes& run) {
    ima.g1.images_in_acquisition = ima.g1.temporal_positions = run.u16(Image_Count_At);
    ima.g1.temporal_position = 1;
    if (run.matches(Plane_At, "F")) ima.scan_type = Scan_Type::Coronal;
    if (run.matches(Plane_At, "L")) ima.scan_type = Scan_Type::Sagittal;
    if (const float speed = run.u8(Speed_At); speed != 0) ima.g1.frame_time = 1000 / speed;
}

bool Optimed_Read_ARCHIVE_PAT(Window_Handle context, const Bytes& archive, Image_Header& ima, int injection) {
    Trace_Entry(context, Level::Trace_4);
    const bool has_version = archive.size() >= Version_Size && archive.u8(Version_Size - 1) == 0;
    const int start = has_version ? Version_Size : 0;
    if (!archive.has(start, Record_Size)) return false;

    const Bytes record = archive.sub(start, Record_Size);
    Dump_Archive(context, archive.text(0, start), record);
    Set_Study(ima, record);
    if (injection < 1 || injection > Run_Count(record)) {
        return Report_Error(context, "Injection number out of range (%d /vs/ %d to %d)", injection, 1,
                            Run_Count(record));
    }
    Set_Run(ima, Run_Entry(record, injection));
    ima.g1.series_num = injection + 1;
    return true;
}

/// The run's name is "XA" and its injection number. `stated_frames` is the archive entry's count of images, if there is
/// an archive.
bool Describe_Run(Window_Handle context, Image_Header& ima, std::optional<int>& stated_frames) {
    const int injection = ima.name.size() > 2 ? To_Int(std::string_view(ima.name).substr(2)) : 0;
    Error_Fct(context, Level::Trace_3, "-> inject_num = %d", injection);

    if (auto archive = Conv_Get_File(context, ima.path + "ARCHIVE.PAT")) {
        const bool read = Optimed_Read_ARCHIVE_PAT(context, *archive, ima, injection);
        Conv_Free_File(*archive);
        stated_frames = ima.g1.temporal_positions;
        return read || Report_Error(context, "Error reading ARCHIVE.PAT");
    }
    ima.x = ima.y = Default_Size;
    ima.g1.temporal_positions = Default_Frame_Limit;
    return true;
}

Run_Kind Optimed_Read_Header_2(Window_Handle context, const Bytes& header) {
    Trace_Entry(context, Level::Trace_4);
    if (!header.matches(0, "DIMA")) {
        Dump_Heading(context, "------ ------ Optimed XA Uncompressed ------ ------");
        return Run_Kind::Uncompressed;
    }
    Dump_Heading(context, "------ ------ Optimed XA Header ------ ------");
    Error_Fct(context, Header_Dump_Level, " Compression type:     %d", header.u8(Compression_At));
    return Run_Kind::Frames;
}

void Place_Frame(Image_Header& ima, int index, int64_t offset) {
    ima.ima_offset = static_cast<int32_t>(offset);
    ima.g1.image_num = index + 1;
    ima.g1.temporal_position = static_cast<uint16_t>(index + 1);
}

/// Only the first frame's markers are listed with the header.
JPEG_Decoder_Code Analyse_Frame(const Bytes& frame, int index, Image_Header& ima) {
    const Lowered_Dump lowered(index > 0 ? 1 : 0);
    return JPEG_Analyse_Header(frame, ima);
}

enum class Frame_Result { Accepted, Damaged, Failed };

Frame_Result Read_Frame(Window_Handle context, Input& input, int index, Header_List& list) {
    // Its byte count and its stream are the frame, which the pixel reader reads.
    const Unmeasured_Reads frame_reads(input);
    const int64_t position = input.Position();
    const auto count = input.Read_Up_To(Count_Size);
    if (!count) return Frame_Result::Failed;
    const int32_t size = count->size() == Count_Size ? count->i32(0) : -1;
    Error_Fct(context, Header_Dump_Level, "ima[%d] size:     %d", index, size);
    if (!input.Has(input.Position(), size)) {
        Report_Error(context, "Bad frame size for frame #%d", index + 1);
        return Frame_Result::Damaged;
    }

    const auto frame = input.Read(size);
    if (!frame) return Frame_Result::Failed;

    // The analysis describes the frame in its own record, so that a later frame changes no earlier one.
    if (index > 0 && !Pelm_Image_Header_Append_Copy(context, list)) return Frame_Result::Failed;
    const JPEG_Decoder_Code decoder = Analyse_Frame(*frame, index, list.back());
    Error_Fct(context, Level::Trace_1, "Optimed_XA_Compressed_Read_Header: JPEG_Analyse_Header=%02x",
              To_Number(decoder));
    if (decoder != JPEG_Decoder_Code::Lossless) {
        if (index > 0) list.pop_back();
        Report_Error(context, "Bad JPEG image for frame #%d", index + 1);
        return Frame_Result::Damaged;
    }
    Place_Frame(list.back(), index, position);
    list.back().g2.storage_kind = Storage_Kind::JPEG_Lossless;
    return Frame_Result::Accepted;
}

/// A frame too short for a JPEG stream's start and end markers is damage.
constexpr int32_t Least_Frame_Size = 4;

/// The frames that the byte counts lay out, up to `limit` and before the first that the input does not hold.
int64_t Count_Frames(Input& input, int limit) {
    const Unmeasured_Reads frame_heads(input);
    int64_t frames = 0;
    for (int64_t at = input.Position(); frames < limit && input.Has(at, Count_Size); ++frames) {
        const auto count = input.Read_At(at, Count_Size);
        if (!count || count->i32(0) < Least_Frame_Size || !input.Has(at + Count_Size, count->i32(0))) break;
        at += Count_Size + count->i32(0);
    }
    return frames;
}

/// A damaged frame ends the run and leaves the frames before it.
bool Read_Frames(Window_Handle context, Input& input, Header_List& list) {
    list.front().g4.lossy_compression = false;
    const int limit = list.front().g1.temporal_positions;
    if (limit == 0 || input.At_End()) return Report_Error(context, "The run holds no frame");

    // Each frame takes a record, so the count is known before the first is made: a run of more frames than fit shows
    // its first ones. The reads go on to a damaged frame, which then says why the run ends there.
    const int64_t start = input.Position();
    const int64_t frames = Count_Frames(input, limit);
    const int64_t kept = Images_That_Fit(context, frames);
    if (!input.Seek(start)) return false;

    for (int index = 0; index < (kept < frames ? kept : limit) && !input.At_End(); ++index) {
        const Frame_Result result = Read_Frame(context, input, index, list);
        if (result != Frame_Result::Accepted) return result == Frame_Result::Damaged && index > 0;
    }
    return true;
}

/// A run of more frames than fit and than its archive entry gives has frames too small: a damaged archive's tiny frame
/// would make a record of each byte. A run of no more than it gives shows the first ones.
bool Require_Stated_Frames(Window_Handle context, const Image_Header& first, int64_t frames,
                           std::optional<int> stated) {
    return frames <= Load_Scope::Room() || !stated || frames <= *stated ||
           Report_Error(context,
                        "The run would hold " MARK_BLUE "%" PRId64 MARK_BLACK
                        " frames of %d x %d pixels, more "
                        "than the " MARK_BLUE "%d" MARK_BLACK " of its archive entry",
                        frames, first.x, first.y, *stated);
}

bool Lay_Out_Plain_Frames(Window_Handle context, const Input& input, Header_List& list,
                          std::optional<int> stated_frames) {
    Image_Header& first = list.front();
    first.g2.pix_signed = false;
    first.g2.pix_store = 8;
    if (!Require_Nonzero_Size(context, first)) return false;
    const int64_t frame_size = Image_Frame_Pixels(first);
    const int64_t frames = input.Size() / frame_size;
    if (!input.Require(0, frame_size) || !Require_Stated_Frames(context, first, frames, stated_frames) ||
        !Pelm_Image_Header_Adjust_NbSlices(list, frames)) {
        return false;
    }
    for (int index = 0; index < std::ssize(list); ++index) Place_Frame(list[index], index, index * frame_size);
    return true;
}

}  // namespace

bool Optimed_XA_Compressed_Read_Header(Window_Handle context, Header_List& list) {
    Trace_Entry(context, Level::Trace_3);
    Image_Header& ima = list.front();
    ima.ima_offset = Run_Header_Size;
    ima.z = ima.t = 1;
    ima.g2.pix_swap = Byte_Order::Little;
    ima.modality = Modality::XA;
    Set_If_Empty(ima.g4.manufacturer, "Optimed");
    Set_If_Empty(ima.g4.pixel_int_relationship, "LN");
    Set_If_Empty(ima.g4.cr.write().radiation_setting, "GR");
    std::optional<int> stated_frames;
    if (!Require_File_Input(context, ima) || !Describe_Run(context, ima, stated_frames)) return false;

    auto input = Image_Open(context, ima);
    const auto header = input ? input->Read(Run_Header_Size) : std::nullopt;
    if (!header) return false;
    return Optimed_Read_Header_2(context, *header) == Run_Kind::Frames
               ? Read_Frames(context, *input, list)
               : Lay_Out_Plain_Frames(context, *input, list, stated_frames);
}

bool Optimed_XA_Compressed_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    auto input = Image_Open(context, ima);
    const auto count = input ? input->Read_At(ima.ima_offset, Count_Size) : std::nullopt;
    return count && input->Require(input->Position(), count->i32(0)) &&
           Report_Error(context, "Unable to read JPEG image");
}

namespace {

using enum Format_Code;

constexpr Format_Row Optimed_Rows[] = {
    {Optimed_XA, Optimed_XA_Compressed_Read_Header, Nothing_To_Prepare, Optimed_XA_Compressed_Read_Image},
};

constexpr Signature Optimed_Signatures[] = {
    {Head::Short, Optimed_XA, 0, "DIMA\x02"},
};

}  // namespace

constexpr Format_Entry Optimed_Format = {Optimed_Rows, Optimed_Signatures};

Format_Verdict Optimed_Archive_Detect(const Detect_Subject& subject) {
    constexpr int64_t Version_Size = 4;
    if (!subject.file.name.starts_with("XA")) return std::nullopt;
    const auto path = File_Find(subject.file.directory + "ARCHIVE.PAT");
    auto archive = path ? Input::Try_Open(subject.input.Context(), *path) : std::nullopt;
    if (!archive || !archive->Has(0, Version_Size)) return std::nullopt;
    const auto version = archive->Read(Version_Size);
    if (!version) return std::nullopt;
    return version->matches(0, std::string_view{"1.0\0", 4}) || version->matches(0, std::string_view{"2.0\0", 4})
               ? Format_Verdict(Format_Code::Optimed_XA)
               : std::nullopt;
}

}  // namespace pelm
