#include "dicom_reader/data_set.h"

#include <algorithm>
#include <array>
#include <vector>

#include "codecs/deflate.h"
#include "dicom/data_element.h"
#include "dicom/dictionary.h"
#include "dicom/nesting.h"
#include "dicom/value_source.h"
#include "dicom_reader/functional_groups.h"
#include "dicom_reader/start.h"
#include "dicom_reader/value.h"
#include "foundation/allocate.h"
#include "foundation/format.h"
#include "foundation/node_blocks.h"
#include "foundation/repeat_limit.h"
#include "foundation/strings.h"
#include "image/header_copy.h"
#include "image/load_scope.h"
#include "image/reader.h"

namespace pelm {
namespace {

using Mode = NEMA_Transfer_Mode;

constexpr int64_t Shortest_Header = 8;
constexpr int Most_Damaged_Icons = 16;
constexpr uint16_t Command_Group = 0x0000;
constexpr DICOM_Tag Meta_Length_Tag = 0x00020000;
constexpr DICOM_Tag Manufacturer_Tag = 0x00080070;
constexpr std::string_view GE_Private_Syntax = "1.2.840.113619.5.2";

/// Siemens kept its compression tables and data in even groups.
constexpr bool Is_SPI_Group(uint16_t group) { return group == 0x1000 || (group >= 0x7F00 && group <= 0x7FDF); }

/// The dictionary's entries of the tags that a data set has shown. The items of a file's frames repeat a few tags
/// thousands of times, and nothing changes the dictionary while a data set is read.
class Entry_Memo {
public:
    const NEMA_db_Entry* Get(uint16_t group, uint16_t element) {
        const DICOM_Tag tag = Make_Tag(group, element);
        Slot& slot = slots_[(tag * 0x9E3779B1U) >> (32 - Slot_Bits)];
        if (!slot.filled || slot.tag != tag) slot = {tag, NEMA_db_Get(group, element), true};
        return slot.entry;
    }

private:
    static constexpr int Slot_Bits = 8;
    struct Slot {
        DICOM_Tag tag = 0;
        const NEMA_db_Entry* entry = nullptr;
        bool filled = false;
    };
    std::array<Slot, size_t{1} << Slot_Bits> slots_{};
};

/// Reads the elements of one data set into a flat list, in the order of the stream. The library nests them later, so
/// this follows the sequences only as far as the encoding depends on them.
class Element_Reader {
public:
    Element_Reader(Data_Set& set, Image_Header& ima)
        : context_(set.input.Context()),
          set_(set),
          input_(set.input),
          ima_(ima),
          mode_(ima.NEMA_transfert),
          end_(ima.file_size > 0 ? std::min<int64_t>(ima.file_size, input_.Size()) : input_.Size()) {}

    std::optional<Attribute_List> Read() {
        Name_Source();
        if (!input_.Seek(ima_.data_set_offset)) return std::nullopt;
        if (At_Meta_Element()) {
            while (At_Meta_Element() && Read_Element()) {
            }
            if (set_.damage.empty() && !Follow_Transfer_Syntax()) return std::nullopt;
        }
        ima_.NEMA_transfert = mode_;

        // Deflated data can hold a hundred elements to the byte. The check is costly beside an element, so it is made
        // only when the count nears its limit.
        const auto most = static_cast<size_t>(Allocation_Limit) / sizeof(DICOM_Attribute);
        while (set_.damage.empty() && !At_End() && (Read_Element() || Leave_Damaged_Sequence())) {
            if (flat_.size() >= most && !Checked_Count(context_, "tag", {flat_.size()}, sizeof(DICOM_Attribute))) {
                return std::nullopt;
            }
        }
        return std::move(flat_);
    }

private:
    /// What the reader keeps of each level that the stream has opened, beside its place in the nesting.
    struct Open_Level {
        int64_t start;                 ///< of its value
        Mode outer_mode{};             ///< of a sequence: the encoding around it
        bool holds_fragments = false;  ///< of a sequence: the items are pixel data
        DICOM_Tag tag = 0;             ///< of a sequence
    };
    using Kind = Nesting_Level::Kind;

    int64_t Left() const { return end_ - input_.Position(); }

    /// Up to `count` bytes at an offset, in the current byte order; the position stays. A peek takes no field: what
    /// the reader then takes, it reads.
    Bytes Peek_At(int64_t offset, int64_t count) {
        const int64_t position = input_.Position();
        if (offset >= end_) return {};
        const Unmeasured_Reads peek(input_);
        const auto bytes = input_.Read_At(offset, std::min(count, end_ - offset), Byte_Order_Of(mode_));
        return input_.Seek(position) && bytes ? *bytes : Bytes();
    }
    Bytes Peek(int64_t count) { return Peek_At(input_.Position(), count); }

    std::optional<DICOM_Tag> Next_Tag() {
        const Bytes tag = Peek(4);
        return tag.has(0, 4) ? std::optional(Make_Tag(tag.u16(0), tag.u16(2))) : std::nullopt;
    }

    /// Where the values that are left in the input are read from later.
    void Name_Source() {
        NEMA_Source source = {.path = ima_.input};
        if (ima_.input_kind == Input_Kind::Memory) source.memory = ima_.input_buffer;
        source_ = std::make_shared<const NEMA_Source>(std::move(source));
    }

    // ---- The file meta information ----

    bool Next_Is_Meta_Group() { return Peek(2).matches(0, {"\x02\x00", 2}); }

    /// The group's length is often wrong, so it counts only where nothing else tells: ahead of deflated bytes.
    bool At_Meta_Element() {
        if (!Next_Is_Meta_Group()) return false;
        const Transfer_Syntax* syntax = Transfer_Syntax_Find(syntax_UID_);
        return !syntax || !syntax->deflated || input_.Position() != meta_end_;
    }

    bool Follow_Transfer_Syntax() {
        if (!syntax_UID_.empty()) {
            set_.syntax = Transfer_Syntax_Find(syntax_UID_);
            if (!set_.syntax) {
                const std::string name(Transfer_Syntax_Unread_Name(syntax_UID_));
                if (!name.empty()) {
                    return Report_Error(context_,
                                        "The transfer syntax %s (" MARK_BLUE "%.64s" MARK_BLACK ") is not supported",
                                        name.c_str(), syntax_UID_.c_str());
                }
                return Report_Error(context_, "Unknown transfer syntax (" MARK_BLUE "%.64s" MARK_BLACK ")",
                                    syntax_UID_.c_str());
            }
            if (set_.syntax->deflated && !Inflate_Rest()) return false;
            mode_ = syntax_UID_ == GE_Private_Syntax ? Mode::GE_Private : Quirk_Of(mode_);
            if (set_.syntax->order == Byte_Order::Big) mode_ |= Mode::Big_Endian;
            if (set_.syntax->explicit_VR) mode_ |= Mode::Explicit_VR;
        }
        Pass_Command_Set();
        mode_ = Actual_Mode(Peek(Shortest_Header), mode_);
        return true;
    }

    /// Some archives stored the network command with its data set. It is implicit and little-endian in any syntax.
    void Pass_Command_Set() {
        for (;;) {
            const Bytes header = Peek(Shortest_Header).with_order(Byte_Order::Little);
            if (!header.has(0, Shortest_Header) || header.u16(0) != Command_Group) return;
            const int64_t size = Shortest_Header + header.u32(4);
            const bool is_padding = header.u16(2) == 0 && size == Shortest_Header;
            if (is_padding || size > Longest_Loaded_Value || size > Left()) return;
            if (!input_.Seek(input_.Position() + size)) return;
        }
    }

    bool Inflate_Rest() {
        const auto stream = input_.Read(Left());
        const int64_t limit = std::min(Allocation_Limit, Input::Largest_File);
        const auto inflated = stream ? Deflate_Decompress(context_, *stream, limit) : std::nullopt;
        if (!inflated) return false;

        ima_.input_kind = Input_Kind::Memory;
        ima_.input_buffer = inflated->bytes();
        ima_.file_size = static_cast<int32_t>(inflated->size());
        input_ = Input(context_, ima_.input_buffer, input_.Name());
        end_ = input_.Size();
        Name_Source();
        return true;
    }

    // ---- Where a sequence or an item ends ----

    /// Null at the top level.
    const Open_Level* Innermost_Sequence() const {
        const auto levels = nesting_.Levels();
        for (size_t level = levels.size(); level-- > 0;) {
            if (levels[level].kind == Kind::Sequence) return &open_[level];
        }
        return nullptr;
    }

    /// Ends the levels from the innermost down to `kept`; the encoding around the outermost of them returns.
    void Close_To(size_t kept) {
        for (size_t size = open_.size(); size > kept; --size) {
            if (nesting_.Levels()[size - 1].kind == Kind::Sequence) mode_ = open_[size - 1].outer_mode;
        }
        nesting_.Cut(kept);
        open_.resize(std::min(kept, open_.size()));
    }

    void Enter(Kind kind, int64_t end, Open_Level level) {
        nesting_.Open(kind, end);
        open_.push_back(level);
    }

    // ---- The end of the data set ----

    bool At_End() {
        Close_To(nesting_.Within_Lengths(input_.Position()));
        if (Left() < Shortest_Header) {
            const bool is_open = Left() > 0 || !open_.empty();
            if (is_open && !seen_pixels_) set_.damage = "The file is cut off";
            return true;
        }
        if (!open_.empty() || flat_.empty()) return false;

        // Tags out of order are only a fault of the writer, unless the image is complete or they are padding.
        const DICOM_Tag next = Next_Tag().value_or(0);
        if (next > last_tag_ && !seen_pixels_) return false;
        if (Find_Next_Data_Set()) return true;
        if (seen_pixels_ && next != 0 && next == flat_.front().tag()) {
            Report_Warning(context_, "Only the first data set of this file is shown");
        }
        return next == 0 || (seen_pixels_ && (next <= last_tag_ || next == Invalid_Tag));
    }

    bool Find_Next_Data_Set() {
        const int64_t position = input_.Position();
        std::optional<int32_t> next = Find_Marked_Start(input_, position);
        if (!input_.Seek(position) || set_.syntax == nullptr || set_.syntax->deflated) return false;
        if (!next && seen_pixels_ && Next_Is_Meta_Group()) next = static_cast<int32_t>(position);
        if (!next || *next >= end_) return false;

        Report_Warning(context_, "Multiple \"part 10\" images in one file");
        ima_.next_data_set = *next;
        return true;
    }

    /// A sequence whose length is known can be passed over. It may be a private value that only looks like one.
    bool Leave_Damaged_Sequence() {
        const auto levels = nesting_.Levels();
        const auto is_whole = [&](size_t level) {
            const Nesting_Level& open = levels[level];
            return open.kind == Kind::Sequence && open.end > flat_.back().element_offset && open.end <= end_;
        };
        size_t level = levels.size();
        while (level > 0 && !is_whole(level - 1)) --level;
        if (level == 0 || open_[level - 1].holds_fragments) return false;
        const Open_Level& sequence = open_[--level];

        // Each of these may have had the rest of the file searched for the end of a JPEG stream.
        if (last_pixels_at_ >= sequence.start && ++damaged_icons_ > Most_Damaged_Icons) return false;
        if (!input_.Seek(levels[level].end)) return false;

        while (flat_.back().element_offset >= sequence.start) flat_.pop_back();
        Report_Warning(context_, "Unable to read the items of tag (%04x,%04x)", sequence.tag >> 16,
                       sequence.tag & 0xFFFF);
        Close_To(level);
        set_.damage.clear();
        return true;
    }

    // ---- One element ----

    bool Read_Element() {
        DICOM_Attribute& record = New_Record();
        record.element_offset = static_cast<int32_t>(input_.Position());
        record.flags = Attribute_Flag::From_Data_Set;
        const NEMA_Data_Element header = Close_Ended_Levels(record, Read_Header(record));
        Describe(record, header);
        if (header.tag() == Pixel_Data_Tag) last_pixels_at_ = record.element_offset;

        const Open_Level* sequence = Innermost_Sequence();
        const bool is_fragment = header.tag() == Item_Tag && sequence && sequence->holds_fragments;
        const bool is_pixels = is_fragment || Is_Pixel_Data(header.tag());
        const bool is_cut = Left() < std::max(header.length, 0);
        if (Left() < 0 || (!header && !(is_cut && is_pixels))) return Drop(Note_Damage(record, is_cut || Left() < 4));
        if (is_fragment && header.length == Undefined_Length) return Drop(Note_Damage(record, false));

        if (is_pixels) return Pass_Pixel_Data(record, is_cut);
        if (header.group == Delimiter_Group) {
            Follow_Delimiter(header);
        } else if (Holds_Items(record)) {
            Open(record, header.vr);
        } else if (is_cut || !Take_Value(record)) {
            return Drop(Note_Damage(record, is_cut));
        }
        return Append(record);
    }

    /// A record is built where it is kept, at the end of the list. One that is not kept leaves it again, and its node
    /// waits for the next.
    DICOM_Attribute& New_Record() {
        if (spare_.empty()) return flat_.emplace_back();
        flat_.splice(flat_.end(), spare_, spare_.begin());
        return flat_.back() = DICOM_Attribute();
    }

    /// Takes the record being read out of the list; gives `result`.
    bool Drop(bool result) {
        spare_.splice(spare_.end(), flat_, std::prev(flat_.end()));
        return result;
    }

    NEMA_Data_Element Read_Header(DICOM_Attribute& record) {
        const auto read = ima_.format == Format_Code::Fuji_DICOM ? NEMA_Get_Data_Element_Fuji : NEMA_Get_Data_Element;
        const NEMA_Data_Element header = read(input_, mode_, end_);
        if (header.status == NEMA_Data_Element::Status::Wrong_Byte_Order) {
            mode_ ^= Mode::Big_Endian;
            record.flags |= Attribute_Flag::Syntax_Error;
        } else if (header && Shows_GE_Length_Bug(header)) {
            mode_ |= Mode::GE;
        } else {
            return header;
        }
        return input_.Seek(record.element_offset) ? read(input_, mode_, end_) : NEMA_Data_Element();
    }

    /// What ends before the element. Where it leaves a sequence whose encoding differs, the element is read again in
    /// the encoding around it.
    NEMA_Data_Element Close_Ended_Levels(DICOM_Attribute& record, NEMA_Data_Element header) {
        for (;;) {
            const Nesting_Step step = nesting_.Before(record.element_offset, header.tag(), true);
            const Mode inner = mode_;
            Close_To(step.kept);
            if (step.ends_item) Close_To(open_.size() - 1);
            if (mode_ == inner || header.group == Delimiter_Group) return header;
            record.flags = Attribute_Flag::From_Data_Set;
            if (!input_.Seek(record.element_offset)) return {};
            header = Read_Header(record);
        }
    }

    /// An item opens in the innermost sequence, if there is one.
    void Follow_Delimiter(const NEMA_Data_Element& header) {
        if (header.tag() == Item_Tag && Innermost_Sequence()) {
            if (open_.size() == 1) {
                passes_item_ = open_.front().tag == Per_Frame_Groups_Tag && ++items_ > room_;
                keeps_group_ = false;
            }
            Enter(Kind::Item,
                  header.length == Undefined_Length ? Nesting_Level::Delimited : input_.Position() + header.length,
                  {input_.Position()});
        }
    }

    /// Some GE systems wrote 13 for a length of 10. It shows in where the next element starts.
    bool Shows_GE_Length_Bug(const NEMA_Data_Element& header) {
        constexpr int Stated = 13, Meant = 10;
        if (header.length != Stated || !made_by_GE_ || Quirk_Of(mode_) != Mode::No_Quirk) return false;
        const auto element_follows = [&](int64_t length) {
            const Bytes group = Peek_At(input_.Position() + length, 2);
            return group.has(0, 2) && group.u16(0) >= header.group && group.u16(0) - header.group < 0x20;
        };
        return element_follows(Meant) && !element_follows(Stated);
    }

    void Describe(DICOM_Attribute& record, const NEMA_Data_Element& header) {
        record.mode = header.group == Meta_Group ? Mode::Explicit_VR : mode_;
        record.group = header.group;
        record.element = header.element;
        record.vr_read = header.vr;
        record.value_offset = static_cast<int32_t>(input_.Position());
        record.length = header.length;
        if (header.tag() == Invalid_Tag) record.flags |= Attribute_Flag::Invalid;
        if (Is_SPI_Group(header.group)) record.flags |= Attribute_Flag::Private;

        record.entry = entries_.Get(header.group, header.element);
        if (record.entry) record.vr = record.entry->vr[0];
        if (header.vr != VR::UN) return;

        // Whoever did not know the tag passed its value on as it was: implicit and little-endian.
        record.mode &= ~Mode::Big_Endian;
        if (record.entry && (header.length != Undefined_Length || record.vr == VR::SQ)) record.vr_read = VR::None;
    }

    bool Holds_Items(const DICOM_Attribute& record) {
        const VR vr = record.effective_vr();
        if (vr == VR::SQ) return true;
        if (record.length == Undefined_Length) return Next_Tag().value_or(0) >> 16 == Delimiter_Group || vr == VR::UN;
        return vr == VR::None && record.length >= Shortest_Header && Next_Tag() == Item_Tag;
    }

    void Open(const DICOM_Attribute& record, VR vr_in_stream) {
        const int64_t end =
            record.length == Undefined_Length ? Nesting_Level::Delimited : input_.Position() + record.length;
        if (open_.empty()) {
            last_tag_ = record.tag();
            items_ = 0;
        }
        if (passes_item_ && open_.size() == 2) keeps_group_ = Is_Frame_Setting_Group(record.tag());
        Enter(Kind::Sequence, end, {input_.Position(), mode_, Is_Pixel_Data(record.tag()), record.tag()});
        if (vr_in_stream != VR::UN) return;

        // Not every writer knows that the items of such a sequence are implicit.
        const Bytes item = Peek(2 * Shortest_Header);
        mode_ = Quirk_Of(mode_);
        if (item.has(0, 2 * Shortest_Header) && item.matches(0, "\xFE\xFF")) {
            mode_ |= Actual_Mode(item.from(Shortest_Header), mode_) & Mode::Explicit_VR;
        }
    }

    bool Take_Value(DICOM_Attribute& record) {
        if (record.length > Longest_Loaded_Value || record.length <= 0) return NEMA_Skip(input_, record.length);
        const auto value = NEMA_Read_View(input_, record.mode, record.length);
        if (!value) return false;
        record.data = value->chars();
        record.mode &= ~Mode::Swapped_Bytes;

        if (record.tag() == Transfer_Syntax_Tag) syntax_UID_ = Element_Value(context_, record).text();
        if (record.tag() == Meta_Length_Tag && value->has(0, 4)) meta_end_ = input_.Position() + value->u32(0);
        if (record.tag() == Manufacturer_Tag && open_.empty()) made_by_GE_ = record.data.starts_with("GE");
        return true;
    }

    /// Pixel data, or a fragment of it, is never loaded. What is there of a cut one is kept, for some writers state
    /// more than they need.
    bool Pass_Pixel_Data(DICOM_Attribute& record, bool is_cut) {
        if (record.tag() != Item_Tag) {
            seen_pixels_ |= open_.empty();
            record.vr = VR::OW;
            const bool is_compressed = set_.syntax && set_.syntax->compression != NEMA_Compression_Code::None;
            if (record.length == Undefined_Length || (is_compressed && open_.empty() && Next_Tag() == Item_Tag)) {
                Open(record, VR::OB);
                record.length = Undefined_Length;
                return Append(record);
            }
        }
        if (is_cut) {
            Note_Damage(record, is_cut);
            record.length = static_cast<int32_t>(Left());
        }
        if (!NEMA_Skip(input_, record.length)) return Drop(false);
        return Append(record) && !is_cut;
    }

    /// Keeps the record being read, unless it is passed.
    bool Append(DICOM_Attribute& record) {
        if (record.is_deferred()) record.source = source_;
        if (open_.empty() && record.group < Delimiter_Group) last_tag_ = record.tag();
        nesting_.Placed(record.tag());
        if (Is_Passed(record)) return Drop(true);
        DICOM_Attribute_Settle_Appended(context_, cursor_, record);
        return true;
    }

    /// What the item of a frame past the room holds: it is read, for where it ends and what is damaged, but not kept,
    /// for no record is made of that frame. Its item and delimiter stay, so that the frames keep their count, and so
    /// do its settings, which decide whether all the frames are alike.
    bool Is_Passed(const DICOM_Attribute& record) const {
        if (!passes_item_ || open_.size() < 2) return false;
        if (open_.size() > 2) return !keeps_group_;
        return record.tag() != Item_Tag && !(keeps_group_ && record.tag() == Sequence_Delimiter_Tag);
    }

    /// Always false.
    bool Note_Damage(const DICOM_Attribute& record, bool is_cut) {
        set_.damage = String_Format("The file is %s in tag (%04x,%04x), at byte %d", is_cut ? "cut off" : "damaged",
                                    record.group, record.element, record.element_offset);
        return false;
    }

    Window_Handle context_;
    Data_Set& set_;
    Input& input_;
    Image_Header& ima_;
    Mode mode_;
    int64_t end_;

    std::shared_ptr<const NEMA_Source> source_;
    Entry_Memo entries_;
    Attribute_List flat_;
    Attribute_List spare_;  ///< a node that a record left, or none
    DICOM_Sequence_Cursor cursor_;
    Nesting nesting_;
    std::vector<Open_Level> open_;  ///< of each level of `nesting_`
    DICOM_Tag last_tag_ = 0;        ///< at the top level
    std::string syntax_UID_;
    int64_t meta_end_ = 0;
    int64_t last_pixels_at_ = -1;  ///< at any level
    int damaged_icons_ = 0;
    bool seen_pixels_ = false;
    bool made_by_GE_ = false;
    int64_t room_ = Load_Scope::Room();
    int64_t items_ = 0;         ///< of the sequence open at the top level
    bool passes_item_ = false;  ///< the open item at the top level is that of a frame past the room
    bool keeps_group_ = false;  ///< the group last opened in that item is a setting
};

void Settle_Start(Input& input, Image_Header& ima) {
    if (ima.data_set_offset != 0) return;
    const bool is_SIENET = ima.format == Format_Code::SIENET || ima.format == Format_Code::SIENET_Swapped;
    const auto start = is_SIENET ? Search_Start(input) : Find_Start(input);
    if (!start) return;

    ima.data_set_offset = start->offset;
    ima.NEMA_transfert = Quirk_Of(ima.NEMA_transfert) | start->mode;
    if (start->format != Format_Code::DICOM_File) return;
    if (const auto first = input.Read_Up_To(Shortest_Header))
        ima.NEMA_transfert = Actual_Mode(*first, ima.NEMA_transfert);
}

}  // namespace

std::optional<Data_Set> Read_Data_Set(Window_Handle context, Image_Header& ima) {
    auto input = Image_Open(context, ima);
    if (!input) return std::nullopt;
    Settle_Start(*input, ima);
    ima.next_data_set = 0;

    const Repeat_Limit limit(context);
    Data_Set set = {std::move(*input)};
    const Node_Block_Reading reading;
    auto flat = Element_Reader(set, ima).Read();
    if (flat) set.tree = DICOM_Attribute_Format(context, std::move(*flat));
    return flat ? std::optional(std::move(set)) : std::nullopt;
}

}  // namespace pelm
