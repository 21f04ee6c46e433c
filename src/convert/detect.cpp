#include "convert/detect.h"

#include <algorithm>

#include "codecs/jpeg.h"
#include "codecs/picture_file.h"
#include "convert/format_table.h"
#include "dicom_reader/nema.h"
#include "formats/ge/ct9800.h"
#include "formats/ge/gems_pet.h"
#include "formats/ge/lunar.h"
#include "formats/ge/pace.h"
#include "formats/ge/signa_3.h"
#include "formats/ge/signa_5.h"
#include "formats/ge/sytec.h"
#include "formats/other/analyze.h"
#include "formats/other/bruker.h"
#include "formats/other/igb.h"
#include "formats/other/imatron.h"
#include "formats/other/interfile.h"
#include "formats/other/jmorita.h"
#include "formats/other/kretz.h"
#include "formats/other/lead.h"
#include "formats/other/lumisys.h"
#include "formats/other/materialise.h"
#include "formats/other/medison.h"
#include "formats/other/mvl_medison.h"
#include "formats/other/mvl_samsung.h"
#include "formats/other/nrrd.h"
#include "formats/other/optimed.h"
#include "formats/other/raw.h"
#include "formats/other/shimadzu_mr.h"
#include "formats/other/shimadzu_sct.h"
#include "formats/other/sirona.h"
#include "formats/other/smis.h"
#include "formats/other/tar.h"
#include "formats/other/varian.h"
#include "formats/siemens_toshiba/ecat.h"
#include "formats/siemens_toshiba/rda.h"
#include "formats/siemens_toshiba/somatom_dr.h"
#include "formats/siemens_toshiba/somatom_plus.h"
#include "formats/siemens_toshiba/somatom_plus_4.h"
#include "formats/siemens_toshiba/spf.h"
#include "formats/siemens_toshiba/toshiba_pd.h"
#include "formats/siemens_toshiba/toshiba_vf.h"
#include "formats/siemens_toshiba/vision.h"
#include "formats/tiff/tiff.h"
#include "formats/vendors/adac.h"
#include "formats/vendors/camtronics_xa.h"
#include "formats/vendors/dichte_pqct.h"
#include "formats/vendors/elscint.h"
#include "formats/vendors/elscint_esteen.h"
#include "formats/vendors/fonar.h"
#include "formats/vendors/philips_hdl1.h"
#include "formats/vendors/philips_justff.h"
#include "formats/vendors/philips_mrh1.h"
#include "formats/vendors/philips_qlab.h"
#include "formats/vendors/picker_iif.h"
#include "formats/vendors/picker_iq.h"
#include "foundation/input.h"
#include "foundation/message.h"
#include "foundation/path.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

using namespace std::string_view_literals;
using enum Format_Code;

constexpr int64_t Smallest_Scanner_File = 512;

// What is known and not read, which no reader's entry holds.

constexpr Signature NUCM_Signatures[] = {{Head::Short, Unknown, 0, "NUCM"}};
constexpr Format_Entry NUCM_Files = {{}, NUCM_Signatures};

bool Is_Panorama(const Detect_Subject& s) { return Head_Contains(s.head, "<Panorama"); }
constexpr Signature Panorama_Signatures[] = {{Head::Short, Not_An_Image, 0, "\xEF\xBB\xBF<?xm", Is_Panorama}};
constexpr Format_Entry Panorama_Files = {{}, Panorama_Signatures};

void Notice_Somatom_SF(Window_Handle context) {
    Error_Fct(context, Report_Level, "You have a \"Somatom SF\" image");
    Error_Fct(context, Report_Level, "Please contact Pelmarinth for more");
    Error_Fct(context, Report_Level, "information on decoding your image.");
}
constexpr Signature Somatom_SF_Signatures[] = {
    {.head = Head::Text, .format = Unknown, .at = 1, .text = "Somatom_SF", .notice = Notice_Somatom_SF}};
constexpr Format_Entry Somatom_SF_Files = {{}, Somatom_SF_Signatures};

/// For `Step::at`: all of the entry's signatures, wherever they look.
constexpr int64_t Every_Offset = -2;

/// A place in the order of detection: the signatures of an entry that its group's head can show, or only its one at
/// `at`, where its others come elsewhere in the order.
struct Step {
    const Format_Entry* entry;
    int64_t at = Every_Offset;
};

// Signatures overlap and the first match decides, so the order of the groups and of their steps matters.

/// On the short head of any input.
constexpr Step First_Steps[] = {
    {&Raw_Format},
    {&Materialise_Format},
    {&ADAC_Format},
    {&ATL_Format},
    {&Picture_Format},
    {&Fonar_Format},
    {&Interfile_Format},
    {&GE_CT9800_Format},
    {&Philips_MRH1_Format},
    {&Philips_JUSTFF_Format},
    {&IGB_Format},
    {&Bruker_Format},
    {&Kretz_Format},
    {&Lumisys_Format},
    {&Elscint_Esteen_Format},
    {&Picker_IIF_Format},
    {&NRRD_Format},
    {&Camtronics_XA_Format},
    {&Lead_Format},
    {&Optimed_Format},
    {&GE_GEMS_PET_Format},
    {&Philips_QLAB_Format},
    {&Siemens_ECAT_Format},
    {&Siemens_SPF_Format},
    {&NUCM_Files},
    {&Toshiba_VF_Format},
    {&Analyze_Format},
    {&PQCT_Format},
    {&Siemens_RDA_Format},
    {&JMorita_Format},
    {&Panorama_Files},
    {&Sirona_Format},
    {&GE_Lunar_Format},
};

/// On the short head, ahead of DICOM, whose preamble may hold anything.
constexpr Step Scanner_Steps[] = {
    {&GE_PACE_Format},
    {&GE_Sytec_Format},
    {&DICOM_Format},  // Papyrus
    {&Elscint_Format},
};

/// On the short head, once DICOM and TIFF are ruled out.
constexpr Step Stream_Steps[] = {{&JPEG_Format}};

/// On the text head, of an input that may be a scanner's.
constexpr Step Text_Steps[] = {
    {&GE_Signa_5_Format},   {&DICOM_Format},  // SIENET
    {&Philips_HDL1_Format}, {&Picker_Format}, {&Siemens_Vision_Format}, {&Siemens_Somatom_Plus_4_Format},
    {&Somatom_SF_Files},    {&Varian_Format}, {&Shimadzu_MR_Format},    {&SMIS_Format},
    {&TAR_Format},
};

/// On the long head.
constexpr Step Far_Steps[] = {
    {&Shimadzu_CT_Format, 512},
    {&Siemens_Somatom_DR_Format, 512},
    {&Toshiba_PD_Format},
    {&Imatron_Format},
    {&Siemens_Somatom_Plus_Format},
    {&MVL_Samsung_Format},
    {&Medison_Format},
    {&Shimadzu_CT_Format, 1536},
    {&Siemens_Somatom_DR_Format, 2560},
    {&GE_Signa_3_Format},
    {&GE_Signa_5_Format},
};

/// The signatures of one step that a group's head can show.
template <typename Visit>
void For_Each_Signature(const Step& step, Head head, Visit&& visit) {
    for (const Signature& signature : step.entry->signatures) {
        if (signature.head == head && (step.at == Every_Offset || signature.at == step.at)) visit(signature);
    }
}

Format_Verdict Try_Signatures(Detect_Subject& subject, Head head, std::span<const Step> steps) {
    const auto read = subject.input.Read_At(0, std::min(static_cast<int64_t>(head), subject.input.Size()));
    if (!read) return Format_Code::None;
    subject.head = *read;
    for (const Step& step : steps) {
        const Signature* found = nullptr;
        For_Each_Signature(step, head, [&](const Signature& signature) {
            if (!found && Matches(subject, signature)) found = &signature;
        });
        if (!found) continue;
        if (found->notice) found->notice(subject.input.Context());
        return found->format;
    }
    return std::nullopt;
}

/// Pictures whose extension lets them skip the queue, and be shorter than the groups above ask.
struct Picture_Shortcut {
    std::string_view extension;
    int64_t head_size;
    const Format_Entry* entry;
    Format_Code format;  ///< of the entry's signatures, those of this code
};
constexpr Picture_Shortcut Picture_Shortcuts[] = {
    {".jpg", 10, &JPEG_Format, JPEG},           {".jpg", 10, &JPEG_Format, JPEG_2000_Stream},
    {".jpg", 10, &JPEG_Format, JPEG_2000_File}, {".bmp", 8, &Picture_Format, BMP},
    {".gif", 8, &Picture_Format, GIF},          {".png", 8, &Picture_Format, PNG},
};

Format_Verdict Try_Shortcut(Detect_Subject& subject, const Picture_Shortcut& shortcut) {
    const auto head = subject.input.Read_At(0, shortcut.head_size);
    if (!head) return Format_Code::None;
    const Detect_Subject look = {subject.input, subject.file, *head};
    for (const Signature& signature : shortcut.entry->signatures) {
        if (signature.format == shortcut.format && Matches(look, signature)) return signature.format;
    }
    return std::nullopt;
}

Format_Verdict Try_DICOM(Input& input) {
    const Format_Code format = NEMA_Get_Format(input);
    return format != Format_Code::None ? Format_Verdict(format) : std::nullopt;
}

Format_Verdict Try_MVL(Detect_Subject& subject) {
    constexpr int64_t Smallest_Medison_File = 17954;
    const int64_t size = subject.input.Size();
    if (size <= MVL_Samsung_Format.signatures.front().least_size) return std::nullopt;
    constexpr Step Samsung_Steps[] = {{&MVL_Samsung_Format}};
    if (const Format_Verdict format = Try_Signatures(subject, Head::Long, Samsung_Steps)) return format;
    return size >= Smallest_Medison_File ? MVL_Medison_Detect(subject.input) : std::nullopt;
}

Format_Verdict Try_Extension(Detect_Subject& subject) {
    const auto has_extension = [&](std::string_view wanted) { return Equal_No_Case(subject.file.extension, wanted); };
    if (has_extension(".dcm")) return Try_DICOM(subject.input);
    if (has_extension(".tif")) return TIFF_Detect(subject);
    if (has_extension(".mvl")) return Try_MVL(subject);
    for (const Picture_Shortcut& shortcut : Picture_Shortcuts) {
        if (!has_extension(shortcut.extension)) continue;
        if (const Format_Verdict format = Try_Shortcut(subject, shortcut)) return format;
    }
    return std::nullopt;
}

Format_Code Detect_By_Content(Detect_Subject& subject) {
    Input& input = subject.input;
    if (input.Size() < static_cast<int64_t>(Head::Short)) return Unknown;
    if (const Format_Verdict format = Try_Signatures(subject, Head::Short, First_Steps)) return *format;

    // The scanners' signatures are weak, and no scanner writes a file this small; a DICOM file, a TIFF page or a code
    // stream of a few pixels may be smaller.
    const bool scanner_sized = input.Size() >= Smallest_Scanner_File;
    if (scanner_sized) {
        if (const Format_Verdict format = Try_Signatures(subject, Head::Short, Scanner_Steps)) return *format;
    }
    if (const Format_Verdict format = Try_DICOM(input)) return *format;
    if (subject.head.matches(0, "II*\0"sv) || subject.head.matches(0, "MM\0"sv)) {
        if (const Format_Verdict format = TIFF_Detect(subject)) return *format;
    }
    if (const Format_Verdict format = Try_Signatures(subject, Head::Short, Stream_Steps)) return *format;
    if (!scanner_sized) return Unknown;
    if (const Format_Verdict format = Try_Signatures(subject, Head::Text, Text_Steps)) return *format;
    if (const Format_Verdict format = Try_Signatures(subject, Head::Long, Far_Steps)) return *format;

    if (!MVL_Medison_Could_Be(input, subject.head)) return Unknown;
    if (const Format_Verdict format = MVL_Medison_Detect(input)) return *format;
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

    Detect_Subject subject = {*input, Path_Split(path)};
    if (const Format_Verdict format = Try_Extension(subject)) return *format;
    if (const Format_Verdict format = Optimed_Archive_Detect(subject)) return *format;
    return Detect_By_Content(subject);
}

std::vector<Signature> Detection_Order() {
    std::vector<Signature> order;
    const auto add = [&](Head head, std::span<const Step> steps) {
        for (const Step& step : steps) For_Each_Signature(step, head, [&](const Signature& s) { order.push_back(s); });
    };
    add(Head::Short, First_Steps);
    add(Head::Short, Scanner_Steps);
    add(Head::Short, Stream_Steps);
    add(Head::Text, Text_Steps);
    add(Head::Long, Far_Steps);
    return order;
}

Format_Code Pelm_Image_Format_Get(Window_Handle context, const Bytes& memory) {
    Trace_Start(context, memory.size(), "", "data stream");
    const Overrun_Watch failed_guesses;  // as above
    Input input(context, memory);
    Detect_Subject subject = {input};
    return Detect_By_Content(subject);
}

}  // namespace pelm
