#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "dicom/vr.h"
#include "foundation/message.h"

// The built-in data dictionary. It is compiled in as text and parsed at the first look-up.

namespace pelm {

/// How many values a tag may have.
struct VM_Range {
    static constexpr int16_t Unlimited = -1;

    int16_t minimum = 0;
    int16_t maximum = 0;

    bool operator==(const VM_Range&) const = default;
};

struct NEMA_db_Entry {
    static constexpr size_t Most_VRs = 3;

    uint16_t group = 0;    ///< wildcard digits are 0
    uint16_t element = 0;  ///< likewise
    uint16_t element_mask = 0xFFFF;
    int8_t vr_count = 0;  ///< the number of alternatives, negated for a retired tag
    std::string name;
    std::array<VR, Most_VRs> vr{};        ///< `VR::RT` first when the entry names none
    std::array<VM_Range, Most_VRs> vm{};  ///< one per VR

    bool Retired() const { return vr_count <= 0; }

    /// The VRs that the entry names, retired or not.
    std::span<const VR> VRs() const { return {vr.data(), static_cast<size_t>(vr_count < 0 ? -vr_count : vr_count)}; }
};

/// The entry of a tag, valid until `NEMA_db_Cleanup` unless held (`NEMA_db_Hold`); null for an unknown or private tag,
/// and for (7FE0,0010). Repeating groups (50xx, 60xx) are found; elements match exactly.
const NEMA_db_Entry* NEMA_db_Get(uint16_t group, uint16_t element);

/// Builds the dictionary unless it is built, and gives the number of entries that this call inserted.
int NEMA_db_Init();

/// Inserts lines such as "(0028,0106) Name (US 1) or (SS 1) RET" and gives their count. A syntax error ends the table.
int NEMA_db_Read_Table(std::span<const char* const> table);

/// A VR and a VM as a table line writes them: "DS" and "1-n".
struct VR_VM_Text {
    std::string_view vr;
    std::string_view vm;
};

/// Cuts the last VR and VM off a table line.
VR_VM_Text NEMA_db_Split_VR_VM(std::string_view& line);

/// Adds an entry with the first three `alternatives`; a tag that is already there is refused with a warning.
[[nodiscard]] bool NEMA_db_Insert(uint16_t group, uint16_t element, uint16_t group_mask, uint16_t element_mask,
                                  std::string_view name, bool retired, std::span<const VR_VM_Text> alternatives);

/// Frees the dictionary, once nothing holds it; the next look-up builds it again.
void NEMA_db_Cleanup();

/// Keeps the entries that look-ups give until the next `NEMA_db_Cleanup` alive for as long as the result is kept.
/// Whatever keeps records beyond the file they came from holds one beside them.
std::shared_ptr<const void> NEMA_db_Hold();

/// Lists the whole dictionary, for developers.
void NEMA_db_Stool(Window_Handle context, Level level);

}  // namespace pelm
