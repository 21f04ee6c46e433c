#include "convert/detect.h"

#include <algorithm>
#include <optional>

#include "dicom_reader/nema.h"
#include "formats/tiff/tiff.h"
#include "foundation/files.h"
#include "foundation/input.h"
#include "foundation/message.h"
#include "foundation/path.h"
#include "foundation/strings.h"

namespace pelm {

bool Development_Warning_Given = false;

namespace {

using namespace std::string_view_literals;
using enum Format_Code;

/// A format, or nothing when the tests that follow must decide.
using Verdict = std::optional<Format_Code>;

/// What the tests look at.
struct Subject {
    Input& input;
    Path_Parts file;  ///< empty for a memory input
    Bytes head;       ///< the start of the input, as much as the current group of tests may see
};

struct Signature {
    Format_Code format;
    int64_t at;
    std::string_view text;
    bool (*also)(const Subject&) = nullptr;
    int64_t least_size = 0;
    void (*notice)(Window_Handle) = nullptr;
};

/// For `Signature::at`: somewhere before the first zero byte.
constexpr int64_t Anywhere = -1;

constexpr int64_t Short_Head = 80;
constexpr int64_t Text_Head = 300;
constexpr int64_t Long_Head = 3328;
constexpr int64_t Smallest_Scanner_File = 512;

constexpr auto JPEG_Start = "\xFF\xD8\xFF"sv;
constexpr auto J2K_Start = "\xFF\x4F\xFF\x51"sv;
constexpr auto JP2_Start = "\0\0\0\x0CjP  "sv;
constexpr auto PNG_Start = "\x89PNG"sv;
constexpr auto Camtronics_Start = "\0\0\0\0\x01\x30\x91\x94\0\0\0\0\0\0\0\0"sv;
constexpr Signature Samsung_MVL = {MVL_Samsung, 1024, "R\0o\0o\0t\0"sv, nullptr, 1044};

bool Head_Contains(const Bytes& bytes, std::string_view text) {
    const std::string_view all = bytes.chars();
    return Contains(all.substr(0, all.find('\0')), text);
}

bool Is_One_Of(const Bytes& bytes, int64_t at, std::string_view letters) {
    return Contains(letters, static_cast<char>(bytes.u8(at)));
}

bool Is_Between(int32_t value, int32_t lowest, int32_t highest) { return value >= lowest && value <= highest; }

bool Is_IGB(const Subject& s) { return Head_Contains(s.head, "y:") && Head_Contains(s.head, "type:"); }

bool Is_Camtronics_Index(const Subject& s) {
    constexpr int64_t Index_Size = 1050072;
    return s.input.Size() == Index_Size || Equal_No_Case(s.file.name, "header");
}

template <Byte_Order Order>
bool Is_Analyze(const Subject& s) {
    const Bytes head = s.head.with_order(Order);
    const int32_t extents = head.i32(32);
    return (extents == 0 || Is_Between(extents, 14336, 18432)) && head.i32(0) == s.input.Size();
}

// NIfTI-1 keeps Analyze's header and names its kind at byte 344, past the short head.
constexpr int32_t NIfTI_Header_Size = 348;
constexpr int64_t NIfTI_Magic_At = 344;
constexpr auto NIfTI_Pair_Magic = "ni1\0"sv;
constexpr auto NIfTI_Single_Magic = "n+1\0"sv;

bool Has_NIfTI_Magic(const Subject& s, std::string_view magic) {
    if (!s.input.Has(NIfTI_Magic_At, std::ssize(magic))) return false;
    const auto bytes = s.input.Read_At(NIfTI_Magic_At, std::ssize(magic));
    return bytes && bytes->matches(0, magic);
}

/// A NIfTI-1 pair need not mark its header regular, and may carry extensions behind it.
template <Byte_Order Order>
bool Is_NIfTI_Pair(const Subject& s) {
    return s.head.with_order(Order).i32(0) == NIfTI_Header_Size && Has_NIfTI_Magic(s, NIfTI_Pair_Magic);
}

/// Writers leave Analyze's mark of a regular header out too: a header of its own size with 1 to 7 dimensions is one.
template <Byte_Order Order>
bool Is_Unmarked_Analyze(const Subject& s) {
    constexpr int64_t Dimensions_At = 40;
    const Bytes head = s.head.with_order(Order);
    return head.i32(0) == NIfTI_Header_Size && Is_Analyze<Order>(s) && Is_Between(head.i16(Dimensions_At), 1, 7);
}

bool Is_NIfTI_Single(const Subject& s) {
    const bool sized =
        s.head.i32(0) == NIfTI_Header_Size || s.head.with_order(Byte_Order::Big).i32(0) == NIfTI_Header_Size;
    return sized && Has_NIfTI_Magic(s, NIfTI_Single_Magic);
}

void Refuse_NIfTI_Single(Window_Handle context) {
    Report_Error(context,
                 "This is a single-file NIfTI-1 image (.nii), which cannot be read: save it as a NIfTI-1 pair "
                 "(.hdr and .img) and open the .hdr file");
}

bool Is_Panorama(const Subject& s) { return Head_Contains(s.head, "<Panorama"); }

bool Is_Sirona_Volume(const Subject& s) { return s.file.name.empty() || Contains(s.file.name, "_vol_"); }

bool Is_Lunar(const Subject& s) { return s.head.matches(18 + s.head.i8(12), "scan_"); }

constexpr auto SIENET_Name = "SIENET"sv;
constexpr auto SIENET_Name_Swapped = "ISNETE"sv;

template <bool Swapped>
bool Is_SIENET(const Subject& s) {
    for (int64_t at = 96; at <= 254; at += 2) {
        if (s.head.matches(at, SIENET_Name)) return !Swapped;
        if (s.head.matches(at, SIENET_Name_Swapped)) return Swapped;
    }
    return false;
}

bool Is_Hitachi(const Subject& s) { return Is_One_Of(s.head, 112, "ARIP"); }

bool Is_Picker(const Subject& s) { return Head_Contains(s.head, "rdb  "); }

bool Is_Somatom_AR(const Subject& s) { return Head_Contains(s.head.from(280), "SOMATOM AR"); }

bool Is_Shimadzu_MR(const Subject& s) {
    const Bytes& head = s.head;
    const bool has_date_and_time =
        head.matches(82, "-") && head.matches(85, "-") && head.matches(90, ":") && head.matches(93, ":");
    return has_date_and_time && head.matches(120, "TE=");
}

bool Is_SMIS(const Subject& s) {
    const Bytes& head = s.head;
    const bool has_sizes =
        Is_Between(head.i32(0), 17, 511) && Is_Between(head.i32(4), 17, 511) && Is_Between(head.i32(8), 1, 511);
    return has_sizes && head.u8(18) <= 6;
}

bool Is_Shimadzu_CT(const Subject& s) {
    constexpr int Zero_Bytes[] = {24, 25, 50, 51, 58, 59, 64, 65, 70, 71};
    return std::ranges::all_of(Zero_Bytes, [&](int at) { return s.head.u8(at) == 0; });
}

bool Is_Toshiba_PD(const Subject& s) {
    const Bytes& head = s.head;
    return Is_One_Of(head, 8, "pP") && Is_One_Of(head, 9, "dD") && head.u16(10) == 0 && head.matches(520, "-");
}

/// Four entries of a field directory: a name, its terminator and a type letter.
bool Is_Imatron_Directory(const Subject& s) {
    constexpr int Entries[] = {512, 524, 536, 548};
    return std::ranges::all_of(Entries, [&](int at) {
        return Is_Between(s.head.u8(at), 'A', 'Z') && s.head.u8(at + 6) == 0 && Is_One_Of(s.head, at + 7, "IBF");
    });
}

/// The Genesis header behind a database header of varying length.
bool Is_Signa_With_Prefix(const Subject& s) { return Contains(s.head.sub(3072, 255).chars(), "IMGF"); }

void Warn_In_Development(Window_Handle context, const char* format_name) {
    if (std::exchange(Development_Warning_Given, true)) return;
    Report_Warning(context, "%s format is still in development.", format_name);
    Error_Fct(context, Warning_Level,
              "    " MARK_BOLD MARK_BLACK "\t\t\t If you notice any problems please contact Pelmarinth.");
}

void Notice_ADAC(Window_Handle context) { Warn_In_Development(context, "ADAC"); }
void Notice_JUSTFF(Window_Handle context) { Warn_In_Development(context, "JUSTFF"); }
void Notice_VF(Window_Handle context) { Warn_In_Development(context, "Thosiba \"VF\""); }
void Notice_pQCT(Window_Handle context) { Warn_In_Development(context, "pQCT"); }

void Notice_Somatom_SF(Window_Handle context) {
    Error_Fct(context, Report_Level, "You have a \"Somatom SF\" image");
    Error_Fct(context, Report_Level, "Please contact Pelmarinth for more");
    Error_Fct(context, Report_Level, "information on decoding your image.");
}

// Signatures overlap and the first match decides, so the order of the tables and of their rows matters.

/// On the short head of any input.
constexpr Signature First_Signatures[] = {
    {Raw, Anywhere, "RAW_DATA"},
    {Materialise, Anywhere, "MATERIALISE_IMAGE_FILE"},
    {.format = ADAC, .at = 0, .text = "adac01", .notice = Notice_ADAC},
    {ATL, 0, "ATLI"},
    {PNG, 0, PNG_Start},
    {BMP, 0, "BM"},
    {GIF, 0, "GIF87a"},
    {GIF, 0, "GIF89a"},
    {Fonar, 2, "!IND"},
    {Interfile_3_3, 0, "INTERFILE"},
    {Interfile_3_3, 1, "INTERFILE"},
    {GE_CT9800, 0, "9800"},
    {Philips_MRH1, 0, "MRH1"},
    {.format = Philips_JUSTFF, .at = 0, .text = "JUSTFF", .notice = Notice_JUSTFF},
    {IGB, Anywhere, "x:", Is_IGB},
    {Bruker, Anywhere, "##TITLE"},
    {Kretz, 0, "KRETZFILE 1.0   "},
    {Lumisys, 3, "\xEElumisys"},
    {Lumisys_Compressed, 3, "clumisys"},
    {Elscint_Esteen, 0, "t11 = "},
    {Elscint_Esteen, 0, "ncaara"},
    {Elscint_Esteen, 0, "dl1 = "},
    {Picker_IIF, 0, "If\0"sv},
    {NRRD, 0, "NRRD"},
    {Not_An_Image, 0, Camtronics_Start, Is_Camtronics_Index},
    {Camtronics_XA, 0, Camtronics_Start},
    {Lead, 0, "TABLE:PATIENT\n"},
    {Lead, 0, "TABLE:PATIENT\r\n"},
    {Optimed_XA, 0, "DIMA\x02"},
    {GE_GEMS_PET, 0, "GEMS PET"},
    {Philips_QLAB, 0, "# AVS field fi"},
    {Siemens_ECAT, 0, "MATRIX7"},
    {Siemens_SPF, 0, "3DVolume {"},
    {Unknown, 0, "NUCM"},
    {.format = Toshiba_VF, .at = 0, .text = "VF", .notice = Notice_VF},
    {.format = Toshiba_VF, .at = 0, .text = "FV", .notice = Notice_VF},
    {Analyze_Big, 0, "", Is_NIfTI_Pair<Byte_Order::Big>, NIfTI_Header_Size},
    {Analyze_Little, 0, "", Is_NIfTI_Pair<Byte_Order::Little>, NIfTI_Header_Size},
    {None, 0, "", Is_NIfTI_Single, NIfTI_Header_Size, Refuse_NIfTI_Single},
    {Analyze_Big, 38, "r", Is_Analyze<Byte_Order::Big>},
    {Analyze_Little, 38, "r", Is_Analyze<Byte_Order::Little>},
    {Analyze_Big, 0, "", Is_Unmarked_Analyze<Byte_Order::Big>, NIfTI_Header_Size},
    {Analyze_Little, 0, "", Is_Unmarked_Analyze<Byte_Order::Little>, NIfTI_Header_Size},
    {.format = PQCT, .at = 0, .text = "\x05\0\0\0\x49\x06\0\0"sv, .notice = Notice_pQCT},
    {.format = PQCT, .at = 0, .text = "\x05\0\0\0\xF9\x05\0\0"sv, .notice = Notice_pQCT},
    {Siemens_RDA, 0, ">>> "},
    {JMorita, 0, "\x11\0\0\0JmVolumeVersion"sv},
    {Not_An_Image, 0, "\xEF\xBB\xBF<?xm", Is_Panorama},
    {Sirona, 0, "\x1F\x8B\x08", Is_Sirona_Volume},
    {GE_Lunar, 0, "", Is_Lunar},
};

/// On the short head, ahead of DICOM, whose preamble may hold anything.
constexpr Signature Scanner_Signatures[] = {
    {GE_PACE, 0, "!STD"},
    {GE_Sytec, 7, "Sytec"},
    {Papyrus_3_0, 0, "PAPYRUS"},
    {Elscint, 0, "\xCE\xFA"},
};

/// On the short head, once DICOM and TIFF are ruled out.
constexpr Signature Stream_Signatures[] = {
    {JPEG, 0, JPEG_Start},
    {JPEG_2000_Stream, 0, J2K_Start},
    {JPEG_2000_File, 0, JP2_Start},
};

/// On the text head, of an input that may be a scanner's.
constexpr Signature Text_Signatures[] = {
    {GE_Signa_5, 0, "IMGF"},
    {SIENET, 0, "", Is_SIENET<false>},
    {SIENET_Swapped, 0, "", Is_SIENET<true>},
    {Hitachi_MPR, 0, "HDL1", Is_Hitachi},
    {Philips_HDL1, 0, "HDL1"},
    {Picker, Anywhere, "dbrec", Is_Picker},
    {Siemens_Somatom_AR, 96, "SIEMENS", Is_Somatom_AR},
    {Siemens_Vision, 96, "SIEMENS"},
    {Siemens_Somatom_Plus_4, 0, "SIEMENS DATA SET"},
    {.format = Unknown, .at = 1, .text = "Somatom_SF", .notice = Notice_Somatom_SF},
    {Varian, Anywhere, "*storage"},
    {Shimadzu_MR, 112, "TR=", Is_Shimadzu_MR},
    {SMIS, 109, "\x0C", Is_SMIS},
    {TAR, 257, "ustar  \0"sv},
};

/// On the long head.
constexpr Signature Far_Signatures[] = {
    {Shimadzu_CT, 512, "\x80\x80", Is_Shimadzu_CT, 514},
    {Siemens_Somatom_DR, 512, "SOMATOM", nullptr, 520},
    {Toshiba_PD, 516, "-", Is_Toshiba_PD, 528},
    {Imatron, 512, "IFHLEN", nullptr, 560},
    {Imatron, 0, "", Is_Imatron_Directory, 560},
    {Siemens_Somatom_Plus, 664, "SOMATOM PLUS", nullptr, 676},
    Samsung_MVL,
    {Medison, 1490, "ZZ", nullptr, 1492},
    {Shimadzu_CT, 1536, "\x80\x80", Is_Shimadzu_CT, 1538},
    {Siemens_Somatom_DR_Long, 2560, "SOMATOM", nullptr, 2568},
    {GE_Signa_3, 3072, "STUDY HEAD", nullptr, 3086},
    {GE_Signa_5, 0, "", Is_Signa_With_Prefix, Long_Head},
};

/// Pictures whose extension lets them skip the queue, and be shorter than the tables above ask.
struct Picture_Shortcut {
    std::string_view extension;
    int64_t head_size;
    std::string_view start;
    Format_Code format;
};
constexpr Picture_Shortcut Picture_Shortcuts[] = {
    {".jpg", 10, JPEG_Start, JPEG},
    {".jpg", 10, J2K_Start, JPEG_2000_Stream},
    {".jpg", 10, JP2_Start, JPEG_2000_File},
    {".bmp", 8, "BM", BMP},
    {".gif", 8, "GIF87a", GIF},
    {".gif", 8, "GIF89a", GIF},
    {".png", 8, PNG_Start, PNG},
};

bool Matches(const Subject& subject, const Signature& signature) {
    if (subject.input.Size() < signature.least_size) return false;
    const bool found = signature.at == Anywhere ? Head_Contains(subject.head, signature.text)
                                                : subject.head.matches(signature.at, signature.text);
    return found && (!signature.also || signature.also(subject));
}

Verdict Try_Signatures(Subject& subject, int64_t head_size, std::span<const Signature> signatures) {
    const auto head = subject.input.Read_At(0, std::min(head_size, subject.input.Size()));
    if (!head) return Format_Code::None;
    subject.head = *head;
    for (const Signature& signature : signatures) {
        if (!Matches(subject, signature)) continue;
        if (signature.notice) signature.notice(subject.input.Context());
        return signature.format;
    }
    return std::nullopt;
}

Verdict Try_DICOM(Input& input) {
    const Format_Code format = NEMA_Get_Format(input);
    return format != Format_Code::None ? Verdict(format) : std::nullopt;
}

Verdict Try_TIFF(const Subject& subject) {
    const Format_Code format = TIFF_Get_Format(subject.input.Context(), subject.input);
    if (format == None) return std::nullopt;

    // A Siemens ultrasound export is a plain TIFF with a calibration beside it and a study file one folder up.
    const Path_Parts& file = subject.file;
    if (format == TIFF && !file.name.empty() && File_Find(file.directory + file.name + ".cal") &&
        File_Find(file.directory + "../study.dat")) {
        return Siemens_US;
    }
    return format;
}

/// Where a Medison MVL file names its maker: behind a table whose length is the file's first byte.
constexpr auto Medison_Name = "Medison\0"sv;
constexpr int64_t Medison_Name_At(uint8_t first_byte) { return 4 * first_byte + 17745; }

Verdict Try_Medison_MVL(Input& input) {
    const auto first = input.Read_At(0, 1);
    if (!first) return Format_Code::None;
    const int64_t at = Medison_Name_At(first->u8(0));
    if (!input.Has(at, Medison_Name.size())) return std::nullopt;
    const auto name = input.Read_At(at, Medison_Name.size());
    if (!name) return Format_Code::None;
    return name->matches(0, Medison_Name) ? Verdict(MVL_Medison) : std::nullopt;
}

Verdict Try_MVL(Subject& subject) {
    constexpr int64_t Smallest_Medison_File = 17954;
    const int64_t size = subject.input.Size();
    if (size <= Samsung_MVL.least_size) return std::nullopt;
    if (const Verdict format = Try_Signatures(subject, Long_Head, {&Samsung_MVL, 1})) return format;
    return size >= Smallest_Medison_File ? Try_Medison_MVL(subject.input) : std::nullopt;
}

Verdict Try_Extension(Subject& subject) {
    const auto has_extension = [&](std::string_view wanted) { return Equal_No_Case(subject.file.extension, wanted); };
    if (has_extension(".dcm")) return Try_DICOM(subject.input);
    if (has_extension(".tif")) return Try_TIFF(subject);
    if (has_extension(".mvl")) return Try_MVL(subject);
    for (const Picture_Shortcut& shortcut : Picture_Shortcuts) {
        if (!has_extension(shortcut.extension)) continue;
        const auto head = subject.input.Read_At(0, shortcut.head_size);
        if (!head) return Format_Code::None;
        if (head->matches(0, shortcut.start)) return shortcut.format;
    }
    return std::nullopt;
}

/// An Optimed run may have no header of its own; the archive file beside it gives it away. An archive that cannot
/// tell (unreadable, or too short for its version) leaves the run to be known by its content, as without one.
Verdict Try_Optimed_Archive(const Subject& subject) {
    constexpr int64_t Version_Size = 4;
    if (!subject.file.name.starts_with("XA")) return std::nullopt;
    const auto path = File_Find(subject.file.directory + "ARCHIVE.PAT");
    auto archive = path ? Input::Try_Open(subject.input.Context(), *path) : std::nullopt;
    if (!archive || !archive->Has(0, Version_Size)) return std::nullopt;
    const auto version = archive->Read(Version_Size);
    if (!version) return std::nullopt;
    return version->matches(0, "1.0\0"sv) || version->matches(0, "2.0\0"sv) ? Verdict(Optimed_XA) : std::nullopt;
}

Format_Code Detect_By_Content(Subject& subject) {
    Input& input = subject.input;
    if (input.Size() < Short_Head) return Unknown;
    if (const Verdict format = Try_Signatures(subject, Short_Head, First_Signatures)) return *format;

    // The scanners' signatures are weak, and no scanner writes a file this small; a DICOM file, a TIFF page or a code
    // stream of a few pixels may be smaller.
    const bool scanner_sized = input.Size() >= Smallest_Scanner_File;
    if (scanner_sized) {
        if (const Verdict format = Try_Signatures(subject, Short_Head, Scanner_Signatures)) return *format;
    }
    if (const Verdict format = Try_DICOM(input)) return *format;
    if (subject.head.matches(0, "II*\0"sv) || subject.head.matches(0, "MM\0"sv)) {
        if (const Verdict format = Try_TIFF(subject)) return *format;
    }
    if (const Verdict format = Try_Signatures(subject, Short_Head, Stream_Signatures)) return *format;
    if (!scanner_sized) return Unknown;
    if (const Verdict format = Try_Signatures(subject, Text_Head, Text_Signatures)) return *format;
    if (const Verdict format = Try_Signatures(subject, Long_Head, Far_Signatures)) return *format;

    if (!input.Has(Medison_Name_At(subject.head.u8(0)), Medison_Name.size())) return Unknown;
    if (const Verdict format = Try_Medison_MVL(input)) return *format;
    Error_Fct(input.Context(), Level::Trace_2, "--> no known format");
    return Unknown;
}

void Trace_Start(Window_Handle context, int64_t stream_size, const std::string& path, const char* kind) {
    Error_Fct(context, Level::Trace_2, "in Pelm_Image_Format_Get(stream:%lld,file:%s)",
              static_cast<long long>(stream_size), path.c_str());
    Error_Fct(context, Level::Trace_2, "--> input is a %s", kind);
}

/// Nothing can be read from an empty file, not even a raw layout.
bool Has_Content(const Input& input) { return input.Size() > 0 || Report_Error(input.Context(), "The file is empty"); }

}  // namespace

Format_Code Pelm_Image_Format_Get(Window_Handle context, const std::string& path) {
    Trace_Start(context, 0, path, "file");
    const Overrun_Watch failed_guesses;  // a test that looks too far merely fails
    auto input = Input::Open(context, path);
    if (!input || !Has_Content(*input)) return Format_Code::None;

    Subject subject = {*input, Path_Split(path)};
    if (const Verdict format = Try_Extension(subject)) return *format;
    if (const Verdict format = Try_Optimed_Archive(subject)) return *format;
    return Detect_By_Content(subject);
}

Format_Code Pelm_Image_Format_Get(Window_Handle context, const Bytes& memory) {
    Trace_Start(context, memory.size(), "", "data stream");
    const Overrun_Watch failed_guesses;  // as above
    Input input(context, memory);
    Subject subject = {input};
    return Detect_By_Content(subject);
}

}  // namespace pelm
