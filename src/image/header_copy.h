#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "image/image_header.h"
#include "platform/window_handle.h"

// Copying a record is a merge: where the source has no text, array or part of a name, the target keeps its own. Records
// free themselves; the named frees are for an owner that wants the memory back early, or `Image_Free_Hook` told.

namespace pelm {

/// For an embedding program. The result of the first becomes that of the copy, and `memory_size` is then its business.
extern bool (*Image_Copy_Hook)(Window_Handle context, Image_Header& target, const Image_Header& source);
extern void (*Image_Free_Hook)(Window_Handle context, Image_Header& ima);

/// Copies all but what belongs to the source alone: its pixels and overlay, `DICOM_module_tree`,
/// `DICOM_attributes_aux`, `next_data_set`, `stream_input` and `list_file`. False when memory runs out.
[[nodiscard]] bool Pelm_Image_Copy_Header(Window_Handle context, Image_Header& target, const Image_Header& source);

/// Gives each of the copies what is its own.
using Finish_Copy = std::function<void(Image_Header& copy, size_t index)>;

/// That many copies, as they would be made into new records, but several times faster than one by one, and no more than
/// there is room for (`Images_That_Fit`): beyond them a warning gives the count, and the first ones are made. `finish`
/// sees each copy as soon as it is made, while it is still in the cache.
std::optional<Header_List> Pelm_Image_Header_Copies(Window_Handle context, const Image_Header& source, int64_t count,
                                                    const Finish_Copy& finish = {});

/// Leaves a new record in its place.
void Pelm_Image_Free_Header(Window_Handle context, Image_Header& ima);
void Pelm_Image_Header_Free_List(Window_Handle context, Header_List& list);

/// The most records that a list may hold. Counts come from files, and a record takes kilobytes.
inline constexpr int64_t Longest_Header_List = 65535;

/// Grows the list to `count` records with copies of the first, or shrinks it; to no more records than there is room
/// for, after the warning. When its records already hold `count` 2-D images between them it stays as it is, so a
/// caller must look at its length afterwards.
/// False, after a message, for a count out of range, an empty list that should grow, or a copy that fails.
[[nodiscard]] bool Pelm_Image_Header_Adjust_NbSlices(Header_List& list, int64_t count);

/// Appends a copy of the record at `index`, whatever the records hold, unless the list would pass `Most_Images`.
/// References into the list end here.
[[nodiscard]] bool Pelm_Image_Header_Append_Copy(Window_Handle context, Header_List& list, size_t index = 0);

/// The copy that `Pelm_Image_Header_Append_Copy` would append, with the same checks, for a reader that completes it
/// before it joins the list.
std::optional<Image_Header> Pelm_Image_Header_Next_Copy(Window_Handle context, const Header_List& list,
                                                        size_t index = 0);

/// The size of a record's texts and arrays, which each copy allocates anew.
int64_t Image_Header_Owned_Bytes(const Image_Header& ima);

/// Whether the records of one input may own that much between them; an error if not. One long text in a header would
/// otherwise take gigabytes in the copies for thousands of tiny frames.
[[nodiscard]] bool Require_Plausible_Headers(Window_Handle context, int64_t owned_bytes);

// The same copy and free for one part of a record.
void Image_Coded_Entry_Copy(Coded_Entry& target, const Coded_Entry& source);
[[nodiscard]] bool Image_Copy_DICOM(Window_Handle context, Image_Header& target, const Image_Header& source);
void Image_Copy_Group_Study(Image_Header& target, const Image_Header& source);
void Image_Copy_Group_Pixel(Image_Header& target, const Image_Header& source);
void Image_Copy_Group_Patient(Image_Header& target, const Image_Header& source);
void Image_Copy_Group_Equipment(Image_Header& target, const Image_Header& source);
inline std::any Image_Copy_Storage(const Image_Header& source) { return source.g2.storage; }

void Image_Coded_Entry_Free(Coded_Entry& entry);
void Image_Free_Group_Study(Image_Header& ima);
void Image_Free_Group_Pixel(Image_Header& ima);
void Image_Free_Group_Patient(Image_Header& ima);
void Image_Free_Group_Equipment(Image_Header& ima);

}  // namespace pelm
