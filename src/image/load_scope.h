#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "foundation/thread_scope.h"
#include "image/image_header.h"
#include "platform/window_handle.h"

// The state of the load of one file, which the code that the load runs reaches without its being passed, and the policy
// of the room that is part of it: how many of a file's images are made into records, and the one warning for a file of
// more. Everything else that a load depends on is passed, is a setting of the program, or is a scope of the layer
// below: one that the load opens beside this one, since `Input` and the pool reach it (the files that the load opens,
// the pool's size), or one that lives within a step of the load (the repeat limit of messages, the watch of the bytes
// that a reader reads).

namespace pelm {

/// The most images that the viewer holds, and so the most copies that a reader or the split may make of one record.
inline constexpr int64_t Most_Images = 8000;

/// Whether one record may become that many images; an error that names the count if not.
[[nodiscard]] bool Require_Image_Count(Window_Handle context, int64_t count);

/// While it lives (a `Thread_Scope`), the load of a file on its thread: the room for the file's images (`Most_Images`,
/// or fewer beside images already loaded), whether the file's one warning that counts its images has been given, and
/// whether the first of its records has been post-processed. A scope within another is part of the same load: a room
/// of its own, if it gives one, and the outer's warning and record flag. The pool's threads see none of it; the steps
/// that run there (decoding frames, placing them, finishing the split's records) never ask for it, and what they report
/// comes back to the calling thread, where it counts.
class Load_Scope {
public:
    /// The room of the load that it is part of, or `Most_Images` for a load of its own.
    Load_Scope();
    explicit Load_Scope(int64_t room);
    Load_Scope(const Load_Scope&) = delete;
    Load_Scope& operator=(const Load_Scope&) = delete;

    /// The room of the load on this thread: `Most_Images` outside any.
    static int64_t Room();

    /// Cleared by the header read when it starts on an input and set after each record's post-processing; while it is
    /// set, the message actions of the rules give nothing, so that a file's rule messages come from its first record.
    /// False outside any load, where setting it does nothing.
    static bool First_Record_Processed();
    static void Set_First_Record_Processed(bool processed);

private:
    friend void Warn_Image_Count(Window_Handle context, int64_t count);

    /// What the scopes of one load share: that of the outermost.
    struct Shared {
        bool warned = false;
        bool first_record_processed = false;
    };

    Load_Scope(int64_t room, Load_Scope* outer);

    Shared own_;
    Shared& shared_;
    int64_t room_;
    Thread_Scope<Load_Scope> scope_{this};
};

/// The warning for a file of `count` images, of which those that fit are shown; given once for each load.
void Warn_Image_Count(Window_Handle context, int64_t count);

/// How many of a file's `count` images a reader makes: all of them while they fit, else as many as there is room for,
/// after the warning. A reader stops there and reads no more of the file.
int64_t Images_That_Fit(Window_Handle context, int64_t count);

/// Gathers a file's records, read one after another, while their images fit in the room: the others are only counted,
/// and `Warn` then gives the file's count once. So a file of more images than fit makes no more records than it shows.
class Records_In_Room {
public:
    /// `kept` may hold records of the file already, which count; `keep_first` keeps a first record whatever the room.
    explicit Records_In_Room(Header_List& kept, bool keep_first = false);

    /// Keeps the record, or counts its images.
    void Add(Image_Header&& ima);

    /// The warning, if any record was only counted.
    void Warn(Window_Handle context) const;

private:
    Header_List& kept_;
    bool keep_first_;
    int64_t images_ = 0;
    int64_t beyond_ = 0;
};

/// The room as the pixel reads of a file's records meet it: the first images that fit are read and shown, after the one
/// warning that counts all of the file's, and the others are never read, so that no more records are made than are
/// shown.
class Room_Watch {
public:
    /// Of the load on this thread, for a file that brings `records`.
    Room_Watch(Window_Handle context, const Header_List& records);

    /// Drops the images past the room, which the last time point that was let in may bring.
    void Trim(Window_Handle context, Header_List& images) const;

    /// What the file brings that there is room for.
    int64_t Images_Kept() const { return std::min<int64_t>(file_images_, room_); }

    /// Whether any of the record fits beside `images` others; if not all, it keeps the frames that do.
    bool Fit(Image_Header& record, size_t images);

private:
    Window_Handle context_;
    int64_t room_;
    int64_t file_images_ = 0;
};

}  // namespace pelm
