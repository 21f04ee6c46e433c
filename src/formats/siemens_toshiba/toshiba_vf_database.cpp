#include "formats/siemens_toshiba/toshiba_vf_database.h"

#include <algorithm>

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "foundation/format.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr int First_Chunk_At = 1536;
constexpr int Chunk_Size = 512;
constexpr int Too_Short_For_A_Record = 10;
constexpr std::string_view Release_Mark = "RELEASE_NUM_REC1.00";

constexpr size_t Longest_Key = 79;
constexpr int Field_Head_Size = 4;
constexpr int Highest_Code = 256;
constexpr int Longest_Value = 127;

enum class Code : uint16_t {
    Patient_ID = 1,
    Family_Name = 2,
    Given_Name = 3,
    Birth_Date = 4,
    Real_Number = 5,
    Name_Or_Series = 7,
    Exam_Date = 12,
    Exam_Time = 13,
    Comment = 18,
    End = 23,
};

constexpr Named_Code Text_Labels[] = {
    {1, "01 patient ID:    "},  {2, "02 ?:             "},  {3, "03 patient name:  "},  {4, "04 patient birth: "},
    {6, "06 ?:             "},  {7, "07 patient name:  "},  {12, "0C Exam date:     "}, {13, "0D Exam time:     "},
    {14, "0E ?:             "}, {15, "0F ?:             "}, {16, "10 Exam date:     "}, {17, "11 ?:   "},
    {18, "12 comment:     "},
};
constexpr Dump_Field Real_Number_Line[] = {{0, field::F32, "05 ?:   ", "%f"}};
constexpr Dump_Field Number_Pair_Line[] = {{0, field::U32, "12 ?:   ", "%08X  %08X"}};
constexpr Dump_Field End_Line[] = {{0, field::U32, "17 ?:   ", "%08X"}};
constexpr Dump_Style Style{.before_label = "    ", .before_value = ""};

struct Field {
    Code code;
    Bytes value;

    bool Is_Number_Pair() const { return code == Code::Comment && value.size() == 8; }
};

struct Record {
    std::string key;
    int64_t start = 0;  ///< in its chunk, like `end`
    int64_t end = 0;
    std::vector<Field> fields;
};

enum class Match { None, Prefix, Whole_Numbers };

std::string With_Underscores(std::string key) {
    std::ranges::replace(key, '.', '_');
    return key;
}

/// Study 123 is a start of "12345_1" too, but study 12345 is the better answer.
Match Match_Of(const std::string& record_key, std::string_view file_key) {
    const std::string key = With_Underscores(record_key);
    if (!file_key.starts_with(key)) return Match::None;
    const std::string_view rest = file_key.substr(key.size());
    return rest.empty() || rest.starts_with('_') || key.ends_with('_') ? Match::Whole_Numbers : Match::Prefix;
}

/// The record at `at`, if its key begins with that many digits and is ended by a control character.
std::optional<Record> Record_At(const Bytes& chunk, int64_t at, int digits) {
    if (!chunk.has(at, digits)) return std::nullopt;
    const std::string_view rest = chunk.chars().substr(at);
    const size_t length = rest.find_first_not_of("0123456789.");
    if (!std::ranges::all_of(rest.substr(0, digits), Is_Digit) || length > Longest_Key ||
        static_cast<uint8_t>(rest[length]) >= ' ') {
        return std::nullopt;
    }

    Record record{std::string(rest.substr(0, length)), at, at + static_cast<int64_t>(length)};
    while (chunk.has(record.end, Field_Head_Size)) {
        const uint16_t code = chunk.u16(record.end);
        const uint16_t size = chunk.u16(record.end + 2);
        if (code > Highest_Code || size > Longest_Value || !chunk.has(record.end + Field_Head_Size, size)) break;
        record.fields.push_back({Code{code}, chunk.sub(record.end + Field_Head_Size, size)});
        record.end += Field_Head_Size + size;
        if (Code{code} == Code::End) break;
    }
    return record;
}

std::optional<Record> First_Record(const Bytes& chunk, bool is_first_chunk) {
    if (!is_first_chunk) return Record_At(chunk, 0, 1);
    const size_t mark = chunk.chars().find(Release_Mark);
    if (mark == std::string_view::npos) return std::nullopt;
    return Record_At(chunk, static_cast<int64_t>(mark + Release_Mark.size() + 1), 1);
}

std::optional<Record> Find_Record(Window_Handle context, Input& database, Byte_Order order, std::string_view file_key) {
    std::optional<Record> second_best;
    while (database.Left() > Too_Short_For_A_Record) {
        const auto position = static_cast<unsigned>(database.Position());
        const auto chunk = database.Read_Up_To(Chunk_Size, order);
        if (!chunk) break;

        for (auto record = First_Record(*chunk, position == First_Chunk_At); record;
             record = Record_At(*chunk, record->end, 2)) {
            Error_Fct(context, Level::Trace_3, "pos:0x%06X, offset:0x%06X, size:%zu, block: %s", position,
                      position + static_cast<unsigned>(record->start), record->key.size(), record->key.c_str());
            const Match match = Match_Of(record->key, file_key);
            if (match == Match::Whole_Numbers) return record;
            if (match == Match::Prefix && !second_best) second_best = record;
        }
    }
    return second_best;
}

void Trace_Field(Window_Handle context, const Field& field) {
    if (!Message_Wanted(Level::Trace_2)) return;
    std::string bytes;
    for (const uint8_t byte : field.value.span()) bytes += String_Format(" %02X", byte);
    Error_Fct(context, Level::Trace_2, "code:%02X, (size:%-2d) " MARK_BLUE "%s", To_Number(field.code),
              static_cast<int>(field.value.size()), bytes.c_str());
}

void Dump_Field_Line(Window_Handle context, const Field& field, const std::string& text) {
    if (field.code == Code::Real_Number) return Dump_Table(context, field.value, Real_Number_Line, Style);
    if (field.code == Code::End) return Dump_Table(context, field.value, End_Line, Style);
    if (field.Is_Number_Pair()) return Dump_Table(context, field.value, Number_Pair_Line, Style);
    const char* label = Code_Name(Text_Labels, To_Number(field.code), nullptr);
    if (label) Dump_Value(context, Style, label, "%s", text.c_str());
}

void Apply_Record(Window_Handle context, const Record& record, Image_Header& ima) {
    Pelm_Name& name = ima.g3.write().patient_name;
    std::string family;
    std::string given;
    for (const Field& field : record.fields) {
        const std::string text = field.value.text(0, field.value.size());
        Trace_Field(context, field);
        if (field.code == Code::Name_Or_Series && !family.empty() && !given.empty()) {
            Set_If_Empty(ima.g1.series_comment, text);
            continue;
        }
        Dump_Field_Line(context, field, text);

        switch (field.code) {
            case Code::Patient_ID: Set_If_Empty(ima.g3.write().patient_ID, text); break;
            case Code::Family_Name: family = text; break;
            case Code::Given_Name:
                if (name.defined) break;
                given = text;
                family.empty() ? Make_Pelm_Name_From_Str(name, given) : Make_Pelm_Name(name, family, given);
                break;
            case Code::Name_Or_Series:
                Pelm_Name_Free(name);
                Make_Pelm_Name_From_Str(name, text);
                break;
            case Code::Birth_Date: Set_If_Empty(ima.g3.write().birth_date, text, "mm/dd/yyyy"); break;
            case Code::Exam_Date: Set_If_Empty(ima.g1.study_date, text, "mm/dd/yyyy"); break;
            case Code::Exam_Time: Set_If_Empty(ima.g1.study_time, text, "hh:mm:ss"); break;
            case Code::Comment:
                if (!field.Is_Number_Pair()) Set_If_Empty(ima.g1.study_comment, text);
                break;
            default: break;
        }
    }
}

}  // namespace

bool Toshiba_VF_Read_db_A(Window_Handle context, Input& database, Image_Header& ima) {
    Error_Fct(context, Level::Trace_3, "In Toshiba_VF_Read_db_A()");

    // "Sun12345.1" belongs to study 12345.
    if (ima.name.size() < 3 || ima.name.compare(1, 2, "un") != 0 || !database.Seek(First_Chunk_At)) return false;
    const std::string file_key = With_Underscores(ima.name.substr(3));

    const auto record = Find_Record(context, database, ima.g2.pix_swap, file_key);
    if (!record) {
        Error_Fct(context, Warning_Level, "\t" WARNING_HEADING " We where unable to find \"%s\" in the database",
                  ima.name.c_str());
        return false;
    }
    Set_If_Empty(ima.g1.study_ID, record->key);
    Error_Fct(context, Level::Trace_2, "Found: %s at pos [%08X]", file_key.c_str(),
              static_cast<unsigned>(record->start));
    Apply_Record(context, *record, ima);
    return true;
}

}  // namespace pelm
