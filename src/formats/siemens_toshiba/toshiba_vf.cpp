#include "formats/siemens_toshiba/toshiba_vf.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "formats/common/checks.h"
#include "formats/common/companion.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "formats/siemens_toshiba/toshiba_vf_database.h"
#include "formats/siemens_toshiba/toshiba_vf_row_length.h"
#include "formats/siemens_toshiba/toshiba_vf_tags.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/read_watch.h"
#include "foundation/strings.h"
#include "image/header_copy.h"
#include "image/load_scope.h"
#include "image/orientation.h"

namespace pelm {
namespace {

constexpr int Magic_Size = 2;
constexpr int Raw_Data_Mark_At = 60;
constexpr int32_t Raw_Data_Mark = -1;

constexpr int32_t Image_Tag = 100;
constexpr int32_t Icon_Tag = 7107;
constexpr int Link_Size = 4;

/// Where the first image of a companion pixel file starts.
constexpr int32_t Companion_Pixels_At = 0xC000;

constexpr int Fewest_Guessed_Rows = 32;
constexpr int Most_Guessed_Rows = 514;
constexpr int Smallest_Slice = 200 * 200;  // pixels

// ---- Read budgets ----

/// What the blocks may make the reader read: the tag tables of the file, and the pixels of each file, each at most
/// `Most_Passes` times over, so that links in a circle cannot read one image without end. Once spent, it stays spent.
class Read_Budget {
public:
    explicit Read_Budget(Window_Handle context) : context_(context) {}

    [[nodiscard]] bool Spend_Tables(int64_t bytes, int64_t file_size) { return Spend(table_bytes_, bytes, file_size); }
    [[nodiscard]] bool Spend_Pixels(const std::string& file, int64_t bytes, int64_t file_size) {
        return Spend(pixel_bytes_[file], bytes, file_size);
    }
    bool Is_Spent() const { return is_spent_; }

private:
    bool Spend(int64_t& spent, int64_t bytes, int64_t file_size) {
        spent += bytes;
        if (spent > Most_Passes * file_size && !std::exchange(is_spent_, true)) {
            Report_Error(context_, "The blocks of this file refer to the same data over and over");
        }
        return !is_spent_;
    }

    Window_Handle context_;
    int64_t table_bytes_ = 0;
    std::map<std::string, int64_t> pixel_bytes_;  ///< by file
    bool is_spent_ = false;
};

// ---- Records ----

/// The directions, and the image's centre: the slice position moved into the plane through the origin, then `distance`
/// along the normal.
void Set_Geometry(const VF_Analysis_State& state, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    g1.direction_h = state.direction_x;
    if (const Vect& y = state.direction_y; Is_Zero(y)) {
        const Vect& z = state.direction_z;
        g1.direction_v.Set_Direction(Vect_Cross({-z.x, std::abs(z.y) <= 0.8F ? -z.y : z.y, z.z}, state.direction_x));
    } else {
        g1.direction_v.Set_Direction(-y);
        ima.scan_type |= Scan_Type::Derived;
    }
    g1.direction_n = Vect_Cross(g1.direction_h, g1.direction_v);

    Matrix to_image;
    for (int row = 0; row < 3; ++row) {
        to_image[row] = {g1.direction_h[row], g1.direction_v[row], g1.direction_n[row], 0};
    }
    const Vect& p = state.slice_position;
    Vect in_plane = Vect(-p.x, -p.y, p.z) * to_image;
    in_plane.z = 0;
    g1.position.Set_Direction(in_plane * to_image.Inverse() + state.distance * g1.direction_n);

    // Without directions there is no inverse, and the pipeline is left to choose a normal.
    if (g1.direction_n.Length() == 0 || !std::isfinite(g1.position.Length())) {
        g1.position = Unset_Position;
        g1.direction_n = {};
    }
}

void Describe_Image(const VF_Analysis_State& state, Image_Header& ima) {
    ima.scan_type = state.series_description == "LOC" ? Scan_Type::Scout : Scan_Type::None;
    if (Contains(state.series_description, "SAG")) ima.scan_type |= Scan_Type::Sagittal;
    if (!state.series_description.empty()) ima.g1.series_comment = state.series_description;
    if (!state.series_comment.empty()) ima.g1.image_comment = state.series_comment;
    ima.g1.voxel_size.z = state.thickness;
    Set_Geometry(state, ima);
    ima.g1.image_extent.x = state.horizontal_extent;
    ima.g1.image_extent.y = state.vertical_extent;
    ima.image_flags |= Image_Flag::Directions_Given;
}

/// The size of an image. A record is made only with one, so an image whose size is not known makes none.
class Image_Size {
public:
    /// The latest matrix tag's, for an image of `bytes`; nothing, after saying why, before any matrix tag or after one
    /// of no size, for a size that a record cannot hold, or for more pixels than the bytes hold.
    static std::optional<Image_Size> Of_Matrix(Window_Handle context, const VF_Analysis_State& state, int32_t offset,
                                               int32_t bytes, const Image_Header& next) {
        const int32_t columns = state.columns;
        const int32_t rows = state.rows;
        if (columns == 0 || rows == 0) {
            Report_Warning(context, "The image at %d has no matrix (%d x %d) and is left out", offset, columns, rows);
            return std::nullopt;
        }
        // Cut to 16 bits, a size would show the wrong image.
        if (!std::in_range<uint16_t>(columns) || !std::in_range<uint16_t>(rows)) {
            Report_Invalid_Resolution(context, columns, rows, next.z, next.t);
            return std::nullopt;
        }
        if (2 * int64_t{columns} * rows > bytes) {
            Report_Warning(context, "%d bytes do not hold an image of %d x %d", bytes, columns, rows);
            return std::nullopt;
        }
        return Image_Size(static_cast<uint16_t>(columns), static_cast<uint16_t>(rows), next.z, false);
    }

    /// A row length guessed from the pixels, and the even number of whole rows in a slice, within the limits of a
    /// guess.
    static Image_Size Guessed(int columns, int64_t slice_size, uint16_t slices) {
        const int64_t rows =
            std::clamp<int64_t>(slice_size / 2 / columns / 2 * 2, Fewest_Guessed_Rows, Most_Guessed_Rows);
        return Image_Size(Saturate<uint16_t>(columns), static_cast<uint16_t>(rows), slices, true);
    }

    void Apply(Image_Header& ima) const {
        ima.x = columns_;
        ima.y = rows_;
        ima.z = slices_;
        if (is_guessed_) ima.image_flags |= Image_Flag::Size_Guessed;
    }

private:
    Image_Size(uint16_t columns, uint16_t rows, uint16_t slices, bool is_guessed)
        : columns_(columns), rows_(rows), slices_(slices), is_guessed_(is_guessed) {}

    uint16_t columns_;
    uint16_t rows_;
    uint16_t slices_;
    bool is_guessed_;
};

/// Makes the records of one file. The tags describe the next image, and an image tag or an unclaimed image block makes
/// a record of it; the image after that starts from the first record again, so later tags belong to later images alone.
class Record_Maker {
public:
    Record_Maker(Window_Handle context, const VF_Scan_State& scan, Image_Header first, Header_List& records,
                 Read_Budget& budget)
        : context_(context), scan_(scan), next_(std::move(first)), records_(records), budget_(budget) {}

    [[nodiscard]] bool Take_Tags(const VF_Header& header) {
        return VF_Apply_Tags(context_, scan_.file, header, state_, next_);
    }

    /// A top-level block starts without directions, and with its pixels in the file itself.
    void Start_Top_Level() {
        companion_.reset();
        state_.Forget_Directions();
    }

    /// For the trace: the matrix tags met since the last call.
    int Take_Matrix_Tag_Count() { return std::exchange(state_.matrix_tags, 0); }

    void Toshiba_VF_Add_Image(int32_t offset, int32_t size);
    void Toshiba_VF_Add_Image_Block(int64_t start, int64_t size);

    /// A copy of a record failed, and no more can be made.
    bool Has_Failed() const { return has_failed_; }

    /// Those kept and those past the room, which are only counted.
    int64_t File_Images() const { return images_kept_ + images_counted_; }

private:
    struct Data_File {
        std::string path;
        int64_t size;  ///< negative when the file is missing
    };

    void Open_Companion();
    Data_File Own_File() const { return {next_.input, scan_.file.size()}; }
    void Add_Record(const Image_Size& size, const Data_File& file, int64_t offset, int64_t bytes);

    Window_Handle context_;
    const VF_Scan_State& scan_;
    VF_Analysis_State state_;
    Image_Header next_;  ///< takes the tags until an image completes it
    Header_List& records_;
    Read_Budget& budget_;
    std::optional<Data_File> companion_;  ///< holds the pixels until the end of the top-level block
    bool has_single_image_ = false;
    bool has_failed_ = false;
    int64_t images_kept_ = 0;
    int64_t images_counted_ = 0;
};

void Record_Maker::Open_Companion() {
    const std::string wanted = String_Format("%s.%d", next_.input.c_str(), state_.companion_number);
    const std::string path = File_Find(wanted).value_or(wanted);
    const auto file = Input::Try_Open(context_, path);
    if (!file) Error_Fct(context_, Warning_Level, WARNING_HEADING " Unable to open: " MARK_BLUE "%s", path.c_str());
    companion_ = Data_File{path, file ? file->Size() : -1};
}

/// Completes the next record, adds it, and starts the one after it as a copy of the first.
void Record_Maker::Add_Record(const Image_Size& size, const Data_File& file, int64_t offset, int64_t bytes) {
    if (!budget_.Spend_Pixels(file.path, bytes, file.size)) return;
    size.Apply(next_);
    next_.file_data = file.path;
    next_.ima_offset = static_cast<int32_t>(offset);
    next_.g1.series_num = Saturate<int32_t>(state_.series_counter);
    next_.g1.image_num = Saturate<int32_t>(state_.image_counter++);
    next_.g4.table_position = state_.distance;
    if (state_.series_time != 0) Set_Instant(next_.g1.image_date, next_.g1.image_time, state_.series_time);

    const bool is_single = next_.ima_offset_vect.empty();
    has_single_image_ |= is_single;
    Dump_Heading(context_, "----- ----- Toshiba VF Header ----- -----");
    Error_Fct(context_, Header_Dump_Level, "    x:      %d", next_.x);
    Error_Fct(context_, Header_Dump_Level, "    y:      %d", next_.y);
    Error_Fct(context_, Header_Dump_Level, "    nb ima: %zu", records_.size() + 1);
    Error_Fct(context_, Level::Trace_2,
              "        " MARK_WHITE " Add image: " MARK_BLACK "series:%d%s start:%08x size:%08x (%d x %d)",
              next_.g1.series_num,
              is_single ? String_Format(" ima:%d", Saturate<int32_t>(state_.image_counter)).c_str() : "",
              next_.ima_offset, static_cast<unsigned>(bytes), next_.x, next_.y);

    const int64_t images = Image_Frame_Count(next_);
    const bool is_kept = images_kept_ < Load_Scope::Room();
    (is_kept ? images_kept_ : images_counted_) += images;
    if (is_kept) records_.push_back(std::move(next_));
    if (!records_.empty()) {
        // Past the room, the next record joins no list, and is bound by none.
        std::optional<Image_Header> after;
        if (std::ssize(records_) < Load_Scope::Room()) {
            after = Pelm_Image_Header_Next_Copy(context_, records_);
        } else if (Image_Header copy; Pelm_Image_Copy_Header(context_, copy, records_.front())) {
            after = std::move(copy);
        }
        has_failed_ = !after;
        if (has_failed_) return;
        next_ = std::move(*after);
    }
    next_.z = 1;
    next_.ima_offset_vect.clear();
}

void Record_Maker::Toshiba_VF_Add_Image(int32_t offset, int32_t size) {
    if (!scan_.image_blocks && offset == Companion_Pixels_At) Open_Companion();
    const Data_File file = companion_.value_or(Own_File());
    if (file.size < 0) return;
    if (offset < 0 || size < 0 || int64_t{offset} + size > file.size) {
        Report_Warning(context_, "An image of %d bytes at %d lies outside " MARK_BLUE "%s", size, offset,
                       file.path.c_str());
        return;
    }

    const auto image_size = Image_Size::Of_Matrix(context_, state_, offset, size, next_);
    if (!image_size) return;
    Describe_Image(state_, next_);
    Add_Record(*image_size, file, offset, size);
}

void Record_Maker::Toshiba_VF_Add_Image_Block(int64_t start, int64_t size) {
    const bool is_stack =
        !has_single_image_ && state_.slice_count != 0 && size / 2 / state_.slice_count >= Smallest_Slice;
    const uint16_t slices = is_stack ? state_.slice_count : 1;
    const int64_t slice_size = size / slices;
    const int columns =
        Toshiba_VF_Guess_Row_Length(context_, scan_.file.sub(start + slices / 2 * slice_size, slice_size));
    if (columns == 0) return;

    for (int slice = 0; is_stack && slice < slices; ++slice) {
        next_.ima_offset_vect.push_back(static_cast<int32_t>(start + slice * slice_size));
    }
    Add_Record(Image_Size::Guessed(columns, slice_size, slices), Own_File(), start, size);
}

// ---- The walk over the links ----

/// Follows the links of the blocks, depth first, and hands each image tag to the records. A chain of links can be as
/// long as the file, too long to recurse, so the blocks whose links are being followed are a stack.
class Link_Walk {
public:
    Link_Walk(Window_Handle context, VF_Scan_State& scan, Record_Maker& records, Read_Budget& budget)
        : context_(context), scan_(scan), records_(records), budget_(budget) {}

    void Analyse_Top_Level(VF_Block& block);

    /// Whether the read has to stop.
    bool Has_Stopped() const { return budget_.Is_Spent() || records_.Has_Failed(); }

private:
    /// A list of links that is being followed.
    struct Link_List {
        VF_Tag tag;
        int64_t at = 0;
        int misses = 0;
        int32_t last_found = 0;
    };

    /// A block whose links are being followed.
    struct Open_Block {
        Bytes tags;
        int64_t at = 0;
        std::optional<Link_List> list{};
    };

    bool Step_3_Analyse_VF(VF_Block& block);
    bool Enter(VF_Block& block);
    void Follow_Tag(const VF_Tag& tag);
    void Follow_List();

    std::string Prefix(size_t depth) const;
    void Trace_Banner(const VF_Block& block, uint8_t type);
    void Trace_Skipped(const Link_List& list, int32_t target) const;

    Window_Handle context_;
    VF_Scan_State& scan_;
    Record_Maker& records_;
    Read_Budget& budget_;
    std::vector<Open_Block> open_;
};

std::string Link_Walk::Prefix(size_t depth) const {
    return std::string(Trace_Level > 0 ? std::min<size_t>(4 * depth, 1023) : 0, ' ');
}

void Link_Walk::Trace_Banner(const VF_Block& block, uint8_t type) {
    const bool is_top_level = type != VF_Linked_Only;
    const std::string prefix = Prefix(open_.size() + 1);
    const auto trace_stars = [&] {
        for (int line = is_top_level ? 3 : 1; line > 0; --line) {
            Error_Fct(context_, Level::Trace_2,
                      "%s**********************************************************************", prefix.c_str());
        }
    };
    trace_stars();
    Error_Fct(context_, Level::Trace_2, "%s**************************** VF%02X ************[%08X]**************",
              prefix.c_str(), type, static_cast<unsigned>(block.offset));
    trace_stars();
    if (is_top_level) Error_Fct(context_, Level::Trace_2, "old count = %d", records_.Take_Matrix_Tag_Count());
    Stool_VF(context_, scan_.file, block, prefix.c_str(), Level::Trace_2);
}

void Link_Walk::Trace_Skipped(const Link_List& list, int32_t target) const {
    if (!Message_Wanted(Level::Trace_2)) return;
    Error_Fct(context_, Level::Trace_2, MARK_YELLOW "==> Skipping %d Blocks [%08X] to [%08X]", list.misses,
              list.last_found, target);
    for (const VF_Block& block : scan_.blocks) {
        if (block.offset >= target) break;
        if (block.kind != VF_Block::Kind::VF || block.used) continue;
        Error_Fct(context_, Level::Trace_2, MARK_YELLOW "==> Block [%08x]", static_cast<unsigned>(block.offset));
    }
}

/// Applies the block's tags and opens it for its links to be followed.
bool Link_Walk::Enter(VF_Block& block) {
    if (std::exchange(block.used, true)) {
        Error_Fct(context_, Level::Trace_2,
                  MARK_BOLD MARK_RED "ERROR" MARK_BLACK " In Step_3_Analyse_VF(), block already used!");
        return false;
    }
    const auto header = VF_Header_At(scan_.file, block.offset);
    if (!header || !budget_.Spend_Tables(header->values.size() + header->tags.size(), scan_.file.size())) return false;

    Trace_Banner(block, header->type);
    if (!records_.Take_Tags(*header)) return false;
    open_.push_back({header->tags});
    return true;
}

void Link_Walk::Follow_Tag(const VF_Tag& tag) {
    if (tag.empty()) return;
    const std::string prefix = Prefix(open_.size());
    if (tag.type() == VF_Type::Image_Link && tag.identifier == Icon_Tag) {
        Error_Fct(context_, Level::Trace_2, "%s" MARK_RED "Icon: %08x bytes at [%08x]", prefix.c_str(), tag.size,
                  tag.value);
    } else if (tag.type() == VF_Type::Image_Link && tag.identifier == Image_Tag) {
        if (VF_Block* block = Toshiba_VF_Locate_Block(context_, scan_, tag.value)) block->used = true;
        Error_Fct(context_, Level::Trace_2, "%s" MARK_RED "Image: %08x bytes at [%08x]", prefix.c_str(), tag.size,
                  tag.value);
        records_.Toshiba_VF_Add_Image(tag.value, tag.size);
    } else if (tag.type() == VF_Type::Block_Link && scan_.file.has(tag.value, 0)) {
        if (tag.size != Link_Size) {
            Error_Fct(context_, Level::Trace_2, "%s" MARK_YELLOW "---- start ---- 00 to %02X ---------", prefix.c_str(),
                      tag.size);
            open_.back().list = Link_List{tag};
        } else if (VF_Block* block = Toshiba_VF_Locate_Block(context_, scan_, tag.value)) {
            Enter(*block);
        }
    }
}

/// Takes the next link of the innermost block's list, or closes the list.
void Link_Walk::Follow_List() {
    Link_List& list = *open_.back().list;
    const std::string prefix = Prefix(open_.size());
    const int64_t at = std::exchange(list.at, list.at + Link_Size);
    if (list.at > list.tag.size || !scan_.file.has(list.tag.value + at, Link_Size) ||
        !budget_.Spend_Tables(Link_Size, scan_.file.size())) {
        Error_Fct(context_, Level::Trace_2, "%s" MARK_YELLOW "---- stop ---- 00 to %02X ---------", prefix.c_str(),
                  list.tag.size);
        open_.back().list.reset();
        return;
    }

    const int32_t target = scan_.file.i32(list.tag.value + at);
    Error_Fct(context_, Level::Trace_2, "%s" MARK_GREEN "next: [%08X + %04X] -> [%08x]", prefix.c_str(), list.tag.value,
              static_cast<unsigned>(at), target);
    VF_Block* block = Toshiba_VF_Locate_Block(context_, scan_, target);
    if (!block) {
        ++list.misses;
        return;
    }
    if (list.misses != 0 && list.last_found != 0) {
        Trace_Skipped(list, target);
        list.misses = 0;
    }
    list.last_found = target;
    Enter(*block);
}

/// A block and, depth first, all that it links. Only a failure of the block itself counts.
bool Link_Walk::Step_3_Analyse_VF(VF_Block& block) {
    if (!Enter(block)) return false;
    while (!open_.empty() && !Has_Stopped()) {
        Open_Block& current = open_.back();
        if (current.list) {
            Follow_List();
        } else if (current.at < current.tags.size()) {
            Follow_Tag(VF_Tag_At(current.tags, std::exchange(current.at, current.at + VF_Entry_Size)));
        } else {
            open_.pop_back();
        }
    }
    return true;
}

void Link_Walk::Analyse_Top_Level(VF_Block& block) {
    const auto trace_rules = [&] {
        for (int line = 0; line < 3; ++line) {
            Error_Fct(context_, Level::Trace_2,
                      MARK_RED " ====================================================================");
        }
    };
    Error_Fct(context_, Level::Trace_2, MARK_BLUE " VF [%08X]", static_cast<unsigned>(block.offset));
    records_.Start_Top_Level();
    trace_rules();
    if (!Step_3_Analyse_VF(block)) Error_Fct(context_, Level::Warning, WARNING_HEADING " Problems with this file!");
    trace_rules();
    Error_Fct(context_, Level::Trace_2, "%s", "");
}

// ---- The analysis ----

/// Image blocks that no tag claimed are offered as images of a guessed size when the pixels are in this file.
void Offer_Unclaimed(Window_Handle context, const VF_Scan_State& scan, const VF_Block& block, Record_Maker& records) {
    const bool is_image = block.kind == VF_Block::Kind::Image;
    if (!is_image && block.kind != VF_Block::Kind::VF) return;
    if (is_image && scan.image_blocks) records.Toshiba_VF_Add_Image_Block(block.offset, block.size);
    Error_Fct(context, Level::Trace_1, WARNING_HEADING " Unused [%08X] (mode:" MARK_RED "%s" MARK_BLACK ") size:%08x",
              static_cast<unsigned>(block.offset), is_image ? "IM" : "VF", static_cast<unsigned>(block.size));
}

/// Makes the records of one file: from every top-level block and what it links, then from the unclaimed blocks.
[[nodiscard]] bool Analyse(Window_Handle context, VF_Scan_State scan, Image_Header first, Header_List& records) {
    VF_Trace_Step(context, "Step 3: Analyse");
    Read_Budget budget(context);
    Record_Maker maker(context, scan, std::move(first), records, budget);
    Link_Walk walk(context, scan, maker, budget);
    for (VF_Block& block : scan.blocks) {
        if (block.kind != VF_Block::Kind::VF || block.used) continue;
        if (VF_Header_At(scan.file, block.offset).value().type != VF_Linked_Only) walk.Analyse_Top_Level(block);
        if (walk.Has_Stopped()) return false;
    }
    for (const VF_Block& block : scan.blocks) {
        if (!block.used) Offer_Unclaimed(context, scan, block, maker);
        if (walk.Has_Stopped()) return false;
    }
    static_cast<void>(Images_That_Fit(context, maker.File_Images()));
    return !records.empty() || Report_Error(context, "The file holds no image");
}

// ---- The file ----

/// What to add to the series numbers; nothing for a pixel file, "R12345.1", whose images belong to "R12345".
std::optional<int32_t> Series_Offset(Window_Handle context, const Image_Header& ima) {
    constexpr size_t Shortest_Stem = 4;
    constexpr int32_t First_Series_Number = 100;
    const std::string& name = ima.name;
    if (!name.starts_with('R') || name.size() <= Shortest_Stem) return 0;

    const size_t period = name.rfind('.');
    const bool has_period = period != std::string::npos && period >= Shortest_Stem;
    const int32_t number = To_Int(name.substr(has_period ? period + 1 : Shortest_Stem));
    if (number == 0 || number >= First_Series_Number) return number;

    const std::string main_file = name.substr(0, has_period ? period : Shortest_Stem - 1);
    if (File_Find(ima.path + main_file)) {
        Error_Fct(context, Warning_Level, WARNING_HEADING " Multi-part file format!");
        Error_Fct(context, Warning_Level, "    " MARK_BOLD " This file (" MARK_BLUE "%s" MARK_BLACK "), shoul already",
                  name.c_str());
        Error_Fct(context, Warning_Level, "    " MARK_BOLD " be included in file: " MARK_BLUE "%s", main_file.c_str());
    } else {
        Report_Error(context,
                     "By its name this is pixel file %d of " MARK_BLUE "%s" MARK_BLACK
                     ", which is missing; if it is not, rename it",
                     number, main_file.c_str());
    }
    return std::nullopt;
}

bool Read_Byte_Order(Window_Handle context, Input& input, Image_Header& ima) {
    const auto magic = input.Read(Magic_Size);
    if (!magic) return false;
    if (!magic->matches(0, "VF") && !magic->matches(0, "FV")) {
        Report_Warning(context, "first 2 bytes should be \"VF\" or \"FV\"");
        return false;
    }
    ima.g2.pix_swap = magic->matches(0, "VF") ? Byte_Order::Big : Byte_Order::Little;
    // The signature states the byte order, of the pixels too.
    ima.image_flags |= Image_Flag::Stated_Order;
    return true;
}

bool Read_Databases(Window_Handle context, Image_Header& ima) {
    struct Database {
        const char* name;
        bool (*read)(Window_Handle, Input&, Image_Header&);  ///< null when the layout is not known
    };
    constexpr Database Databases[] = {{"../patient_database", Toshiba_VF_Read_db_A}, {"../patientDatabase", nullptr}};

    for (const Database& database : Databases) {
        const auto path = File_Find(ima.path + database.name);
        if (!path) continue;
        Dump_Heading(context, "----- ----- Flexart \"patient database\" Header ----- -----");
        auto input = Image_File_Open(context, *path);
        if (!input) return false;
        if (database.read) database.read(context, *input, ima);  // the images are worth showing without a patient
    }
    return true;
}

bool Holds_Images(Window_Handle context, const Bytes& file) {
    constexpr int Tags_At = 10;
    constexpr int Tags_End_At = 12;
    if (file.u16(Tags_At) < file.u16(Tags_End_At)) Error_Fct(context, Level::Trace_2, "Not an image: *** Dir file ***");
    if (file.i32(Raw_Data_Mark_At) != Raw_Data_Mark) return true;
    Error_Fct(context, Warning_Level, WARNING_HEADING " Not an image: *** Raw Data *** ");
    return false;
}

/// The blocks of links, tags and allocations: the file is read whole, and images lie between them.
std::shared_ptr<const Byte_Ranges> Header_Structures(const VF_Scan_State& scan) {
    Byte_Ranges structures;
    for (const VF_Block& block : scan.blocks) {
        using enum VF_Block::Kind;
        if (block.kind == VF || block.kind == Allocation) structures.Add(block.offset, block.offset + block.size);
    }
    return std::make_shared<const Byte_Ranges>(std::move(structures));
}

VF_Scan_State Scan_Blocks(Window_Handle context, const Bytes& file) {
    VF_Trace_Step(context, "Step 1: Analyse");
    VF_Scan_State scan = Toshiba_VF_Tag_Blocks(context, file);
    VF_Trace_Step(context, "Step 1: Stool");
    Error_Fct(context, Level::Trace_2, "We read %zu blocks", scan.blocks.size());
    Toshiba_VF_Dump_Blocks(context, scan, "", Level::Trace_2);
    VF_Trace_Step(context, "Step 2: Analyse");
    Error_Fct(context, Level::Trace_2, "We read %zu blocks", scan.blocks.size());
    return scan;
}

}  // namespace

bool Toshiba_VF_Read_Header(Window_Handle context, Header_List& list) {
    Trace_Entry(context, Level::Trace_3);
    Image_Header first = list.front();
    first.image_flags |= Image_Flag::Mirror_Columns | Image_Flag::Mirror_Rows | Position_Is_Centre;
    first.modality = Modality::MR;
    first.scan_type = Scan_Type::Axial;
    first.g2.pix_size = 16;
    first.g2.pix_signed = true;

    if (!Require_File_Input(context, first)) return false;
    const auto series_offset = Series_Offset(context, first);
    auto input = series_offset ? Image_Open(context, first) : std::nullopt;
    if (!input || !Read_Byte_Order(context, *input, first) || !Read_Databases(context, first)) return false;

    const Unmeasured_Reads whole_file(*input);
    const auto file = input->Read_At(0, input->Size(), first.g2.pix_swap);
    if (!file || !input->Require(Raw_Data_Mark_At, sizeof Raw_Data_Mark) || !Holds_Images(context, *file)) return false;
    Set_If_Empty(first.g4.manufacturer, "Toshiba");
    Set_If_Empty(first.g4.model, "Art Series");

    Header_List records;
    VF_Scan_State scan = Scan_Blocks(context, *file);
    const auto structures = Header_Structures(scan);
    if (!Analyse(context, std::move(scan), std::move(first), records)) return false;
    for (Image_Header& ima : records) {
        ima.header_bytes = structures;
        ima.g1.series_num = Saturate<int32_t>(int64_t{ima.g1.series_num} + *series_offset);
    }
    list = std::move(records);
    return true;
}

namespace {

using enum Format_Code;

void Notice_VF(Window_Handle context) { Warn_In_Development(context, "Thosiba \"VF\""); }

constexpr Format_Row Toshiba_VF_Rows[] = {
    {Toshiba_VF, Toshiba_VF_Read_Header},
};

constexpr Signature Toshiba_VF_Signatures[] = {
    {.head = Head::Short, .format = Toshiba_VF, .at = 0, .text = "VF", .notice = Notice_VF},
    {.head = Head::Short, .format = Toshiba_VF, .at = 0, .text = "FV", .notice = Notice_VF},
};

}  // namespace

constexpr Format_Entry Toshiba_VF_Format = {Toshiba_VF_Rows, Toshiba_VF_Signatures};

}  // namespace pelm
