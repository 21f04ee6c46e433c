#include "dicom_reader/functional_groups.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

#include "dicom_reader/fields.h"
#include "dicom_reader/pixel_data.h"
#include "dicom_reader/value.h"
#include "foundation/parallel.h"
#include "image/header_copy.h"
#include "image/orientation.h"

namespace pelm {
namespace {

constexpr DICOM_Tag Shared_Groups_Tag = 0x52009229;
constexpr DICOM_Tag Frame_Increment_Pointer_Tag = 0x00280009;
constexpr DICOM_Tag Frame_Time_Vector_Tag = 0x00181065;
constexpr DICOM_Tag Grid_Frame_Offset_Vector_Tag = 0x3004000C;
constexpr DICOM_Tag Image_Position_Tag = 0x00200032;
constexpr DICOM_Tag Plane_Position_Tags[] = {0x00209113, 0x0020930E};  // in the patient, in a volume

/// What a frame increment pointer may name that makes the frames time points rather than slices.
constexpr DICOM_Tag Time_Tags[] = {
    0x00181060,  // trigger time
    0x00181063,  // frame time
    Frame_Time_Vector_Tag,
    0x00181242,  // actual frame duration
    0x00540060,  // R-R interval vector
    0x00540070,  // time slot vector
    0x00540100,  // time slice vector
};

enum class Role {
    Place,    ///< a record can hold it for each of its frames
    Label,    ///< differs from frame to frame by its nature
    Setting,  ///< a record holds it once
};

struct Functional_Group {
    DICOM_Tag tag;
    Role role;
};

constexpr Functional_Group Groups[] = {
    {0x00189112, Role::Setting},  // MR timing
    {0x00189114, Role::Setting},  // MR echo
    {0x00189119, Role::Setting},  // MR averages
    {0x00189226, Role::Setting},  // MR frame type
    {0x00189304, Role::Setting},  // CT acquisition details
    {0x00189314, Role::Setting},  // CT reconstruction
    {0x00189325, Role::Setting},  // CT X-ray details
    {0x00189329, Role::Setting},  // CT frame type
    {0x00189751, Role::Setting},  // PET frame type
    {0x00209111, Role::Label},    // frame content
    {0x00209113, Role::Place},    // plane position
    {0x00209116, Role::Setting},  // plane orientation
    {0x0020930E, Role::Place},    // plane position in a volume
    {0x0020930F, Role::Setting},  // plane orientation in a volume
    {0x00209310, Role::Place},    // time offset
    {0x00289110, Role::Setting},  // pixel measures
    {0x00289132, Role::Setting},  // window
    {0x00289145, Role::Setting},  // rescale
    {0x00289443, Role::Setting},  // X-ray pixel properties
};

/// Calls `visit(tag, role, item)` for each of those groups that the frame has.
template <class Visit>
void For_Each_Group(const Attribute_List& frame, Visit visit) {
    for (const DICOM_Attribute& sequence : frame) {
        if (sequence.items.empty()) continue;
        const auto* group = std::ranges::find(Groups, sequence.tag(), &Functional_Group::tag);
        if (group != std::end(Groups)) visit(group->tag, group->role, sequence.items.front());
    }
}

void Map_Groups(Window_Handle context, const Attribute_List& frame, Image_Header& ima) {
    For_Each_Group(frame, [&](DICOM_Tag, Role, const Attribute_List& item) { Map_Item(context, item, ima); });
}

/// Maps the groups of the frame that place it (`places`) or all the others.
void Map_Groups_Placing(Window_Handle context, const Attribute_List& frame, bool places, Image_Header& ima) {
    For_Each_Group(frame, [&](DICOM_Tag, Role role, const Attribute_List& item) {
        if ((role == Role::Place) == places) Map_Item(context, item, ima);
    });
}

bool Same_Values(const Attribute_List& a, const Attribute_List& b) {
    return std::ranges::equal(a, b, [](const DICOM_Attribute& one, const DICOM_Attribute& other) {
        return one.tag() == other.tag() && one.data == other.data;
    });
}

/// Whether `other` has every setting of `frame`, with the same values.
bool Settings_Recur(const Attribute_List& frame, const Attribute_List& other) {
    bool recur = true;
    For_Each_Group(frame, [&](DICOM_Tag tag, Role role, const Attribute_List& item) {
        if (role != Role::Setting || !recur) return;
        const Attribute_List* counterpart = First_Item(other, tag);
        recur = counterpart && Same_Values(item, *counterpart);
    });
    return recur;
}

bool Have_Same_Settings(const Attribute_List& a, const Attribute_List& b) {
    return Settings_Recur(a, b) && Settings_Recur(b, a);
}

/// What a frame's item holds of the groups, from one walk over it.
struct Frame_Groups {
    std::array<const Attribute_List*, std::size(Groups)> first{};  ///< of each group, as `First_Item` finds it
    bool repeats_setting = false;  ///< a setting's sequence is there twice, and only the plain walks tell
    bool from_file = false;        ///< as `Places_From_File`
    Frame_Places places;
};

Frame_Groups Walk_Groups(const Attribute_List& frame) {
    Frame_Groups found;
    std::array<bool, std::size(Groups)> seen{};
    for (const DICOM_Attribute& sequence : frame) {
        const auto* group = std::ranges::find(Groups, sequence.tag(), &Functional_Group::tag);
        if (group == std::end(Groups)) continue;
        const auto index = static_cast<size_t>(group - std::begin(Groups));
        if (seen[index]) {
            found.repeats_setting |= group->role == Role::Setting;
        } else if (!sequence.items.empty()) {
            found.first[index] = &sequence.items.front();
        }
        seen[index] = true;
        if (sequence.items.empty() || group->role != Role::Place) continue;
        const Attribute_List& item = sequence.items.front();
        found.from_file |= std::ranges::any_of(item, &DICOM_Attribute::is_deferred);
        Frame_Places& places = found.places;
        if (places.count == Frame_Places::Most) places.held = false;
        if (places.held) places.items[places.count++] = &item;
    }
    return found;
}

/// `Have_Same_Settings` from the walks of both frames: where neither repeats a setting, the first item of each setting
/// is the one that both directions compare.
bool Have_Same_Settings(const Attribute_List& a, const Frame_Groups& of_a, const Attribute_List& b,
                        const Frame_Groups& of_b) {
    if (of_a.repeats_setting || of_b.repeats_setting) return Have_Same_Settings(a, b);
    for (size_t index = 0; index < std::size(Groups); ++index) {
        const Attribute_List* one = of_a.first[index];
        const Attribute_List* other = of_b.first[index];
        if (Groups[index].role != Role::Setting || (!one && !other)) continue;
        if (!one || !other || !Same_Values(*one, *other)) return false;
    }
    return true;
}

/// Whether `holds(index)` for some index below `count`. A pass over thousands of frames' items is a walk through
/// scattered memory, worth sharing out over the pool's threads.
bool Holds_For_Any(size_t count, const std::function<bool(size_t)>& holds) {
    constexpr size_t Frames_Per_Part = 256;
    const auto parts = Parallel_Parts<uint8_t>(count, Frames_Per_Part, [&](size_t first, size_t size) {
        for (size_t index = first; index < first + size; ++index) {
            if (holds(index)) return uint8_t{1};
        }
        return uint8_t{0};
    });
    return std::ranges::find(parts, uint8_t{1}) != parts.end();
}

/// Whether the item has a group that gives a frame's place in space, not only its time.
bool Gives_Position(const Attribute_List& item) {
    return std::ranges::any_of(Plane_Position_Tags, [&](DICOM_Tag tag) { return First_Item(item, tag) != nullptr; });
}

/// A position in the shared groups places every frame that has none of its own, and so does one beside the groups
/// where no frame has one: only a frame that the file places nowhere is stepped by the slice spacing.
bool Steps_Frames(const Attribute_List& list, std::span<const Attribute_List> frames) {
    const Attribute_List* shared = First_Item(list, Shared_Groups_Tag);
    if (shared && Gives_Position(*shared)) return false;
    return !DICOM_Attribute_Find(list, Image_Position_Tag) || std::ranges::any_of(frames, Gives_Position);
}

/// The unit normal, as the directions are not normalised yet.
Vect Unit_Normal(const Image_Group_Study& g1) { return Vect_Cross(g1.direction_h, g1.direction_v).Normalize(); }

/// Where the split would put a frame that has no position of its own: the first frame's, stepped by the slice
/// spacing along the unit normal where the file places it nowhere.
Vect Stepped_Position(const Image_Header& ima, size_t index, bool step) {
    const Image_Group_Study& g1 = ima.g1;
    Vect position = g1.position;
    if (step && Is_Set(position) && Is_Set(g1.spacing.z)) {
        const Vect normal = Unit_Normal(g1);
        position += static_cast<float>(index) * g1.spacing.z * normal;
    }
    position.t = g1.position.t;
    return position;
}

/// Places frame `index` of a record whose first frame `first` holds: where its item gives no place of its own, or
/// no part of one, it takes the first frame's, stepped as it would be without any item. Nothing comes from the
/// frame before it.
void Place_Frame(Window_Handle context, const Attribute_List* item, const Image_Header& first, size_t index, bool step,
                 Image_Header& frame) {
    frame.g1.position = Stepped_Position(first, index, step);
    frame.g4.table_position = first.g4.table_position;
    if (item) Map_Groups_Placing(context, *item, true, frame);
}

/// The same with the groups that the survey found.
void Place_Frame(Window_Handle context, const Frame_Places& places, const Image_Header& first, size_t index, bool step,
                 Image_Header& frame) {
    frame.g1.position = Stepped_Position(first, index, step);
    frame.g4.table_position = first.g4.table_position;
    for (const Attribute_List* item : std::span(places.items).first(places.count)) Map_Item(context, *item, frame);
}

bool Is_Placed(const Attribute_List& item) {
    bool is_placed = false;
    For_Each_Group(item, [&](DICOM_Tag, Role role, const Attribute_List&) { is_placed |= role == Role::Place; });
    return is_placed;
}

/// Whether a group that places the frame holds a value left in the file. Only the thread of the load may read it, for
/// the load holds the file that it opened.
bool Places_From_File(const Attribute_List& item) {
    bool from_file = false;
    For_Each_Group(item, [&](DICOM_Tag, Role role, const Attribute_List& group) {
        from_file |= role == Role::Place && std::ranges::any_of(group, &DICOM_Attribute::is_deferred);
    });
    return from_file;
}

/// Fills the per-image positions, if any frame has an item that places it or the shared groups place them all.
void Map_Positions(Window_Handle context, const Attribute_List& list, std::span<const Attribute_List> frames,
                   const Frame_Survey& survey, Image_Header& ima) {
    const std::optional<bool> places_from_file = survey.places_from_file;
    const auto described = frames.first(std::min<size_t>(frames.size(), ima.z));
    const bool step = Steps_Frames(list, described);
    if (step && std::ranges::none_of(described, Is_Placed)) return;

    // A frame's place comes from the first frame and its own item alone, so the frames are placed side by side, with a
    // record for each run to map their groups into; in one run where a value is still in the file.
    const auto count = static_cast<size_t>(ima.z);
    const bool from_file = places_from_file ? *places_from_file : Holds_For_Any(described.size(), [&](size_t index) {
        return Places_From_File(described[index]);
    });
    const size_t run = from_file ? std::max<size_t>(count, 1) : 256;
    std::vector<Vect> positions(count);
    std::vector<float> table_positions(count);
    // Each run's record is made and let go on the thread that runs it.
    std::vector<std::optional<Image_Header>> frame_records((count + run - 1) / run);
    // The survey has found each frame's groups, unless one has more of them than it holds.
    const std::span<const Frame_Places> found = survey.places;
    const bool walked =
        found.size() >= described.size() && std::ranges::all_of(found.first(described.size()), &Frame_Places::held);
    Parallel_For_In_Order(count, run, [&](size_t index) {
        std::optional<Image_Header>& held = frame_records[index / run];
        Image_Header& frame_record = held ? *held : held.emplace();
        if (walked && index < described.size()) {
            Place_Frame(context, found[index], ima, index, step, frame_record);
        } else {
            Place_Frame(context, index < described.size() ? &described[index] : nullptr, ima, index, step,
                        frame_record);
        }
        positions[index] = frame_record.g1.position;
        table_positions[index] = frame_record.g4.table_position;
        if ((index + 1) % run == 0 || index + 1 == count) held.reset();
    });
    ima.g1.org_vect = std::move(positions);
    ima.g4.table_pos_vect = std::move(table_positions);
}

/// As the split into 2-D images numbers them, so that they are shown in the same order either way.
void Number_Frame(Image_Header& ima, size_t index) {
    Image_Group_Study& g1 = ima.g1;
    g1.frame_num = static_cast<uint16_t>(index + 1);
    ima.slice_num = g1.frame_num;
    if (g1.acquisition_num == 0) g1.acquisition_num = std::exchange(g1.image_num, 1);
    g1.image_num = Saturate<int32_t>(g1.image_num + static_cast<int64_t>(index));
}

}  // namespace

bool Is_Frame_Setting_Group(DICOM_Tag tag) {
    const auto* group = std::ranges::find(Groups, tag, &Functional_Group::tag);
    return group != std::end(Groups) && group->role == Role::Setting;
}

void Frame_Prewalk::Start(const DICOM_Attribute& sequence) {
    if (sequence_ || sequence.tag() != Per_Frame_Groups_Tag) return;
    sequence_ = &sequence;
    frames_.assign(sequence.items.size(), {});
}

void Frame_Prewalk::Cleaned(const DICOM_Attribute& sequence, size_t index, bool after_previous) {
    if (&sequence != sequence_) return;
    const std::span<const Attribute_List> items = sequence.items;
    const Frame_Groups groups = Walk_Groups(items[index]);
    Frame& frame = frames_[index];
    frame.places = groups.places;
    frame.from_file = groups.from_file;
    if (!after_previous || index == 0) return;
    const bool same = Have_Same_Settings(items[index - 1], Walk_Groups(items[index - 1]), items[index], groups);
    frame.settings = same ? Settings::Same : Settings::Differ;
}

std::span<const Frame_Prewalk::Frame> Frame_Prewalk::Of(const DICOM_Attribute& sequence) const {
    if (&sequence != sequence_ || frames_.size() != sequence.items.size()) return {};
    return frames_;
}

Frame_Survey Survey_Frames(const Attribute_List& list, const Image_Header& ima, const Frame_Prewalk* walked) {
    const DICOM_Attribute* per_frame = DICOM_Attribute_Find(list, Per_Frame_Groups_Tag);
    if (!per_frame) return {.places_from_file = false};
    const auto frames = std::span(per_frame->items).first(std::min<size_t>(per_frame->items.size(), ima.z));
    // Frames that the file describes only in part are taken alike.
    const bool compare = per_frame->items.size() >= ima.z;

    // One walk over each frame's item, as it is in the cache once, unless the cleanup has walked them and held most
    // against the one before; what places the frames matters only while none differs.
    const auto walks = walked ? walked->Of(*per_frame) : std::span<const Frame_Prewalk::Frame>();
    const auto differs_from_next = [&](size_t index) {
        using enum Frame_Prewalk::Settings;
        if (!compare || index + 1 >= frames.size()) return false;
        const auto settings = walks.empty() ? Unknown : walks[index + 1].settings;
        if (settings != Unknown) return settings == Differ;
        return !Have_Same_Settings(frames[index], Walk_Groups(frames[index]), frames[index + 1],
                                   Walk_Groups(frames[index + 1]));
    };
    struct Found {
        bool differs = false;
        bool from_file = false;
    };
    std::vector<Frame_Places> places(frames.size());
    constexpr size_t Frames_Per_Part = 256;
    const auto parts = Parallel_Parts<Found>(frames.size(), Frames_Per_Part, [&](size_t first, size_t size) {
        Found found;
        if (!walks.empty()) {
            for (size_t index = first; index < first + size && !found.differs; ++index) {
                found.differs = differs_from_next(index);
                found.from_file = found.from_file || walks[index].from_file;
                places[index] = walks[index].places;
            }
            return found;
        }
        Frame_Groups next = Walk_Groups(frames[first]);
        for (size_t index = first; index < first + size && !found.differs; ++index) {
            const Frame_Groups groups = std::move(next);
            if (index + 1 < frames.size()) next = Walk_Groups(frames[index + 1]);
            found.differs = compare && index + 1 < frames.size() &&
                            !Have_Same_Settings(frames[index], groups, frames[index + 1], next);
            found.from_file = found.from_file || groups.from_file;
            places[index] = groups.places;
        }
        return found;
    });
    if (std::ranges::any_of(parts, &Found::differs)) return {.differing = per_frame};
    return {.places_from_file = std::ranges::any_of(parts, &Found::from_file), .places = std::move(places)};
}

void Map_Shared_Groups(Window_Handle context, const Attribute_List& list, Image_Header& ima) {
    if (const Attribute_List* shared = First_Item(list, Shared_Groups_Tag)) Map_Groups(context, *shared, ima);
}

void Map_Alike_Frames(Window_Handle context, const Attribute_List& list, const Frame_Survey& survey,
                      Image_Header& ima) {
    const DICOM_Attribute* per_frame = DICOM_Attribute_Find(list, Per_Frame_Groups_Tag);
    if (!per_frame || per_frame->items.empty()) {
        if (First_Item(list, Shared_Groups_Tag)) Map_Positions(context, list, {}, {.places_from_file = false}, ima);
        return;
    }
    Map_Groups(context, per_frame->items.front(), ima);
    Map_Positions(context, list, per_frame->items, survey, ima);
    if (per_frame->items.size() < ima.z) {
        Report_Warning(context, "Only %zu of %d frames are described", per_frame->items.size(), ima.z);
    }
}

/// Each frame lies at its offset along the normal: from the image position where the first offset is 0, and
/// otherwise at that coordinate on the normal.
void Map_Grid_Frame_Offsets(Window_Handle context, const Attribute_List& list, Image_Header& ima) {
    std::vector<double> offsets;
    if (const DICOM_Attribute* vector = DICOM_Attribute_Find(list, Grid_Frame_Offset_Vector_Tag)) {
        offsets = Element_Value(context, *vector).numbers();
    }
    const Vect normal = Unit_Normal(ima.g1);
    const bool finite = std::ranges::all_of(offsets, [](double offset) { return std::isfinite(offset); });
    if (std::ssize(offsets) < ima.z || !finite || Is_Zero(normal) || !Is_Set(ima.g1.position)) {
        Report_Warning(context, "Grid Frame Offset Vector that places no frame: ignored");
        return;
    }
    const Vect first = ima.g1.position;
    const double start = offsets.front() == 0 ? 0 : Vect_Dot({first.x, first.y, first.z}, normal);
    ima.g1.org_vect.resize(ima.z);
    for (size_t frame = 0; frame < ima.z; ++frame) {
        ima.g1.org_vect[frame] = first + static_cast<float>(offsets[frame] - start) * normal;
        ima.g1.org_vect[frame].t = first.t;
    }
}

void Map_Frame_Increments(Window_Handle context, const Attribute_List& list, Image_Header& ima) {
    const DICOM_Attribute* pointer = DICOM_Attribute_Find(list, Frame_Increment_Pointer_Tag);
    if (!pointer || ima.z <= 1 || ima.t != 1 || !ima.g1.org_vect.empty()) return;
    const std::vector<double> tags = Element_Value(context, *pointer).numbers();
    if (tags.size() == 1 && tags.front() == Grid_Frame_Offset_Vector_Tag)
        return Map_Grid_Frame_Offsets(context, list, ima);
    const auto is_time = [](double tag) { return std::ranges::count(Time_Tags, tag) != 0; };
    if (tags.empty() || !std::ranges::all_of(tags, is_time)) return;

    // Each entry of the vector is the time since the frame before; the first is 0.
    std::vector<float> steps;
    Store_From(context, list, Frame_Time_Vector_Tag, steps);
    if (std::ssize(steps) < ima.z) steps.assign(ima.z, ima.g1.frame_time > 0 ? ima.g1.frame_time : 0);
    if (std::ranges::any_of(steps, [](float step) { return step != 0; })) {
        ima.g1.frame_time_vector.resize(ima.z);
        float time = 0;
        for (size_t frame = 0; frame < ima.z; ++frame)
            ima.g1.frame_time_vector[frame] = time += frame ? steps[frame] : 0;
    }
    ima.t = std::exchange(ima.z, 1);
}

bool Divide_Into_Frames(Window_Handle context, const Attribute_List& list, const DICOM_Attribute& per_frame,
                        Header_List& images) {
    Image_Header& whole = images.front();
    const bool step = Steps_Frames(list, std::span(per_frame.items).first(whole.z));

    // Out of the record, or each frame would get a copy of what locates them all.
    const std::any storage = std::exchange(whole.g2.storage, {});
    auto frames = Pelm_Image_Header_Copies(context, whole, whole.z, [&](Image_Header& frame, size_t index) {
        Narrow_To_Frame(frame, std::any_cast<Storage_NEMA>(&storage), index);
        Number_Frame(frame, index);
        Map_Groups_Placing(context, per_frame.items[index], false, frame);
    });
    if (!frames) return false;
    // The first frame is placed first, as the others may be stepped from it.
    for (size_t index = 0; index < frames->size(); ++index) {
        Place_Frame(context, &per_frame.items[index], frames->front(), index, step, (*frames)[index]);
    }
    frames->front().next_data_set = whole.next_data_set;
    std::move(images.begin() + 1, images.end(), std::back_inserter(*frames));
    images = std::move(*frames);
    return true;
}

}  // namespace pelm
