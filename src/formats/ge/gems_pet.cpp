#include "formats/ge/gems_pet.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "formats/common/dump.h"
#include "formats/common/text_header.h"
#include "formats/ge/gems_pet_groups.h"
#include "foundation/numbers.h"
#include "foundation/read_watch.h"
#include "foundation/strings.h"
#include "image/header_copy.h"

namespace pelm {
namespace {

constexpr int Free_Text_Lines = 8;

using Tokens = std::vector<std::string_view>;

/// A group's name, then those of its fields.
using GEMS_PET_Group = Tokens;

/// A deque, so that a frame's images stay where they are while more frames come.
using Frames = std::deque<GEMS_PET_Frame>;

Tokens GE_GEMS_PET_Tokenize(std::string_view line) {
    Tokens tokens = Split(line, '|');
    if (tokens.back().empty()) tokens.pop_back();
    return tokens;
}

/// Values beyond those that the group declares are left out.
std::vector<GEMS_PET_Field> Named_Values(const GEMS_PET_Group& group, const Tokens& line) {
    std::vector<GEMS_PET_Field> fields;
    for (size_t i = 1; i < std::min(group.size(), line.size()); ++i) {
        if (!group[i].empty()) fields.push_back({group[i], line[i]});
    }
    return fields;
}

/// A file has hundreds of frame and image lines, so all but the first of each go only to the trace.
void GE_GEMS_PET_Group_Dump(std::string_view group, GEMS_PET_Fields fields, bool is_repeat = false) {
    constexpr Dump_Style Style{.label_width = 20, .before_value = " = " MARK_BLUE};
    constexpr size_t Longest_Label = 255;  // a name is declared once, but listed for every line

    const Lowered_Dump lowered(is_repeat ? 1 : 0);
    if (!Dump_Wanted()) return;
    Dump_Heading(Main_Window, "---- ---- Group: " + std::string(group) + " ---- ----");
    for (const auto& [name, value] : fields) {
        Dump_Value(Main_Window, Style, name.substr(0, Longest_Label), "%s", std::string(value).c_str());
    }
}

constexpr Keyword<Image_Header&, GEMS_PET_Fields> Shared_Groups[] = {
    {"patient", GE_GEMS_PET_Group_Patient},
    {"exam", GE_GEMS_PET_Group_Exam},
    {"scan", GE_GEMS_PET_Group_Scan},
    {"imageset", GE_GEMS_PET_Group_Imageset},
};

/// One pass over the file. What all images share goes into the first record, the rest into the frames.
class Parser {
public:
    Parser(Window_Handle context, std::string_view text, Image_Header& first)
        : context_(context), text_(text), first_(first) {}

    std::optional<Frames> Run() {
        Dump_Heading(context_, "---- ---- Ge GEMS PET ---- ----");
        for (int i = 0; i < Free_Text_Lines && !At_End(); ++i) Next_Line(Header_Dump_Level);
        if (!Read_Dictionary() || !Read_Data()) return std::nullopt;
        Error_Fct(context_, Level::Trace_1, "read %d images in %zu frames", images_placed_, frames_.size());
        return std::move(frames_);
    }

    /// The lines that were read: the file is text between binary blocks, so this is the header's extent.
    const Byte_Ranges& lines() const { return lines_; }

private:
    bool At_End() const { return position_ >= text_.size(); }

    std::string_view Next_Line(Level echo) {
        std::string_view line = text_.substr(position_, text_.find('\n', position_) - position_);
        const size_t start = position_;
        position_ = std::min(position_ + line.size() + 1, text_.size());
        lines_.Add(static_cast<int64_t>(start), static_cast<int64_t>(position_));
        line = line.substr(0, line.find('\0'));
        if (Message_Wanted(echo)) Error_Fct(context_, echo, "-> %s", std::string(line).c_str());
        return line;
    }

    /// None for an empty line.
    Tokens Next_Tokens() {
        Tokens tokens = GE_GEMS_PET_Tokenize(Next_Line(Level::Trace_4));
        for (size_t i = 0; i < tokens.size() && Message_Wanted(Level::Trace_4); ++i) {
            Error_Fct(context_, Level::Trace_4, "=> [%zu] %s", i, std::string(tokens[i]).c_str());
        }
        return tokens;
    }

    bool Read_Dictionary() {
        while (!At_End()) {
            const GEMS_PET_Group group = Next_Tokens();
            if (group.empty()) break;
            if (!dictionary_.emplace(group[0], group).second) return Report_Error(context_, "reading dictionary");
            Error_Fct(context_, Level::Trace_2, "New group: %s", std::string(group[0]).c_str());
        }
        return true;
    }

    bool Read_Data() {
        while (!At_End()) {
            const Tokens line = Next_Tokens();
            if (line.empty()) continue;
            const std::string_view word = line[0];
            const bool stands_alone = line.size() == 1;
            if (stands_alone && (word.empty() || !Is_Letter(word[0]))) {
                block_size_ = To_Int(word);
                if (block_size_ < 0) {
                    return Report_Error(context_, "Invalid block length (" MARK_BLUE "%d" MARK_BLACK ")", block_size_);
                }
            } else if (stands_alone && word.starts_with("blob")) {
                blob_number_ = GE_GEMS_PET_Blob_Number(word);
            } else if (stands_alone && word == "binary") {
                Pass_Binary_Block();
            } else if (const auto group = dictionary_.find(word); group != dictionary_.end()) {
                Read_Group(std::string(word), Named_Values(group->second, line));
            }
        }
        return true;
    }

    void Pass_Binary_Block() {
        const size_t end = std::min(position_ + block_size_, text_.size());
        if (last_image_ && last_image_->blob_number == blob_number_) {
            last_image_->data_offset = static_cast<int32_t>(position_);
            last_image_->data_end = static_cast<int32_t>(end);
        }
        position_ = end + 1;  // a separator follows
    }

    void Read_Group(const std::string& name, GEMS_PET_Fields fields) {
        Error_Fct(context_, Level::Trace_2, "data for group: %s", name.c_str());
        if (name == "imageset" || name == "image") {
            Error_Fct(context_, Level::Trace_1, "---------------imageset ---------------");
        }
        last_image_ = nullptr;
        if (const auto* shared = Find_Keyword(Shared_Groups, name)) {
            GE_GEMS_PET_Group_Dump(name, fields);
            shared->apply(first_, fields);
        } else if (name == "frame") {
            GE_GEMS_PET_Group_Dump(name, fields, !frames_.empty());
            frames_.push_back(GE_GEMS_PET_Group_Frame(fields));
            frame_by_id_.emplace(frames_.back().frame_id, frames_.size() - 1);
        } else if (name == "image") {
            GE_GEMS_PET_Group_Dump(name, fields, images_placed_ > 0);
            Place(GE_GEMS_PET_Group_Image(fields));
        } else if (name == "roi") {
            Error_Fct(context_, Level::Trace_1, "--------------- roi ---------------");
            GE_GEMS_PET_Group_Dump(name, fields);
        } else {
            Report_Error(context_, "Unnown group! (=%s)", name.c_str());
            GE_GEMS_PET_Group_Dump(name, fields);
        }
    }

    void Place(GEMS_PET_Image image) {
        const auto found = frame_by_id_.find(image.frame_id);
        if (found == frame_by_id_.end()) {
            Report_Error(context_, "Unable to locate frame/image relationship!");
            return;
        }
        const size_t frame_number = found->second + 1;
        if (image.slice_number <= 0) {
            Report_Error(context_, "Invalid slice number (" MARK_BLUE "%d" MARK_BLACK ") in frame %zu!",
                         image.slice_number, frame_number);
            return;
        }
        GEMS_PET_Frame& frame = frames_[found->second];
        if (image.slice_number > frame.slice_count) {
            Report_Warning(context_, "To many images in frame %zu!", frame_number);
            frame.slice_count = image.slice_number;
        }
        Error_Fct(context_, Level::Trace_2, "image[%d], index=%d blob=%d", images_placed_, image.index,
                  image.blob_number);
        ++images_placed_;
        frame.last_index = image.index;
        last_image_ = &frame.slots[image.slice_number - 1];
        *last_image_ = std::move(image);
    }

    Window_Handle context_;
    std::string_view text_;
    size_t position_ = 0;
    Image_Header& first_;

    std::map<std::string_view, GEMS_PET_Group> dictionary_;
    Frames frames_;
    std::map<std::string, size_t> frame_by_id_;  ///< the first frame of each identifier
    int images_placed_ = 0;

    GEMS_PET_Image* last_image_ = nullptr;  ///< set while the last group line is that of a placed image
    Byte_Ranges lines_;
    int32_t block_size_ = 0;
    int32_t blob_number_ = 0;
};

void Trace_Frame(Window_Handle context, const GEMS_PET_Frame& frame, size_t index) {
    if (!Message_Wanted(Level::Trace_1)) return;
    Error_Fct(context, Level::Trace_1, "frame[%zu] (%d) -> %d images", index, frame.last_index, frame.slice_count);

    int32_t next = 0;
    const auto trace_empty_slots_before = [&](int32_t end) {
        constexpr int32_t Most_Listed = 256;  // the slice count may claim billions
        for (; next < std::min(end, Most_Listed); ++next) {
            if (!frame.slots.contains(next)) Error_Fct(context, Level::Trace_1, "    ima[%d] -> empty", next);
        }
    };
    for (const auto& [slot, image] : frame.slots) {
        trace_empty_slots_before(slot);
        Error_Fct(context, Level::Trace_1,
                  "    ima[%d] -> z:%8.2f (offset:%8d)  min/max: %g %g scale: %g duration:%8.2f tot count:%d", slot,
                  image.position.z, image.data_offset, image.minimum, image.maximum, image.scale_factor, image.duration,
                  image.total_counts);
    }
    trace_empty_slots_before(frame.slice_count);
}

/// Drops the images that have no pixels, and warns when those that are left differ in size.
void Check_Frame(Window_Handle context, GEMS_PET_Frame& frame, size_t index) {
    Trace_Frame(context, frame, index);
    std::erase_if(frame.slots, [&](const auto& slot) {
        if (slot.second.data_offset != 0) return false;
        Report_Error(context, "No pixel data for slice %d of frame %zu!", slot.second.slice_number, index + 1);
        return true;
    });

    const bool is_mixed = std::ranges::any_of(frame.slots, [&](const auto& slot) {
        const GEMS_PET_Image& first = frame.slots.begin()->second;
        const GEMS_PET_Image& image = slot.second;
        return image.width != first.width || image.height != first.height || image.depth != first.depth;
    });
    if (is_mixed) Report_Warning(context, "Mismatch images in frame %zu!", index + 1);
}

void Set_Frame_Fields(Image_Header& ima, const GEMS_PET_Frame& frame, size_t index) {
    ima.g1.acquisition_date = frame.date;
    ima.g1.acquisition_time = frame.time;
    ima.g1.series_num = Saturate<int32_t>(ima.g1.series_num + static_cast<int64_t>(index));
    ima.g1.acquisition_num = Saturate<int32_t>(index + 1);
    ima.g4.table_height = frame.table_height;
    ima.g4.nm.write().slices_in_frame = frame.slice_count;
    ima.g4.nm.write().slice_count = Saturate<uint16_t>(frame.slots.size());
}

bool Set_Image_Fields(Window_Handle context, Image_Header& ima, const GEMS_PET_Image& image) {
    ima.g1.image_date = image.date;
    ima.g1.image_time = image.time;
    ima.g1.image_num = image.slice_number;
    ima.g1.voxel_size.z = image.thickness;
    ima.g1.spacing.x = image.pixel_width;
    ima.g1.spacing.y = image.pixel_height;
    ima.g1.position = image.position;
    ima.g4.scan_time = image.duration;
    ima.g4.nm.write().counts_accumulated = image.total_counts;

    ima.g2.pix_store = Saturate<uint16_t>(image.depth);
    ima.g2.image_min_stored = Saturate<int32_t>(image.minimum);
    ima.g2.image_max_stored = Saturate<int32_t>(image.maximum);
    ima.g2.storage_kind = static_cast<Storage_Kind>(static_cast<uint8_t>(image.compression));
    ima.g2.slope = image.scale_factor;
    ima.g2.intercept = 0;

    ima.ima_offset = image.data_offset;
    ima.file_size = image.data_end;  // or a block that is too short would be filled up with the text after it
    return Image_Set_Size(context, ima, image.width, image.height, 1);
}

bool GE_GEMS_PET_Read_Header_2(Window_Handle context, std::string_view text, Header_List& list) {
    Parser parser(context, text, list.front());
    auto frames = parser.Run();
    if (!frames) return false;

    int64_t count = 0;
    for (size_t index = 0; index < frames->size(); ++index) {
        Check_Frame(context, (*frames)[index], index);
        count += std::ssize((*frames)[index].slots);
    }
    if (count == 0) return Report_Error(context, "The file holds no image");

    Image_Header& first = list.front();
    first.g4.nm.write().image_type_3 = "WHOLE BODY";
    first.g4.nm.write().detector_count = first.g1.acquisitions_in_study = Saturate<uint16_t>(frames->size());
    first.g1.images_in_acquisition = Saturate<uint16_t>(count);
    // The list holds the images that there is room for, the first ones.
    if (!Pelm_Image_Header_Adjust_NbSlices(list, count)) return false;

    const auto lines = std::make_shared<const Byte_Ranges>(parser.lines());
    auto record = list.begin();
    for (size_t index = 0; index < frames->size(); ++index) {
        for (const auto& [slot, image] : (*frames)[index].slots) {
            if (record == list.end()) return true;
            Set_Frame_Fields(*record, (*frames)[index], index);
            record->header_bytes = lines;
            if (!Set_Image_Fields(context, *record++, image)) return false;
        }
    }
    return true;
}

}  // namespace

bool GE_GEMS_PET_Read_Header(Window_Handle context, Header_List& list) {
    Trace_Entry(context, Level::Trace_3);
    Image_Header& first = list.front();
    first.image_flags |= Image_Flag::SLICE_ORG_BOT;
    first.modality = Modality::PT;
    first.z = first.t = 1;
    first.g2.pix_signed = true;
    first.g2.pix_swap = Byte_Order::Big;

    auto input = Image_Open(context, first);
    if (!input) return false;
    const Unmeasured_Reads whole_file(*input);
    const auto content = input->Read_Rest();
    return content && GE_GEMS_PET_Read_Header_2(context, content->chars(), list);
}

namespace {

using enum Format_Code;

constexpr Format_Row GE_GEMS_PET_Rows[] = {
    {GE_GEMS_PET, GE_GEMS_PET_Read_Header},
};

constexpr Signature GE_GEMS_PET_Signatures[] = {
    {Head::Short, GE_GEMS_PET, 0, "GEMS PET"},
};

}  // namespace

constexpr Format_Entry GE_GEMS_PET_Format = {GE_GEMS_PET_Rows, GE_GEMS_PET_Signatures};

}  // namespace pelm
