#include "formats/other/mvl_samsung.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "formats/common/dump.h"
#include "formats/common/keywords.h"
#include "formats/common/text_header.h"
#include "formats/common/ultrasound.h"
#include "formats/common/units.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/header_copy.h"
#include "image/load_scope.h"
#include "image/orientation.h"

// The container's allocation tables are not followed. The scanner writes its sectors in order, so one pass tells
// directory, table and data blocks apart by their content, and the data blocks in a row are the mini stream.

namespace pelm {
namespace {

constexpr int Block_Size = 512;
constexpr int First_Block_At = 1024;
constexpr int Chunk_Size = 64;
constexpr int Large_Stream = 4096;  // from this size on, a stream lies in whole blocks and not in chunks

constexpr int Entry_Size = 128;
constexpr int Name_Units = 32;
constexpr int Name_Length_At = 64, Type_At = 66, Colour_At = 67, Links_At = 68, Start_At = 116, Size_At = 120;
enum class Entry_Type : uint8_t { Empty = 0, Storage = 1, Stream = 2, Root = 5 };

constexpr auto Sector_Axes = Orient_Code{0x6548};

struct Label {
    int64_t entry_at;
    std::string name;
    int32_t size;
    int64_t location;  // the file offset of a large stream, or the first chunk of a small one
};

struct Region {
    int64_t start;
    int64_t length;
};

/// What the scan of one file finds.
struct Container {
    static constexpr int No_Chunk = 0xFFFF;

    Input& input;
    std::vector<Label> labels = {};
    std::vector<int32_t> chunks = {};  // their file offsets
    std::vector<Region> skips = {};    // the large streams, in the order of the directory
    size_t next_skip = 0;
    int lowest_needed = No_Chunk;  // the chunks that the small streams ask for, for the trace
    int highest_needed = 0;
};

unsigned High(int64_t offset) { return static_cast<unsigned>(offset >> 16); }
unsigned Low(int64_t offset) { return static_cast<unsigned>(offset & 0xFFFF); }

// ---- The scan ----

std::optional<std::string> MVL_Samsung_Entry_Name(const Bytes& entry) {
    if (!Is_Letter(entry.get<char>(0))) return std::nullopt;
    std::string name;
    for (int i = 0; i < Name_Units; ++i) {
        const char c = entry.get<char>(2 * i);
        if (entry.u8(2 * i + 1) != 0 || !(c == 0 || c == ' ' || Is_Letter_Or_Digit(c))) return std::nullopt;
        name += c;
    }
    return Before_Nul(name);
}

bool Is_Directory_Block(const Bytes& block) {
    using enum Entry_Type;
    const Entry_Type type{block.u8(Type_At)};
    return (type == Storage || type == Stream || type == Root) && MVL_Samsung_Entry_Name(block);
}

void Trace_Directory_Entry(int64_t at, const Bytes& entry, const std::string& name) {
    if (!Message_Wanted(Level::Trace_2)) return;
    std::string words = Trace_Level > 2 ? " " : "";
    for (int word = Links_At; Trace_Level > 2 && word < Entry_Size; word += 4) {
        words += entry.u32(word) != 0 ? String_Format(" %08X", entry.u32(word)) : " --------";
    }
    Error_Fct(Main_Window, Level::Trace_2, "[%04x %04x] %-32.32s   %04X %02x %02x%s", High(at), Low(at), name.c_str(),
              entry.u16(Name_Length_At), entry.u8(Type_At), entry.u8(Colour_At), words.c_str());
}

void Add_Entry(Container& file, int64_t at, const Bytes& entry) {
    const auto reject = [&](const char* reason) {
        Error_Fct(Main_Window, Level::Trace_2, "[%04x %04x] ************* %s **************", High(at), Low(at),
                  reason);
    };
    const auto name = MVL_Samsung_Entry_Name(entry);
    if (!name) return reject("Empty String");
    const int32_t start = entry.i32(Start_At);
    const int32_t size = entry.i32(Size_At);
    if (start < 0 || size < 0 || size > file.input.Size() || start > file.input.Size() / Block_Size) {
        return reject("Invalid block?");
    }

    const bool is_large = size >= Large_Stream;
    const int64_t location = is_large ? (int64_t{start} + 1) * Block_Size : start;
    if (is_large && *name != "Root Entry") {  // whose content is the mini stream
        const int64_t length = (int64_t{size} + Block_Size - 1) / Block_Size * Block_Size;
        Error_Fct(Main_Window, Level::Trace_2,
                  "skip[%zu] %08X bytes = from %08x to %08x ********************************", file.skips.size(),
                  static_cast<unsigned>(length), static_cast<unsigned>(location),
                  static_cast<unsigned>(location + length));
        file.skips.push_back({location, length});
    }
    Trace_Directory_Entry(at, entry, *name);
    file.labels.push_back({at, *name, size, location});
    if (!is_large && Entry_Type{entry.u8(Type_At)} == Entry_Type::Stream) {
        file.lowest_needed = std::min(file.lowest_needed, start);
        file.highest_needed = std::max(file.highest_needed, start + (size - 1) / Chunk_Size);
    }
}

void MVL_Samsung_Read_Directory_Block(Container& file, int64_t offset, const Bytes& block) {
    for (int at = 0; at < Block_Size; at += Entry_Size) {
        if (Entry_Type{block.u8(at + Type_At)} == Entry_Type::Empty) {
            Error_Fct(Main_Window, Level::Trace_2, "************* Finished reading **************");
            return;
        }
        Add_Entry(file, offset + at, block.sub(at, Entry_Size));
    }
}

/// The lowest and highest sector that a block names, if it can be part of an allocation table.
std::optional<std::pair<uint32_t, uint32_t>> Allocation_Range(const Bytes& block) {
    constexpr uint32_t Sector_Limit = 0xFFFFFF;
    constexpr uint32_t First_Special = 0xFFFFFFFC;
    uint32_t lowest = Sector_Limit, highest = 0;
    for (int at = 0; at < Block_Size; at += 4) {
        const uint32_t sector = block.u32(at);
        if (sector >= First_Special) continue;
        if (sector == 0 || sector >= Sector_Limit) return std::nullopt;
        lowest = std::min(lowest, sector);
        highest = std::max(highest, sector);
    }
    return std::pair(lowest, highest);
}

void MVL_Samsung_Map_Data_Block(Container& file, int64_t offset, const Bytes& block) {
    if (const auto range = Allocation_Range(block)) {
        Error_Fct(Main_Window, Level::Trace_2, "<%04x %04x> [SKIP from: %04X to: %04X] ************************",
                  High(offset), Low(offset), range->first, range->second);
        return;
    }
    const size_t first = file.chunks.size();
    for (int at = 0; at < Block_Size; at += Chunk_Size) file.chunks.push_back(static_cast<int32_t>(offset + at));

    const int lowest = std::exchange(file.lowest_needed, Container::No_Chunk);
    const int highest = file.highest_needed;
    if (!Message_Wanted(Level::Trace_2)) return;
    const std::string need =
        lowest <= highest ? String_Format("  (range: %04X to %04X)] (need: %d)", lowest, highest, highest - lowest + 1)
                          : "";
    Error_Fct(Main_Window, Level::Trace_2, "<%04x %04x> [data_blck: id = %04zX to %04zX%s", High(offset), Low(offset),
              first, file.chunks.size() - 1, need.c_str());
}

/// The offset behind the large streams that begin here, whose voxels could pass for any kind of block.
int64_t Skip_Large_Streams(Container& file, int64_t offset) {
    while (file.next_skip < file.skips.size() && file.skips[file.next_skip].start == offset) {
        Error_Fct(Main_Window, Level::Trace_3, "Doing skip[%zu] %08x **********************************",
                  file.next_skip, static_cast<unsigned>(offset));
        offset += file.skips[file.next_skip++].length;
    }
    return offset;
}

bool Scan_Blocks(Container& file) {
    const int64_t size = file.input.Size();
    for (int64_t offset = First_Block_At; offset < size; offset += Block_Size) {
        offset = Skip_Large_Streams(file, offset);
        if (offset == size) break;
        if (offset > size - Block_Size) {
            Error_Fct(Main_Window, Warning_Level,
                      "    " MARK_BOLD MARK_YELLOW "Warning:" MARK_BLACK " Jump past EoF in MVL file!");
            break;
        }
        const auto block = file.input.Read_At(offset, Block_Size);
        if (!block) return false;
        if (Is_Directory_Block(*block)) {
            MVL_Samsung_Read_Directory_Block(file, offset, *block);
        } else {
            MVL_Samsung_Map_Data_Block(file, offset, *block);
        }
    }
    return true;
}

/// The content of a small stream.
std::optional<Bytes> MVL_Samsung_Get_Stream(const Container& file, const Label& label) {
    if (label.size >= Large_Stream) return std::nullopt;
    if (label.location + (label.size - 1) / Chunk_Size >= std::ssize(file.chunks)) {
        static bool warned = false;  // once in the program's run, not in each load
        if (!std::exchange(warned, true)) {
            Error_Fct(Main_Window, Warning_Level,
                      "    " MARK_BOLD MARK_YELLOW "Warning:" MARK_BLACK " Problem reading MVL file");
        }
        return std::nullopt;
    }
    std::vector<uint8_t> content(static_cast<size_t>(label.size));
    auto chunk = file.chunks.begin() + label.location;
    for (std::span rest(content); !rest.empty(); ++chunk) {
        const size_t count = std::min<size_t>(rest.size(), Chunk_Size);
        if (!file.input.Seek(*chunk) || !file.input.Read_Into(rest.first(count))) return std::nullopt;
        rest = rest.subspan(count);
    }
    return Bytes(std::move(content));
}

// ---- The listing ----

bool Is_Plausible(double value) { return std::abs(value) <= 1e10; }

std::string Hex_Text(const Bytes& value) {
    std::string text;
    for (int64_t i = 0; i < value.size(); ++i) {
        text += String_Format("%s%02X", i % 8 == 0 ? "  " : i % 4 == 0 ? " " : "", value.u8(i));
    }
    return text;
}

std::string Doubles_Text(const Bytes& value) {
    std::string text;
    for (int64_t at = 0; at < value.size(); at += 8) text += String_Format("%10.4g ", value.f64(at));
    return text;
}

std::string Matrix_Text(const Bytes& value) {
    std::string text;
    for (int i = 0; i < 16; ++i) {
        const double number = value.f64(8 * i);
        text += Is_Plausible(number) ? String_Format("%6.3f ", number) : "Nan    ";
        if (i % 4 == 3) text += "/ ";
    }
    return text;
}

/// The first letter of a name tells the type of its value.
std::string Value_Text(char type, const Bytes& value) {
    constexpr uint32_t Never_Written = 0xCDCDCDCD;
    const auto size = static_cast<int>(value.size());
    if (size == 1) return String_Format("%02X", value.u8(0));
    if (size == 4) return type == 'n' ? String_Format("%d", value.i32(0)) : String_Format("0X%04X", value.u32(0));
    if (size == 8) {
        if (type == 'd' && Is_Plausible(value.f64(0))) return String_Format("%10.4g", value.f64(0));
        const char* remark = value.u32(0) == Never_Written ? " (invalid float!)" : " (bug float!) ***************";
        return String_Format("0X%04X %04X%s", value.u32(0), value.u32(4), type == 'd' ? remark : "");
    }
    if (type == 'd' && size == 128) return Matrix_Text(value);
    if (size <= 16) return String_Format("(%d bytes) %s", size, Hex_Text(value).c_str());

    const bool is_doubles = type == 'd' && size > 64 && size % 8 == 0;
    const auto part_text = is_doubles ? Doubles_Text : Hex_Text;
    const int part = is_doubles ? 32 : 16;
    return String_Format("(%d bytes) %s ... %s", size, part_text(value.sub(0, part)).c_str(),
                         part_text(value.from(size - part)).c_str());
}

void MVL_Samsung_List_Entry(const Container& file, const Label& label) {
    std::string text = "  ---";
    if (label.size >= Large_Stream) {
        text = String_Format("** Skip data ******** (size=%08X) ****************************************", label.size);
    } else if (label.size > 0) {
        const auto value = MVL_Samsung_Get_Stream(file, label);
        if (value) text = "= " + Value_Text(label.name.front(), *value);
    }
    Error_Fct(Main_Window, Header_Dump_Level, "[%04X %04X] %-32.32s %s", High(label.entry_at), Low(label.entry_at),
              label.name.c_str(), text.c_str());
}

// ---- The entries ----

void Set_Voxel_Size(Image_Header& ima, double metres) {
    Vect& spacing = ima.g1.spacing;
    if (!Is_Set(spacing.x)) spacing.x = spacing.y = spacing.z = static_cast<float>(metres * Millimetres_Per_Metre);
}

void Set_Swing_Angle(Image_Header& ima, double radians) {
    if (radians == 0 || Origin_If_Unset(ima.g1.position).z != 0) return;
    const double angle = radians * Degrees_Per_Radian;
    ima.g1.orient_code = Sector_Axes;
    ima.g1.position.z = static_cast<float>(90 - angle / 2);
    if (ima.z > 1) ima.g1.spacing.z = static_cast<float>(angle / (ima.z - 1));
}

void Set_View_Angle(Image_Header& ima, double radians) {
    if (!Is_Sector_Volume(ima) || radians == 0 || Origin_If_Unset(ima.g1.position).y != 0) return;
    const double angle = radians * Degrees_Per_Radian;
    ima.g1.position.y = static_cast<float>(90 + angle / 2);
    if (ima.y > 1) ima.g1.spacing.y = static_cast<float>(-angle / (ima.y - 1));
}

void Set_Scan_Offset(Image_Header& ima, double value) {
    if (Origin_If_Unset(ima.g1.position).x == 0) ima.g1.position.x = static_cast<float>(value / 10);
}

void Set_Z_Offset(Image_Header& ima, double value) {
    if (!Is_Sector_Volume(ima) || value == 0 || ima.g1.aux_float != 0) return;
    const auto offset = static_cast<float>(value / 10);
    ima.g1.position.x = Origin_If_Unset(ima.g1.position).x + offset;
    ima.g1.aux_float = -offset;
}

constexpr Keyword<Image_Header&, double> Real_Properties[] = {
    {"dVoxelSize", Set_Voxel_Size},      {"dMotorSwingAngle", Set_Swing_Angle},
    {"dProbeViewAngle", Set_View_Angle}, {"dImagescanOffset", Set_Scan_Offset},
    {"dZOffset", Set_Z_Offset},
};

using Dimension = Named_Value<uint16_t Image_Header::*>;
constexpr Dimension Dimensions[] = {
    {"nVolumeWidth", &Image_Header::x},
    {"nVolumeHeight", &Image_Header::y},
    {"nVolumeDepth", &Image_Header::z},
};

bool Set_Dimension(const Dimension& dimension, int32_t value, Image_Header& ima) {
    const auto count = Narrow<uint16_t>(value);
    if (!count) {
        return Report_Error(Main_Window, "Invalid image resolution (%s:" MARK_BLUE "%d" MARK_BLACK ")",
                            std::string(dimension.key).c_str(), value);
    }
    ima.*dimension.value = std::max(ima.*dimension.value, *count);
    if (dimension.value == &Image_Header::z) Progress_Range(5 * ima.z);
    return true;
}

/// The voxel streams met so far.
struct Volumes {
    int count = 0;
    int64_t bytes = 0;
    int64_t repeated_bytes = 0;        // of the records that only fill the list up, and show the first volume again
    std::vector<int32_t> sizes = {0};  // of each record's stream
    int left_out = 0;                  // beyond the room, which have no record
};

bool Add_Volume(const Container& file, const Label& label, Volumes& volumes, Header_List& list) {
    const int n = volumes.count++;
    size_t index = 0;
    if (label.name == "Data") {
        list.front().g1.series_num = volumes.count;
        Dump_Value(Main_Window, {}, "Image offset =", "%08x", static_cast<unsigned>(label.location));
    } else {
        index = static_cast<size_t>(n);
        // Each volume holds one image at least, so none beyond the room is shown.
        if (index > 0 && std::cmp_greater_equal(index, Load_Scope::Room())) {
            ++volumes.left_out;
            list.front().g1.acquisitions_in_study = Saturate<uint16_t>(n);
            return true;
        }
        while (list.size() <= index) {
            if (list.size() < index) volumes.repeated_bytes += volumes.sizes.front();
            if (volumes.repeated_bytes > file.input.Size()) {
                return Report_Error(Main_Window, "Too many \"Data\" streams in the MVL file");
            }
            if (!Pelm_Image_Header_Append_Copy(Main_Window, list)) return false;
            volumes.sizes.push_back(volumes.sizes.front());
        }
        list[index].g1.acquisition_num = n + 1;
        list.front().g1.acquisition_num = 1;
        list.front().g1.acquisitions_in_study = Saturate<uint16_t>(n);
    }
    volumes.sizes[index] = label.size;
    return Image_Set_Offset(Main_Window, list[index], label.location);
}

bool MVL_Samsung_Apply_Entry(const Container& file, const Label& label, Volumes& volumes, Header_List& list) {
    if (label.name == "Data" || (label.name.starts_with("VolumeCine") && label.name.size() == 14)) {
        if (label.size < Large_Stream) return true;
        // Streams that share their blocks would let a small file fill the memory.
        volumes.bytes += label.size;
        return volumes.bytes > file.input.Size() || Add_Volume(file, label, volumes, list);
    }
    if (const auto* dimension = Find_Keyword(Dimensions, label.name)) {
        const auto value = MVL_Samsung_Get_Stream(file, label);
        if (value && value->has(0, 4)) return Set_Dimension(*dimension, value->i32(0), list.front());
    } else if (const auto* property = Find_Keyword(Real_Properties, label.name)) {
        const auto value = MVL_Samsung_Get_Stream(file, label);
        if (value && value->has(0, 8)) property->apply(list.front(), value->f64(0));
    }
    return true;
}

bool MVL_Samsung_Read_Header_2(Input& input, Header_List& list) {
    Error_Fct(Main_Window, Level::Trace_4, "in MVL_Read_Header_2()");
    Dump_Heading(Main_Window, "------ ------ MVL Header ------ ------");
    Set_Ultrasound_Defaults(list.front());
    Set_Ultrasound_Directions(list.front());
    list.front().image_flags |= Image_Flag::Directions_Given;

    Container file{input};
    if (!Scan_Blocks(file)) return false;
    Error_Fct(Main_Window, Header_Dump_Level, "-> Analyzed: %zu labels, %zu data blks", file.labels.size(),
              file.chunks.size());

    Volumes volumes;
    for (const Label& label : file.labels) {
        if (!MVL_Samsung_Apply_Entry(file, label, volumes, list)) return false;
        if (Dump_Wanted()) MVL_Samsung_List_Entry(file, label);
    }
    if (volumes.count == 0 && Image_Frame_Pixels(list.front()) != 0) {
        return Report_Error(Main_Window, "No voxel data in the MVL file");
    }
    if (volumes.bytes > input.Size()) Report_Warning(Main_Window, "The MVL file is too short for all its volumes");
    // The loader keeps the images that fit, of the volumes that have records.
    const int64_t volume_count = std::ssize(list) + volumes.left_out;
    static_cast<void>(Images_That_Fit(Main_Window, volume_count * std::max<int>(list.front().z, 1)));
    for (size_t i = 0; i < list.size(); ++i) Confine_Voxels(list[i], volumes.sizes[i]);
    return true;
}

void Centre_On_Origin(Image_Header& ima) {
    // The volume's centre lies at the origin; without a spacing no first voxel can be placed from it.
    const auto start = [](int count, float spacing) {
        return Is_Set(spacing) ? -Image_Centre_Offset(std::max(count, 1)) * spacing : Unset;
    };
    Image_Group_Study& g1 = ima.g1;
    g1.position = {start(ima.x, g1.spacing.x), start(ima.y, g1.spacing.y), start(ima.z, g1.spacing.z), g1.position.t};
}

}  // namespace

bool MVL_Samsung_Read_Header(Window_Handle context, Header_List& list) {
    Trace_Entry(context, Level::Trace_3);
    list.front().g1.series_num = Series_Number_From_Name(list.front().name);
    auto input = Image_Open(context, list.front());
    if (!input || !MVL_Samsung_Read_Header_2(*input, list)) return false;

    Image_Header& ima = list.front();
    if (!Is_Sector_Volume(ima)) Centre_On_Origin(ima);
    Set_Ultrasound_Region(ima);
    return true;
}

namespace {

using enum Format_Code;
using namespace std::string_view_literals;

constexpr Format_Row MVL_Samsung_Rows[] = {
    {MVL_Samsung, MVL_Samsung_Read_Header},
};

constexpr Signature MVL_Samsung_Signatures[] = {
    {Head::Long, MVL_Samsung, 1024, "R\0o\0o\0t\0"sv, nullptr, 1044},
};

}  // namespace

constexpr Format_Entry MVL_Samsung_Format = {MVL_Samsung_Rows, MVL_Samsung_Signatures};

}  // namespace pelm
