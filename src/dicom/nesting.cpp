#include "dicom/nesting.h"

#include <algorithm>
#include <limits>

#include "dicom/dictionary.h"
#include "dicom/internal.h"

namespace pelm {
namespace {

constexpr Level Banner = Level::Trace_5;
constexpr Level Trace = Level::Trace_4;
constexpr int64_t No_End = -1;

/// Where the value of a record ends in its stream.
int64_t End_Of(const DICOM_Attribute& attribute) {
    return attribute.length == Undefined_Length ? No_End : int64_t{attribute.value_offset} + attribute.length;
}

bool Reached(int64_t end, int64_t offset) { return end != No_End && end <= offset; }

/// Groups FFFE and FFFF stand outside the order of tags.
bool Is_Ordered(uint16_t group) { return group < Delimiter_Group; }

class Tree_Builder {
public:
    enum class Records { Move, Copy };

    Tree_Builder(Window_Handle context, Attribute_List& flat, Records records)
        : context_(context), flat_(flat), next_(flat.begin()), records_(records) {}

    Attribute_List Build() {
        DICOM_TRACE(context_, Level::Trace_5, "in DICOM_Attribute_Format()");
        DICOM_Attribute_Sequence_Reset(context_, cursor_);
        while (next_ != flat_.end()) Add(next_++);
        return std::move(root_);
    }

private:
    /// What is open at one depth.
    struct Open {
        DICOM_Attribute* sequence = nullptr;
        int64_t End_Of_Item = No_End;
        int64_t End_Of_Sequence = No_End;
        bool in_item = false;  ///< rather than between items
    };

    int Depth() const { return cursor_.Sequence_Depth; }
    Open& Current() { return open_[Depth()]; }
    bool Next_Is(DICOM_Tag tag) const { return next_ != flat_.end() && next_->tag() == tag; }
    bool Next_Is_Structural() const { return next_ != flat_.end() && next_->group == Delimiter_Group; }

    void Add(Attribute_List::iterator record) {
        DICOM_TRACE(context_, Level::Trace_5, "DICOM_Attribute_Format (%04x,%04x) (pos:%04X)", record->group,
                    record->element, record->element_offset);
        Mark_Retired_And_Private(*record);
        Close_Sequences_At(record->element_offset);
        Close_Item_At(record->element_offset);
        Close_Unended_Sequences(*record);
        Follow_Delimiter(*record);
        Check_Order(*record);
        DICOM_Attribute_Check_VR(context_, *record);

        const VR vr = record->effective_vr();  // in the tree, one that is not known becomes UN
        DICOM_Attribute& placed = Place(record);
        if (placed.group != Delimiter_Group) Open_Contents(placed, vr);
        if (placed.tag() == Item_Delimiter_Tag) {
            Current().in_item = false;
            DICOM_Attribute_Item_Stop(context_, cursor_, Banner);
            Trace_Tag("Stop of Item", placed, "End_Of_Item", Current().End_Of_Item);
        }
        Close_Item_At(placed.element_offset);
    }

    void Mark_Retired_And_Private(DICOM_Attribute& attribute) const {
        if (attribute.entry != nullptr && attribute.entry->Retired()) {
            attribute.flags |= Attribute_Flag::Retired;
            Error_Fct(context_, Report_Level,
                      MARK_BLACK "    " MARKED_TAG " Retired from DICOM (" MARK_BLUE "%s" MARK_BLACK ")",
                      attribute.group, attribute.element, attribute.entry->name.c_str());
        }
        if (Is_Odd(attribute.group)) attribute.flags |= Attribute_Flag::Private;
    }

    void Close_Sequences_At(int64_t offset) {
        while (Reached(Current().End_Of_Sequence, offset)) {
            Leave();
            DICOM_TRACE(context_, Trace, "\"Stop of Sequence\" from size");
        }
    }

    void Close_Item_At(int64_t offset) {
        if (!Reached(Current().End_Of_Item, offset)) return;
        Current().End_Of_Item = No_End;
        Current().in_item = false;
        DICOM_Attribute_Item_Stop(context_, cursor_, Banner);
        DICOM_TRACE(context_, Trace, "\"Stop of Item\" from size");
    }

    /// A delimited sequence that lacks its delimiter ends at the first record between its items that is not an item.
    /// The record may then lie beyond the item around the sequence too.
    void Close_Unended_Sequences(const DICOM_Attribute& attribute) {
        while (attribute.group != Delimiter_Group && Depth() > 0 && Current().End_Of_Sequence == No_End &&
               !Current().in_item) {
            Warn(attribute, "missing end of sequence tag!");
            Leave();
            Close_Sequences_At(attribute.element_offset);
            Close_Item_At(attribute.element_offset);
        }
    }

    void Follow_Delimiter(const DICOM_Attribute& attribute) {
        if (attribute.tag() == Sequence_Delimiter_Tag) {
            Leave();
            Trace_Tag("Stop of Sequence", attribute, "End_Of_Item", Current().End_Of_Item);
        } else if (attribute.tag() == Item_Tag) {
            DICOM_Attribute_Item_Start(context_, cursor_, Banner);
            Current().End_Of_Item = End_Of(attribute);
            Current().in_item = true;
            Trace_Start("Item", attribute, Current().End_Of_Item);
        }
    }

    void Check_Order(const DICOM_Attribute& attribute) {
        const Sequence_Tag& previous = cursor_.sequence[Depth()];
        if (!attribute.has(Attribute_Flag::From_Data_Set) || !Is_Ordered(attribute.group) ||
            !Is_Ordered(previous.group) || attribute.tag() >= previous.tag()) {
            return;
        }
        if (Depth() == 0) {
            if (!warned_of_order_) Warn(attribute, "tags should be sorted!");
            warned_of_order_ = true;
        } else if (Current().End_Of_Sequence <= 0 && Current().End_Of_Item == No_End) {
            // Only where neither its sequence nor its item has an extent can a record lie past their end.
            Warn(attribute, "missing end of sequence tag!");
            Leave();
        }
    }

    Attribute_List& Current_List() {
        if (Depth() == 0) return root_;
        auto& items = Current().sequence->items;
        const auto number = static_cast<size_t>(std::max(cursor_.Item_Number[Depth()], 1));
        if (items.size() < number) items.resize(number);
        return items[number - 1];
    }

    DICOM_Attribute& Place(Attribute_List::iterator record) {
        Attribute_List& list = Current_List();
        if (records_ == Records::Move) {
            list.splice(list.end(), flat_, record);
        } else {
            list.push_back(*record);
        }
        Settle_Inserted(context_, cursor_, list.back());
        return list.back();
    }

    void Open_Contents(DICOM_Attribute& attribute, VR vr) {
        const bool undefined = attribute.length == Undefined_Length;
        if (vr == VR::SQ) {
            Open_Sequence(attribute);
        } else if (vr == VR::None) {
            Open_If_Implicit_Sequence(attribute);
        } else if (undefined && vr == VR::UT) {
            Reject(attribute, "Syntax Error! Variable length tag is not allowed for VR=UT");
        } else if (undefined && (vr == VR::OB || vr == VR::OW || vr == VR::UN)) {
            Open_Encapsulated(attribute, vr);
        }
    }

    void Open_Sequence(DICOM_Attribute& attribute) {
        if (attribute.length != Undefined_Length || Next_Is_Structural()) {
            Enter(attribute);
        } else {
            Reject(attribute, "Syntax Error! VR=SQ should be followed by an \"item\" tag");
        }
        Trace_Start("Sequence", attribute, Current().End_Of_Sequence);
    }

    /// An empty one is entered too, or its delimiter would close the sequence around it.
    void Open_Encapsulated(DICOM_Attribute& attribute, VR vr) {
        const bool empty = Next_Is(Sequence_Delimiter_Tag);
        const bool filled = Next_Is(Item_Tag);
        if (!filled && !(empty && vr == VR::UN)) {
            Reject(attribute, std::string("Syntax Error! VR=") + VR_Text(vr).data() +
                                  " Variable length tag should be followed by an \"item\" tag");
        }
        if (filled || empty) Enter(attribute);
        Trace_Tag("Start of Sequence", attribute, "End_Of_Sequence", Current().End_Of_Sequence);
    }

    void Open_If_Implicit_Sequence(DICOM_Attribute& attribute) {
        // An item that starts where the current one ends is its sibling.
        const bool has_item = Next_Is(Item_Tag) && Current().End_Of_Item != next_->element_offset;
        const bool empty = attribute.length == Undefined_Length && Next_Is(Sequence_Delimiter_Tag);
        if (!has_item && !empty) return;
        Enter(attribute);
        attribute.length = Undefined_Length;
    }

    void Enter(DICOM_Attribute& attribute) {
        const int depth = Depth();
        const int item = cursor_.Item_Number[depth];
        DICOM_Attribute_Sequence_Start(context_, cursor_, attribute.group, attribute.element, attribute.flags, Banner);
        if (Depth() > depth) {
            Current() = {.sequence = &attribute, .End_Of_Sequence = End_Of(attribute)};
        } else {
            cursor_.Item_Number[depth] = item;
            Skip_Contents(attribute);
        }
    }

    void Leave() {
        if (Depth() > 0) Current() = {};
        DICOM_Attribute_Sequence_Stop(context_, cursor_, Banner);
    }

    /// Passes over a sequence that is nested too deeply, to its own end or that of a sequence around it.
    void Skip_Contents(const DICOM_Attribute& sequence) {
        const bool delimited = sequence.length == Undefined_Length;
        int64_t end = delimited ? std::numeric_limits<int64_t>::max() : End_Of(sequence);
        for (const Open& open : open_) {
            if (open.End_Of_Sequence != No_End) end = std::min(end, open.End_Of_Sequence);
        }
        for (int64_t unclosed = 1; unclosed > 0 && next_ != flat_.end() && next_->element_offset < end;) {
            const DICOM_Attribute& skipped = *next_++;
            if (!delimited) continue;
            if (skipped.tag() == Sequence_Delimiter_Tag) --unclosed;
            if (skipped.group != Delimiter_Group && skipped.length == Undefined_Length && Next_Is_Structural()) {
                ++unclosed;
            }
        }
    }

    void Warn(const DICOM_Attribute& attribute, const char* text) const {
        Report_Warning(context_, MARKED_TAG " %s", attribute.group, attribute.element, text);
    }

    void Reject(DICOM_Attribute& attribute, const std::string& reason) const {
        Warn(attribute, reason.c_str());
        attribute.flags |= Attribute_Flag::Deleted;
    }

    void Trace_Tag(const char* event, const DICOM_Attribute& attribute, const char* name, int64_t end) const {
        DICOM_TRACE(context_, Trace, "\"%s\" tag (%04x,%04x) size=%d (%s:%04X)", event, attribute.group,
                    attribute.element, attribute.length, name, static_cast<unsigned>(end));
    }

    void Trace_Start(const char* kind, const DICOM_Attribute& attribute, int64_t end) const {
        DICOM_TRACE(context_, Trace, "\"Start of %s\" tag (%04x,%04x) size=%d (End_Of_%s[%d]:%04X)", kind,
                    attribute.group, attribute.element, attribute.length, kind, Depth(), static_cast<unsigned>(end));
    }

    Window_Handle context_;
    Attribute_List& flat_;
    Attribute_List::iterator next_;
    Records records_;
    Attribute_List root_;
    DICOM_Sequence_Cursor cursor_;
    std::array<Open, Deepest_Sequence + 1> open_{};
    bool warned_of_order_ = false;
};

}  // namespace

Attribute_List DICOM_Attribute_Format(Window_Handle context, Attribute_List&& flat) {
    return Tree_Builder(context, flat, Tree_Builder::Records::Move).Build();
}

Attribute_List DICOM_Attribute_Format(Window_Handle context, Attribute_List& flat) {
    return Tree_Builder(context, flat, Tree_Builder::Records::Copy).Build();
}

}  // namespace pelm
