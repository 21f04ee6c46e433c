#include "image/header_copy.h"

#include <algorithm>
#include <cinttypes>
#include <concepts>
#include <new>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "foundation/allocate.h"
#include "foundation/message.h"
#include "foundation/parallel.h"
#include "image/load_scope.h"
#include "image/owned_fields.h"
#include "image/reader.h"
#include "platform/memory.h"

namespace pelm {

bool (*Image_Copy_Hook)(Window_Handle context, Image_Header& target, const Image_Header& source) = nullptr;
void (*Image_Free_Hook)(Window_Handle context, Image_Header& ima) = nullptr;

namespace {

/// The most that the texts and arrays of one input's records may take. Those of a real record come to a few kilobytes.
constexpr int64_t Most_Owned_Bytes = 256 << 20;

/// Gives a fresh copy of a source value what it lacks, from the value that it is about to replace.
template <class Value>
void Fill_In(Value& copy, const Value& old) {
    if constexpr (Is_Shared<Value>) {
        // Filling a part in from itself or from a default one changes nothing, and keeps it shared.
        if (old.is_set() && !copy.shares(old)) Fill_In(copy.write(), *old);
    } else if constexpr (Has_Fields<Value>) {
        std::apply([&](auto... fields) { (Fill_In(copy.*fields, old.*fields), ...); }, Owned_Fields(copy));
    } else if constexpr (std::same_as<Value, decltype(Image_Group_Patient::comments)>) {
        for (size_t index = 0; index < copy.size(); ++index) Fill_In(copy[index], old[index]);
    } else if constexpr (std::same_as<Value, Pelm_Name>) {
        if (old == Pelm_Name{}) return;
        Pelm_Name merged = old;
        Pelm_Name_Copy(merged, copy);
        copy = std::move(merged);
    } else if (copy.empty() && !old.empty()) {
        copy = old;
    }
}

/// What a copy of the value allocates. Buffers are shared, and names are short.
template <class Value>
int64_t Owned_Bytes(const Value& value) {
    if constexpr (Is_Shared<Value>) {
        // Counted as if each record had its own, so that the bound does not depend on how they share.
        return Owned_Bytes(*value);
    } else if constexpr (Has_Fields<Value>) {
        return std::apply([&](auto... fields) { return (Owned_Bytes(value.*fields) + ...); }, Owned_Fields(value));
    } else if constexpr (std::same_as<Value, Buffer> || std::same_as<Value, Pelm_Name>) {
        return 0;
    } else {
        using Entry = typename Value::value_type;
        int64_t bytes = std::ssize(value) * int64_t{sizeof(Entry)};
        if constexpr (!std::is_trivially_copyable_v<Entry>) {
            for (const Entry& entry : value) bytes += Owned_Bytes(entry);
        }
        return bytes;
    }
}

template <class Value>
void Merge(Value& target, const Value& source) {
    Value copy = source;
    Fill_In(copy, target);
    target = std::move(copy);
}

/// The whole record is copied first, so that no field can be forgotten, and the target changes only on success.
bool Merge_Record(Window_Handle context, Image_Header& target, const Image_Header& source) {
    using T = Image_Header;
    Image_Header copy = source;
    Fill_In(copy, target);
    if (source.input_kind == Input_Kind::File) Fill_In(copy.input, target.input);

    const auto not_copied = [&](auto... fields) { ((copy.*fields = target.*fields), ...); };
    not_copied(&T::data, &T::data_aux, &T::memory_size, &T::DICOM_type, &T::DICOM_attributes, &T::DICOM_module_tree,
               &T::DICOM_attributes_aux, &T::next_data_set, &T::stream_input, &T::list_file);
    if (!Image_Copy_DICOM(context, copy, source)) return false;

    target = std::move(copy);
    return true;
}

/// How many records from `done` on start before the next boundary of a large page: at least one, since the part up to
/// the boundary is never empty, and at most all that are left, since it never passes the end.
size_t Records_Before_Step(std::span<std::byte> memory, size_t done) {
    const std::span<std::byte> part = To_Next_Large_Page(memory.subspan(done * sizeof(Image_Header)));
    return (part.size() + sizeof(Image_Header) - 1) / sizeof(Image_Header);
}

bool Report_Bad_Length(Window_Handle context, int64_t count) {
    Report_Memory_Error(context, "(*ima_list)", count, sizeof(Image_Header));
    return false;
}

}  // namespace

bool Pelm_Image_Copy_Header(Window_Handle context, Image_Header& target, const Image_Header& source) {
    Trace_Entry(context, Level::Trace_4);
    try {
        if (!Merge_Record(context, target, source)) return false;
    } catch (const std::bad_alloc&) {
        Report_Memory_Error(context, "target", 1, sizeof target);
        return false;
    }
    if (Image_Copy_Hook) return Image_Copy_Hook(context, target, source);
    target.memory_size = source.memory_size;
    return true;
}

namespace {

/// The copies one by one on the calling thread. A record is as large as a small image, so thousands of them are worth
/// what is done for pixels: the memory is had a large page at a time, so that the copies are written while what was
/// just cleared is in the cache, and `finish` sees each copy as soon as it is made.
Header_List Copies_In_Turn(Window_Handle context, const Image_Header& source, const Image_Header& model, size_t count,
                           const Finish_Copy& finish) {
    Header_List copies;
    copies.reserve(count);
    const std::span memory = std::as_writable_bytes(std::span(copies.data(), count));
    Prefer_Large_Pages(memory);
    for (size_t done = 0; done < count;) {
        const size_t step = Records_Before_Step(memory, done);
        Prefault_Memory(memory.subspan(done * sizeof(Image_Header), step * sizeof(Image_Header)));
        for (const size_t end = done + step; done < end; ++done) {
            Image_Header& copy = copies.emplace_back(model);
            if (Image_Copy_Hook && !Image_Copy_Hook(context, copy, source)) return {};
            if (finish) finish(copy, done);
        }
    }
    return copies;
}

/// Has the pool's threads make the memory resident a large page at a time, from its start, while the calling thread
/// runs `write` over it: that one finds most pages there, and no two threads fault the same large page.
void Prefault_While(std::span<std::byte> memory, const std::function<void()>& write) {
    Prefer_Large_Pages(memory);
    const std::span<std::byte> head = To_Next_Large_Page(memory);
    const std::span<std::byte> rest = memory.subspan(head.size());
    const size_t pages = 1 + (rest.size() + Large_Page - 1) / Large_Page;
    Parallel_For(
        pages,
        [head, rest](size_t page) {
            if (page == 0) return Populate_Memory(head);
            const size_t at = (page - 1) * Large_Page;
            Populate_Memory(rest.subspan(at, std::min(Large_Page, rest.size() - at)));
        },
        write);
}

/// The copies made and finished on the pool's threads, a run of them at a time: the threads share the clearing of the
/// memory, the copying and the finishing.
Header_List Copies_Side_By_Side(const Image_Header& model, size_t count, const Finish_Copy& finish, float progress) {
    constexpr size_t Copies_Per_Run = 32;
    Header_List copies;
    copies.reserve(count);
    // The list's records must be made in order, on the calling thread; the clearing of their memory need not wait.
    Prefault_While(std::as_writable_bytes(std::span(copies.data(), count)), [&] { copies.resize(count); });
    Parallel_For_In_Order(
        count, Copies_Per_Run,
        [&](size_t index) {
            copies[index] = model;
            finish(copies[index], index);
        },
        [progress](size_t) { Progress_Step(progress); });
    return copies;
}

/// The copies, unless one of them fails (after its message); `progress` for finishing them side by side.
std::optional<Header_List> Make_Copies(Window_Handle context, const Image_Header& source, int64_t count,
                                       const Finish_Copy& finish, std::optional<float> progress) {
    // A file of more frames than can be shown still shows the first ones.
    const int64_t made = Images_That_Fit(context, count);
    const auto wanted = Checked_Count(context, "ima_out[k]", {made}, sizeof(Image_Header));
    if (!wanted || !Require_Plausible_Headers(context, made * Image_Header_Owned_Bytes(source))) return std::nullopt;
    try {
        Image_Header model;
        if (!Merge_Record(context, model, source)) return std::nullopt;
        if (!Image_Copy_Hook) model.memory_size = source.memory_size;

        // The hook belongs to the embedding program, which may not expect it on other threads.
        const bool side_by_side = progress && finish && !Image_Copy_Hook && Pool_Threads() > 1;
        if (side_by_side) return Copies_Side_By_Side(model, *wanted, finish, *progress);
        const auto finish_in_turn = [&](Image_Header& copy, size_t index) {
            if (progress) Progress_Step(*progress);
            if (finish) finish(copy, index);
        };
        Header_List copies = Copies_In_Turn(context, source, model, *wanted, finish_in_turn);
        if (copies.size() < *wanted) return std::nullopt;
        return copies;
    } catch (const std::bad_alloc&) {
        Report_Memory_Error(context, "ima_out[k]", count, sizeof(Image_Header));
        return std::nullopt;
    }
}

}  // namespace

std::optional<Header_List> Pelm_Image_Header_Copies(Window_Handle context, const Image_Header& source, int64_t count,
                                                    const Finish_Copy& finish) {
    return Make_Copies(context, source, count, finish, std::nullopt);
}

std::optional<Header_List> Pelm_Image_Header_Copies_Side_By_Side(Window_Handle context, const Image_Header& source,
                                                                 int64_t count, const Finish_Copy& finish,
                                                                 float progress) {
    return Make_Copies(context, source, count, finish, progress);
}

void Pelm_Image_Free_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    if (Image_Free_Hook) Image_Free_Hook(context, ima);
    ima = Image_Header();
}

void Pelm_Image_Header_Free_List(Window_Handle context, Header_List& list) {
    Trace_Entry(context, Level::Trace_4);
    for (Image_Header& ima : list) Pelm_Image_Free_Header(context, ima);
    list = Header_List();
}

bool Pelm_Image_Header_Adjust_NbSlices(Header_List& list, int64_t count) {
    Error_Fct(Main_Window, Level::Trace_1, "Pelm_Image_Header_Adjust_NbSlices() -> from:%zu to:%" PRId64 " slices",
              list.size(), count);
    int64_t images = 0;
    for (const Image_Header& ima : list) images += Image_Frame_Count(ima);
    if (images == count) return true;
    if (count < 0) return Report_Bad_Length(Main_Window, count);
    count = Images_That_Fit(Main_Window, count);
    if (images == count) return true;

    const auto wanted = static_cast<size_t>(count);
    for (size_t index = wanted; index < list.size(); ++index) Pelm_Image_Free_Header(Main_Window, list[index]);
    if (wanted < list.size()) list.resize(wanted);
    while (list.size() < wanted) {
        if (!Pelm_Image_Header_Append_Copy(Main_Window, list)) return false;
    }
    return true;
}

std::optional<Image_Header> Pelm_Image_Header_Next_Copy(Window_Handle context, const Header_List& list, size_t index) {
    if (index >= list.size()) {
        Report_Error(context, "No image header to copy");
        return std::nullopt;
    }
    const int64_t count = std::ssize(list) + 1;
    if (!Require_Image_Count(context, count)) return std::nullopt;
    if (!Require_Plausible_Headers(context, count * Image_Header_Owned_Bytes(list[index]))) return std::nullopt;

    Image_Header copy;
    if (!Pelm_Image_Copy_Header(context, copy, list[index])) return std::nullopt;
    return copy;
}

bool Pelm_Image_Header_Append_Copy(Window_Handle context, Header_List& list, size_t index) {
    auto copy = Pelm_Image_Header_Next_Copy(context, list, index);
    if (!copy) return false;
    try {
        list.push_back(std::move(*copy));
    } catch (const std::bad_alloc&) {
        return Report_Bad_Length(context, std::ssize(list) + 1);
    }
    return true;
}

int64_t Image_Header_Owned_Bytes(const Image_Header& ima) { return Owned_Bytes(ima) + Owned_Bytes(ima.DICOM_type); }

bool Require_Plausible_Headers(Window_Handle context, int64_t owned_bytes) {
    return owned_bytes <= Most_Owned_Bytes ||
           Report_Error(context, "The image headers are too large (" MARK_BLUE "%" PRId64 MARK_BLACK " bytes)",
                        owned_bytes);
}

bool Image_Copy_DICOM(Window_Handle context, Image_Header& target, const Image_Header& source) {
    Merge(target.DICOM_type, source.DICOM_type);
    if (source.DICOM_attributes.empty()) return true;
    if (target.DICOM_attributes.empty()) {
        target.DICOM_attributes = source.DICOM_attributes.For_Copy(context);
        return true;
    }
    DICOM_Sequence_Cursor cursor;
    return DICOM_Attribute_Copy(context, cursor, target.DICOM_attributes.writable(), source.DICOM_attributes.list());
}

void Image_Coded_Entry_Copy(Coded_Entry& target, const Coded_Entry& source) { Merge(target, source); }
void Image_Copy_Group_Study(Image_Header& target, const Image_Header& source) { Merge(target.g1, source.g1); }
void Image_Copy_Group_Pixel(Image_Header& target, const Image_Header& source) { Merge(target.g2, source.g2); }
void Image_Copy_Group_Patient(Image_Header& target, const Image_Header& source) { Merge(target.g3, source.g3); }
void Image_Copy_Group_Equipment(Image_Header& target, const Image_Header& source) { Merge(target.g4, source.g4); }

void Image_Coded_Entry_Free(Coded_Entry& entry) { entry = {}; }
void Image_Free_Group_Study(Image_Header& ima) { ima.g1 = {}; }
void Image_Free_Group_Pixel(Image_Header& ima) { ima.g2 = {}; }
void Image_Free_Group_Patient(Image_Header& ima) { ima.g3 = {}; }
void Image_Free_Group_Equipment(Image_Header& ima) { ima.g4 = {}; }

}  // namespace pelm
