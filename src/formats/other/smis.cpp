#include "formats/other/smis.h"

#include <algorithm>
#include <cinttypes>

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "formats/common/keywords.h"
#include "formats/common/tables.h"
#include "foundation/path.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

using namespace field;

constexpr int Header_Size = 256;
constexpr int Comment_Size = 256;
constexpr int Sample_Name_Size = 120;  // between the pixels and the parameters

constexpr int Columns_At = 0;
constexpr int Rows_At = 4;
constexpr int Slices_At = 8;
constexpr int Image_Code_At = 18;
constexpr int Slope_At = 48;
constexpr int Intercept_At = 52;
constexpr int Bits_Stored_At = 109;  // of 16-bit data

constexpr Dump_Style Style{.label_width = -18, .before_label = "", .before_value = MARK_BLACK "  "};
constexpr Dump_Field Header_Fields[] = {
    {Columns_At, I32, "resolution x:"},
    {Rows_At, I32, "resolution y:"},
    {Slices_At, I32, "resolution z:"},
    {Image_Code_At, I16, "image code:"},
    {Bits_Stored_At, I8, "bits_per_pix:"},
    {Slope_At, F32, "pixel scalling:", "%.2f"},
    {Intercept_At, F32, "pixel offset:", "%.2f"},
};

struct Image_Code {
    uint16_t bits;
    bool is_signed = false;
    Pixel_Type float_type = Pixel_Type::None;
};
constexpr Image_Code Image_Codes[] = {
    {8}, {8, true}, {16}, {16}, {32, true}, {32, false, Pixel_Type::Float}, {64, false, Pixel_Type::Double},
};

void Set_Pixel_Type(const Bytes& block, Image_Header& ima) {
    const Image_Code* code = Row_Of(Image_Codes, block.u16(Image_Code_At));
    if (!code) return;
    const uint16_t stored = code->bits == 16 ? Saturate<uint16_t>(block.i8(Bits_Stored_At)) : code->bits;
    Image_Set_Bits(ima, code->bits, stored, code->is_signed);
    ima.g2.pix_type = code->float_type;
    if (Is_Float(code->float_type)) ima.g2.pix_kind = Pixel_Kind::Float_IEEE;
}

bool SMIS_Read_Header_2a(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Heading(context, "------ ------ Header SMIS/MRSS/AVT ------ ------");
    Dump_Table(context, block, Header_Fields, Style);

    ima.modality = Modality::MR;
    ima.g2.pix_plane = 1;
    Set_Pixel_Type(block, ima);
    ima.g2.intercept = block.f32(Intercept_At);
    ima.g2.slope = block.f32(Slope_At);
    ima.g2.storage_kind = Storage_Kind::Plain;
    ima.image_flags |= Image_Flag::Trusted_Pixels;
    return Image_Set_Size(context, ima, block.i32(Columns_At), block.i32(Rows_At), block.i32(Slices_At));
}

// ---- The parameter text ----

constexpr const char* Date_Template = "mm/dd/yy";
constexpr double Frequency_Units_Per_MHz = 1e7;
constexpr double Bandwidth_Numerator = 1e8;
constexpr double Radians_Per_Angle_Unit = 0.1 * 0.017453292;

/// A line, and what earlier lines left for the end.
struct Entry {
    Window_Handle context;
    Image_Header& ima;
    Image_MR_Info& mr = ima.g4.mr.write();
    std::vector<std::string_view> words = {};  ///< the key, then at least as many as its row asks for

    int32_t samples = 0;
    float sample_period = 0;
    int32_t second_views = 0;

    std::string Text() const { return String_Unquote(words[1]); }
    int32_t Last() const { return To_Int(words.back()); }
};

void Set_Frequency(Entry& e) {
    const std::string nucleus = e.Text();
    e.mr.imaging_nucleus = nucleus.substr(0, nucleus.find(' '));
    const auto frequency = static_cast<double>(Parse_Int(e.words[2]).value_or(0));
    e.mr.imaging_frequency = static_cast<float>(frequency / Frequency_Units_Per_MHz);
}

/// The number may come after the name of a variable.
void Set_Sample_Period(Entry& e) {
    const size_t at = Is_Digit(e.words[1].front()) ? 1 : 2;
    if (at < e.words.size()) e.sample_period = static_cast<float>(To_Int(e.words[at]));
}

void Set_Field_Of_View(Entry& e) {
    e.ima.g1.image_extent.x = To_Float(e.words[1]);
    e.ima.g1.image_extent.y = To_Float(e.words[2]);
    e.ima.g1.voxel_size.z = To_Float(e.words[3]);
}

void Set_Position(Entry& e) {
    for (int axis = 0; axis < 3; ++axis) e.ima.g1.position[axis] = To_Float(e.words[axis + 1]);
}

void Set_Orientation(Entry& e) {
    const auto angle = [&](size_t at) { return static_cast<float>(To_Int(e.words[at]) * Radians_Per_Angle_Unit); };
    Matrix turn;
    turn.Rotate_X(angle(1), Matrix_Mode::Replace);
    turn.Rotate_Y(angle(2), Matrix_Mode::Before);
    turn.Rotate_Z(angle(3), Matrix_Mode::Before);

    const auto turned = [&](char name, const Vect& axis) {
        const Vect v = axis.Rotate(turn);
        Error_Fct(e.context, Level::Trace_4, "-->%c: %.2f %.2f %.2f ", name, v.x, v.y, v.z);
        return v;
    };
    e.ima.g1.direction_h = turned('x', {1, 0, 0});
    e.ima.g1.direction_v = -turned('y', {0, 1, 0});
    e.ima.g1.direction_n = turned('z', {0, 0, 1});
    e.ima.image_flags |= Image_Flag::Directions_Given;
    e.ima.g1.orient_code = Orient_Code::Negate_YZ;
}

constexpr Named_Value<float Image_MR_Info::*> Variables[] = {
    {"TE", &Image_MR_Info::echo_time},       {"te", &Image_MR_Info::echo_time},
    {"TR", &Image_MR_Info::repetition_time}, {"tr", &Image_MR_Info::repetition_time},
    {"ALPHA", &Image_MR_Info::flip_angle},   {"alpha", &Image_MR_Info::flip_angle},
};

void Set_Variable(Entry& e) {
    const auto* variable = Find_Keyword(Variables, e.words[1]);
    if (variable) e.mr.*variable->value = static_cast<float>(To_Int(e.words[2]));
}

void Set_Birth_Date(Entry& e) {
    Error_Fct(e.context, Report_Level, "PA_AGE -> (%s)", std::string(e.words[1]).c_str());
    Pelm_Date_Set_Str(e.ima.g3.write().birth_date, e.Text(), Date_Template);
}

constexpr Named_Value<Patient_Entry> Entries[] = {{"Hd", Patient_Entry::Head_First}, {"Ft", Patient_Entry::Feet_First}};
constexpr Named_Value<Patient_Position> Postures[] = {
    {"Sup", Patient_Position::Supine},
    {"Prn", Patient_Position::Prone},
    {"LDc", Patient_Position::Decubitus_Left},
    {"RDc", Patient_Position::Decubitus_Right},
};

void Set_Patient_Position(Entry& e) {
    const std::string text = e.Text();
    const auto parts = Split(text, '/');
    Set_Named_Value(e.ima.g3.write().patient_entry, Entries, parts[0]);
    if (parts.size() > 1) Set_Named_Value(e.ima.g3.write().patient_position, Postures, parts[1]);
}

constexpr Named_Value<const char*> Coils[] = {
    {"Hd", "Head"}, {"Bd", "Body"}, {"Jt", "Joint"}, {"CS", "C-Spine"}, {"LS", "L-Spine"}, {"T", "TMJ"},
};

void Set_Coil(Entry& e) {
    e.mr.receiving_coil = e.Text();
    Set_Named_Value(e.mr.receiving_coil, Coils, e.Text());
}

void Set_Scan_Time(Entry& e) {
    std::string text = e.Text();
    std::ranges::replace(text, '/', ':');
    auto parts = Split(text, ':');
    parts.resize(3);
    const std::string hours(parts[0]), minutes(parts[1]), seconds(parts[2]);
    e.ima.g4.scan_time = static_cast<float>(To_Int(hours) * 3600.0 + To_Int(minutes) * 60.0 + To_Double(seconds));
    Error_Fct(e.context, Level::Trace_4, "-->scan_time: %f (%s %s %s)", e.ima.g4.scan_time, hours.c_str(),
              minutes.c_str(), seconds.c_str());
}

void Set_Contrast(Entry& e) {
    if (e.Text().starts_with('C')) e.ima.g4.contrast_route = Contrast_Route::Given;
}

constexpr Named_Value<MR_Post_Processing> Post_Processings[] = {
    {"MIP", MR_Post_Processing::MIP}, {"Mip", MR_Post_Processing::MIP}, {"mip", MR_Post_Processing::MIP},
    {"REG", MR_Post_Processing::REG}, {"Reg", MR_Post_Processing::REG}, {"reg", MR_Post_Processing::REG},
};

void Mark_Derived(Entry& e) {
    const std::string text = e.Text();
    if (text.empty()) return;
    e.ima.scan_type = Scan_Type::Derived;
    if (e.ima.g2.pix_size == 12) Image_Set_Bits(e.ima, 16, 16, e.ima.g2.pix_signed);

    const auto* named =
        std::ranges::find_if(Post_Processings, [&](const auto& row) { return Contains(text, row.key); });
    if (named != std::end(Post_Processings)) e.mr.post_processing = named->value;
}

struct Parameter {
    std::string_view key;
    size_t words_needed;
    void (*apply)(Entry& entry);
};
constexpr Parameter Parameters[] = {
    {":NO_AVERAGES", 1, [](Entry& e) { e.mr.averages = static_cast<float>(e.Last()); }},
    {":OBSERVE_FREQUENCY", 2, Set_Frequency},
    {":NO_VIEWS", 1, [](Entry& e) { e.mr.phase_encoding_steps = To_Count(e.words.back()); }},
    {":NO_SAMPLES", 1, [](Entry& e) { e.samples = e.Last(); }},
    {":SAMPLE_PERIOD", 1, Set_Sample_Period},
    {":PHASE_ORIENTATION", 1, [](Entry& e) { Set_If_Empty(e.mr.phase_encoding_dir, e.Last() == 1 ? "ROW" : "COL"); }},
    {":IM_TOTAL_SLICES", 1, [](Entry& e) { e.ima.g1.images_in_acquisition = To_Count(e.words.back()); }},
    {":NO_VIEWS_2", 1, [](Entry& e) { e.second_views = e.Last(); }},
    {":PPL", 1, [](Entry& e) { Set_If_Empty(e.mr.pulse_seq, Path_Split(e.words[1]).name); }},
    {":EXPERIMENT_ARRAY", 1, [](Entry& e) { e.ima.g1.temporal_positions = To_Count(e.words.back()); }},
    {":SLICE_THICKNESS", 2, [](Entry& e) { e.ima.g1.voxel_size.z = To_Float(e.words[2]); }},
    {":IM_SLICE", 1, [](Entry& e) { e.ima.g1.image_num = To_Int(e.words[1]); }},
    {":IM_FOV", 3, Set_Field_Of_View},
    {":IM_OFFSETS", 3, Set_Position},
    {":IM_ORIENTATION", 3, Set_Orientation},
    {":VAR", 2, Set_Variable},

    {":SY_NAME", 1, [](Entry& e) { e.ima.g3.write().hospital_name = e.Text(); }},
    {":SY_ID", 1, [](Entry& e) { e.ima.g4.station = e.Text(); }},
    {":PA_NAME", 1, [](Entry& e) { Make_Pelm_Name_From_Str(e.ima.g3.write().patient_name, e.Text()); }},
    {":PA_AGE", 1, Set_Birth_Date},
    {":PA_ID", 1, [](Entry& e) { e.ima.g3.write().patient_ID = e.Text(); }},
    {":PA_WEIGHT", 1, [](Entry& e) { e.ima.g3.write().patient_weight = To_Float(e.Text()); }},
    {":EX_DATE", 1, [](Entry& e) { Pelm_Date_Set_Str(e.ima.g1.study_date, e.Text(), Date_Template); }},
    {":EX_NUM", 1, [](Entry& e) { e.ima.g1.study_num = To_Int(e.Text()); }},
    {":EX_BODY", 1, [](Entry& e) { e.ima.g1.study_comment = e.Text(); }},
    {":EX_POSN", 1, Set_Patient_Position},
    {":EX_COIL", 1, Set_Coil},
    {":SC_NUM", 1, [](Entry& e) { e.ima.g1.series_num = To_Int(e.Text()); }},
    {":SC_DURN", 1, Set_Scan_Time},
    {":SC_TECH", 1, [](Entry& e) { e.mr.pulse_seq = e.Text(); }},
    {":CA", 1, Set_Contrast},
    {":IM_ECHO", 1, [](Entry& e) { e.mr.echo_number = To_Count(e.Text()); }},
    {":IM_EXPERIMENT", 1, [](Entry& e) { e.ima.g1.temporal_position = To_Count(e.Text()); }},
    {":IM_PPROC", 1, Mark_Derived},
};

void Dump_Line(const Entry& entry) {
    if (!Dump_Wanted()) return;
    std::string line = std::string(entry.words[0]) + ": ";
    for (size_t i = 1; i < entry.words.size(); ++i) line.append(entry.words[i]) += ' ';
    Error_Fct(entry.context, Header_Dump_Level, "%s", line.c_str());
}

void Complete_Acquisition(Entry& e) {
    if (e.samples != 0 && e.sample_period != 0) {
        e.mr.pixel_bandwidth = static_cast<float>(Bandwidth_Numerator / e.samples / e.sample_period);
    }
    if (e.samples != 0 && e.mr.phase_encoding_steps != 0) {
        const auto samples = Saturate<uint32_t>(e.samples);
        e.mr.acquisition_matrix = {samples, samples, e.mr.phase_encoding_steps, e.mr.phase_encoding_steps};
    }
    Set_If_Empty(e.mr.acquisition_type, e.second_views >= 2 ? "3D" : "2D");
}

void SMIS_Read_Header_2b(Window_Handle context, std::string_view text, Image_Header& ima) {
    if (!text.starts_with(':')) return;
    Trace_Entry(context, Level::Trace_4);
    Dump_Heading(context, "------ ------ Parameters File SMIS/MRSS/AVT ------ ------");

    Entry entry{context, ima};
    bool after_end = false;
    for (std::string_view line : Split(text, '\r')) {
        if (line.starts_with('\n')) line.remove_prefix(1);
        entry.words = Split_Quoted_Words(line, " ,");
        if (entry.words.empty()) continue;

        if (after_end) Dump_Heading(context, "------ ------ Clinical Extension SMIS/MRSS/AVT ------ ------");
        Dump_Line(entry);
        after_end = entry.words[0] == ":END";
        const Parameter* parameter = Find_Keyword(Parameters, entry.words[0]);
        if (parameter && entry.words.size() > parameter->words_needed) parameter->apply(entry);
    }
    Complete_Acquisition(entry);
}

// ---- The file ----

std::optional<std::string> Read_Text(Input& input, int size, const char* label) {
    const auto block = input.Read(size);
    if (!block) return std::nullopt;
    std::string text = block->text(0, size);
    Dump_Value(input.Context(), Style, label, "%s", text.empty() ? "<None>" : text.c_str());
    return text;
}

void Trace_Part(Window_Handle context, int number, int64_t size, int64_t start) {
    Error_Fct(context, Level::Trace_3, "-> header %d is %" PRId64 " bytes starting at %" PRId64, number, size, start);
}

}  // namespace

bool SMIS_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.image_flags |= Position_Is_Centre;
    ima.z = ima.t = 1;
    ima.g2.pix_swap = Byte_Order::Little;

    auto input = Image_Open(context, ima);
    const auto header = input ? input->Read(Header_Size) : std::nullopt;
    if (!header) return false;
    Trace_Part(context, 1, Header_Size, 0);
    if (!SMIS_Read_Header_2a(context, *header, ima)) return false;

    const auto comment = Read_Text(*input, Comment_Size, "comments:");
    if (!comment) return false;
    if (!comment->empty()) ima.g1.image_comment = *comment;

    ima.ima_offset = Header_Size + Comment_Size;
    const int64_t start = ima.ima_offset + Image_Frame_Pixels(ima) * ima.z * (ima.g2.pix_store / 8);
    Trace_Part(context, 2, input->Size() - start, start);
    if (!input->Seek(start) || !Read_Text(*input, Sample_Name_Size, "Sample file name:")) return false;

    const auto parameters = input->Read_Rest();
    if (!parameters) return false;
    SMIS_Read_Header_2b(context, parameters->text(0, parameters->size()), ima);
    Dump_Rule(context);
    return true;
}

namespace {

using enum Format_Code;

bool Is_SMIS(const Detect_Subject& s) {
    const Bytes& head = s.head;
    const bool has_sizes =
        Is_Between(head.i32(0), 17, 511) && Is_Between(head.i32(4), 17, 511) && Is_Between(head.i32(8), 1, 511);
    return has_sizes && head.u8(18) <= 6;
}

constexpr Format_Row SMIS_Rows[] = {
    {SMIS, SMIS_Read_Header},
};

constexpr Signature SMIS_Signatures[] = {
    {Head::Text, SMIS, 109, "\x0C", Is_SMIS},
};

}  // namespace

constexpr Format_Entry SMIS_Format = {SMIS_Rows, SMIS_Signatures};

}  // namespace pelm
