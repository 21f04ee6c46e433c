#include "formats/siemens_toshiba/toshiba_nm.h"

#include <algorithm>
#include <iterator>

#include "dicom_reader/nema.h"
#include "formats/common/checks.h"
#include "formats/common/companion.h"
#include "image/header_copy.h"
#include "image/load_scope.h"
#include "image/reformat.h"

namespace pelm {
namespace {

// Every header block opens with a directory; the counts are only in the first.
constexpr int Directory_Size = 64;
constexpr int Header_Count_At = 2;
constexpr int Length_At = 4;
constexpr int Pixels_At = 6;
constexpr int Used_Count_At = 26;
constexpr int Unit = 1024;

struct Header_Block {
    Bytes bytes;  ///< with its directory
    int32_t pixels_at;
};

bool Report_Bad_Header(Window_Handle context) { return Report_Error(context, "Problem reading Hitachi NM header"); }

bool Read_Blocks(Window_Handle context, Input& input, std::vector<Header_Block>& blocks) {
    int64_t headers_end = 0;
    for (int left = 1; left > 0; --left) {
        const int64_t start = input.Position();
        const auto directory = input.Read(Directory_Size, Byte_Order::Big);
        if (!directory) return false;
        const int32_t length = directory->u16(Length_At) * Unit;
        const int32_t pixels_at = directory->u16(Pixels_At) * Unit;

        if (start == 0) {
            left = directory->u16(Used_Count_At);
            Error_Fct(context, Level::Trace_1, "nb_head = %d", directory->u16(Header_Count_At));
            Error_Fct(context, Level::Trace_1, "nb_used = %d", left);
            Error_Fct(context, Level::Trace_1, "head_lengt = %d", length);
            Error_Fct(context, Level::Trace_1, "offset[0]  = %d", pixels_at);
            if (length == 0) return Report_Bad_Header(context);
        } else {
            Error_Fct(context, Level::Trace_1, "Read: **********offset[%zu]=%d, lenght=%d", blocks.size(), pixels_at,
                      length);
            if (length == 0) continue;
        }

        auto bytes = input.Read_At(start, length);
        if (!bytes) return false;
        blocks.push_back({std::move(*bytes), pixels_at});
        headers_end = input.Position();
    }
    const auto has_pixels_behind = [&](const Header_Block& block) { return block.pixels_at >= headers_end; };
    return std::ranges::all_of(blocks, has_pixels_behind) || Report_Bad_Header(context);
}

/// The records of one header, which keep what `model` holds unless the header says otherwise. None on failure.
Header_List Read_Data_Set(Window_Handle context, const Header_Block& block, const Image_Header& model) {
    Header_List records(1);
    Image_Header& ima = records.front();
    if (!Pelm_Image_Copy_Header(context, ima, model)) return {};
    ima.input_kind = Input_Kind::Memory;
    ima.input_buffer = block.bytes;
    ima.file_size = static_cast<int32_t>(block.bytes.size());
    ima.data_set_offset = Directory_Size;
    ima.NEMA_transfert = NEMA_Transfer_Mode::Big_Endian;
    if (!NEMA_Read_Header(context, records)) return {};

    for (Image_Header& record : records) record.ima_offset = block.pixels_at;
    return records;
}

void Dump_Banner(Window_Handle context, size_t index) {
    constexpr auto Stars = "*********************************************************************";
    Error_Fct(context, Header_Dump_Level, "%s", Stars);
    Error_Fct(context, Header_Dump_Level, "************** header: %zu ********************************************",
              index);
    Error_Fct(context, Header_Dump_Level, "%s", Stars);
}

bool Is_In_Proportion(const Header_List& records, const Input& input) {
    int64_t total = 0;
    for (const Image_Header& ima : records) {
        const int64_t size = Image_Raw_Size(ima).value_or(-1);
        if (input.Has(ima.ima_offset, size)) total += size;  // the others are refused one by one
    }
    return total <= Most_Passes * input.Size();
}

}  // namespace

bool Toshiba_NM_Read_Header(Window_Handle context, Header_List& list) {
    Trace_Entry(context, Level::Trace_3);
    const Image_Header& container = list.front();
    auto input = Image_Open(context, container);
    std::vector<Header_Block> blocks;
    if (!input || !Read_Blocks(context, *input, blocks)) return false;

    // Images beyond the room are only counted, for the warning, and make no records.
    Header_List records;
    Records_In_Room room(records, true);
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0) Dump_Banner(context, i);
        Header_List added = Read_Data_Set(context, blocks[i], i > 0 ? records.front() : container);
        if (added.empty()) return Report_Bad_Header(context);
        if (i > 0) {
            Error_Fct(context, Level::Trace_1, "**********offset[%zu] = %d", i, blocks[i].pixels_at);
            Error_Fct(context, Level::Trace_1, "list: was %zu add %zu", records.size(), added.size());
        }
        for (Image_Header& ima : added) room.Add(std::move(ima));
    }
    room.Warn(context);
    if (!Is_In_Proportion(records, *input)) {
        return Report_Error(context, "The headers of this file refer to the same pixels over and over");
    }

    for (Image_Header& ima : records) Image_Copy_Input(ima, container);
    list = std::move(records);
    return true;
}

namespace {

using enum Format_Code;

constexpr Format_Row Toshiba_NM_Rows[] = {
    {Toshiba_NM, Toshiba_NM_Read_Header, nullptr, DICOM_Read_Pixels},
};

}  // namespace

constexpr Format_Entry Toshiba_NM_Format = {Toshiba_NM_Rows};

}  // namespace pelm
