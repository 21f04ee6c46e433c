#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "dicom/attribute.h"
#include "dicom/character_set.h"

// Brings values into the form that all readers rely on: numbers little-endian; texts in UTF-8, from the character sets
// that (0008,0005) names, then trimmed, filtered, cut to the limit of their VR and padded to an even length. A value
// that is not in memory takes the same steps when it is loaded.

namespace pelm {

/// Swabs and cleans every record of a tree.
void DICOM_Attribute_Cleanup(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list);

/// Told of the items of a long top-level sequence, which are cleaned side by side, as each is clean.
class Item_Watcher {
public:
    virtual ~Item_Watcher() = default;
    /// On the calling thread, before the first item.
    virtual void Start(const DICOM_Attribute& sequence) = 0;
    /// On the thread that cleaned item `index`, right after; `after_previous` if that thread cleaned the item before it
    /// just before.
    virtual void Cleaned(const DICOM_Attribute& sequence, size_t index, bool after_previous) = 0;
};

/// The cleanup, then `DICOM_Attribute_Complement`, with their messages in that order, and its result. Where the
/// complement sends none, each item of a long top-level sequence is complemented as soon as it is clean, on the
/// thread that cleaned it, and then shown to the watcher: thousands of frames' items are then walked once.
int DICOM_Attribute_Cleanup_And_Complement(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                                           Item_Watcher* watcher = nullptr);

/// Every value passes here, whether it is in memory when the tree is cleaned or loaded from its source later: it is
/// swabbed, its text is read in `set`, the sets that apply to its list, and it is validated and repaired. A deferred
/// value keeps `set` with its source for when it is loaded.
void DICOM_Attribute_Cleanup_Value(Window_Handle context, const DICOM_Character_Set& set, DICOM_Attribute& attribute);

/// Turns a text of a VR that may hold other characters than ASCII into UTF-8, before its length is measured: a
/// delimiter byte inside a character of two bytes is no delimiter.
void DICOM_Attribute_Cleanup_Characters(const DICOM_Character_Set& set, DICOM_Attribute& attribute);

/// Makes a big-endian value little-endian. False, with the bytes as they were, if its length does not fit its VR.
bool DICOM_Attribute_Cleanup_Swab(Window_Handle context, DICOM_Attribute& attribute);

/// Validates and repairs one value. False if its VR has no rules, if it had to be dropped, or if the number of its
/// values contradicts the dictionary.
bool DICOM_Attribute_Cleanup_Tag(Window_Handle context, DICOM_Attribute& attribute);

/// Any text as a valid code string.
[[nodiscard]] std::string DICOM_Tag_Cleanup_Valid_CS(std::string_view text);

// ---- The single steps ----

/// The characters that a VR allows.
struct Character_Set {
    constexpr explicit Character_Set(const char* characters) : text(characters) {
        for (const char c : std::string_view(characters)) members[static_cast<uint8_t>(c)] = true;
    }
    constexpr bool contains(char c) const { return members[static_cast<uint8_t>(c)]; }

    const char* text;
    std::array<bool, 256> members{};
};

/// Strips the pad bytes given, and a last one of the wrong kind.
void DICOM_Tag_Cleanup_Padding(Window_Handle context, DICOM_Attribute& attribute, std::optional<char> leading,
                               std::optional<char> trailing);

/// Removes what is not in the set; true if there was nothing to remove.
bool DICOM_Tag_Cleanup_Charset(Window_Handle context, DICOM_Attribute& attribute, const Character_Set& allowed);

/// Shortens and trims each of the values between backslashes, and gives their number.
int DICOM_Tag_Cleanup_Text_Multiple(Window_Handle context, DICOM_Attribute& attribute, size_t longest);

/// Cuts a text in which a backslash is an ordinary character.
void DICOM_Tag_Cleanup_Text_Single(Window_Handle context, DICOM_Attribute& attribute, size_t longest);

/// Truncates each number of an integer string that was written with decimals.
void DICOM_Tag_Cleanup_Float_To_Int(Window_Handle context, DICOM_Attribute& attribute);

/// Whether all numbers of an integer string fit 32 bits; if not, the record is marked invalid.
[[nodiscard]] bool DICOM_Tag_Cleanup_Valid_Int(Window_Handle context, DICOM_Attribute& attribute);

/// Whether the dictionary allows that many values; if not, the record is marked invalid.
[[nodiscard]] bool DICOM_Tag_Cleanup_Valid_VM(Window_Handle context, DICOM_Attribute& attribute, int count);

}  // namespace pelm
