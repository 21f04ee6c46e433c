#include "convert/load.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

#include "convert/detect.h"
#include "convert/file_records.h"
#include "convert/guards.h"
#include "convert/image_read.h"
#include "convert/record_completion.h"
#include "convert/split.h"
#include "dicom_reader/nema.h"
#include "foundation/open_files.h"
#include "foundation/parallel.h"
#include "foundation/repeat_limit.h"
#include "image/generic_read.h"
#include "image/header_copy.h"
#include "image/load_scope.h"
#include "image/orientation.h"
#include "image/reader.h"
#include "image/reformat.h"

namespace pelm {
namespace {

/// What the generic reader is going to take from the record's file.
int64_t Plain_Bytes(const Image_Header& record) {
    return record.data.empty() && Is_Plain(record.g2.storage_kind) ? Image_Raw_Size(record).value_or(0) : 0;
}

void Append_2D_Images(Window_Handle context, Image_Header& record, Header_List& images) {
    if (Image_Frame_Count(record) == 1) {
        images.push_back(std::move(record));
        return;
    }
    Header_List frames = Pelm_Image_Image_Split(context, record);
    Pelm_Image_Free_Header(context, record);
    if (images.empty()) {
        images = std::move(frames);
    } else {
        std::ranges::move(frames, std::back_inserter(images));
    }
}

/// The 2-D images, in file order. While every record holds one image, they stay where they are: thousands of frame
/// records are worth as much memory as their pixels, and moving them would double it.
Header_List Load_Records(Window_Handle context, Header_List& records) {
    Header_List images;
    size_t kept = 0;  // records taken in place, at the front of `records`, while `images` is not needed
    bool in_place = true;
    const auto count = [&] { return in_place ? kept : images.size(); };

    const Repeat_Limit limit(context);
    Overlap_Tally tally;
    Room_Watch room_watch(context, records);
    int64_t images_before = 0;  // that the header gave in the records before, for the progress
    for (size_t index = 0; index < records.size(); ++index) {
        if (Load_Stopping()) return {};
        Image_Header& record = records[index];
        if (Is_Without_Pixels(record.format)) {
            Report_Error(context, "The file holds no pixel data");
            if (index == 0) break;  // then none of the records has been post-processed
            images_before += Image_Frame_Count(record);
            continue;
        }
        if (!room_watch.Fit(record, count())) break;
        Image_Header_Orient(context, record);
        const int64_t plain_bytes = Plain_Bytes(record);
        Progress_Images(images_before, Image_Frame_Count(record), room_watch.Images_Kept());
        images_before += Image_Frame_Count(record);
        if (!Pelm_Image_Get_Image(context, record)) continue;
        if (!tally.Add(context, record, plain_bytes)) break;
        if (!room_watch.Fit(record, count())) break;  // the pixel reader may have found more frames

        if (in_place && Image_Frame_Count(record) == 1) {
            if (kept != index) records[kept] = std::move(record);
            ++kept;
            continue;
        }
        if (in_place) {
            in_place = false;
            images.reserve(std::min(records.size(), static_cast<size_t>(Load_Scope::Room())));
            std::move(records.begin(), records.begin() + static_cast<ptrdiff_t>(kept), std::back_inserter(images));
        }
        Append_2D_Images(context, record, images);
        room_watch.Trim(context, images);
    }
    if (Load_Stopping()) return {};  // the last record's read may have been cut short
    if (!in_place) return images;
    records.erase(records.begin() + static_cast<ptrdiff_t>(kept), records.end());
    return std::move(records);
}

template <class Source>
Load_Result Load(Window_Handle context, const Source& source, const char* name, const Load_Options& options) {
    const Pool_Size_Scope pool;
    const Open_Files files;               // each name that the load opens leads to one file throughout
    const Load_Scope load(options.room);  // readers that make a record for each image stop at the room too
    Load_Result result = {options.forced_format};
    if (result.format == Format_Code::None) {
        result.format = Catch_Memory_Error(context, "buffer", [&] { return Pelm_Image_Format_Get(context, source); });
    }
    if (result.format != Format_Code::None) {
        Header_List records = Pelm_Image_Header_Read(context, source, result.format);
        result.images = Image_Load_Records(context, std::move(records), options.room);
    }
    // A part read from a file that had changed would be shown with parts of the file before.
    if (files.Changed()) result.images.clear();
    // Few of the reasons name the file, and a hook may give no reason at all.
    if (result.images.empty()) Report_Error(context, "No image loaded (" MARK_BLUE "%s" MARK_BLACK ")", name);
    return result;
}

}  // namespace

Load_Result Image_Load_File(Window_Handle context, const std::string& path, const Load_Options& options) {
    return Load(context, path, path.c_str(), options);
}

Load_Result Image_Load_Memory(Window_Handle context, const Bytes& memory, const Load_Options& options) {
    return Load(context, memory, "from stream", options);
}

Header_List Image_Load_Records(Window_Handle context, Header_List records, int room) {
    const Pool_Size_Scope pool;
    const Load_Scope load(room);
    return Catch_Memory_Error(context, "images", [&] { return Load_Records(context, records); });
}

void Warn_Too_Many_Images(Window_Handle context, int64_t count, int room) {
    const Load_Scope load(room);
    Warn_Image_Count(context, count);
}

void Library_Use_Viewer_Settings() {
    Report_Level = Level::Report;
    Warning_Level = Level::Warning;
    Error_Level = Level::Warning;
    Position_From_Table = 0;
    Keep_Palette = false;
}

}  // namespace pelm
