#include "formats/vendors/picker_iq.h"

#include <algorithm>
#include <cinttypes>

#include "formats/common/checks.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "formats/common/sign_extend.h"
#include "formats/common/text_header.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/orientation.h"
#include "image/reformat.h"

namespace pelm {
namespace {

constexpr int Preamble_Size = 280;
constexpr int Largest_Block = 8192;
constexpr int Default_Pixels_At = 8192;

// A line of the preamble: "dbrec recsz: 012 nrecs: 050".
constexpr int Size_Label_At = 6;
constexpr int Size_At = 13;
constexpr int Count_Label_At = 17;
constexpr int Count_At = 24;
constexpr int Number_Width = 3;
constexpr int Entry_Size = Count_At + Number_Width;

// A keyword record.
constexpr int Keyword_Width = 8;
constexpr int Value_Offset_At = 8;
constexpr int Value_Length_At = 10;
constexpr int Smallest_Record = 12;
constexpr int Longest_Value = 179;

constexpr Dump_Style Style{.before_value = MARK_BLUE};

// ---- Keywords ----

/// What the keywords fill: the record, and what waits for a later keyword or for the end of the header.
struct State {
    Image_Header& ima;
    int32_t real_file_size = ima.file_size;
    int32_t matrix = 0;
    int32_t pixels_at = 0;
    int64_t values_at = 0;
    int64_t header_end = 0;  ///< of the last value in use; the block that holds the values may be stated larger
    float divisor = 1;       ///< of the next slice spacing or thickness
    float scout_origin = Unset;
    float shift_h = 0;  ///< of the centre of reconstruction
    float shift_v = 0;
};

using Value = std::string_view;

float Whole(Value value) { return static_cast<float>(To_Int(value)); }

void Set_Text(std::string& field, Value value) { Set_If_Empty(field, Trim(value, " ")); }

void Set_Quotient(float& field, Value value, float divisor) {
    if (divisor != 0) field = Whole(value) / divisor;
}

void Set_Side(Direction_Code& field, Value value) {
    using enum Direction_Code;
    static constexpr Named_Value<Direction_Code> Sides[] = {{"POST", From_Posterior}, {"RIGH", From_Right},
                                                            {"LEFT", From_Left},      {"ANTE", From_Anterior},
                                                            {"FEET", From_Feet},      {"HEAD", From_Head}};
    Set_Named_Value(field, Sides, value.substr(0, 4));
}

void Set_Contrast(State& s, Value value) {
    Set_Text(s.ima.g4.contrast_str, value);
    s.ima.g4.contrast_route = Contrast_Route::Given;
}

void Set_Compression(State& s, Value value) {
    s.ima.g2.storage_kind = static_cast<Storage_Kind>(int64_t{To_Int(value)} + 1);
}

void Set_File_Size(State& s, Value value) {
    if (const int32_t size = To_Int(value); size > 0) s.ima.file_size = std::min(size, s.real_file_size);
}

void Set_Image_Type(State& s, Value value) {
    if (value.starts_with("PILO")) s.ima.scan_type = Scan_Type::Scout;
    if (value.starts_with("IMAG") || value.starts_with("SLIC")) s.ima.scan_type = Scan_Type::Axial;
}

void Set_Modality(State& s, Value value) {
    const bool is_CT = value.starts_with("CT");
    s.ima.modality = is_CT ? Modality::CT : Modality::MR;
    s.ima.g2.pix_plane = 1;
    Image_Set_Bits(s.ima, 16, is_CT ? 16 : 12, is_CT);
}

void Set_Scout_Extent(State& s, Value value) {
    Vect& extent = s.ima.g1.image_extent;
    if (Has(s.ima.scan_type, Scan_Type::Scout)) extent.x = extent.y = Whole(value);
}

void Set_Extent(State& s, Value value) {
    Vect& extent = s.ima.g1.image_extent;
    if (!Is_Set(extent.x)) extent.x = extent.y = Whole(value);
}

void Set_Entry(State& s, Value value) {
    s.ima.g3.write().patient_entry = value == "HEAD" ? Patient_Entry::Head_First : Patient_Entry::Feet_First;
}

void Set_Posture(State& s, Value value) {
    s.ima.g3.write().patient_position = value == "SUPI" ? Patient_Position::Supine : Patient_Position::Prone;
}

void Set_Exposure(State& s, Value value) {
    Image_Group_Equipment& g4 = s.ima.g4;
    g4.exposure = To_Float(value);
    if (g4.tube_current != 0 && g4.exposure != 0) g4.scan_time = g4.exposure / g4.tube_current;
}

constexpr Keyword<State&, Value> Keywords[] = {
    {"COMNT_1", [](State& s, Value v) { Set_Text(s.ima.g3.write().comments[0], v); }},
    {"COMNT_2", [](State& s, Value v) { Set_Text(s.ima.g3.write().comments[1], v); }},
    {"COMNT_3", [](State& s, Value v) { Set_Text(s.ima.g3.write().comments[2], v); }},
    {"COMNT_4", [](State& s, Value v) { Set_Text(s.ima.g3.write().comments[3], v); }},
    {"COMNT_D", [](State& s, Value v) { Set_Text(s.ima.g1.image_comment, v); }},
    {"CONTR", Set_Contrast},
    {"COUCH", [](State& s, Value v) { s.ima.g1.position.z = s.ima.g4.table_position = Whole(v) / 100; }},
    {"COUCHHT", [](State& s, Value v) { s.ima.g4.table_height = Whole(v) / 10; }},
    {"COUCHIM", [](State& s, Value v) { s.divisor = Whole(v); }},
    {"COUCHIX", [](State& s, Value v) { Set_Quotient(s.ima.g1.spacing.z, v, s.divisor); }},
    {"F_CMPRS", Set_Compression},
    {"GTILT", [](State& s, Value v) { s.ima.g4.gantry_tilt = Whole(v) / 10; }},
    {"IMFIOFS", [](State& s, Value v) { s.pixels_at = To_Int(v); }},
    {"IMFISIZ", Set_File_Size},
    {"IMNUM", [](State& s, Value v) { s.ima.g1.image_num = To_Int(v); }},
    {"IMTYPE", Set_Image_Type},
    {"LABTOP", [](State& s, Value v) { Set_Side(s.ima.g1.slice_org_vert, v); }},
    {"LABLEFT", [](State& s, Value v) { Set_Side(s.ima.g1.slice_org_horiz, v); }},
    {"MODAL", Set_Modality},
    {"OPERID", [](State& s, Value v) { Make_Pelm_Name_From_Str(s.ima.g3.write().operator_name, v); }},
    {"PATAGYR", [](State& s, Value v) { s.ima.g3.write().age_years = To_Count(v); }},
    {"PATID", [](State& s, Value v) { Set_Text(s.ima.g3.write().patient_ID, v); }},
    {"PATNAM", [](State& s, Value v) { Make_Pelm_Name_From_Str(s.ima.g3.write().patient_name, v); }},
    {"PATSEX", [](State& s, Value v) { s.ima.g3.write().patient_sex = v.empty() ? '\0' : v.front(); }},
    {"PILTORG", [](State& s, Value v) { s.scout_origin = Whole(v); }},
    {"PILTFSZ", Set_Scout_Extent},
    {"POSHF", Set_Entry},
    {"POSPRN", Set_Posture},
    {"PRTSCAN", [](State& s, Value v) { Set_Text(s.ima.g4.scan_protocol, v); }},
    {"REFPHY", [](State& s, Value v) { Make_Pelm_Name_From_Str(s.ima.g3.write().referring_physician, v); }},
    {"REFRAD", [](State& s, Value v) { Make_Pelm_Name_From_Str(s.ima.g3.write().radiologist_name, v); }},
    {"RCNCX", [](State& s, Value v) { s.shift_h = -Whole(v); }},
    {"RCNCY", [](State& s, Value v) { s.shift_v = -Whole(v); }},
    {"RCNFSIZ", Set_Extent},
    {"RCNMTRX", [](State& s, Value v) { s.matrix = To_Int(v); }},
    {"RCNREVL", [](State& s, Value v) { Set_Text(s.ima.g4.software_version, v); }},
    {"SCNDATE", [](State& s, Value v) { Pelm_Date_Set_Str(s.ima.g1.image_date, v, "yymmdd"); }},
    {"SCNHOSP", [](State& s, Value v) { Set_Text(s.ima.g3.write().hospital_name, v); }},
    {"SCNKV", [](State& s, Value v) { s.ima.g4.kvp = To_Float(v); }},
    {"SCNMA", [](State& s, Value v) { s.ima.g4.tube_current = To_Float(v); }},
    {"SCNMAS", Set_Exposure},
    {"SCNTIME", [](State& s, Value v) { Pelm_Time_Set_Str(s.ima.g1.image_time, v, "hhmmssff"); }},
    {"SCNTHKM", [](State& s, Value v) { s.divisor = Whole(v); }},
    {"SCNTHKN", [](State& s, Value v) { Set_Quotient(s.ima.g1.voxel_size.z, v, s.divisor); }},
    {"STNUM", [](State& s, Value v) { s.ima.g1.study_num = To_Int(v); }},
    {"TYP_GNT", [](State& s, Value v) { Set_Text(s.ima.g4.model, v); }},
    {"LEVEL", [](State& s, Value v) { s.ima.g2.window_center = To_Float(v); }},  // with its fractions
    {"WINDOW", [](State& s, Value v) { s.ima.g2.window_width = To_Float(v); }},
};

// ---- Header ----

std::nullopt_t Report_Header_Fault(Window_Handle context, const Image_Header& ima, const char* action,
                                   std::string_view subject) {
    Report_Error(context, "Unable to %s \"%s\" in IQ/PQ header of image", action, std::string(subject).c_str());
    if (!ima.name.empty()) {
        Error_Fct(context, Error_Level, "    " MARK_BOLD "\t\t file: " MARK_BLUE "%s", ima.name.c_str());
    }
    return std::nullopt;
}

struct Block_Shape {
    int record_size;
    int count;

    int size() const { return record_size * count; }
};

std::optional<Block_Shape> Find_Block(Window_Handle context, const Image_Header& ima, std::string_view preamble,
                                      std::string_view name, int smallest_record) {
    const size_t at = preamble.find(name);
    if (at == std::string_view::npos) return Report_Header_Fault(context, ima, "find", Trim(name));

    std::string entry(preamble.substr(at, Entry_Size));
    entry.resize(Entry_Size);
    if (!entry.substr(Size_Label_At).starts_with("recsz:")) return Report_Header_Fault(context, ima, "match", "recsz:");
    if (!entry.substr(Count_Label_At).starts_with("nrecs:")) {
        return Report_Header_Fault(context, ima, "match", "nrecs:");
    }
    const Block_Shape shape{To_Int(entry.substr(Size_At, Number_Width)), To_Int(entry.substr(Count_At, Number_Width))};
    if (shape.record_size < smallest_record || shape.count < 0 || shape.size() > Largest_Block) {
        return Report_Header_Fault(context, ima, "use the size of", Trim(name));
    }
    return shape;
}

/// A value outside its block fails the read only when it is needed.
bool Apply_Record(Window_Handle context, const Bytes& record, const Bytes& values, State& state) {
    const std::string key = record.text(0, Keyword_Width);
    const int at = record.i16(Value_Offset_At);
    const int length = std::min<int>(record.i16(Value_Length_At), Longest_Value);
    const bool exists = values.has(at, length);
    const std::string value = exists ? values.text(at, length) : "";
    Dump_Value(context, Style, key, "\t(%s)", value.c_str());

    const auto* keyword = Find_Keyword(Keywords, key);
    if (!keyword) return true;
    if (!exists && length != 0) {
        Report_Header_Fault(context, state.ima, "find the value of", key);
        return false;
    }
    if (length != 0) state.header_end = std::max(state.header_end, state.values_at + at + length);
    keyword->apply(state, value);
    return true;
}

std::optional<std::string> Read_Preamble(Window_Handle context, Input& input) {
    const auto bytes = input.Read(Preamble_Size);
    if (!bytes) return std::nullopt;
    std::string preamble = bytes->text(0, Preamble_Size);
    Dump_Heading(context, "------ Picker IQ/PQ header ------");
    for (const std::string_view line : Split_Words(preamble, "\n")) {
        Error_Fct(context, Header_Dump_Level, "%s", std::string(line).c_str());
    }
    return preamble;
}

bool Read_Keywords(Window_Handle context, Input& input, State& state) {
    const auto preamble = Read_Preamble(context, input);
    if (!preamble) return false;
    const auto dbrec = Find_Block(context, state.ima, *preamble, "dbrec", Smallest_Record);
    const auto rdb = dbrec ? Find_Block(context, state.ima, *preamble, "rdb  ", 0) : std::nullopt;
    if (!rdb) return false;
    const auto records = input.Read(dbrec->size(), Byte_Order::Big);
    state.values_at = input.Position();
    const auto values = records ? input.Read(rdb->size()) : std::nullopt;
    if (!values) return false;

    for (int at = 0; at < dbrec->size(); at += dbrec->record_size) {
        if (!Apply_Record(context, records->from(at), *values, state)) return false;
    }
    // What the block holds behind the last value in use was read only with it, and may be pixels.
    const int64_t used_end = std::max(state.header_end, state.values_at);
    input.Count_As_Pixels(used_end, state.values_at + values->size() - used_end);
    Dump_Rule(context);
    return true;
}

void Finish_Geometry(Window_Handle context, const State& state) {
    Image_Header& ima = state.ima;
    Image_Group_Study& g1 = ima.g1;
    const bool is_scout = Has(ima.scan_type, Scan_Type::Scout);
    if (Is_Set(g1.image_extent.x) && ima.x != 0) {
        g1.spacing.x = g1.voxel_size.x = g1.image_extent.x / ima.x;
        g1.spacing.y = g1.voxel_size.y = g1.image_extent.y / ima.y;
        if (is_scout && Is_Set(state.scout_origin)) {
            const float from_origin = static_cast<float>((ima.x >> 1) - ima.x) + state.scout_origin;
            g1.position.z = Origin_If_Unset(g1.position).z - from_origin * g1.spacing.x;
        }
    }
    // The couch or the scout's origin states the position; the other shifts move only a stated one.
    const bool placed = Is_Set(g1.position.z);
    if (ima.g3->patient_entry == Patient_Entry::Head_First) {
        if (placed) g1.position.z = -g1.position.z;
        ima.g4.gantry_tilt = -ima.g4.gantry_tilt;
    }
    if (ima.g3->patient_position == Patient_Position::Prone) ima.g4.gantry_tilt = -ima.g4.gantry_tilt;

    // The record's own directions are left to the post-processing, which comes after the rules.
    const auto [h, v, n] = Completed_Directions(context, ima);
    if (!is_scout && placed) g1.position = Origin_If_Unset(g1.position) + state.shift_h * h + state.shift_v * v;

    ima.image_flags |= Image_Flag::Directions_Given | Image_Flag::Trusted_Pixels;
    g1.orient_code = Orient_Code::None;
}

// ---- Pixels ----

/// The top two bits of a code word.
enum class Word_Kind { Deltas_Of_4_Bits, Deltas_Of_6_Bits, Absolute, Run_Of_Air };

class Decoder {
public:
    explicit Decoder(std::span<int16_t> pixels) : pixels_(pixels) {}

    bool Is_Full() const { return next_ == pixels_.size(); }

    /// False for a word that means nothing. The image must not be full.
    bool Decode(uint16_t word) {
        constexpr int Payload_Bits = 14;
        constexpr int16_t Air = -1000;
        const Word_Kind kind{word >> Payload_Bits};
        if (kind == Word_Kind::Absolute) {
            Put(Sign_Extend(word, Payload_Bits));
        } else if (kind == Word_Kind::Run_Of_Air) {
            const size_t count = std::min<size_t>(word & ((1 << Payload_Bits) - 1), pixels_.size() - next_);
            std::ranges::fill(pixels_.subspan(next_, count), Air);
            next_ += count;
        } else {
            return Put_Deltas(word, kind == Word_Kind::Deltas_Of_4_Bits ? 4 : 6);
        }
        return true;
    }

private:
    void Put(int value) { pixels_[next_++] = last_ = static_cast<int16_t>(value); }

    bool Put_Deltas(uint16_t word, int width) {
        constexpr int Delta_Bits = 12;
        const int count = word >> Delta_Bits & 3;
        if (count == 0 || count * width > Delta_Bits) return false;
        for (int shift = (count - 1) * width; shift >= 0 && !Is_Full(); shift -= width) {
            Put(last_ + Sign_Extend(word >> shift, width));
        }
        return true;
    }

    std::span<int16_t> pixels_;
    size_t next_ = 0;
    int16_t last_ = 0;
};

void Decode_Stream(Window_Handle context, const Bytes& stream, std::span<int16_t> pixels) {
    Decoder decoder(pixels);
    bool reported = false;
    for (Byte_Cursor words = stream.cursor(); words.left() >= 2;) {
        if (decoder.Is_Full()) {
            Error_Fct(context, Level::Report, "    " ERROR_HEADING " in data stream!");
            return;
        }
        if (!decoder.Decode(words.u16()) && !std::exchange(reported, true)) Report_Error(context, "in data stream!");
    }
}

std::optional<Bytes> Read_Stream(Window_Handle context, const Image_Header& ima) {
    constexpr int Count_Size = 4;
    const auto report_truncated = [&] { Report_Error(context, "Data stream is truncated!"); };
    const int64_t available = int64_t{ima.file_size} - ima.ima_offset - Count_Size;
    if (available < 0) {
        report_truncated();
        return std::nullopt;
    }
    auto input = Image_Open(context, ima);
    const auto count = input ? input->Read_At(ima.ima_offset, Count_Size, Byte_Order::Big) : std::nullopt;
    if (!count) return std::nullopt;

    const int64_t stated = int64_t{2} * count->u32(0);
    if (stated > available) report_truncated();
    const int64_t length = std::min(stated, available);
    Error_Fct(context, Level::Trace_1, "data lenght: %" PRId64 " /vs/ %" PRId64, length, available);
    return input->Read(length, Byte_Order::Big);
}

bool Picker_Read_Compressed(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    const auto stream = Read_Stream(context, ima);
    if (!stream || !Require_Plausible_Expansion(context, ima, stream->size())) return false;
    auto pixels = Image_Allocate_Pixels(context, ima, sizeof(int16_t));
    if (!pixels) return false;
    Decode_Stream(context, *stream, pixels->writable<int16_t>());
    Image_Set_Sign(ima, true);  // air is -1000 whatever the header says
    ima.data = std::move(*pixels);
    return true;
}

}  // namespace

bool Picker_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.z = ima.t = 1;
    ima.g2.pix_store = 16;
    ima.g2.pix_swap = Byte_Order::Big;
    Set_If_Empty(ima.g4.manufacturer, "Picker");
    ima.image_flags |= Position_Is_Centre;

    State state{ima};
    auto input = Image_Open(context, ima);
    if (!input || !Read_Keywords(context, *input, state)) return false;
    if (!Image_Set_Size(context, ima, state.matrix, state.matrix)) return false;
    if (!Image_Set_Offset(context, ima, state.pixels_at == 0 ? Default_Pixels_At : state.pixels_at)) return false;
    if (!Require_Pixels_Behind(context, ima.ima_offset, state.header_end)) return false;
    Finish_Geometry(context, state);
    return true;
}

bool Picker_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    if (ima.g2.storage_kind > Storage_Kind::Format_Own) return Picker_Read_Compressed(context, ima);

    auto input = Image_Open(context, ima);
    if (!input || !input->Seek(ima.ima_offset)) return false;
    auto raw = input->Read_Buffer(Image_Raw_Frame_Size(ima));
    return raw && Image_Attach_Stored(context, ima, std::move(*raw));
}

namespace {

using enum Format_Code;

bool Is_Picker(const Detect_Subject& s) { return Head_Contains(s.head, "rdb  "); }

constexpr Format_Row Picker_Rows[] = {
    {Picker, Picker_Read_Header, Nothing_To_Prepare, Picker_Read_Image},
};

constexpr Signature Picker_Signatures[] = {
    {Head::Text, Picker, Anywhere, "dbrec", Is_Picker},
};

}  // namespace

constexpr Format_Entry Picker_Format = {Picker_Rows, Picker_Signatures};

}  // namespace pelm
