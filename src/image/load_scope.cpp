#include "image/load_scope.h"

#include <cinttypes>
#include <iterator>
#include <utility>

#include "foundation/message.h"
#include "image/header_copy.h"

namespace pelm {

bool Require_Image_Count(Window_Handle context, int64_t count) {
    return count <= Most_Images || Report_Error(context,
                                                "Too many images (" MARK_BLUE "%" PRId64 MARK_BLACK
                                                "): no more than " MARK_BLUE "%" PRId64 MARK_BLACK " can be shown",
                                                count, Most_Images);
}

Load_Scope::Load_Scope(int64_t room, Load_Scope* outer)
    : shared_(outer != nullptr ? outer->shared_ : own_), room_(std::max<int64_t>(room, 0)) {}

Load_Scope::Load_Scope()
    : Load_Scope(
          Thread_Scope<Load_Scope>::Innermost() != nullptr ? Thread_Scope<Load_Scope>::Innermost()->room_ : Most_Images,
          Thread_Scope<Load_Scope>::Innermost()) {}

Load_Scope::Load_Scope(int64_t room) : Load_Scope(room, Thread_Scope<Load_Scope>::Innermost()) {}

int64_t Load_Scope::Room() {
    const Load_Scope* load = Thread_Scope<Load_Scope>::Innermost();
    return load != nullptr ? load->room_ : Most_Images;
}

bool Load_Scope::First_Record_Processed() {
    const Load_Scope* load = Thread_Scope<Load_Scope>::Innermost();
    return load != nullptr && load->shared_.first_record_processed;
}

void Load_Scope::Set_First_Record_Processed(bool processed) {
    if (Load_Scope* load = Thread_Scope<Load_Scope>::Innermost()) load->shared_.first_record_processed = processed;
}

void Warn_Image_Count(Window_Handle context, int64_t count) {
    Load_Scope* load = Thread_Scope<Load_Scope>::Innermost();
    if (load != nullptr && std::exchange(load->shared_.warned, true)) return;
    const int64_t room = Load_Scope::Room();
    if (room == Most_Images) {
        Report_Warning(context,
                       "Too many images (" MARK_BLUE "%" PRId64 MARK_BLACK "): no more than " MARK_BLUE
                       "%" PRId64 MARK_BLACK " can be shown",
                       count, Most_Images);
    } else {
        Report_Warning(context,
                       "Too many images (" MARK_BLUE "%" PRId64 MARK_BLACK "), there is room for " MARK_BLUE "%" PRId64,
                       count, room);
    }
}

int64_t Images_That_Fit(Window_Handle context, int64_t count) {
    const int64_t room = Load_Scope::Room();
    if (count <= room) return count;
    Warn_Image_Count(context, count);
    return room;
}

Records_In_Room::Records_In_Room(Header_List& kept, bool keep_first) : kept_(kept), keep_first_(keep_first) {
    for (const Image_Header& ima : kept_) images_ += Image_Frame_Count(ima);
}

void Records_In_Room::Add(Image_Header&& ima) {
    const int64_t frames = Image_Frame_Count(ima);
    if (images_ >= Load_Scope::Room() && !(keep_first_ && kept_.empty())) {
        beyond_ += frames;
        return;
    }
    images_ += frames;
    kept_.push_back(std::move(ima));
}

void Records_In_Room::Warn(Window_Handle context) const {
    if (beyond_ > 0) static_cast<void>(Images_That_Fit(context, images_ + beyond_));
}

Room_Watch::Room_Watch(Window_Handle context, const Header_List& records)
    : context_(context), room_(Load_Scope::Room()) {
    for (const Image_Header& record : records) file_images_ += Image_Frame_Count(record);
}

void Room_Watch::Trim(Window_Handle context, Header_List& images) const {
    if (std::ssize(images) <= room_) return;
    const auto room = static_cast<size_t>(room_);
    for (size_t index = room; index < images.size(); ++index) Pelm_Image_Free_Header(context, images[index]);
    images.resize(room);
}

bool Room_Watch::Fit(Image_Header& record, size_t images) {
    const int64_t left = room_ - static_cast<int64_t>(images), frames = Image_Frame_Count(record);
    if (frames <= left) return true;
    // The pixel reader may have found more frames than the header gave.
    Warn_Image_Count(context_, std::max(file_images_, static_cast<int64_t>(images) + frames));
    if (left <= 0) return false;
    // Slices come first: the time points of which any slice fits, the split keeping those slices of the last, else
    // slices of the first.
    if (record.t > 1 && record.z <= left) {
        record.t = static_cast<uint16_t>((left + record.z - 1) / record.z);
    } else {
        record.t = 1;
        record.z = static_cast<uint16_t>(std::min<int64_t>(left, record.z));
    }
    return true;
}

}  // namespace pelm
