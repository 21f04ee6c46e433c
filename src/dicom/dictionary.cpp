#include "dicom/dictionary.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dicom/dictionary_table.h"
#include "dicom/internal.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr size_t Tag_Width = std::string_view("(gggg,eeee)").size();
constexpr size_t Longest_Name = 80;
constexpr size_t Longest_VM_Text = 10;

struct NEMA_db_Group {
    uint16_t group;  ///< wildcard digits are 0
    uint16_t mask;   ///< 0xF for each digit that is not a wildcard
};

struct Dictionary {
    bool built = false;
    std::vector<NEMA_db_Group> groups;  ///< ascending

    /// By the group of their `NEMA_db_Group` and their element. Hashed, because every element of a file is looked up.
    std::unordered_map<DICOM_Tag, NEMA_db_Entry> entries;
};

/// Shared with whatever keeps records that point into it, so that a clean-up frees it only once they are gone.
std::shared_ptr<Dictionary> current;

Dictionary& Current() {
    if (!current) current = std::make_shared<Dictionary>();
    return *current;
}

const NEMA_db_Entry* Find_Entry(uint16_t group, uint16_t element) {
    const auto& entries = Current().entries;
    const auto found = entries.find(Make_Tag(group, element));
    return found != entries.end() ? &found->second : nullptr;
}

NEMA_db_Group Find_Or_Add_Group(uint16_t group, uint16_t mask) {
    auto& groups = Current().groups;
    const auto at = std::ranges::find_if(groups, [&](const auto& g) { return (g.group & mask) >= (group & mask); });
    if (at != groups.end() && (at->group & mask) == (group & mask)) return *at;
    return *groups.insert(at, {group, mask});
}

/// Four digits of a tag, of which any may be a wildcard.
struct Masked_Number {
    uint16_t value = 0;
    uint16_t mask = 0;
};

Masked_Number Parse_Masked(std::string_view digits) {
    Masked_Number number;
    for (size_t i = 0; i < digits.size(); ++i) {
        const auto digit = Parse_Int(digits.substr(i, 1), 16);
        number.value = static_cast<uint16_t>(number.value << 4 | digit.value_or(0));
        number.mask = static_cast<uint16_t>(number.mask << 4 | (digit ? 0xF : 0));
    }
    return number;
}

std::string Masked_Text(uint16_t value, uint16_t mask) {
    std::string text = String_Format("%04X", value);
    for (int i = 0; i < 4; ++i) {
        if ((mask & 0xF000 >> 4 * i) == 0) text[i] = 'x';
    }
    return text;
}

VM_Range Parse_VM(std::string_view text) {
    const auto minimum = Saturate<int16_t>(To_Int(text));
    const size_t dash = text.find('-');
    if (dash == text.npos) return {minimum, minimum};
    return {minimum, text.ends_with('n') ? VM_Range::Unlimited : Saturate<int16_t>(To_Int(text.substr(dash + 1)))};
}

std::string VM_Text(VM_Range vm) {
    if (vm.minimum == vm.maximum) return String_Format("%d", vm.minimum);
    if (vm.maximum == VM_Range::Unlimited) return String_Format("%d-n", vm.minimum);
    return String_Format("%d-%d", vm.minimum, vm.maximum);
}

/// Removes `suffix`, and the blanks before it, if the line ends so.
bool Cut_Suffix(std::string_view& line, std::string_view suffix) {
    if (!line.ends_with(suffix)) return false;
    line = Trim(line.substr(0, line.size() - suffix.size()));
    return true;
}

bool Ends_With_VM(std::string_view line) {
    if (!line.empty() && Is_Digit(line.back())) return true;
    return line.ends_with("-n") || (line.size() >= 3 && line.back() == 'n' && line[line.size() - 3] == '-');
}

/// Cuts "VR VM" or "(VR VM) or (VR VM)" off a line; nothing when a parenthesis is missing.
std::optional<std::vector<VR_VM_Text>> Cut_Alternatives(std::string_view& line) {
    std::vector<VR_VM_Text> alternatives;
    if (Ends_With_VM(line)) {
        alternatives.push_back(NEMA_db_Split_VR_VM(line));
        return alternatives;
    }
    while (alternatives.size() < NEMA_db_Entry::Most_VRs && Cut_Suffix(line, ")")) {
        alternatives.insert(alternatives.begin(), NEMA_db_Split_VR_VM(line));
        if (!Cut_Suffix(line, "(")) return std::nullopt;
        // A name may end in a parenthesis too, so only "or" announces another alternative.
        if (!Cut_Suffix(line, " or")) break;
    }
    return alternatives;
}

}  // namespace

const NEMA_db_Entry* NEMA_db_Get(uint16_t group, uint16_t element) {
    if (!Current().built) NEMA_db_Init();
    if (Is_Odd(group)) return nullptr;
    if (const auto* entry = Find_Entry(group, element)) return entry;

    for (const NEMA_db_Group& repeating : Current().groups) {
        if (repeating.group == group || (repeating.group & repeating.mask) != (group & repeating.mask)) continue;
        if (const auto* entry = Find_Entry(repeating.group, element)) return entry;
    }
    return nullptr;
}

int NEMA_db_Init() {
    if (Current().built) return 0;
    int count = 0;
    for (const NEMA_db_Table table : NEMA_db_Tables()) count += NEMA_db_Read_Table(table);
    Current().built = true;
    return count;
}

int NEMA_db_Read_Table(std::span<const char* const> table) {
    int count = 0;
    for (const char* const text : table) {
        const std::string_view line = text;
        std::string_view rest = line.substr(std::min(line.size(), Tag_Width));
        const bool retired = Cut_Suffix(rest, " RET");
        const auto alternatives = Cut_Alternatives(rest);
        if (line.size() < Tag_Width || !alternatives) {
            Report_Warning(Main_Window, "Syntax error in definition file for %12.12s", text);
            break;
        }
        const Masked_Number group = Parse_Masked(line.substr(1, 4));
        const Masked_Number element = Parse_Masked(line.substr(6, 4));
        const std::string_view name = Trim(rest).substr(0, Longest_Name - 1);
        if (NEMA_db_Insert(group.value, element.value, group.mask, element.mask, name, retired, *alternatives)) ++count;
    }
    return count;
}

VR_VM_Text NEMA_db_Split_VR_VM(std::string_view& line) {
    const size_t blank = line.rfind(' ');
    const size_t vm_at = blank == line.npos ? 0 : blank + 1;
    const std::string_view vm = line.substr(vm_at, Longest_VM_Text);
    line = Trim(line.substr(0, vm_at));

    const std::string_view vr = line.substr(line.size() - std::min<size_t>(line.size(), 2));
    Cut_Suffix(line, vr);
    return {vr, vm};
}

bool NEMA_db_Insert(uint16_t group, uint16_t element, uint16_t group_mask, uint16_t element_mask, std::string_view name,
                    bool retired, std::span<const VR_VM_Text> alternatives) {
    const auto [at, added] =
        Current().entries.try_emplace(Make_Tag(Find_Or_Add_Group(group, group_mask).group, element));
    if (!added) {
        Report_Warning(Main_Window, "duplicate tag (%04x,%04x) in definition file", group, element);
        return false;
    }

    const int count = static_cast<int>(std::min(alternatives.size(), NEMA_db_Entry::Most_VRs));
    NEMA_db_Entry& entry = at->second;
    entry.group = group;
    entry.element = element;
    entry.element_mask = element_mask;
    entry.vr_count = static_cast<int8_t>(retired ? -count : count);
    entry.name = name.substr(0, Longest_Name);
    entry.vr[0] = VR::RT;
    entry.vm[0].minimum = -1;
    for (int i = 0; i < count; ++i) {
        const auto [vr, vm] = alternatives[i];
        entry.vr[i] = vr.size() == 2 ? Make_VR(vr[0], vr[1]) : VR::None;
        entry.vm[i] = Parse_VM(vm);
    }
    return true;
}

void NEMA_db_Cleanup() {
    Error_Fct(Main_Window, Level::Trace_4, "--- in NEMA_db_Cleanup() ---");
    current.reset();
    Error_Fct(Main_Window, Level::Trace_4, "--- out NEMA_db_Cleanup() ---");
}

std::shared_ptr<const void> NEMA_db_Hold() {
    NEMA_db_Init();
    return current;
}

void NEMA_db_Stool(Window_Handle context, Level level) {
    NEMA_db_Init();
    std::vector<DICOM_Tag> keys;
    keys.reserve(Current().entries.size());
    for (const auto& [key, entry] : Current().entries) keys.push_back(key);
    std::ranges::sort(keys);

    auto key = keys.begin();
    for (const auto [group, mask] : Current().groups) {
        Error_Fct(context, level, "--- Group %s ---", Masked_Text(group, mask).c_str());
        for (; key != keys.end() && *key >> 16 == group; ++key) {
            const NEMA_db_Entry& entry = Current().entries.at(*key);
            std::string line = String_Format("%s %s %d", Masked_Text(entry.element, entry.element_mask).c_str(),
                                             entry.name.c_str(), entry.vr_count);
            for (size_t i = 0; i < entry.VRs().size(); ++i) {
                line += String_Format(" %s %s", VR_Text(entry.vr[i]).data(), VM_Text(entry.vm[i]).c_str());
            }
            Error_Fct(context, level, "%s", line.c_str());
        }
    }
}

}  // namespace pelm
