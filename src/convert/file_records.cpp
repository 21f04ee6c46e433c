#include "convert/file_records.h"

#include <algorithm>
#include <cinttypes>
#include <iterator>

#include "convert/detect.h"
#include "convert/format_table.h"
#include "convert/guards.h"
#include "convert/record_completion.h"
#include "formats/common/companion.h"
#include "foundation/files.h"
#include "foundation/path.h"
#include "foundation/repeat_limit.h"
#include "image/header_copy.h"
#include "image/load_scope.h"
#include "image/reader.h"

namespace pelm {

std::string List_File_Path;

namespace {

bool Report_Unsupported(Window_Handle context, const Image_Header& ima) {
    Report_Error(context, "Unsupported image type ! (format=" MARK_BLUE "%s" MARK_BLACK ")",
                 Image_Format_Name(ima.format));
    if (!ima.name.empty()) {
        Error_Fct(context, Error_Level, "    " MARK_BOLD "\t\t file: " MARK_BLUE "%s", ima.name.c_str());
    }
    return false;
}

/// Makes the record read from a copy of its input in which the bytes of every 16-bit word are exchanged.
bool Swap_Input(Window_Handle context, Image_Header& ima) {
    auto input = Image_Open(context, ima);
    auto content = input ? input->Read_Buffer(ima.file_size, "swap") : std::nullopt;
    if (!content) return false;
    Reorder_Fields(content->writable(), sizeof(uint16_t), Byte_Order::Big);
    ima.input_kind = Input_Kind::Memory;
    ima.input.clear();
    ima.input_buffer = content->bytes();
    return true;
}

/// Where the next data set is, as the first record of the one before names it.
struct Data_Set_Link {
    Format_Code format;
    int32_t next;
};

Image_Header Further_Data_Set_Record(const Image_Header& first, const Data_Set_Link& previous) {
    Image_Header ima;
    ima.format = previous.format;
    ima.data_set_offset = previous.next;
    ima.NEMA_transfert = NEMA_Transfer_Mode::Explicit_VR;
    ima.image_flags = Image_Flag::Trusted_Pixels;
    ima.g2.pix_store = 8;

    Image_Copy_Input(ima, first);
    ima.path = first.path;
    ima.name = first.name;
    ima.ext = first.ext;
    return ima;
}

/// Some DICOM files hold several data sets, one after the other. Records beyond the room are only counted, for the
/// warning, and dropped: a file of more images than fit shows its first ones, and makes no more records.
bool Read_Further_Data_Sets(Window_Handle context, Header_List& list, const Header_Reader& read) {
    Records_In_Room room(list);
    int64_t records = std::ssize(list);
    int32_t offset = 0;
    for (Data_Set_Link link{list.front().format, list.front().next_data_set}; link.next != 0;) {
        if (link.next <= offset)
            return Report_Error(context, "Invalid data set offset (" MARK_BLUE "%d" MARK_BLACK ")", link.next);
        offset = link.next;
        if (records >= Longest_Header_List) return Report_Error(context, "Too many data sets");

        Header_List further;
        further.push_back(Further_Data_Set_Record(list.front(), link));
        if (!read(context, further)) return false;
        records += std::ssize(further);
        link = {further.front().format, further.front().next_data_set};
        for (Image_Header& ima : further) room.Add(std::move(ima));
    }
    room.Warn(context);
    return true;
}

/// Gives each record the bytes of its input that the reader took, where it did not give its own extent.
void Keep_Header_Bytes(const Read_Watch& watch, Header_List& list) {
    std::shared_ptr<const Byte_Ranges> shared;
    for (Image_Header& ima : list) {
        if (ima.header_bytes) continue;
        const bool is_memory = ima.input_kind == Input_Kind::Memory;
        auto taken = is_memory ? watch.Of_Memory(ima.input_buffer.span().data()) : watch.Of_File(ima.input);
        // The records of one input mostly share it.
        if (!shared || shared->ranges() != taken.ranges())
            shared = std::make_shared<const Byte_Ranges>(std::move(taken));
        ima.header_bytes = shared;
    }
}

bool Run_Reader(Window_Handle context, Header_List& list, const Format_Row& row) {
    if (!row.read_header) return Report_Unsupported(context, list.front());
    if (row.extra == Header_Extra::Swap_Input && !Swap_Input(context, list.front())) return false;
    const Read_Watch watch;  // every `Input` that the reader opens on this thread tells it what it reads
    const bool read = Read_Without_Overrun(context, "header", [&] {
        return row.read_header(context, list) &&
               (row.extra != Header_Extra::Further_Data_Sets || Read_Further_Data_Sets(context, list, row.read_header));
    });
    if (read) Keep_Header_Bytes(watch, list);
    return read;
}

std::optional<File> Open_List_File(const Image_Header& ima) {
    if (List_File_Path.empty() || ima.input_kind != Input_Kind::File) return std::nullopt;
    return File::Open(List_File_Path, File::Mode::Write);
}

/// Runs the reader with the list file open, if one is kept.
bool Read_With_List_File(Window_Handle context, Header_List& list, const Format_Row& row) {
    std::optional<File> list_file = Open_List_File(list.front());
    File* const open_list_file = list_file ? &*list_file : nullptr;
    list.front().list_file = open_list_file;
    Image_List_File_Add(list.front(), list.front().input);

    const bool read = Run_Reader(context, list, row);
    if (read && !Image_Data_In_Header_Input(list.front())) {
        list.front().list_file = open_list_file;  // the reader may have replaced the record
        Image_List_File_Add(list.front(), list.front().file_data);
    }
    for (Image_Header& ima : list) ima.list_file = nullptr;
    return read;
}

uint32_t Text_Key(std::string_view text, size_t first_shift) {
    uint32_t key = 0;
    for (size_t i = 0; i < text.size(); ++i) key += uint32_t{static_cast<uint8_t>(text[i])} << (i + first_shift) % 28;
    return key;
}

/// Never 0, which stands for "not computed".
uint32_t Group_Key(const Image_Header& ima) {
    const Image_Group_Study& g1 = ima.g1;
    uint32_t key = uint32_t{To_Number(ima.format)} << 24;
    key += Text_Key(Pelm_Name_To_Str(ima.g3->patient_name), 16) + Text_Key(ima.g3->patient_ID, 0);
    key += std::max<uint32_t>(g1.acquisition_num, g1.temporal_position) + g1.frame_num;
    for (const int32_t number : {g1.study_num, g1.series_num, g1.image_num}) key += number;
    if (Is_Set(g1.position)) {
        for (int axis = 0; axis < 3; ++axis) key += Saturate<int32_t>(g1.position[axis] * 100);
    }
    key += Saturate<int32_t>(g1.position.t * 100);
    return std::max(key, 1U);
}

bool Complete_Records(Window_Handle context, Header_List& list, const Format_Row& row) {
    if (!std::ranges::all_of(list, [&](const Image_Header& ima) { return Image_Check_Resolution(context, ima); })) {
        return false;
    }
    if (list.front().input_kind == Input_Kind::File && !File_Exists(list.front().input)) {
        Report_Error(context, "Func \"stat\" failed in Pelm_Image_Header_Read()");
    }

    const Repeat_Limit limit(context);
    int32_t index = 0;
    int64_t owned_bytes = 0;
    for (Image_Header& ima : list) {
        if (row.extra != Header_Extra::Reader_Post_Processes && !Image_Header_PostProc(context, ima)) return false;
        Load_Scope::Set_First_Record_Processed(true);
        owned_bytes += Image_Header_Owned_Bytes(ima);  // the NM defaults are as long as the header's counts say
        if (!Require_Plausible_Headers(context, owned_bytes)) return false;
        if (ima.group_key == 0) ima.group_key = Group_Key(ima);
        if (list.size() > 1) ima.index_in_file = ++index;
    }
    return true;
}

template <class Source>
Header_List Read_Input(Window_Handle context, const Source& source, int64_t stream_size, Format_Code forced_format) {
    Error_Fct(context, Level::Trace_2, "in Pelm_Image_Header_Read(stream:%" PRId64 ")", stream_size);
    return Catch_Memory_Error(context, "head_list", [&] {
        auto first = Image_Header_For(context, source);
        if (!first) return Header_List();
        const bool is_forced = forced_format != Format_Code::None;
        const Format_Code format = is_forced ? forced_format : Pelm_Image_Format_Get(context, source);
        return Pelm_Image_Header_Read(context, std::move(*first), Format_Row_Of(format));
    });
}

}  // namespace

Header_List Pelm_Image_Header_Read(Window_Handle context, const std::string& path, Format_Code forced_format) {
    return Read_Input(context, path, 0, forced_format);
}

Header_List Pelm_Image_Header_Read(Window_Handle context, const Bytes& memory, Format_Code forced_format) {
    return Read_Input(context, memory, memory.size(), forced_format);
}

Header_List Pelm_Image_Header_Read(Window_Handle context, Image_Header first, const Format_Row& row) {
    const Load_Scope load;  // of the load that reads the file, or of its own
    Load_Scope::Set_First_Record_Processed(false);
    first.format = row.format;

    Header_List list;
    const bool read = Catch_Memory_Error(context, "head_list", [&] {
        list.push_back(std::move(first));
        return Read_With_List_File(context, list, row) &&
               (Is_Without_Pixels(list.front().format) || Complete_Records(context, list, row));
    });
    if (!read) Pelm_Image_Header_Free_List(context, list);
    return list;
}

std::optional<Image_Header> Image_Header_For(Window_Handle context, const std::string& path) {
    const auto input = Image_File_Open(context, path);
    if (!input) return std::nullopt;

    Image_Header ima;
    Path_Parts parts = Path_Split(path);
    ima.path = std::move(parts.directory);
    ima.name = std::move(parts.name);
    ima.ext = std::move(parts.extension);
    ima.input_kind = Input_Kind::File;
    ima.input = ima.file_data = path;
    ima.file_size = static_cast<int32_t>(input->Size());
    return ima;
}

std::optional<Image_Header> Image_Header_For(Window_Handle context, const Bytes& memory) {
    if (memory.size() > Input::Largest_File) {
        Report_Error(context, "The input is too large (%" PRId64 " bytes)", memory.size());
        return std::nullopt;
    }
    Image_Header ima;
    ima.input_kind = Input_Kind::Memory;
    ima.input_buffer = memory;
    ima.file_data = "from stream";
    ima.file_size = static_cast<int32_t>(memory.size());
    return ima;
}

}  // namespace pelm
