#include "formats/ge/signa_5.h"

#include <algorithm>
#include <array>
#include <cinttypes>

#include "formats/common/dump.h"
#include "formats/ge/signa_blocks.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr auto Big = Byte_Order::Big;

constexpr std::string_view Magic = "IMGF";
constexpr int Late_Magic_At = 3072;  // some archives put a header of their own first
constexpr int Late_Magic_Window = 256;

// The pixel-data header. Its pointers count from the magic.
constexpr int Header_Size = 156;
constexpr int Short_Header_Size = 124;  // without the pointers to the four blocks
constexpr int Pixels_At = 4;
constexpr int Width_At = 8;
constexpr int Height_At = 12;
constexpr int Depth_At = 16;
constexpr int Compression_At = 20;
constexpr int Level_At = 24;
constexpr int Window_At = 28;
constexpr int Background_At = 32;
constexpr int Intercept_At = 112;

// Each of these is a pointer and a length.
constexpr int Identifier_At = 56;
constexpr int Unpack_Table_At = 64;
constexpr int Compression_Table_At = 72;
constexpr int Histogram_At = 80;
constexpr int Database_At = 104;
constexpr int User_Data_At = 116;
constexpr int Block_Pointers_At = 124;  // four in a row

struct Traced_Field {
    int at;
    const char* name;
};
constexpr Traced_Field Traced_Fields[] = {
    {36, "img_ovrflow"}, {40, "img_undflow"}, {44, "img_top_offset"}, {48, "img_bot_offset"}};

struct Control_Block {
    int at;
    const char* name;
    int32_t most = INT32_MAX;
    int32_t least = INT32_MIN;
};
constexpr Control_Block Control_Blocks[] = {
    {Identifier_At, "unique image identifier", 94},
    {Unpack_Table_At, "unpack header", 4106, 0},
    {Compression_Table_At, "compression", 4106, 0},
    {Histogram_At, "histo cntrl data", 2078},
    {88, "text plane data"},
    {96, "graphic plane data"},
    {Database_At, "data base", 3280},
};

// The four header blocks, each of which begins with the suite ID.
enum Block_Index : size_t { Suite, Exam, Serie, Image, Block_Count };
constexpr int Suite_ID_Size = 4;
constexpr int Largest_Shift = 19;
constexpr int Packed_Image_Size = 1022;
constexpr int Packed_Base_Limit = 152;
constexpr int Database_Table_Size = 16;
constexpr int Signa_4_Suite_At = 69;  // in the database

// The shortest blocks that hold every field that the decoders and dumps read: each ends with its last field.
constexpr int Exam_Fields_End = 438;                 // the patient status, a word at 436
constexpr int Serie_Fields_End = 117;                // the scan protocol, 25 characters at 92
constexpr int Signa_4_CT_Image_Fields_End = 311;     // the reconstruction algorithm, a word at 309
constexpr int Signa_4_MR_Image_Fields_End = 237;     // the trigger window, a word at 235
constexpr int Genesis_CT_Image_Fields_End = 796;     // the duration of X-ray on, a float at 792
constexpr int Genesis_MR_Image_Fields_End = 746;     // the vascular mode, a word at 744
constexpr int Genesis_5B_CT_Image_Fields_End = 240;  // its CT part, whose 232 bytes stand 8 further on
constexpr int Genesis_5B_MR_Image_Fields_End = 230;  // its MR part, whose 224 bytes stand 6 further on

struct Block_Kind {
    const char* name;
    const char* database_name;
    const char* title;
    const char* heading;
    int size;
    int least_size;     ///< of a block whose length the file states
    int search_window;  ///< Signa 4.x
};
constexpr Block_Kind Block_Kinds[Block_Count] = {
    {"suite", "suite", "Suite", "suite header:  ", 114, 114, 0},
    {"exam", "exam", "Exam", "exam header:   ", 1024, Exam_Fields_End, 1024},
    {"series", "serie", "Serie", "series header: ", 1020, Serie_Fields_End, 10240},
    {"image", "image", "Image", "image header:  ", 1024, Suite_ID_Size, 10240},
};

struct Family {
    using Decoder = void (*)(Window_Handle, const Bytes&, Image_Header&);
    Decoder suite, exam, serie;
    bool (*image)(Window_Handle, const Bytes&, Image_Header&);
    int least_CT_image_size;
    int least_MR_image_size;
};
constexpr Family Signa_4 = {GE_SIGNA_4_Header_Suite, GE_SIGNA_4_Header_Exam,      GE_SIGNA_4_Header_Serie,
                            GE_SIGNA_4_Header_Image, Signa_4_CT_Image_Fields_End, Signa_4_MR_Image_Fields_End};
constexpr Family Genesis_5 = {GE_SIGNA_5_Header_Suite, GE_SIGNA_5_Header_Exam,      GE_SIGNA_5_Header_Serie,
                              GE_SIGNA_5_Header_Image, Genesis_CT_Image_Fields_End, Genesis_MR_Image_Fields_End};
constexpr Family Genesis_5B = {GE_SIGNA_5_Header_Suite,        GE_SIGNA_5B_Header_Exam,
                               GE_SIGNA_5B_Header_Serie,       GE_SIGNA_5B_Header_Image,
                               Genesis_5B_CT_Image_Fields_End, Genesis_5B_MR_Image_Fields_End};

struct Header_Blocks {
    const Family* family = &Genesis_5;
    std::array<Bytes, Block_Count> bytes;
    std::array<int64_t, Block_Count> at{};
};

struct Extent {
    int64_t at;
    int64_t size;
};

struct Pixel_Data_Header {
    Bytes bytes;
    int64_t magic_at;

    Extent extent(int64_t field) const { return {bytes.i32(field) + magic_at, bytes.i32(field + 4)}; }
    Extent block(size_t index) const { return extent(Block_Pointers_At + 8 * static_cast<int64_t>(index)); }

    /// The identifier is what follows the header, so its place tells the header's length.
    bool has_block_pointers() const { return extent(Identifier_At).at > Short_Header_Size; }
};

bool Report_Bad(Window_Handle context, const char* what) {
    return Report_Error(context, "Bad %s in GE SIGNA_5 header's", what);
}

void Trace_Extent(Window_Handle context, const char* name, const char* tail, Extent extent) {
    Error_Fct(context, Level::Trace_3, "--> %s%s %" PRId64 " bytes at 0x%04x", name, tail, extent.size,
              static_cast<unsigned>(extent.at));
}

/// Where `key` first stands with at least one byte of the window behind it.
std::optional<int64_t> Find_In(const Bytes& window, std::string_view key) {
    const size_t at = window.sub(0, window.size() - 1).chars().find(key);
    return at == std::string_view::npos ? std::nullopt : std::optional(static_cast<int64_t>(at));
}

std::optional<int64_t> Find_Magic(Input& input) {
    const auto start = input.Read_At(0, std::ssize(Magic));
    if (!start) return std::nullopt;
    if (start->matches(0, Magic)) return 0;

    const auto window = input.Read_At(Late_Magic_At, Late_Magic_Window);
    if (!window) return std::nullopt;
    if (const auto at = Find_In(*window, Magic)) return Late_Magic_At + *at;
    Trace_Source(input.Context());
    Error_Fct(input.Context(), Error_Level,
              "    " MARK_BOLD MARK_RED "ERROR:" MARK_NORMAL MARK_BLACK " Bad Magic Number in GE SIGNA_5 header's");
    return std::nullopt;
}

std::optional<Pixel_Data_Header> Read_Pixel_Data_Header(Input& input) {
    const auto magic_at = Find_Magic(input);
    const auto bytes = magic_at ? input.Read_At(*magic_at, Header_Size, Big) : std::nullopt;
    if (!bytes) return std::nullopt;
    if (bytes->matches(0, Magic)) return Pixel_Data_Header{*bytes, *magic_at};
    Report_Bad(input.Context(), "Magic Number");
    return std::nullopt;
}

void Trace_Pixel_Fields(Window_Handle context, const Bytes& header, const Image_Header& ima) {
    const Image_Group_Pixel& g2 = ima.g2;
    Error_Fct(context, Level::Trace_3, "--> offset: %06x", static_cast<unsigned>(ima.ima_offset));
    Error_Fct(context, Level::Trace_3, "--> x: %d", ima.x);
    Error_Fct(context, Level::Trace_3, "--> y: %d", ima.y);
    Error_Fct(context, Level::Trace_3, "--> pix_store: %d", g2.pix_store);
    Error_Fct(context, Level::Trace_3, "--> compression: %d", To_Number(g2.storage_kind));
    Error_Fct(context, Level::Trace_3, "--> Window: %g  / level: %g", g2.window_width, g2.window_center);
    Error_Fct(context, Level::Trace_3, "--> pix_fill: %d", g2.pix_fill);
    for (const auto& [at, name] : Traced_Fields) Error_Fct(context, Level::Trace_3, "--> %s: %d", name, header.i32(at));
}

bool Set_Pixel_Fields(Window_Handle context, const Pixel_Data_Header& header, Image_Header& ima) {
    const Bytes& bytes = header.bytes;
    Image_Group_Pixel& g2 = ima.g2;
    if (!Image_Set_Offset(context, ima, header.magic_at + bytes.i32(Pixels_At))) return false;
    ima.x = static_cast<uint16_t>(bytes.i32(Width_At));
    ima.y = static_cast<uint16_t>(bytes.i32(Height_At));
    Image_Set_Bits(ima, static_cast<uint16_t>(bytes.i32(Depth_At)), 12, false);
    g2.pix_swap = Big;
    g2.storage_kind = static_cast<Storage_Kind>(static_cast<uint8_t>(bytes.i32(Compression_At)));
    g2.window_center = bytes.i32(Level_At);
    g2.window_width = bytes.i32(Window_At);
    g2.pix_fill = static_cast<int16_t>(bytes.i32(Background_At));
    g2.intercept = static_cast<float>(bytes.i32(Intercept_At));
    Trace_Pixel_Fields(context, bytes, ima);

    const int header_size = header.has_block_pointers() ? Header_Size : Short_Header_Size;
    if (bytes.i32(Pixels_At) < header_size) return Report_Bad(context, "pixel offset");
    if (g2.storage_kind >= genesis::Rectangular && g2.storage_kind <= genesis::Compacked) {
        if (g2.pix_store > 16) return Report_Bad(context, "pixel depth");
        g2.pix_store = 16;  // these layouts hold words, however few of their bits are used
    }
    return true;
}

bool Check_Control_Blocks(Window_Handle context, const Pixel_Data_Header& header) {
    for (const Control_Block& control : Control_Blocks) {
        const Extent extent = header.extent(control.at);
        Trace_Extent(context, control.name, ":", extent);
        // A database that holds the four blocks itself may be of any length.
        if (control.at == Database_At && !header.has_block_pointers()) continue;
        if (extent.size < control.least || extent.size > control.most) return Report_Bad(context, "control block");
    }
    Trace_Extent(context, "user defined", ":", header.extent(User_Data_At));
    for (size_t i = Suite; i < Block_Count; ++i) {
        const Extent block = header.block(i);
        Error_Fct(context, Level::Trace_3, "--> %s%" PRId64 " bytes at 0x%04x", Block_Kinds[i].heading, block.size,
                  static_cast<unsigned>(block.at - header.magic_at));
    }
    return true;
}

bool Read_Block(Input& input, size_t index, Extent extent, Header_Blocks& blocks) {
    if (extent.size < Block_Kinds[index].least_size) return Report_Bad(input.Context(), "header block");
    const auto bytes = input.Read_At(extent.at, extent.size, Big);
    if (!bytes) return false;
    blocks.bytes[index] = *bytes;
    blocks.at[index] = extent.at;
    return true;
}

/// Where the header says the blocks are or, when their lengths are not the known ones, one behind the other.
std::array<Extent, Block_Count> Block_Extents(const Pixel_Data_Header& header, Image_Header& ima) {
    std::array extents = {header.block(Suite), header.block(Exam), header.block(Serie), header.block(Image)};
    const auto is_usual = [&](size_t i) { return extents[i].size == Block_Kinds[i].size; };
    if (is_usual(Suite) && is_usual(Exam) && is_usual(Serie)) return extents;

    int64_t at = header.extent(Histogram_At).at;
    if (at >= Packed_Base_Limit) at = 0;
    if (at != 0) ima.g2.pix_signed = true;
    for (size_t i = Suite; i < Block_Count; ++i) {
        extents[i] = {at, i == Image ? Packed_Image_Size : Block_Kinds[i].size};
        at += extents[i].size;
    }
    return extents;
}

bool Is_Suite_ID(std::string_view ID) {
    return std::ranges::all_of(ID, [](char c) { return Is_Upper(c) || Is_Digit(c) || c == '.' || c == ' '; });
}

std::string_view Suite_ID(const Header_Blocks& blocks) { return blocks.bytes[Suite].chars().substr(0, Suite_ID_Size); }

/// Some writers pad the blocks without saying so. The padding adds up from block to block.
bool Read_Pointed_Blocks(Input& input, const std::array<Extent, Block_Count>& extents, Header_Blocks& blocks) {
    const Window_Handle context = input.Context();
    int64_t padding = 0;
    for (size_t i = Suite; i < Block_Count; ++i) {
        const Block_Kind& kind = Block_Kinds[i];
        Extent extent = {extents[i].at + padding, extents[i].size};
        Trace_Extent(context, kind.name, " header data:", extent);
        if (!Read_Block(input, i, extent, blocks)) return false;
        const Bytes& block = blocks.bytes[i];
        Error_Fct(context, Level::Trace_3, "--> %s %4.4s", kind.heading, block.text(0, Suite_ID_Size).c_str());
        if (i == Suite && !Is_Suite_ID(Suite_ID(blocks))) return Report_Bad(context, "suite ID");

        const size_t found = block.chars().substr(0, Largest_Shift + Suite_ID_Size).find(Suite_ID(blocks));
        if (found == std::string_view::npos) return Report_Bad(context, "header block");
        if (found == 0) continue;

        const auto shift = static_cast<int64_t>(found);
        padding += shift;
        extent.at += shift;
        if (i == Exam) blocks.family = &Genesis_5B;
        Trace_Extent(context, kind.name, " header moved:", {extent.at, shift});
        if (!Read_Block(input, i, extent, blocks)) return false;
    }
    return true;
}

bool Read_Database_Block(Input& input, size_t index, Extent extent, Header_Blocks& blocks) {
    Trace_Extent(input.Context(), Block_Kinds[index].database_name, " header data (in DataBase):", extent);
    return Read_Block(input, index, extent, blocks);
}

/// Nothing points to the blocks of Signa 4.x: each is the next thing that begins with the suite ID.
bool Read_Signa_4_Blocks(Input& input, int64_t database_at, Header_Blocks& blocks) {
    blocks.family = &Signa_4;
    if (!Read_Database_Block(input, Suite, {database_at + Signa_4_Suite_At, Block_Kinds[Suite].size}, blocks)) {
        return false;
    }
    for (size_t i = Exam; i < Block_Count; ++i) {
        const Block_Kind& kind = Block_Kinds[i];
        const int64_t window_at = input.Position();
        const auto window = input.Read(kind.search_window);
        if (!window) return false;
        const auto found = Find_In(*window, Suite_ID(blocks));
        if (!found) return Report_Error(input.Context(), "Unable to locate %s header", kind.title);
        if (!Read_Database_Block(input, i, {window_at + *found, kind.size}, blocks)) return false;
    }
    return true;
}

/// A 5.x database begins with the lengths of the blocks, which follow.
bool Read_Database_Blocks(Input& input, int64_t database_at, Header_Blocks& blocks) {
    const auto table = input.Read_At(database_at, Database_Table_Size, Big);
    if (!table) return false;
    if (table->i32(0) != Block_Kinds[Suite].size) {
        Trace_Extent(input.Context(), "suite", " header data (in DataBase):", {input.Position(), table->i32(0)});
        return Read_Signa_4_Blocks(input, database_at, blocks);
    }
    Byte_Cursor lengths = table->cursor();
    for (size_t i = Suite; i < Block_Count; ++i) {
        if (!Read_Database_Block(input, i, {input.Position(), lengths.i32()}, blocks)) return false;
    }
    return true;
}

bool Read_Table(Input& input, const char* name, Extent extent, Bytes& table) {
    if (extent.size != 0) {
        const auto bytes = input.Read_At(extent.at, extent.size, Big);
        if (!bytes) return false;
        table = *bytes;
    }
    Error_Fct(input.Context(), Level::Trace_3, "--> %s: %x (size=%" PRId64 ")", name, static_cast<unsigned>(extent.at),
              extent.size);
    return true;
}

bool Read_Compression(Input& input, const Pixel_Data_Header& header, Image_Header& ima) {
    if (ima.g2.storage_kind < genesis::Packed || ima.g2.storage_kind > genesis::Compacked) return true;
    auto& compression = ima.g2.storage.emplace<GE_SIGNA_5_Compression>();
    compression.pix_fill = header.bytes.i32(Background_At);
    return Read_Table(input, "unpack", header.extent(Unpack_Table_At), compression.unpack) &&
           Read_Table(input, "compress", header.extent(Compression_Table_At), compression.compress);
}

/// Of packed or compressed pixels the header tells only where they begin.
Extent Known_Pixel_Extent(const Image_Header& ima) {
    const bool is_whole = Is_Plain(ima.g2.storage_kind) || ima.g2.storage_kind == genesis::Rectangular;
    return {ima.ima_offset, is_whole ? Image_Frame_Pixels(ima) * ima.g2.pix_store / 8 : 1};
}

bool Overlap(Extent a, Extent b) { return a.at < b.at + b.size && b.at < a.at + a.size; }

bool Decode_Blocks(Window_Handle context, const Header_Blocks& blocks, Image_Header& ima) {
    const Family& family = *blocks.family;
    family.suite(context, blocks.bytes[Suite], ima);
    family.exam(context, blocks.bytes[Exam], ima);
    family.serie(context, blocks.bytes[Serie], ima);
    const int needed = ima.modality == Modality::CT ? family.least_CT_image_size : family.least_MR_image_size;
    if (blocks.bytes[Image].size() < needed) return Report_Bad(context, "header block");
    if (!family.image(context, blocks.bytes[Image], ima)) return false;

    for (size_t i = Suite; i < Block_Count; ++i) {
        const Extent block = {blocks.at[i], i == Image ? needed : blocks.bytes[i].size()};
        if (Overlap(Known_Pixel_Extent(ima), block)) return Report_Bad(context, "pixel offset");
    }
    return true;
}

}  // namespace

bool GE_SIGNA_5_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    auto input = Image_Open(context, ima);
    const auto header = input ? Read_Pixel_Data_Header(*input) : std::nullopt;
    if (!header) return false;

    ima.z = ima.t = 1;
    ima.scan_type = Scan_Type::None;
    ima.g4.manufacturer = "GE";
    if (!Set_Pixel_Fields(context, *header, ima) || !Check_Control_Blocks(context, *header)) return false;

    Header_Blocks blocks;
    const bool pointed = header->has_block_pointers();
    if (pointed && !Read_Pointed_Blocks(*input, Block_Extents(*header, ima), blocks)) return false;
    if (!Read_Compression(*input, *header, ima)) return false;
    if (!pointed && !Read_Database_Blocks(*input, header->extent(Database_At).at, blocks)) return false;
    if (!Decode_Blocks(context, blocks, ima)) return false;

    Dump_Rule(context);
    Error_Fct(context, Level::Trace_1, "--> pix_fill: %d", ima.g2.pix_fill);
    return true;
}

namespace {

using enum Format_Code;

constexpr int64_t Long_Head_Size = static_cast<int64_t>(Head::Long);

/// The Genesis header behind a database header of varying length.
bool Is_Signa_With_Prefix(const Detect_Subject& s) { return Contains(s.head.sub(3072, 255).chars(), "IMGF"); }

constexpr Format_Row GE_Signa_5_Rows[] = {
    {GE_Signa_4},
    {GE_Signa_5, GE_SIGNA_5_Read_Header, Nothing_To_Prepare, GE_SIGNA_5_Read_Image},
};

constexpr Signature GE_Signa_5_Signatures[] = {
    {Head::Text, GE_Signa_5, 0, "IMGF"},
    {Head::Long, GE_Signa_5, 0, "", Is_Signa_With_Prefix, Long_Head_Size},
};

}  // namespace

constexpr Format_Entry GE_Signa_5_Format = {GE_Signa_5_Rows, GE_Signa_5_Signatures};

}  // namespace pelm
