#include "dicom_reader/start.h"

#include <algorithm>

#include "dicom/data_element.h"
#include "dicom/dictionary.h"
#include "dicom_reader/nema.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

using Mode = NEMA_Transfer_Mode;

constexpr std::string_view Marker = "DICM";
constexpr int64_t Preamble_Sizes[] = {128, 256};
constexpr int64_t Head_Size = 8192;

constexpr int64_t Block_Length_At = 4;

constexpr uint16_t Identifying_Group = 0x0008;
constexpr uint16_t Last_Opening_Group = 0x0028;
constexpr DICOM_Tag Recognition_Code_Tag = 0x00080010;
constexpr DICOM_Tag SOP_Class_Tag = 0x00080016;
constexpr DICOM_Tag SPI_Recognition_Tag = 0x00090010;

/// The likelier first: it wins when the first elements fit several.
constexpr Mode Modes[] = {
    Mode::Explicit_VR, Mode::Implicit_Little, Mode::Explicit_VR | Mode::Big_Endian,
    Mode::Big_Endian,  Mode::Swapped_Bytes,   Mode::Swapped_Bytes | Mode::Big_Endian,
};

std::optional<VR> VR_At(const Bytes& bytes, int64_t at) {
    const std::string_view letters = bytes.sub(at, 2).chars();
    return Is_Upper(letters[0]) && Is_Upper(letters[1]) ? std::optional(Make_VR(letters[0], letters[1])) : std::nullopt;
}

struct Probed_Element {
    DICOM_Tag tag;
    int64_t value_at;
    int32_t length;
};

/// Unlike the library's element reader, this repairs nothing and says nothing.
std::optional<Probed_Element> Probe_Element(const Bytes& head, int64_t at, Mode mode) {
    if (!head.has(at, 12)) return std::nullopt;
    const DICOM_Tag tag = Make_Tag(head.u16(at), head.u16(at + 2));
    if (!Has(mode, Mode::Explicit_VR)) return Probed_Element{tag, at + 8, head.i32(at + 4)};
    const auto vr = VR_At(head, at + 4);
    if (!vr) return std::nullopt;
    return NEMA_Has_Long_Length(*vr) ? Probed_Element{tag, at + 12, head.i32(at + 8)}
                                     : Probed_Element{tag, at + 8, head.u16(at + 6)};
}

/// What the first elements say, read in one mode. Nothing but their order and the dictionary tells a data set without
/// a preamble from any other file.
struct Evidence {
    static constexpr int Enough = 3;

    int weight = 0;
    bool is_DICOM = false;
    bool is_SPI = false;
    bool is_version_2 = false;

    void Add(const Probed_Element& element, std::string_view value) {
        const auto number = static_cast<uint16_t>(element.tag);
        const NEMA_db_Entry* entry = NEMA_db_Get(static_cast<uint16_t>(element.tag >> 16), number);
        if (number == 0 ? element.length == 4 : entry != nullptr) ++weight;

        // The walk may end at either of these: the mode changes after one, and the other has no length.
        const bool is_open_sequence = entry && entry->vr[0] == VR::SQ && element.length == Undefined_Length;
        const bool is_syntax = element.tag == Transfer_Syntax_Tag && value.starts_with("1.");
        if (is_open_sequence || is_syntax) weight += Enough;

        is_DICOM |= is_open_sequence || is_syntax || element.tag == SOP_Class_Tag;
        is_SPI |= element.tag == SPI_Recognition_Tag && value.starts_with("SPI");
        is_version_2 |= element.tag == Recognition_Code_Tag && Contains(value, '2');
    }

    Format_Code Format() const {
        if (is_DICOM) return Format_Code::DICOM;
        if (is_SPI) return Format_Code::SPI;
        return is_version_2 ? Format_Code::NEMA_2 : Format_Code::NEMA_1;
    }
};

Evidence Walk(const Bytes& head, int64_t at, Mode mode, int64_t input_size) {
    Evidence evidence = {.is_DICOM = Has(mode, Mode::Explicit_VR)};
    const Bytes ordered = head.with_order(Byte_Order_Of(mode));
    std::optional<DICOM_Tag> previous;
    while (const auto element = Probe_Element(ordered, at, mode)) {
        const bool in_order = previous ? element->tag > *previous : element->tag >> 16 <= Last_Opening_Group;
        at = element->value_at + element->length;
        if (!in_order || element->length < Undefined_Length || at > input_size) break;

        const bool has_value = head.has(element->value_at, element->length);
        evidence.Add(*element, has_value ? head.chars().substr(element->value_at, element->length) : "");
        if (!has_value) break;
        previous = element->tag;
    }
    return evidence;
}

std::optional<Data_Set_Start> Probe(const Bytes& head, int32_t at, int64_t input_size) {
    std::optional<Data_Set_Start> best;
    int weight = Evidence::Enough - 1;
    for (const Mode mode : Modes) {
        const Evidence evidence = Walk(head, at, mode, input_size);
        if (evidence.weight <= weight) continue;
        weight = evidence.weight;
        best = {at, mode, evidence.Format()};
    }
    return best;
}

/// Big-endian blocks are chained, each with its own data set; a little-endian one only locates the frames.
std::optional<Data_Set_Start> Probe_After_Directory_Block(const Bytes& head, int64_t input_size) {
    auto start = Probe(head, Directory_Block_Size, input_size);
    if (!start || head.u16(Block_Length_At) == 0) return std::nullopt;
    if (start->mode != Mode::Big_Endian && start->mode != Mode::Implicit_Little) return std::nullopt;
    start->format = start->mode == Mode::Big_Endian ? Format_Code::Toshiba_NM : Format_Code::NEMA_1;
    return start;
}

Bytes Read_Head(Input& input) { return input.Read_At(0, std::min(Head_Size, input.Size())).value_or(Bytes()); }

}  // namespace

std::optional<int32_t> Find_Marked_Start(Input& input, int64_t at) {
    for (const int64_t preamble : Preamble_Sizes) {
        if (!input.Has(at + preamble, Marker.size())) break;
        bool found = false;
        {
            // Where no marker is, the look took nothing: those bytes may be anything, pixels too.
            const Unmeasured_Reads look(input);
            const auto marker = input.Read_At(at + preamble, Marker.size());
            found = marker && marker->matches(0, Marker);
        }
        if (found && input.Read_At(at + preamble, Marker.size())) return static_cast<int32_t>(input.Position());
    }
    return std::nullopt;
}

std::optional<Data_Set_Start> Find_Start(Input& input) {
    if (const auto offset = Find_Marked_Start(input, 0)) return {{*offset, Mode::Explicit_VR, Format_Code::DICOM_File}};
    const Bytes head = Read_Head(input);
    const auto start = Probe(head, 0, input.Size());
    return start ? start : Probe_After_Directory_Block(head, input.Size());
}

std::optional<Data_Set_Start> Search_Start(Input& input) {
    const Bytes head = Read_Head(input);
    for (int32_t at = 0; head.has(at, 2); at += 2) {
        if (head.u16(at) != Identifying_Group && head.u16(at) != Identifying_Group << 8) continue;
        if (const auto start = Probe(head, at, input.Size())) return start;
    }
    return std::nullopt;
}

Mode Actual_Mode(const Bytes& header, Mode expected) {
    if (!header.has(0, 8)) return expected;
    Mode mode = expected & ~Mode::Explicit_VR;
    if (VR_At(header, 4)) mode |= Mode::Explicit_VR;
    return NEMA_Get_UShort(mode, header, 0) == Identifying_Group << 8 ? mode ^ Mode::Big_Endian : mode;
}

Format_Code NEMA_Get_Format(Input& input) {
    Trace_Entry(input.Context(), Level::Trace_3);
    const auto start = Find_Start(input);
    return start ? start->format : Format_Code::None;
}

namespace {

constexpr std::string_view SIENET_Name = "SIENET";
constexpr std::string_view SIENET_Name_Swapped = "ISNETE";

/// SIENET names itself at an even place among the header's first bytes.
template <bool Swapped>
bool Is_SIENET(const Detect_Subject& s) {
    for (int64_t at = 96; at <= 254; at += 2) {
        if (s.head.matches(at, SIENET_Name)) return !Swapped;
        if (s.head.matches(at, SIENET_Name_Swapped)) return Swapped;
    }
    return false;
}

}  // namespace

constexpr Signature NEMA_Signatures[] = {
    {Head::Short, Format_Code::Papyrus_3_0, 0, "PAPYRUS"},
    {Head::Text, Format_Code::SIENET, 0, "", Is_SIENET<false>},
    {Head::Text, Format_Code::SIENET_Swapped, 0, "", Is_SIENET<true>},
};

}  // namespace pelm
