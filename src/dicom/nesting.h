#pragma once

#include <span>
#include <vector>

#include "dicom/attribute.h"

// Turns the flat list of a stream into a tree.

namespace pelm {

/// A sequence or an item that a stream has opened.
struct Nesting_Level {
    enum class Kind : uint8_t { Sequence, Item };
    static constexpr int64_t Delimited = -1;

    Kind kind;
    int64_t end = Delimited;  ///< where its length runs out
    DICOM_Tag last = 0;       ///< of the records placed in it

    bool Is_Delimited() const { return end == Delimited; }
};

/// What a record ends: the levels below `kept` close before it is placed and, when `ends_item`, the innermost item
/// after it. `unended` counts the sequences that lacked their delimiter.
struct Nesting_Step {
    size_t kept;
    int unended = 0;
    bool ends_item = false;
};

/// The one rule of where sequences and items end, which the element reader and the tree builder both follow, so that
/// a record is read in the encoding of the level that the tree puts it in. A level ends where its length runs out, and
/// so does every level inside it; a sequence of undefined length ends at its delimiter, even past the item around it
/// (the writer did not count it), while one of defined length ignores a delimiter; one that lacks its delimiter ends
/// at the first record between its items that is not an item, at the end of the item around it, or at that item's
/// delimiter; and a record out of order in an item that, like its sequence, has no length lies beyond both.
class Nesting {
public:
    using Kind = Nesting_Level::Kind;

    /// `checks_order` for a record that comes from a stream, whose order means something.
    Nesting_Step Before(int64_t offset, DICOM_Tag tag, bool checks_order) const;

    /// How many levels stay open at `offset` by their lengths alone.
    size_t Within_Lengths(int64_t offset) const;

    void Cut(size_t kept) { levels_.resize(std::min(kept, levels_.size())); }
    void Open(Kind kind, int64_t end) { levels_.push_back({kind, end}); }
    void Placed(DICOM_Tag tag);

    std::span<const Nesting_Level> Levels() const { return levels_; }
    bool Empty() const { return levels_.empty(); }
    bool In_Item() const { return !levels_.empty() && levels_.back().kind == Kind::Item; }
    bool Has_Sequence() const;

private:
    std::vector<Nesting_Level> levels_;  ///< innermost last
};

/// Nests records by their delimiters and byte extents, settles their flags and VRs, and repairs faulty nesting with a
/// warning. An item's list begins with its item record, and the delimiters stay in the tree.
/// This form moves the records into the tree and allocates none: use it when the flat list is of no further use.
Attribute_List DICOM_Attribute_Format(Window_Handle context, Attribute_List&& flat);

/// The same with copies; `flat` keeps its records, their flags and VRs settled.
Attribute_List DICOM_Attribute_Format(Window_Handle context, Attribute_List& flat);

/// Drops a VR read that is none, and guesses one from the value where nothing is known. False if the VR read
/// contradicts the dictionary or the guess fails.
bool DICOM_Attribute_Check_VR(Window_Handle context, DICOM_Attribute& attribute);

/// Whether the record's dictionary entry, if it has one, lists `vr`; otherwise reports it.
bool DICOM_Attribute_Check_VR_Dictionary(const DICOM_Attribute& attribute, VR vr);

}  // namespace pelm
