#include "formats/other/varian_parameters.h"

#include <algorithm>

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/text_header.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/reader.h"

namespace pelm {
namespace {

using Text = std::string_view;

constexpr std::string_view Blanks = " \t";

// ---- Varian_rules.txt ----

/// What a line has beyond this counts as the next line.
constexpr size_t Longest_Rule = 254;

struct Variable_Kind {
    std::string_view key;
    const char* name;
    Varian_Names::Table Varian_Names::*table;
};
constexpr Variable_Kind Variable_Kinds[] = {
    {"int", "INT", &Varian_Names::user_int},
    {"flo", "FLOAT", &Varian_Names::user_float},
    {"str", "STRING", &Varian_Names::user_char},
};

/// Makes " = " of the first ':' or '=', so that it is a word of its own.
std::string With_Plain_Separator(std::string line) {
    size_t at = line.find_first_of(":=", 1);
    if (at == std::string::npos) return line;
    size_t end = at + 1;
    if (Contains(Blanks, line[at - 1])) --at;
    if (end < line.size() && Contains(Blanks, line[end])) ++end;
    return line.replace(at, end - at, " = ");
}

void Read_Rule(Window_Handle context, int number, const std::string& raw, Varian_Names& names) {
    Error_Fct(context, Level::Trace_5, "--> line[%d]   \"%s\"", number, raw.c_str());
    std::string line(Trim(Text(raw).substr(0, raw.find_first_of("#;"))));
    if (line.empty()) return;
    Error_Fct(context, Level::Trace_1, "--> line[%d]   \"%s\"", number, line.c_str());
    line = With_Plain_Separator(line);
    Error_Fct(context, Level::Trace_1, "==> line[%d]   \"%s\"", number, line.c_str());

    const auto warn = [&](const char* problem) {
        Error_Fct(context, Warning_Level, WARNING_HEADING " line[%d]: %s line \"%s\"", number, problem, line.c_str());
    };
    const auto words = Split_Words(line);
    if (words.size() < 3) return warn("Error getting info from");
    const std::string variable(words[0]);
    const std::string parameter(words[2]);
    Error_Fct(context, Level::Trace_1, "==> line[%d]  \"%s\" = %s", number, variable.c_str(), parameter.c_str());
    Error_Fct(context, Level::Trace_1, "==> line[%d]  \"%s\" = %c", number, variable.c_str(), variable.back());

    const Variable_Kind* kind = Find_Keyword(Variable_Kinds, To_Lower(variable.substr(0, 3)));
    if (!kind) return warn("invalid variable in");
    const int slot = Is_Digit(variable.back()) ? variable.back() - '0' : 0;
    std::string& entry = (names.*kind->table)[slot];
    entry = String_Unquote(parameter);
    Error_Fct(context, Report_Level, "    ==> line[%d]  %s_%d = %s", number, kind->name, slot, entry.c_str());
}

// ---- procpar and studypar ----

constexpr size_t Most_Values = 1000;

enum class Basic_Type { Real = 1, String = 2 };

struct Value_List {
    int count = 0;                    ///< as declared
    std::vector<std::string> values;  ///< with their quotes
};

struct Parameter {
    std::string name;
    Basic_Type type{};
    Value_List list;
};

/// A count, then values on as many lines as they take.
Value_List Varian_Read_Procpar_Values(Window_Handle context, Line_Reader& lines) {
    std::string line = Before_Nul(lines.Next().value_or(""));
    Text rest = Trim_Left(line, Blanks);
    const auto first = String_Token(rest, Blanks);
    if (!first) return {};

    Value_List list{To_Int(*first), {}};
    Error_Fct(context, Level::Trace_1, "%d -> %s", list.count, std::string(*first).c_str());
    int64_t taken = 0;
    do {
        for (; const auto word = String_Token(rest, Blanks); ++taken) {
            if (list.values.size() < Most_Values) list.values.emplace_back(word->substr(0, Varian_Longest_Word));
        }
        if (taken >= list.count) break;
        line = Before_Nul(lines.Next().value_or(""));
        rest = Trim_Left(line, Blanks);
    } while (!rest.empty());
    return list;
}

/// A line with the name and type, the values, and the values that are allowed.
std::optional<Parameter> Read_Parameter(Window_Handle context, Line_Reader& lines) {
    const auto line = lines.Next();
    if (!line) return std::nullopt;
    if (line->size() > Varian_Longest_Line) {
        Report_Long_Line(context, line->substr(0, Varian_Longest_Line + 1));
        return std::nullopt;
    }
    const auto words = Split_Words(*line);
    Parameter parameter;
    if (!words.empty()) parameter.name = words[0];
    if (words.size() > 2) parameter.type = static_cast<Basic_Type>(To_Int(words[2]));
    parameter.list = Varian_Read_Procpar_Values(context, lines);
    Varian_Read_Procpar_Values(context, lines);
    return parameter;
}

std::string Listing(const Parameter& parameter) {
    constexpr size_t Most_Numbers = 10, Text_Width = 20, Quotes = 2, Line_Width = 255;
    const auto& [count, values] = parameter.list;
    std::string text = String_Format("%20.20s (%2d):", parameter.name.c_str(), count);
    if (parameter.type == Basic_Type::Real) {
        for (size_t i = 0; i < std::min(values.size(), Most_Numbers); ++i) text += ' ' + values[i];
        if (std::cmp_greater(count, Most_Numbers)) text += " ...";
    } else if (parameter.type == Basic_Type::String) {
        for (const std::string& quoted : values) {
            const std::string value = String_Unquote(quoted);
            text += ' ' + (quoted.size() <= Text_Width + Quotes ? value : value.substr(0, Text_Width) + "...");
        }
    }
    return text.substr(0, Line_Width);
}

/// Empty when there is none.
std::string First_Value(const Parameter& parameter) {
    const auto& [count, values] = parameter.list;
    if (count < 1 || values.empty()) return {};
    return parameter.type == Basic_Type::String ? String_Unquote(values.front()) : values.front();
}

// Each of the following tells whether the dump marks the parameter as used.

bool Fill(std::string& field, Text value) {
    if (!field.empty()) return false;
    field = value;
    return true;
}

bool Fill(Pelm_Name& name, Text value) {
    if (name.defined) return false;
    Make_Pelm_Name_From_Str(name, value);
    return true;
}

bool Fill(float& field, float value) {
    if (field != 0) return false;
    field = value;
    return true;
}

template <void (*Set)(Image_Header&, Text), bool Marked = true>
bool Always(Image_Header& ima, Text value) {
    Set(ima, value);
    return Marked;
}

void Set_Plane(Image_Header& ima, Text value) {
    if (value.starts_with("tra")) ima.scan_type = Scan_Type::Axial;
    if (value.starts_with("sag")) ima.scan_type = Scan_Type::Sagittal;
    if (value.starts_with("cor")) ima.scan_type = Scan_Type::Coronal;
    if (value.starts_with("obl")) ima.scan_type = Scan_Type::Oblique;
}

/// "20050131T093000".
void Set_Run_Time(Image_Header& ima, Text value) {
    constexpr size_t Time_At = 9;
    Pelm_Date_Set_Str(ima.g1.image_date, value, "yyyymmdd");
    if (value.size() > Time_At) Pelm_Time_Set_Str(ima.g1.image_time, value.substr(Time_At), "hhmmss");
}

/// "1h:2m:30s".
float Seconds_In(Text duration) {
    float seconds = 0;
    for (const Text piece : Split_Words(duration, ":")) {
        const auto number = static_cast<float>(To_Int(piece));
        if (piece.ends_with('h')) seconds += number * 3600;
        if (piece.ends_with('m')) seconds += number * 60;
        if (piece.ends_with('s')) seconds += number;
    }
    return seconds;
}

void Set_Birth_Date(Image_Header& ima, Text value) { Pelm_Date_Set_Str(ima.g3.write().birth_date, value, "yyyymmdd"); }
void Set_Patient_Age(Image_Header& ima, Text value) { ima.g3.write().age_years = To_Count(value); }
void Set_Sex(Image_Header& ima, Text value) {
    ima.g3.write().patient_sex = value.starts_with('m') ? 'M' : value.starts_with('f') ? 'F' : 'O';
}

struct Parameter_Key {
    std::string_view key;
    bool (*read)(Image_Header& ima, Text value);
};
constexpr Parameter_Key Parameter_Keys[] = {
    {"anatomy", [](Image_Header& ima, Text v) { return Fill(ima.g4.anatomical_location, v); }},
    {"comment", [](Image_Header& ima, Text v) { return Fill(ima.g3.write().comments[0], v); }},
    {"console", [](Image_Header& ima, Text v) { return Fill(ima.g4.model, v); }},
    {"serialnumber", [](Image_Header& ima, Text v) { return Fill(ima.g4.serial_number, v); }},
    {"software", [](Image_Header& ima, Text v) { return Fill(ima.g4.software_version, v); }},
    {"orient", Always<Set_Plane>},
    {"time_run", Always<Set_Run_Time>},
    {"scantime", [](Image_Header& ima, Text v) { return Fill(ima.g4.scan_time, Seconds_In(v)); }},
    {"name", [](Image_Header& ima, Text v) { return Fill(ima.g3.write().patient_name, v); }},
    {"ident", [](Image_Header& ima, Text v) { return Fill(ima.g3.write().patient_ID, v); }},
    {"weight", [](Image_Header& ima, Text v) { return Fill(ima.g3.write().patient_weight, To_Float(v) / 1000); }},
    {"height", [](Image_Header& ima, Text v) { return Fill(ima.g3.write().patient_size, To_Float(v) / 100); }},
    {"birthday", Always<Set_Birth_Date, false>},
    {"age", Always<Set_Patient_Age, false>},
    {"gender", Always<Set_Sex, false>},
    {"position1", Always<Varian_Set_Patient_Entry>},
    {"position2", Always<Varian_Set_Patient_Position>},
    {"studyid_", [](Image_Header& ima, Text v) { return Fill(ima.g1.study_ID, v); }},
    {"operator_", [](Image_Header& ima, Text v) { return Fill(ima.g3.write().operator_name, v); }},
    {"investigator", [](Image_Header& ima, Text v) { return Fill(ima.g3.write().referring_physician, v); }},
    {"rfcoil", [](Image_Header& ima, Text v) { return Fill(ima.g4.mr.write().transmitting_coil, v); }},
    {"rcvcoil", [](Image_Header& ima, Text v) { return Fill(ima.g4.mr.write().receiving_coil, v); }},
};

}  // namespace

void Varian_Read_Rules(Window_Handle context, const std::string& path, Varian_Names& names) {
    auto input = Input::Try_Open(context, File_Find(path).value_or(path));
    if (!input) return;
    Error_Fct(context, Report_Level, "Reading file " MARK_BLUE "%s", input->Name().c_str());

    Line_Reader lines(*input, {.longest = SIZE_MAX, .report_bad = nullptr, .form_feed_ends = false});
    int number = 0;
    while (const auto line = lines.Next()) {
        for (size_t at = 0; at <= line->size(); at += Longest_Rule) {
            Read_Rule(context, ++number, Before_Nul(line->substr(at, Longest_Rule)), names);
        }
    }
}

void Varian_Read_Procpar(Input& input, const char* title, const Varian_Names& names, Image_Header& ima) {
    const Window_Handle context = input.Context();
    Trace_Entry(context, Level::Trace_4);
    Dump_Heading(context, String_Format("------ ------ Varian \"%s\" Header ------ ------", title));

    // The values of a large array stand on one line, and skipping it would put all that follows out of step.
    Line_Reader lines(input, {.longest = SIZE_MAX});
    while (const auto parameter = Read_Parameter(context, lines)) {
        bool used = false;
        if (const std::string value = First_Value(*parameter); !value.empty()) {
            Varian_Set_Variables(context, names, parameter->name, value, Varian_Source::Parameter_File);
            const Parameter_Key* key = Find_Keyword(Parameter_Keys, parameter->name);
            used = key && key->read(ima, value);
        }
        if (Dump_Wanted()) Varian_Dump_Line(context, used, Listing(*parameter));
    }
}

void Varian_Set_Variables(Window_Handle context, const Varian_Names& names, std::string_view name,
                          std::string_view value, Varian_Source source) {
    if (name.empty()) return;
    const auto dump = [&](const char* kind, size_t slot, const std::string& rest = {}) {
        Error_Fct(context, Header_Dump_Level, "!    %s = %s_%zu%s", std::string(name).c_str(), kind, slot,
                  rest.c_str());
    };
    for (size_t slot = 0; slot < Local_Var_Count; ++slot) {
        if (names.user_int[slot] == name) {
            Local_Var_Int[slot] = To_Int(value);
            dump("INT", slot);
        }
        if (names.user_float[slot] == name) {
            Local_Var_Float[slot] = To_Float(value);
            dump("FLOAT", slot,
                 source == Varian_Source::FDF_Header ? String_Format(" = %f", Local_Var_Float[slot]) : "");
        }
        if (names.user_char[slot] == name) {
            Local_Var_Str[slot] = value;
            dump("STRING", slot);
        }
    }
}

void Varian_Set_Patient_Entry(Image_Header& ima, std::string_view text) {
    if (text.starts_with("head")) ima.g3.write().patient_entry = Patient_Entry::Head_First;
    if (text.starts_with("feet")) ima.g3.write().patient_entry = Patient_Entry::Feet_First;
}

void Varian_Set_Patient_Position(Image_Header& ima, std::string_view text) {
    if (text.starts_with("supi")) ima.g3.write().patient_position = Patient_Position::Supine;
    if (text.starts_with("pron")) ima.g3.write().patient_position = Patient_Position::Prone;
    if (text.starts_with("left")) ima.g3.write().patient_position = Patient_Position::Decubitus_Left;
    if (text.starts_with("righ")) ima.g3.write().patient_position = Patient_Position::Decubitus_Right;
}

void Varian_Dump_Line(Window_Handle context, bool used, const std::string& text) {
    Error_Fct(context, Header_Dump_Level, "%c    %s", used ? '*' : ' ', text.c_str());
}

}  // namespace pelm
