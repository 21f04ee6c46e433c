#include "dicom/character_set.h"

#include <algorithm>
#include <array>

#include "foundation/message.h"
#include "foundation/strings.h"
#include "platform/text_encoding.h"

namespace pelm {
namespace {

using enum Code_Element_Place;
using enum Code_Bytes;

constexpr char Escape = '\x1B';
constexpr std::string_view Replacement_Character = "\xEF\xBF\xBD";

// A set that needs no conversion has no encoding.
constexpr Code_Element Code_Elements[] = {
    {"(B", G0},
    {"(J", G0},  // JIS X 0201 Roman: read as ASCII, so that 0x5C stays the delimiter of values
    // JIS X 0201 katakana, which Shift_JIS holds as the same single bytes. Japanese writers put Shift_JIS's two-byte
    // characters under the same term.
    {")I", G1, "SHIFT_JIS", 1, As_Written, true},
    {"$B", G0, "EUC-JP", 2, High_Bit_Set},         // JIS X 0208
    {"$(D", G0, "EUC-JP", 2, After_Single_Shift},  // JIS X 0212
    {"$)C", G1, "EUC-KR", 2},                      // KS X 1001
    {"$)A", G1, "GB2312", 2},                      // GB 2312
    {"-A", G1, "ISO-8859-1"},
    {"-B", G1, "ISO-8859-2"},
    {"-C", G1, "ISO-8859-3"},
    {"-D", G1, "ISO-8859-4"},
    {"-L", G1, "ISO-8859-5"},
    {"-G", G1, "ISO-8859-6"},
    {"-F", G1, "ISO-8859-7"},
    {"-H", G1, "ISO-8859-8"},
    {"-M", G1, "ISO-8859-9"},
    {"-T", G1, "TIS-620"},
    {"-b", G1, "ISO-8859-15"},
};

enum class Term_Form : uint8_t {
    Single,      ///< one set for G0 and one for G1, and no escape sequences
    Extensions,  ///< the same at the start of each value, and escape sequences designate others
    Whole,       ///< a set of its own, not made of code elements
};

struct Term {
    std::string_view term;
    Term_Form form;
    std::string_view escape{};       ///< of the code element that it designates
    const char* encoding = nullptr;  ///< of a whole set; none for UTF-8, which needs no conversion
};

constexpr Term Terms[] = {
    {"ISO_IR 6", Term_Form::Single, "(B"},
    {"ISO_IR 100", Term_Form::Single, "-A"},
    {"ISO_IR 101", Term_Form::Single, "-B"},
    {"ISO_IR 109", Term_Form::Single, "-C"},
    {"ISO_IR 110", Term_Form::Single, "-D"},
    {"ISO_IR 144", Term_Form::Single, "-L"},
    {"ISO_IR 127", Term_Form::Single, "-G"},
    {"ISO_IR 126", Term_Form::Single, "-F"},
    {"ISO_IR 138", Term_Form::Single, "-H"},
    {"ISO_IR 148", Term_Form::Single, "-M"},
    {"ISO_IR 203", Term_Form::Single, "-b"},
    {"ISO_IR 13", Term_Form::Single, ")I"},
    {"ISO_IR 166", Term_Form::Single, "-T"},
    {"ISO_IR 192", Term_Form::Whole},
    {"GB18030", Term_Form::Whole, {}, "GB18030"},
    {"GBK", Term_Form::Whole, {}, "GBK"},
    {"ISO 2022 IR 6", Term_Form::Extensions, "(B"},
    {"ISO 2022 IR 100", Term_Form::Extensions, "-A"},
    {"ISO 2022 IR 101", Term_Form::Extensions, "-B"},
    {"ISO 2022 IR 109", Term_Form::Extensions, "-C"},
    {"ISO 2022 IR 110", Term_Form::Extensions, "-D"},
    {"ISO 2022 IR 144", Term_Form::Extensions, "-L"},
    {"ISO 2022 IR 127", Term_Form::Extensions, "-G"},
    {"ISO 2022 IR 126", Term_Form::Extensions, "-F"},
    {"ISO 2022 IR 138", Term_Form::Extensions, "-H"},
    {"ISO 2022 IR 148", Term_Form::Extensions, "-M"},
    {"ISO 2022 IR 203", Term_Form::Extensions, "-b"},
    {"ISO 2022 IR 13", Term_Form::Extensions, ")I"},
    {"ISO 2022 IR 166", Term_Form::Extensions, "-T"},
    {"ISO 2022 IR 87", Term_Form::Extensions, "$B"},
    {"ISO 2022 IR 159", Term_Form::Extensions, "$(D"},
    {"ISO 2022 IR 149", Term_Form::Extensions, "$)C"},
    {"ISO 2022 IR 58", Term_Form::Extensions, "$)A"},
};

/// Writers spell the terms "ISO_IR 100", "ISO-IR 100" or "iso_ir100": only letters and digits tell them apart.
std::string Spelling(std::string_view term) {
    std::string letters = To_Upper(term);
    std::erase_if(letters, [](char c) { return !Is_Letter_Or_Digit(c); });
    return letters;
}

const Term* Find_Term(std::string_view text) {
    const std::string spelling = Spelling(text);
    const auto* row = std::ranges::find_if(Terms, [&](const Term& term) { return Spelling(term.term) == spelling; });
    return row == std::end(Terms) ? nullptr : row;
}

/// The code element whose escape sequence begins the text.
const Code_Element* Designated(std::string_view text) {
    const auto* row = std::ranges::find_if(
        Code_Elements, [text](const Code_Element& element) { return text.starts_with(element.escape); });
    return row == std::end(Code_Elements) ? nullptr : row;
}

const Code_Element* Element_Of(const Term& term) { return Designated(term.escape); }

bool In_G0(uint8_t byte) { return byte >= 0x21 && byte <= 0x7E; }
bool In_G1(uint8_t byte) { return byte >= 0xA1 && byte <= 0xFE; }

bool Is_Shift_JIS_Lead(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
bool Is_Shift_JIS_Trail(uint8_t byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

/// After these the sets return to those that a value starts with.
bool Is_Delimiter(uint8_t byte, bool person_name) {
    return byte < ' ' || byte == '\\' || (person_name && (byte == '^' || byte == '='));
}

}  // namespace

DICOM_Character_Set DICOM_Character_Set::From_Value(Window_Handle context, std::string_view value) {
    DICOM_Character_Set set;
    const auto values = Split(value, '\\');
    for (size_t index = 0; index < values.size(); ++index) {
        const std::string_view text = Trim(values[index], " ");
        if (text.empty()) continue;  // a first value left empty is the default repertoire
        const Term* term = Find_Term(text);
        if (!term) {
            Report_Warning(context,
                           "Unknown Specific Character Set (0008,0005) \"" MARK_BLUE "%s" MARK_BLACK
                           "\": texts read as Latin-1",
                           std::string(text).c_str());
            term = Find_Term("ISO_IR 100");
        }
        if (term->form == Term_Form::Extensions) set.code_extensions_ = true;
        if (index != 0) continue;

        set.whole_ = term->encoding;
        if (const Code_Element* element = term->form == Term_Form::Whole ? nullptr : Element_Of(*term)) {
            (element->place == G0 ? set.g0_ : set.g1_) = element->encoding ? element : nullptr;
        }
    }
    return set;
}

std::string DICOM_Character_Set::To_UTF8(std::string_view text, bool person_name) const {
    const bool plain =
        std::ranges::none_of(text, [](char c) { return static_cast<uint8_t>(c) >= 0x80 || c == Escape; });
    if (!Converts() || (plain && !g0_)) return std::string(text);
    if (!whole_) return From_Extensions(text, person_name);

    std::string utf8;
    if (!Text_Append_UTF8(utf8, text, whole_)) return std::string(text);
    return utf8;
}

std::string DICOM_Character_Set::From_Extensions(std::string_view text, bool person_name) const {
    std::string utf8;
    std::string run;  // bytes of one set, in the form that its converter takes
    const Code_Element* run_set = nullptr;
    const auto flush = [&] {
        if (run_set && run_set->encoding) {
            if (!Text_Append_UTF8(utf8, run, run_set->encoding)) utf8 += Replacement_Character;
        } else {
            utf8 += run;
        }
        run.clear();
    };
    const auto add = [&](const Code_Element* set, std::initializer_list<uint8_t> bytes) {
        if (set != run_set) {
            flush();
            run_set = set;
        }
        for (const uint8_t byte : bytes) run += static_cast<char>(byte);
    };

    const Code_Element* g0 = g0_;
    const Code_Element* g1 = g1_;
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<uint8_t>(text[at]);
        if (byte == Escape && code_extensions_) {
            if (const Code_Element* element = Designated(text.substr(at + 1))) {
                (element->place == G0 ? g0 : g1) = element->encoding ? element : nullptr;
                at += 1 + element->escape.size();
                continue;
            }
        }
        // A high byte with no set for it is out of the repertoire, and stays as written, as in a file that names none.
        const Code_Element* set = byte >= 0x80 ? g1 : In_G0(byte) ? g0 : nullptr;
        if (set && set->lead_bytes && Is_Shift_JIS_Lead(byte)) {
            const auto second = at + 1 < text.size() ? static_cast<uint8_t>(text[at + 1]) : uint8_t{0};
            if (!Is_Shift_JIS_Trail(second)) {
                flush();
                utf8 += Replacement_Character;
                ++at;
                continue;
            }
            add(set, {byte, second});  // a second byte of 0x5C is no delimiter
            at += 2;
            continue;
        }
        if (!set || set->width == 1) {
            add(set, {byte});
            if (!set && Is_Delimiter(byte, person_name)) {
                g0 = g0_;
                g1 = g1_;
            }
            ++at;
            continue;
        }
        const auto second = at + 1 < text.size() ? static_cast<uint8_t>(text[at + 1]) : uint8_t{0};
        if (set->place == G0 ? !In_G0(second) : !In_G1(byte) || !In_G1(second)) {
            flush();
            utf8 += Replacement_Character;
            ++at;
            continue;
        }
        switch (set->bytes) {
            case As_Written: add(set, {byte, second}); break;
            case High_Bit_Set:
                add(set, {static_cast<uint8_t>(byte | 0x80), static_cast<uint8_t>(second | 0x80)});
                break;
            case After_Single_Shift:
                add(set, {0x8F, static_cast<uint8_t>(byte | 0x80), static_cast<uint8_t>(second | 0x80)});
                break;
        }
        at += 2;
    }
    flush();
    return utf8;
}

}  // namespace pelm
