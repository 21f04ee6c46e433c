#include "dicom/dictionary.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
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

/// The entries of one group. Its built-in lines are read at the first look-up in it: a file needs a few groups of the
/// table, and reading all of them took most of the start-up of a program that opens one file.
struct Group_Entries {
    NEMA_db_Group group;
    NEMA_db_Table lines;
    std::once_flag read;
    std::atomic<bool> was_read = false;                   ///< spares every look-up the cost of `call_once`
    std::unordered_map<uint16_t, NEMA_db_Entry> entries;  ///< by element
};

struct Dictionary {
    Dictionary();

    /// Ascending. The built-in groups are all there from the start, so that look-ups on several threads only read
    /// the list, and each group's lines are read once whatever thread asks first.
    std::vector<std::unique_ptr<Group_Entries>> groups;
};

/// Shared with whatever keeps records that point into it, so that a clean-up frees it only once they are gone.
std::shared_ptr<Dictionary> current;
std::mutex current_change;                           ///< of `current`
std::atomic<Dictionary*> current_entries = nullptr;  ///< the same, for look-ups that need not lock

Dictionary& Current() {
    if (Dictionary* dictionary = current_entries.load(std::memory_order_acquire)) return *dictionary;
    const std::lock_guard lock(current_change);
    if (!current) {
        current = std::make_shared<Dictionary>();
        current_entries.store(current.get(), std::memory_order_release);
    }
    return *current;
}

/// The group of that number, exact or with wildcards, or null.
Group_Entries* Find_Group(uint16_t group) {
    auto& groups = Current().groups;
    const auto at = std::ranges::lower_bound(groups, group, {}, [](const auto& g) { return g->group.group; });
    return at != groups.end() && (*at)->group.group == group ? at->get() : nullptr;
}

Group_Entries& Find_Or_Add_Group(uint16_t group, uint16_t mask) {
    auto& groups = Current().groups;
    const auto at =
        std::ranges::find_if(groups, [&](const auto& g) { return (g->group.group & mask) >= (group & mask); });
    if (at != groups.end() && ((*at)->group.group & mask) == (group & mask)) return **at;
    return **groups.insert(at, std::make_unique<Group_Entries>(NEMA_db_Group{group, mask}));
}

int Read_Lines(Group_Entries& group, NEMA_db_Table table);

/// Reads the group's built-in lines unless they have been read, and gives the number of entries that this added.
int Read_Group(Group_Entries& group) {
    if (group.was_read.load(std::memory_order_acquire)) return 0;
    int count = 0;
    std::call_once(group.read, [&] {
        count = Read_Lines(group, group.lines);
        group.was_read.store(true, std::memory_order_release);
    });
    return count;
}

const NEMA_db_Entry* Find_Entry(Group_Entries& group, uint16_t element) {
    Read_Group(group);
    const auto found = group.entries.find(element);
    return found != group.entries.end() ? &found->second : nullptr;
}

/// Four digits of a tag, of which any may be a wildcard.
struct Masked_Number {
    uint16_t value = 0;
    uint16_t mask = 0;
};

Masked_Number Parse_Masked(std::string_view digits) {
    Masked_Number number;
    for (const char c : digits) {
        const int digit = !Is_Hex_Digit(c) ? 0 : Is_Digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
        number.value = static_cast<uint16_t>(number.value << 4 | digit);
        number.mask = static_cast<uint16_t>(number.mask << 4 | (Is_Hex_Digit(c) ? 0xF : 0));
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

/// A line's alternatives, in their order; every line of the table has one, so they are not allocated.
struct Alternatives {
    std::array<VR_VM_Text, NEMA_db_Entry::Most_VRs> cut{};  ///< the last first
    size_t count = 0;

    void In_Order() { std::reverse(cut.begin(), cut.begin() + static_cast<ptrdiff_t>(count)); }
    std::span<const VR_VM_Text> Listed() const { return {cut.data(), count}; }
};

/// Cuts "VR VM" or "(VR VM) or (VR VM)" off a line; nothing when a parenthesis is missing.
std::optional<Alternatives> Cut_Alternatives(std::string_view& line) {
    Alternatives alternatives;
    if (Ends_With_VM(line)) {
        alternatives.cut[alternatives.count++] = NEMA_db_Split_VR_VM(line);
        return alternatives;
    }
    while (alternatives.count < NEMA_db_Entry::Most_VRs && Cut_Suffix(line, ")")) {
        alternatives.cut[alternatives.count++] = NEMA_db_Split_VR_VM(line);
        if (!Cut_Suffix(line, "(")) return std::nullopt;
        // A name may end in a parenthesis too, so only "or" announces another alternative.
        if (!Cut_Suffix(line, " or")) break;
    }
    return alternatives;
}

/// A table line, cut into its parts; the name and alternatives point into its text.
struct Table_Line {
    Masked_Number group;
    Masked_Number element;
    std::string_view name;
    bool retired = false;
    Alternatives alternatives;
};

/// Nothing, after a warning, for a line of the wrong syntax.
std::optional<Table_Line> Parse_Line(const char* text) {
    const std::string_view line = text;
    std::string_view rest = line.substr(std::min(line.size(), Tag_Width));
    Table_Line parsed;
    parsed.retired = Cut_Suffix(rest, " RET");
    const auto alternatives = Cut_Alternatives(rest);
    if (line.size() < Tag_Width || !alternatives) {
        Report_Warning(Main_Window, "Syntax error in definition file for %12.12s", text);
        return std::nullopt;
    }
    parsed.alternatives = *alternatives;
    parsed.alternatives.In_Order();
    parsed.group = Parse_Masked(line.substr(1, 4));
    parsed.element = Parse_Masked(line.substr(6, 4));
    parsed.name = Trim(rest).substr(0, Longest_Name - 1);
    return parsed;
}

/// `number` is the line's group, which matches that of `group`.
bool Insert_Into(Group_Entries& group, uint16_t number, uint16_t element, uint16_t element_mask, std::string_view name,
                 bool retired, std::span<const VR_VM_Text> alternatives) {
    const auto [at, added] = group.entries.try_emplace(element);
    if (!added) {
        Report_Warning(Main_Window, "duplicate tag (%04x,%04x) in definition file", number, element);
        return false;
    }

    const int count = static_cast<int>(std::min(alternatives.size(), NEMA_db_Entry::Most_VRs));
    NEMA_db_Entry& entry = at->second;
    entry.group = number;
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

/// The lines of a built-in table are all of its group.
int Read_Lines(Group_Entries& group, NEMA_db_Table table) {
    group.entries.reserve(table.size());
    int count = 0;
    for (const char* const text : table) {
        const auto line = Parse_Line(text);
        if (!line) break;
        if (Insert_Into(group, line->group.value, line->element.value, line->element.mask, line->name, line->retired,
                        line->alternatives.Listed())) {
            ++count;
        }
    }
    return count;
}

Dictionary::Dictionary() {
    for (const NEMA_db_Table table : NEMA_db_Tables()) {
        if (table.empty()) continue;
        const Masked_Number group = Parse_Masked(std::string_view(table.front()).substr(1, 4));
        groups.push_back(std::make_unique<Group_Entries>(NEMA_db_Group{group.value, group.mask}, table));
    }
}

}  // namespace

const NEMA_db_Entry* NEMA_db_Get(uint16_t group, uint16_t element) {
    if (Is_Odd(group)) return nullptr;
    Group_Entries* exact = Find_Group(group);
    if (exact) {
        if (const auto* entry = Find_Entry(*exact, element)) return entry;
    }
    for (const auto& repeating : Current().groups) {
        const auto [value, mask] = repeating->group;
        if (repeating.get() == exact || (value & mask) != (group & mask)) continue;
        if (const auto* entry = Find_Entry(*repeating, element)) return entry;
    }
    return nullptr;
}

int NEMA_db_Init() {
    int count = 0;
    for (const auto& group : Current().groups) count += Read_Group(*group);
    return count;
}

int NEMA_db_Read_Table(std::span<const char* const> table) {
    int count = 0;
    for (const char* const text : table) {
        const auto line = Parse_Line(text);
        if (!line) break;
        if (NEMA_db_Insert(line->group.value, line->element.value, line->group.mask, line->element.mask, line->name,
                           line->retired, line->alternatives.Listed())) {
            ++count;
        }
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
    Group_Entries& entries = Find_Or_Add_Group(group, group_mask);
    Read_Group(entries);  // so that a duplicate of a built-in line is found
    return Insert_Into(entries, group, element, element_mask, name, retired, alternatives);
}

void NEMA_db_Cleanup() {
    Error_Fct(Main_Window, Level::Trace_4, "--- in NEMA_db_Cleanup() ---");
    {
        const std::lock_guard lock(current_change);
        current_entries.store(nullptr, std::memory_order_release);
        current.reset();
    }
    Error_Fct(Main_Window, Level::Trace_4, "--- out NEMA_db_Cleanup() ---");
}

std::shared_ptr<const void> NEMA_db_Hold() {
    Current();
    const std::lock_guard lock(current_change);
    return current;
}

void NEMA_db_Stool(Window_Handle context, Level level) {
    NEMA_db_Init();
    for (const auto& group : Current().groups) {
        const auto [number, mask] = group->group;
        Error_Fct(context, level, "--- Group %s ---", Masked_Text(number, mask).c_str());
        std::vector<uint16_t> elements;
        elements.reserve(group->entries.size());
        for (const auto& [element, entry] : group->entries) elements.push_back(element);
        std::ranges::sort(elements);
        for (const uint16_t element : elements) {
            const NEMA_db_Entry& entry = group->entries.at(element);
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
