#include "dicom/value_cleanup.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>

#include "dicom/character_set.h"
#include "dicom/complement.h"
#include "dicom/decimal_comma.h"
#include "dicom/dictionary.h"
#include "dicom/internal.h"
#include "dicom/value_encoding.h"
#include "dicom/value_source.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/parallel.h"
#include "foundation/strings.h"

// This runs on every element of every file: a sound value is cleaned in place, with no allocation.

namespace pelm {
namespace {

constexpr char Separator = '\\';
constexpr char Blank = ' ';
constexpr char Nul = '\0';
constexpr size_t No_Limit = std::string::npos;
constexpr size_t Longest_Code_String = 16;

constexpr Character_Set AS_Set("0123456789DWMY");
constexpr Character_Set CS_Set("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_ \\");
constexpr Character_Set DA_Set("0123456789.\\");
constexpr Character_Set DS_Set("0123456789+-Ee. \\");
constexpr Character_Set DT_Set("0123456789+-. \\");
constexpr Character_Set IS_Set("0123456789+- \\");
constexpr Character_Set TM_Set("0123456789. \\");

constexpr DICOM_Tag Specific_Character_Set_Tag = 0x00080005;
constexpr std::array Converted_VRs{VR::LO, VR::LT, VR::PN, VR::SH, VR::ST, VR::UC, VR::UT};

/// The number of values that a validator found, or nothing when the value has to be dropped.
using Value_Count = std::optional<int>;

// ---- Messages ----

#define BLUE(format) MARK_BLUE format MARK_BLACK
#define TOO_LONG "String too long! (" BLUE("%zu") "/vs/" BLUE("%zu max") ") Truncated to "

void Send(Window_Handle context, Level level, const char* heading, const DICOM_Attribute& attribute, const char* format,
          va_list arguments) {
    if (!Message_Wanted(level)) return;
    Error_Fct(context, level, "%s" MARKED_TAG " VR=" BLUE("%s") " %s", heading, attribute.group, attribute.element,
              VR_Text(attribute.effective_vr()).data(), String_Format_List(format, arguments).c_str());
}

[[gnu::format(printf, 3, 4)]] void Note(Window_Handle context, const DICOM_Attribute& attribute, const char* format,
                                        ...) {
    va_list arguments;
    va_start(arguments, format);
    Send(context, Report_Level, MARK_BLACK "    ", attribute, format, arguments);
    va_end(arguments);
}

[[gnu::format(printf, 3, 4)]] void Warn(Window_Handle context, const DICOM_Attribute& attribute, const char* format,
                                        ...) {
    va_list arguments;
    va_start(arguments, format);
    Send(context, Warning_Level, "    " WARNING_HEADING " ", attribute, format, arguments);
    va_end(arguments);
}

void Note_Old_Syntax(Window_Handle context, const DICOM_Attribute& attribute, const std::string& before,
                     const std::string& after) {
    Note(context, attribute, "Old syntax! " BLUE("%s") " changed to " MARK_BLUE "%s", before.c_str(), after.c_str());
}

void Trace(Window_Handle context, const char* function, const DICOM_Attribute& attribute) {
    DICOM_TRACE(context, Level::Trace_5, "in %s(%04x,%04x)", function, attribute.group, attribute.element);
}

// ---- Texts ----

void Resize(DICOM_Attribute& attribute, size_t size) {
    attribute.data.resize(size);
    attribute.length = static_cast<int32_t>(size);
}

void End_At_Nul(DICOM_Attribute& attribute) {
    Resize(attribute, std::min(attribute.data.find(Nul), attribute.data.size()));
}

void Pad_To_Even(DICOM_Attribute& attribute, char pad) {
    if (attribute.data.size() % 2 != 0) attribute.set_value(Padded_To_Even(std::move(attribute.data), pad));
}

/// Takes the text up to the next backslash, and that backslash, off `rest`, which is nothing after the last value.
std::string_view Next_Value(std::optional<std::string_view>& rest) {
    const size_t end = rest->find(Separator);
    const std::string_view value = rest->substr(0, end);
    rest = end == std::string_view::npos ? std::nullopt : std::optional(rest->substr(end + 1));
    return value;
}

/// `String_Trim` without the copy.
std::string_view Trimmed(std::string_view text) {
    while (text.starts_with(Blank) || text.starts_with('\t')) text.remove_prefix(1);
    while (text.ends_with(Blank) || text.ends_with('\t') || text.ends_with('\n')) text.remove_suffix(1);
    return text;
}

/// A number rounded to as many digits as fit; nothing if the text is not one number.
std::optional<std::string> Fit_Decimal(std::string_view text, size_t longest) {
    const auto number = Scan_Real(text);
    if (!number || !text.empty()) return std::nullopt;

    std::array<char, 32> digits{};
    for (int precision = static_cast<int>(std::min<size_t>(longest, 17)); precision > 0; --precision) {
        char* const end =
            std::to_chars(digits.begin(), digits.end(), *number, std::chars_format::general, precision).ptr;
        if (std::cmp_less_equal(end - digits.data(), longest)) return std::string(digits.data(), end);
    }
    return std::nullopt;
}

/// A value that is too long, within `longest`. Cutting a number would lose its exponent or its last digits.
std::string Shortened(std::string_view value, VR vr, size_t longest) {
    if (vr == VR::DS || vr == VR::IS) {
        value = Trimmed(value);
        if (value.size() > longest) {
            if (auto number = Fit_Decimal(value, longest)) return *number;
        }
    }
    return std::string(value.substr(0, Characters_Size(value, longest)));
}

/// The last steps for a VR of several values.
int Finish_Values(Window_Handle context, DICOM_Attribute& attribute, size_t longest, char pad = Blank) {
    const int count = DICOM_Tag_Cleanup_Text_Multiple(context, attribute, longest);
    Pad_To_Even(attribute, pad);
    return count;
}

enum class Strip { End, Both_Ends };

void Strip_Blanks(Window_Handle context, DICOM_Attribute& attribute, Strip strip) {
    const auto leading = strip == Strip::Both_Ends ? std::optional(Blank) : std::nullopt;
    DICOM_Tag_Cleanup_Padding(context, attribute, leading, Blank);
}

int Clean_Strings(Window_Handle context, DICOM_Attribute& attribute, size_t longest) {
    Strip_Blanks(context, attribute, Strip::Both_Ends);
    return Finish_Values(context, attribute, longest);
}

int Clean_Codes(Window_Handle context, DICOM_Attribute& attribute, Strip strip, const Character_Set& allowed,
                size_t longest) {
    Strip_Blanks(context, attribute, strip);
    DICOM_Tag_Cleanup_Charset(context, attribute, allowed);
    return Finish_Values(context, attribute, longest);
}

/// Lower-case letters in a code are a writer's slip: 'mr' means MR.
void Raise_Lower_Case(Window_Handle context, DICOM_Attribute& attribute) {
    const auto count = static_cast<size_t>(std::ranges::count_if(attribute.data, Is_Lower));
    if (count == 0) return;
    Warn(context, attribute, "%zu lower-case char in \"" BLUE("%s") "\" changed to upper case", count,
         attribute.data.c_str());
    for (char& c : attribute.data) c = To_Upper(c);
    attribute.flags |= Attribute_Flag::Syntax_Error;
}

int Clean_CS(Window_Handle context, DICOM_Attribute& attribute) {
    Strip_Blanks(context, attribute, Strip::Both_Ends);
    Raise_Lower_Case(context, attribute);
    DICOM_Tag_Cleanup_Charset(context, attribute, CS_Set);
    return Finish_Values(context, attribute, Longest_Code_String);
}

int Clean_Free_Text(Window_Handle context, DICOM_Attribute& attribute, size_t longest) {
    Strip_Blanks(context, attribute, Strip::End);
    DICOM_Tag_Cleanup_Text_Single(context, attribute, longest);
    Pad_To_Even(attribute, Blank);
    return 1;
}

int Clean_AE(Window_Handle context, DICOM_Attribute& attribute) {
    int replaced = 0;
    for (char& c : attribute.data) {
        if (Is_Printable(c)) continue;
        c = '_';
        ++replaced;
    }
    if (replaced > 0) Note(context, attribute, "%d Invalid character in data", replaced);
    return Finish_Values(context, attribute, 16);
}

int Clean_AS(Window_Handle context, DICOM_Attribute& attribute) {
    DICOM_Tag_Cleanup_Charset(context, attribute, AS_Set);
    const size_t size = attribute.data.size();
    if (size == 2 || size == 3) {
        attribute.set_value(std::string(4 - size, '0') + attribute.data);
    } else if (size != 4) {
        Warn(context, attribute, "Invalid data! Expecting 4 bytes but got %zu bytes", size);
    }
    return 1;
}

/// Before the character filter, which would make a spacing of "0,7" one of 7.
void Read_Decimal_Commas(Window_Handle context, DICOM_Attribute& attribute) {
    if (!Contains(attribute.data, ',')) return;
    const std::string written = attribute.data;
    bool has_read = false;
    for (std::optional<std::string_view> rest = written; rest;) {
        const std::string_view value = Next_Value(rest);
        if (const auto comma = DS_Decimal_Comma(value)) {
            attribute.data[static_cast<size_t>(value.data() - written.data()) + *comma] = '.';
            has_read = true;
        }
    }
    if (!has_read) return;
    Warn(context, attribute, "Decimal comma in \"" BLUE("%s") "\" read as a decimal point", written.c_str());
    attribute.flags |= Attribute_Flag::Syntax_Error;
}

int Clean_DS(Window_Handle context, DICOM_Attribute& attribute) {
    Strip_Blanks(context, attribute, Strip::Both_Ends);
    Read_Decimal_Commas(context, attribute);
    DICOM_Tag_Cleanup_Charset(context, attribute, DS_Set);
    return Finish_Values(context, attribute, 16);
}

Value_Count Clean_IS(Window_Handle context, DICOM_Attribute& attribute) {
    if (Contains(attribute.data, '.')) DICOM_Tag_Cleanup_Float_To_Int(context, attribute);
    Strip_Blanks(context, attribute, Strip::Both_Ends);
    DICOM_Tag_Cleanup_Charset(context, attribute, IS_Set);
    if (!DICOM_Tag_Cleanup_Valid_Int(context, attribute)) return std::nullopt;
    return Finish_Values(context, attribute, 12);
}

int Clean_UI(Window_Handle context, DICOM_Attribute& attribute) {
    DICOM_Tag_Cleanup_Padding(context, attribute, std::nullopt, Nul);
    DICOM_Tag_Cleanup_Charset(context, attribute, TM_Set);
    return Finish_Values(context, attribute, 64, Nul);
}

// ---- Dates and times ----

Value_Count Clean_TM(Window_Handle context, DICOM_Attribute& attribute) {
    const std::string& text = attribute.data;
    if (text.size() > 2 && (text[2] == ':' || text[2] == '.')) {
        std::string repaired = text.substr(0, 2) + text.substr(3, 2) + text.substr(std::min<size_t>(text.size(), 6));
        Note_Old_Syntax(context, attribute, text, repaired);
        attribute.set_value(std::move(repaired));
        attribute.flags |= Attribute_Flag::Syntax_Error;
    }
    // Any other colon stands after a field of one digit: filtering it out would shift the fields ("1:15:30" to 11:53).
    if (Contains(text, ':')) {
        Warn(context, attribute, "Invalid time \"" BLUE("%s") "\" ignored", std::string(Trim_Right(text, " ")).c_str());
        attribute.flags |= Attribute_Flag::Invalid;
        return std::nullopt;
    }
    return Clean_Codes(context, attribute, Strip::End, TM_Set, 16);
}

/// One date as yyyymmdd, if it is in a known form.
std::optional<std::string> Repair_Date(Window_Handle context, const DICOM_Attribute& attribute, std::string_view text) {
    if (text.size() == 8) return std::string(text);
    if (text.size() != 6 && text.size() != 10) return std::nullopt;

    const auto number = [text](size_t at, size_t width) { return To_Int(text.substr(at, width)); };
    const auto date = [](int year, int month, int day) { return String_Format("%04d%02d%02d", year, month, day); };
    const std::string before(text);

    // "19100.01.0": the years since 1900 have pushed the day's last digit out.
    if (text.size() == 10 && text.starts_with("19") && text[5] == '.') {
        Warn(context, attribute,
             "Y2K bug! " BLUE("%s") " = " BLUE("%7.7s?") " (Rejected since last digit of day is lost!)", before.c_str(),
             date(1900 + number(2, 3), number(6, 2), 10 * number(9, 1)).c_str());
        return std::nullopt;
    }
    const int century = number(0, 2) < 60 ? 2000 : 1900;
    std::string repaired = text.size() == 6 ? date(century + number(0, 2), number(2, 2), number(4, 2))
                                            : date(number(0, 4), number(5, 2), number(8, 2));
    Note_Old_Syntax(context, attribute, before, repaired);
    return repaired;
}

Value_Count Clean_DA(Window_Handle context, DICOM_Attribute& attribute) {
    // Only a list of dates has a pad byte, or may have empty values.
    const bool several = Contains(attribute.data, Separator);
    if (several) Strip_Blanks(context, attribute, Strip::End);

    for (std::optional<std::string_view> rest = attribute.data; rest;) {
        const size_t size = Next_Value(rest).size();
        if (size == 0 || size == 6 || size == 8 || size == 10) continue;
        Warn(context, attribute, "Invalid data! Expecting 6, 8 or 10 bytes but got %zu bytes", size);
    }
    DICOM_Tag_Cleanup_Charset(context, attribute, DA_Set);

    std::string dates;
    int count = 0;
    for (std::optional<std::string_view> rest = attribute.data; rest; ++count) {
        const std::string_view text = Next_Value(rest);
        const auto date = several && text.empty() ? std::string() : Repair_Date(context, attribute, text);
        if (!date) return std::nullopt;
        dates += *date;
        if (rest) dates += Separator;
    }
    attribute.set_value(std::move(dates));
    Pad_To_Even(attribute, Blank);
    return count;
}

// ---- Numbers ----

/// The width of the fields whose bytes a change of order reverses; 1 for texts and raw bytes.
size_t Field_Width(VR vr) {
    using enum VR;
    if (Is_One_Of(vr, {FD, OD, OV, SV, UV})) return 8;
    if (Is_One_Of(vr, {FL, OF, OL, SL, UL})) return 4;
    return Is_One_Of(vr, {AT, OW, OX, SS, UH, US}) ? 2 : 1;
}

struct Binary_Rule {
    VR vr;
    size_t unit;
    bool counted;  ///< whether each unit is a value, rather than all of them one
    const char* expected;
};

constexpr Binary_Rule Binary_Rules[] = {
    {VR::US, 2, true, "\"Unsigned Short\""},
    {VR::UL, 4, true, "\"Signed Long\""},
    {VR::FD, 8, true, "\"Floation Point Double\""},
    {VR::FL, 4, true, "\"Floation Point\""},
    {VR::SS, 2, true, "\"Signed Short\""},
    {VR::SL, 4, true, "\"Signed Long\""},
    {VR::AT, 4, false, "multiple 2*\"Unigned Short\""},
    {VR::OW, 2, false, "\"Other Word\""},
    {VR::OF, 4, false, "\"Other Float\""},
};

Value_Count Check_Size(Window_Handle context, DICOM_Attribute& attribute, const Binary_Rule& rule) {
    const size_t size = attribute.data.size();
    if (size % rule.unit == 0) return rule.counted ? static_cast<int>(size / rule.unit) : 1;
    Warn(context, attribute, "Invalid data! Expecting %s but got %zu bytes", rule.expected, size);
    attribute.flags |= Attribute_Flag::Invalid;
    return std::nullopt;
}

/// Drops a value that its validator refused, and checks the count of any other.
bool Accept(Window_Handle context, DICOM_Attribute& attribute, Value_Count count) {
    if (count) return DICOM_Tag_Cleanup_Valid_VM(context, attribute, *count);
    attribute.set_value({});
    return false;
}

constexpr Level Banner = Level::Trace_5;

/// Items of a top-level sequence cleaned on one thread, in order; more go side by side.
constexpr size_t Items_Per_Run = 64;

/// What else is done with the items of a long top-level sequence as each is clean.
struct Item_Steps {
    std::vector<const DICOM_Attribute*>* complemented = nullptr;  ///< the sequences whose items were, if they are to be
    Item_Watcher* watcher = nullptr;
};

void Cleanup_List(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                  const DICOM_Character_Set& outer, const Item_Steps& steps);

/// The items of a top-level sequence, such as those of a file's frames, a run of them on each of the pool's threads,
/// with their messages in their order. An item's steps read only the levels of the cursor that they have entered, so
/// each starts from a copy that stands where the item before it would have left it: at its number. Each item is
/// complemented too if it may be, and shown to the watcher, while it is in the cache.
void Cleanup_Items_Side_By_Side(Window_Handle context, DICOM_Sequence_Cursor& cursor, DICOM_Attribute& sequence,
                                const DICOM_Character_Set& set, const Item_Steps& steps) {
    std::vector<const DICOM_Attribute*>* const complemented = steps.complemented;
    if (steps.watcher) steps.watcher->Start(sequence);
    DICOM_Attribute_Sequence_Start(context, cursor, sequence.group, sequence.element, sequence.flags, Banner);
    const DICOM_Sequence_Cursor start = cursor;
    const size_t count = sequence.items.size();
    std::vector<uint8_t> silent(complemented ? count : 0);
    Parallel_For_In_Order(count, Items_Per_Run, [&](size_t index) {
        DICOM_Sequence_Cursor own = start;
        own.Item_Number[own.Sequence_Depth] = static_cast<int32_t>(index);
        DICOM_Attribute_Item_Start(context, own, Banner);
        Cleanup_List(context, own, sequence.items[index], set, {});
        if (complemented)
            silent[index] = DICOM_Attribute_Complement_Silently(sequence.items[index], own.Sequence_Depth);
        // A run's items are cleaned in order on one thread.
        if (steps.watcher) steps.watcher->Cleaned(sequence, index, index % Items_Per_Run != 0);
        DICOM_Attribute_Item_Stop(context, own, Banner);
        if (index + 1 == count) cursor = own;
    });
    if (cursor.Sequence_Depth > 0) DICOM_Attribute_Sequence_Stop(context, cursor, Banner);
    if (complemented && std::ranges::all_of(silent, [](uint8_t done) { return done != 0; })) {
        complemented->push_back(&sequence);
    }
}

/// An item may name sets of its own; else its texts are in those of the data set around it.
void Cleanup_List(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                  const DICOM_Character_Set& outer, const Item_Steps& steps) {
    std::optional<DICOM_Character_Set> own;
    if (const DICOM_Attribute* declared = DICOM_Attribute_Find(list, Specific_Character_Set_Tag)) {
        if (!declared->data.empty()) own = DICOM_Character_Set::From_Value(context, declared->data);
    }
    const DICOM_Character_Set& set = own ? *own : outer;
    for (DICOM_Attribute& attribute : list) {
        DICOM_Attribute_Cleanup_Value(context, set, attribute);
        if (cursor.Sequence_Depth == 0 && attribute.items.size() > Items_Per_Run) {
            Cleanup_Items_Side_By_Side(context, cursor, attribute, set, steps);
            continue;
        }
        For_Each_Item(context, cursor, attribute, Banner,
                      [&](Attribute_List& item) { Cleanup_List(context, cursor, item, set, {}); });
    }
}

}  // namespace

void DICOM_Attribute_Cleanup(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list) {
    Cleanup_List(context, cursor, list, DICOM_Character_Set(), {});
}

int DICOM_Attribute_Cleanup_And_Complement(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                                           Item_Watcher* watcher) {
    // Where the complement traces, its lines come after all of the cleanup's.
    const bool silent = !Message_Wanted(Level::Trace_4) && !Message_Wanted(Level::Trace_5);
    std::vector<const DICOM_Attribute*> complemented;
    Cleanup_List(context, cursor, list, DICOM_Character_Set(),
                 {.complemented = silent ? &complemented : nullptr, .watcher = watcher});
    return DICOM_Attribute_Complement(context, cursor, list, complemented);
}

void DICOM_Attribute_Cleanup_Value(Window_Handle context, const DICOM_Character_Set& set, DICOM_Attribute& attribute) {
    if (attribute.is_deferred()) {
        if (!attribute.source || attribute.source->characters == set) return;
        auto source = std::make_shared<NEMA_Source>(*attribute.source);
        source->characters = set;
        attribute.source = std::move(source);
        return;
    }
    DICOM_Attribute_Cleanup_Swab(context, attribute);
    if (set.Converts()) DICOM_Attribute_Cleanup_Characters(set, attribute);
    DICOM_Attribute_Cleanup_Tag(context, attribute);
}

void DICOM_Attribute_Cleanup_Characters(const DICOM_Character_Set& set, DICOM_Attribute& attribute) {
    const VR vr = attribute.effective_vr();
    if (attribute.data.empty() || !set.Converts() || !Is_One_Of(vr, Converted_VRs)) return;
    attribute.set_value(set.To_UTF8(attribute.data, vr == VR::PN));
}

bool DICOM_Attribute_Cleanup_Swab(Window_Handle context, DICOM_Attribute& attribute) {
    Trace(context, __func__, attribute);
    std::string& data = attribute.data;
    if (data.empty() || !Has(attribute.mode, NEMA_Transfer_Mode::Big_Endian)) return true;
    attribute.mode &= ~NEMA_Transfer_Mode::Big_Endian;

    const size_t width = Field_Width(attribute.effective_vr());
    if (width > 2 && data.size() % width != 0) return false;
    if (width > 1) Reorder_Fields({reinterpret_cast<uint8_t*>(data.data()), data.size()}, width, Byte_Order::Big);
    return true;
}

bool DICOM_Attribute_Cleanup_Tag(Window_Handle context, DICOM_Attribute& attribute) {
    Trace(context, __func__, attribute);
    if (attribute.data.empty()) return true;

    const auto accept = [&](Value_Count count) { return Accept(context, attribute, count); };
    const VR vr = attribute.effective_vr();
    switch (vr) {
        case VR::AE: return accept(Clean_AE(context, attribute));
        case VR::AS: return accept(Clean_AS(context, attribute));
        case VR::CS: return accept(Clean_CS(context, attribute));
        case VR::DA: return accept(Clean_DA(context, attribute));
        case VR::DS: return accept(Clean_DS(context, attribute));
        case VR::DT: return accept(Clean_Codes(context, attribute, Strip::End, DT_Set, 26));
        case VR::IS: return accept(Clean_IS(context, attribute));
        case VR::LO: return accept(Clean_Strings(context, attribute, 64));
        case VR::LT: return accept(Clean_Free_Text(context, attribute, 10240));
        case VR::PN: return accept(Finish_Values(context, attribute, 320));
        case VR::SH: return accept(Clean_Strings(context, attribute, 16));
        case VR::ST: return accept(Clean_Free_Text(context, attribute, 1024));
        case VR::TM: return accept(Clean_TM(context, attribute));
        case VR::UI: return accept(Clean_UI(context, attribute));
        // Their count of 1 measures nothing, so it cannot contradict the dictionary: some files hold the three US of
        // a LUT descriptor as one OW.
        case VR::OB:
        case VR::SQ:
        case VR::UN: return true;
        case VR::UT: return accept(Clean_Free_Text(context, attribute, No_Limit));
        default: break;
    }
    const auto* rule = std::ranges::find(Binary_Rules, vr, &Binary_Rule::vr);
    if (rule == std::end(Binary_Rules)) return false;
    const Value_Count count = Check_Size(context, attribute, *rule);
    if (count && !rule->counted) return true;  // like OB
    return accept(count);
}

std::string DICOM_Tag_Cleanup_Valid_CS(std::string_view text) {
    std::string code = To_Upper(Trimmed(text).substr(0, Longest_Code_String));
    std::ranges::replace_if(
        code, [](char c) { return !CS_Set.contains(c); }, '_');
    return code;
}

void DICOM_Tag_Cleanup_Padding(Window_Handle context, DICOM_Attribute& attribute, std::optional<char> leading,
                               std::optional<char> trailing) {
    std::string& data = attribute.data;
    if (data.empty()) return;
    if (trailing) Resize(attribute, data.find_last_not_of(*trailing) + 1);

    const bool nul_for_blank = trailing == Blank && data.ends_with(Nul);
    if (nul_for_blank || (trailing == Nul && data.ends_with(Blank))) {
        Note(context, attribute, "invalid padding char used in \"" BLUE("%s") "\" (%s)", data.c_str(),
             nul_for_blank ? "NULL instead of SPACE" : "SPACE instead of NULL");
        Resize(attribute, data.size() - 1);
    } else if (leading && data.starts_with(*leading)) {
        data.erase(0, data.find_first_not_of(*leading));
        Resize(attribute, data.size());
    }
}

bool DICOM_Tag_Cleanup_Charset(Window_Handle context, DICOM_Attribute& attribute, const Character_Set& allowed) {
    const auto is_foreign = [&allowed](char c) { return !allowed.contains(c); };
    const auto count = static_cast<size_t>(std::ranges::count_if(attribute.data, is_foreign));
    if (count == 0) return true;

    Note(context, attribute, "%zu char in \"" BLUE("%s") "\" not from set \"" BLUE("%s") "\"", count,
         attribute.data.c_str(), allowed.text);
    std::erase_if(attribute.data, is_foreign);
    Resize(attribute, attribute.data.size());
    attribute.flags |= Attribute_Flag::Syntax_Error;
    return false;
}

int DICOM_Tag_Cleanup_Text_Multiple(Window_Handle context, DICOM_Attribute& attribute, size_t longest) {
    Trace(context, __func__, attribute);
    std::string& data = attribute.data;
    if (data.empty()) return 1;
    End_At_Nul(attribute);
    if (!Is_Odd(attribute.group) && data.ends_with(Separator)) {
        Note(context, attribute, "Removed last char (=" BLUE("\\") ") from string!");
        data.pop_back();
        attribute.flags |= Attribute_Flag::Syntax_Error;
    }

    // Values only shrink, so the new text never overtakes the old one.
    size_t written = 0;
    int count = 0;
    std::string shortened;
    for (std::optional<std::string_view> rest = data; rest; ++count) {
        std::string_view value = Next_Value(rest);
        // The limits count characters, so a cut never splits one.
        if (const size_t kept = Characters_Size(value, longest); kept < value.size()) {
            shortened = Shortened(value, attribute.effective_vr(), longest);
            const std::string_view lost = value.substr(kept);
            Warn(context, attribute, TOO_LONG "\"" BLUE("%s") "\"(" MARK_RED "%s" MARK_BLACK ")",
                 Character_Count(value), longest, shortened.c_str(),
                 std::string(lost.substr(0, Characters_Size(lost, 256))).c_str());
            attribute.flags |= Attribute_Flag::Syntax_Error;
            value = shortened;
        }
        value = Trimmed(value);
        std::char_traits<char>::move(data.data() + written, value.data(), value.size());
        written += value.size();
        if (rest) data[written++] = Separator;
    }
    Resize(attribute, written);
    return count;
}

void DICOM_Tag_Cleanup_Text_Single(Window_Handle context, DICOM_Attribute& attribute, size_t longest) {
    const std::string& data = attribute.data;
    if (data.empty()) return;
    End_At_Nul(attribute);
    const size_t kept = Characters_Size(data, longest);
    if (kept == data.size()) return;

    const size_t shown = std::min<size_t>(longest, 20);
    const std::string_view lost = std::string_view(data).substr(kept);
    Warn(context, attribute, TOO_LONG "\"" BLUE("%s ") "..." BLUE(" %s") "\"(" MARK_RED "%s" MARK_BLACK ") ",
         Character_Count(data), longest, data.substr(0, Characters_Size(data, shown)).c_str(),
         data.substr(Characters_Size(data, longest - shown), kept - Characters_Size(data, longest - shown)).c_str(),
         std::string(lost.substr(0, Characters_Size(lost, 32))).c_str());
    Resize(attribute, kept);
    attribute.flags |= Attribute_Flag::Syntax_Error;
}

void DICOM_Tag_Cleanup_Float_To_Int(Window_Handle context, DICOM_Attribute& attribute) {
    // In 64 bits, so that a number out of range is still out of range when that is tested.
    std::string integers;
    for (std::optional<std::string_view> rest = attribute.data.c_str(); rest;) {
        integers += std::to_string(Saturate<int64_t>(To_Double(Next_Value(rest))));
        if (rest) integers += Separator;
    }
    Warn(context, attribute, "Invalid data! Converted from \"" BLUE("%s") "\" to \"" BLUE("%s") "\"",
         attribute.data.c_str(), integers.c_str());
    attribute.set_value(std::move(integers));
}

bool DICOM_Tag_Cleanup_Valid_Int(Window_Handle context, DICOM_Attribute& attribute) {
    Trace(context, __func__, attribute);
    for (std::optional<std::string_view> rest = attribute.data.c_str(); rest;) {
        const std::string_view value = Next_Value(rest);
        if (Narrow<int32_t>(Parse_Int(value).value_or(0))) continue;

        std::string digits(value);
        std::erase_if(digits, [](char c) { return c == '-' || c == Blank; });
        Warn(context, attribute, "Value out of range (" BLUE("%s") " \\vs\\ -2**31 to 2**31 - 1)", digits.c_str());
        attribute.flags |= Attribute_Flag::Invalid;
        return false;
    }
    return true;
}

bool DICOM_Tag_Cleanup_Valid_VM(Window_Handle context, DICOM_Attribute& attribute, int count) {
    if (!attribute.entry || attribute.entry->Retired()) return true;
    const auto [least, most] = attribute.entry->vm[0];

    if (least == most) {
        if (count == least) return true;
        Warn(context, attribute, "Invalid number of values in data!, Expecting VN=%d but got %d values", least, count);
    } else if (count < least) {
        Warn(context, attribute, "Not enough values in data! Expecting VN=%d-%s but got %d values", least,
             most > 0 ? std::to_string(most).c_str() : "n", count);
    } else if (most > 0 && count > most) {
        Warn(context, attribute, "To many values in data! Expecting VN=%d-%d but got %d values", least, most, count);
    } else {
        return true;
    }
    attribute.flags |= Attribute_Flag::Invalid;
    return false;
}

}  // namespace pelm
