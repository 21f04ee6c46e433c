#include "dicom/nesting.h"

#include <algorithm>
#include <limits>
#include <ranges>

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

/// Groups FFFE and FFFF stand outside the order of tags.
bool Is_Ordered(uint16_t group) { return group < Delimiter_Group; }

constexpr uint16_t Group_Of(DICOM_Tag tag) { return static_cast<uint16_t>(tag >> 16); }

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
    using Kind = Nesting_Level::Kind;

    int Depth() const { return cursor_.Sequence_Depth; }
    bool Next_Is(DICOM_Tag tag) const { return next_ != flat_.end() && next_->tag() == tag; }
    bool Next_Is_Structural() const { return next_ != flat_.end() && next_->group == Delimiter_Group; }
    int64_t End_Of_Item() const { return nesting_.In_Item() ? nesting_.Levels().back().end : No_End; }

    void Add(Attribute_List::iterator record) {
        DICOM_TRACE(context_, Level::Trace_5, "DICOM_Attribute_Format (%04x,%04x) (pos:%04X)", record->group,
                    record->element, record->element_offset);
        Mark_Retired_And_Private(*record);
        const Nesting_Step step =
            nesting_.Before(record->element_offset, record->tag(), record->has(Attribute_Flag::From_Data_Set));
        for (int unended = 0; unended < step.unended; ++unended) Warn(*record, "missing end of sequence tag!");
        if (record->tag() == Sequence_Delimiter_Tag && !nesting_.Has_Sequence()) {
            DICOM_Attribute_Sequence_Stop(context_, cursor_, Banner);  // warns of a delimiter out of sequences
        }
        Close_To(step.kept);
        if (record->tag() == Item_Tag && !nesting_.Empty()) Start_Item(*record);
        Check_Order(*record);
        DICOM_Attribute_Check_VR(context_, *record);

        const VR vr = record->effective_vr();  // in the tree, one that is not known becomes UN
        DICOM_Attribute& placed = Place(record);
        nesting_.Placed(placed.tag());
        if (placed.group != Delimiter_Group) Open_Contents(placed, vr);
        if (step.ends_item) {
            Close_To(nesting_.Levels().size() - 1);
            Trace_Tag("Stop of Item", placed, "End_Of_Item", End_Of_Item());
        }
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

    /// Ends the levels from the innermost down to `kept`.
    void Close_To(size_t kept) {
        for (size_t size = nesting_.Levels().size(); size > kept; --size) {
            if (nesting_.Levels()[size - 1].kind == Kind::Item) {
                DICOM_Attribute_Item_Stop(context_, cursor_, Banner);
                DICOM_TRACE(context_, Trace, "\"Stop of Item\"");
            } else {
                sequences_[Depth()] = nullptr;
                DICOM_Attribute_Sequence_Stop(context_, cursor_, Banner);
                DICOM_TRACE(context_, Trace, "\"Stop of Sequence\"");
            }
            nesting_.Cut(size - 1);
        }
    }

    void Start_Item(const DICOM_Attribute& attribute) {
        DICOM_Attribute_Item_Start(context_, cursor_, Banner);
        nesting_.Open(Kind::Item, End_Of(attribute));
        Trace_Start("Item", attribute, End_Of_Item());
    }

    /// The records at the top level should come in the order of their tags.
    void Check_Order(const DICOM_Attribute& attribute) {
        const Sequence_Tag& previous = cursor_.sequence[0];
        if (Depth() > 0 || warned_of_order_ || !attribute.has(Attribute_Flag::From_Data_Set) ||
            !Is_Ordered(attribute.group) || !Is_Ordered(previous.group) || attribute.tag() >= previous.tag()) {
            return;
        }
        Warn(attribute, "tags should be sorted!");
        warned_of_order_ = true;
    }

    Attribute_List& Current_List() {
        if (Depth() == 0) return root_;
        auto& items = sequences_[Depth()]->items;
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
        Trace_Start("Sequence", attribute, End_Of(attribute));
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
        Trace_Tag("Start of Sequence", attribute, "End_Of_Sequence", End_Of(attribute));
    }

    void Open_If_Implicit_Sequence(DICOM_Attribute& attribute) {
        // An item that starts where the current one ends is its sibling.
        const bool has_item = Next_Is(Item_Tag) && End_Of_Item() != next_->element_offset;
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
            sequences_[Depth()] = &attribute;
            nesting_.Open(Kind::Sequence, End_Of(attribute));
        } else {
            cursor_.Item_Number[depth] = item;
            Skip_Contents(attribute);
        }
    }

    /// Passes over a sequence that is nested too deeply, to its own end or that of a sequence around it.
    void Skip_Contents(const DICOM_Attribute& sequence) {
        const bool delimited = sequence.length == Undefined_Length;
        int64_t end = delimited ? std::numeric_limits<int64_t>::max() : End_Of(sequence);
        for (const Nesting_Level& open : nesting_.Levels()) {
            if (open.kind == Kind::Sequence && !open.Is_Delimited()) end = std::min(end, open.end);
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
    Nesting nesting_;
    std::array<DICOM_Attribute*, Deepest_Sequence + 1> sequences_{};  ///< entered at each depth
    bool warned_of_order_ = false;
};

}  // namespace

size_t Nesting::Within_Lengths(int64_t offset) const {
    const auto run_out = [offset](const Nesting_Level& level) { return !level.Is_Delimited() && level.end <= offset; };
    return static_cast<size_t>(std::ranges::find_if(levels_, run_out) - levels_.begin());
}

bool Nesting::Has_Sequence() const {
    return std::ranges::any_of(levels_, [](const Nesting_Level& level) { return level.kind == Kind::Sequence; });
}

void Nesting::Placed(DICOM_Tag tag) {
    if (!levels_.empty()) levels_.back().last = tag;
}

Nesting_Step Nesting::Before(int64_t offset, DICOM_Tag tag, bool checks_order) const {
    const auto is = [this](size_t kept, size_t depth, Kind kind) {
        return kept >= depth && levels_[kept - depth].kind == kind;
    };
    const auto is_delimited = [&](size_t kept, size_t depth, Kind kind) {
        return is(kept, depth, kind) && levels_[kept - depth].Is_Delimited();
    };

    if (tag == Sequence_Delimiter_Tag) {
        const auto sequence = std::ranges::find(levels_ | std::views::reverse, Kind::Sequence, &Nesting_Level::kind);
        if (sequence != levels_.rend() && sequence->Is_Delimited()) {
            return {static_cast<size_t>(levels_.rend() - sequence) - 1};
        }
    }

    Nesting_Step step{Within_Lengths(offset)};
    for (size_t level = step.kept; level < levels_.size(); ++level) {
        if (levels_[level].kind == Kind::Sequence && levels_[level].Is_Delimited()) ++step.unended;
    }
    if (tag == Item_Tag) {
        if (is(step.kept, 1, Kind::Item)) --step.kept;
    } else if (tag == Item_Delimiter_Tag) {
        if (is_delimited(step.kept, 1, Kind::Sequence) && is(step.kept, 2, Kind::Item)) {
            --step.kept;
            ++step.unended;
        }
        step.ends_item = is(step.kept, 1, Kind::Item);
    } else if (Group_Of(tag) != Delimiter_Group) {
        while (is_delimited(step.kept, 1, Kind::Sequence)) {
            --step.kept;
            ++step.unended;
        }
        const DICOM_Tag last = step.kept > 0 ? levels_[step.kept - 1].last : 0;
        if (checks_order && is_delimited(step.kept, 1, Kind::Item) && is_delimited(step.kept, 2, Kind::Sequence) &&
            Is_Ordered(Group_Of(tag)) && Is_Ordered(Group_Of(last)) && tag < last) {
            step.kept -= 2;
            ++step.unended;
        }
    }
    return step;
}

Attribute_List DICOM_Attribute_Format(Window_Handle context, Attribute_List&& flat) {
    return Tree_Builder(context, flat, Tree_Builder::Records::Move).Build();
}

Attribute_List DICOM_Attribute_Format(Window_Handle context, Attribute_List& flat) {
    return Tree_Builder(context, flat, Tree_Builder::Records::Copy).Build();
}

}  // namespace pelm
