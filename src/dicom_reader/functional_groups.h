#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dicom/attribute.h"
#include "dicom/value_cleanup.h"
#include "image/image_header.h"

// Enhanced multi-frame images describe their frames in sequences: one item for all, and one for each.

namespace pelm {

inline constexpr DICOM_Tag Per_Frame_Groups_Tag = 0x52009230;

/// Whether a group of a frame's item is one of the settings that decide whether the frames differ.
bool Is_Frame_Setting_Group(DICOM_Tag tag);

void Map_Shared_Groups(Window_Handle context, const Attribute_List& list, Image_Header& ima);

/// The items of the groups that place a frame, in the order of its item; none where they are too many to hold here.
struct Frame_Places {
    static constexpr size_t Most = 4;
    std::array<const Attribute_List*, Most> items{};
    uint8_t count = 0;
    bool held = true;
};

/// What one pass over the items of a record's frames finds.
struct Frame_Survey {
    const DICOM_Attribute* differing = nullptr;  ///< the per-frame sequence if they differ by more than their position
    std::optional<bool> places_from_file;  ///< if known: a group that places a frame holds a value left in the file
    std::vector<Frame_Places> places;      ///< of each frame that the survey passed, where none differs
};

/// The frames' groups as the cleanup finds them: each item of the per-frame sequence is walked on the thread that
/// cleaned it, while it is in the cache, and held against the one before it where that thread cleaned both.
class Frame_Prewalk final : public Item_Watcher {
public:
    void Start(const DICOM_Attribute& sequence) override;
    void Cleaned(const DICOM_Attribute& sequence, size_t index, bool after_previous) override;

    enum class Settings : uint8_t { Unknown, Same, Differ };  ///< as the frame before
    struct Frame {
        Frame_Places places;
        bool from_file = false;  ///< a group that places it holds a value left in the file
        Settings settings = Settings::Unknown;
    };
    /// Of each item of that sequence; none if it was not walked.
    std::span<const Frame> Of(const DICOM_Attribute& sequence) const;

private:
    const DICOM_Attribute* sequence_ = nullptr;
    std::vector<Frame> frames_;
};

/// `walked`, if given, has walked the items already.
Frame_Survey Survey_Frames(const Attribute_List& list, const Image_Header& ima, const Frame_Prewalk* walked = nullptr);

/// For a record of all the frames: gives it what the first has, and the position of each.
void Map_Alike_Frames(Window_Handle context, const Attribute_List& list, const Frame_Survey& survey, Image_Header& ima);

/// Makes the frames of a record time points where the frame increment pointer names only times: they share one
/// place, and each gets its time since the first.
void Map_Frame_Increments(Window_Handle context, const Attribute_List& list, Image_Header& ima);

/// Replaces the first record of `images`, whose pixels have been located, by one for each item of that sequence.
[[nodiscard]] bool Divide_Into_Frames(Window_Handle context, const Attribute_List& list,
                                      const DICOM_Attribute& per_frame, Header_List& images);

}  // namespace pelm
