#include "formats/other/sirona.h"

#include <algorithm>
#include <cmath>

#include "codecs/deflate.h"
#include "formats/common/checks.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "foundation/xml.h"

namespace pelm {
namespace {

constexpr std::string_view Volume_Mark = "_vol_";
constexpr std::string_view Byte_Order_Mark = "\xEF\xBB\xBF";

/// An absent value and an empty one are alike: neither changes its field.
using Value = std::optional<std::string>;

Value Listed(Window_Handle context, std::string_view name, std::string text) {
    Dump_Value(context, {0, MARK_BLACK "Sirona: ", " = " MARK_BLUE}, name, "%s", text.empty() ? "---" : text.c_str());
    return text.empty() ? Value() : Value(std::move(text));
}

Value Element(Window_Handle context, std::string_view xml, std::string_view name) {
    return Listed(context, name, XML_Element_Get(xml, name));
}

void Store(const Value& value, float& field) {
    if (value) field = To_Float(*value);
}

/// What stands between the first two quotes after `name`, which includes its '='.
std::string Sirona_Attribute_Get(std::string_view attributes, std::string_view name) {
    constexpr size_t Longest_Value = 1023;
    const size_t quote = attributes.find('"', attributes.find(name));
    if (quote == std::string_view::npos) return {};
    const std::string_view rest = attributes.substr(quote + 1, Longest_Value);
    return std::string(rest.substr(0, rest.find('"')));
}

void Sirona_Read_Proj(Window_Handle context, std::string_view xml, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    Store(Element(context, xml, "VoxelSizeZ"), g1.voxel_size.z);
    if (const Value size = Element(context, xml, "VoxelSizeX")) g1.voxel_size.x = g1.voxel_size.y = To_Float(*size);
    if (const Value id = Element(context, xml, "ScanID")) g1.study_ID = *id;
    if (const Value stamp = Element(context, xml, "TimeStamp")) {
        const std::string date = stamp->substr(0, 8);
        Pelm_Date_Set_Str(g1.study_date, date, "yyyymmdd");
        Pelm_Time_Set_Str(g1.study_time, stamp->substr(date.size()), "hhmmss");
    }
}

/// The description holds a document within a document, whose brackets are escaped.
std::string With_Brackets(std::string_view text) {
    std::string xml;
    while (!text.empty()) {
        const char bracket = text.starts_with("&gt;") ? '>' : text.starts_with("&lt;") ? '<' : '\0';
        xml += bracket ? bracket : text.front();
        text.remove_prefix(bracket ? 4 : 1);
    }
    return xml;
}

void Read_Exposure(Window_Handle context, std::string_view xml, Image_Header& ima) {
    const Value image = Listed(context, "IMAGE", XML_Tag_Find(xml, "IMAGE").value_or(""));
    if (!image) return;
    const auto attribute = [&](const std::string& name) {
        return Listed(context, name, Sirona_Attribute_Get(*image, name + '='));
    };
    const auto whole_hundreds = [](const std::string& text) { return static_cast<float>(int32_t{To_Int(text) / 100}); };
    if (const Value date = attribute("takedate")) Pelm_Date_Set_Str(ima.g1.series_date, *date, "yyyy-mm-dd");
    if (const Value time = attribute("taketime")) Pelm_Time_Set_Str(ima.g1.series_time, *time, "hh:mm:ss");
    if (const Value kv = attribute("kv")) ima.g4.kvp = whole_hundreds(*kv);
    if (const Value ma = attribute("ma")) ima.g4.tube_current = whole_hundreds(*ma);
    if (const Value ms = attribute("xrayduration")) ima.g4.scan_time = static_cast<float>(To_Int(*ms) / 1000.0);
}

bool Sirona_Read_Vol_Header(Window_Handle context, std::string_view text, Image_Header& ima) {
    const std::string xml = With_Brackets(text);
    const auto element = [&](std::string_view name) { return Element(context, xml, name); };
    Image_Group_Study& g1 = ima.g1;
    Read_Exposure(context, xml, ima);
    if (const Value name = element("Name")) Make_Pelm_Name_From_Str(ima.g3.write().patient_name, *name);

    const Value x = element("VolSizeX");
    const Value y = element("VolSizeY");
    if (!Image_Set_Size(context, ima, x ? To_Int(*x) : ima.x, y ? To_Int(*y) : ima.y)) return false;
    if (const Value z = element("VolSizeZ")) g1.images_in_acquisition = To_Count(*z);
    for (const char* name : {"ImageInSizeX", "ImageInSizeY", "ImageInCount", "ImageInBitDepth"}) element(name);

    Store(element("VoxelSizeX"), g1.voxel_size.x);
    Store(element("VoxelSizeY"), g1.voxel_size.y);
    Store(element("VoxelSizeZ"), g1.voxel_size.z);
    for (const char* name : {"VoxelValueMin", "VoxelValueMax"}) element(name);

    Store(element("CenterX"), g1.position.x);
    Store(element("CenterY"), g1.position.y);
    if (const Value centre = element("CenterZ")) {
        const int64_t slices_from_centre = int64_t{g1.image_num} - g1.images_in_acquisition / 2;
        const double thickness = Is_Set(g1.voxel_size.z) ? g1.voxel_size.z : 0;
        g1.position.z = static_cast<float>(To_Double(*centre) + static_cast<double>(slices_from_centre) * thickness);
    }
    return true;
}

bool Parse_Acquisition(Window_Handle context, const Bytes& content, Image_Header& ima) {
    const std::string text = Before_Nul(content.chars());
    if (!text.starts_with(Byte_Order_Mark)) return true;
    const std::string_view xml = std::string_view(text).substr(Byte_Order_Mark.size());
    if (xml.starts_with("<?xm") && Contains(xml, "<Panorama")) Sirona_Read_Proj(context, xml, ima);
    return true;
}

bool Parse_Description(Window_Handle context, const Bytes& content, Image_Header& ima) {
    const auto text = GZIP_Decompress(content, std::min<int64_t>(Allocation_Limit, INT32_MAX));
    return !text || Sirona_Read_Vol_Header(context, Before_Nul(text->bytes().chars()), ima);
}

struct Companion {
    const char* kind;
    bool (*parse)(Window_Handle, const Bytes&, Image_Header&);
};
constexpr Companion Companions[] = {{"proj", Parse_Acquisition}, {"vol", Parse_Description}};

/// A companion may be absent, but not unreadable.
bool Read_Companions(Window_Handle context, const std::string& prefix, const std::string& number, Image_Header& ima) {
    for (const Companion& companion : Companions) {
        const auto path =
            File_Find(ima.path + String_Format("%s_%s_%s", prefix.c_str(), companion.kind, number.c_str()));
        if (!path) continue;
        Dump_Heading(context, String_Format("----- ----- Sirona \"%s\" Header ----- -----", companion.kind));
        auto input = Image_File_Open(context, *path);
        const auto content = input ? input->Read_Rest() : std::nullopt;
        if (!content || !companion.parse(context, *content, ima)) return false;
    }
    return true;
}

void Set_Defaults(Image_Header& ima) {
    using enum Image_Flag;
    ima.x = ima.y = 0;
    ima.z = ima.t = 1;
    ima.modality = Modality::CT;
    ima.scan_type = Scan_Type::Axial;
    ima.image_flags |= Directions_Given | Trusted_Pixels | Position_Is_Centre;
    ima.g1.direction_h = {1, 0, 0};
    ima.g1.direction_v = {0, 1, 0};
    Image_Set_Bits(ima, 16, 16, true);
    ima.g2.storage_kind = Storage_Kind::Format_Own;
    ima.g2.intercept = -1024;
    ima.g2.window_width = 4096;
    ima.g2.window_center = 2048;
    ima.g3.write().patient_position = Patient_Position::Supine;
    ima.g3.write().patient_entry = Patient_Entry::Head_First;
    Set_If_Empty(ima.g4.manufacturer, "Sirona");
}

/// File names count from 0.
void Set_Number(std::string_view text, int32_t& field) {
    if (!text.empty()) field = Saturate<int32_t>(int64_t{To_Int(text)} + 1);
}

}  // namespace

bool Sirona_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    Set_Defaults(ima);

    const size_t mark = ima.name.find(Volume_Mark);
    const size_t number_at = mark == std::string::npos ? mark : mark + Volume_Mark.size();
    const size_t number_end = ima.name.find('_', number_at);
    if (number_end == std::string::npos) {
        return Report_Error(context, "Not the name of a Sirona slice file (" MARK_BLUE "%s" MARK_BLACK ")",
                            ima.name.c_str());
    }
    const std::string number = ima.name.substr(number_at, number_end - number_at);
    Set_Number(number, ima.g1.series_num);
    Set_Number(ima.name.substr(number_end + 1), ima.g1.image_num);
    return Read_Companions(context, ima.name.substr(0, mark), number, ima);
}

bool Sirona_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    auto input = Image_Open(context, ima);
    const auto member = input ? input->Read_Rest() : std::nullopt;
    if (!member) return false;
    const auto inflated = GZIP_Decompress(*member, std::min<int64_t>(Allocation_Limit, INT32_MAX));
    if (!inflated) return Report_Error(context, "Unable to inflate the Sirona slice");

    const int64_t held = std::ssize(*inflated);
    if (ima.x == 0 || ima.y == 0) ima.x = ima.y = Saturate<uint16_t>(std::sqrt(static_cast<double>(held) / 2));
    const int64_t wanted = 2 * Image_Frame_Pixels(ima);
    if (wanted == 0) return Report_Invalid_Resolution(context, ima.x, ima.y, ima.z, ima.t);
    if (held >= wanted) {
        ima.data = inflated->slice(0, static_cast<size_t>(wanted));
        return true;
    }

    // A short slice is filled up with zeros. Its inflated size is no measure: that may be a thousand times the file.
    if (!Require_Plausible_Expansion(context, ima, member->size())) return false;
    auto padded = Allocate_Buffer(context, "ima->data", {wanted});
    if (!padded) return false;
    std::ranges::copy(inflated->samples(), padded->writable().begin());
    ima.data = std::move(*padded);
    return true;
}

namespace {

using enum Format_Code;

/// A gzip stream, of a file that the writer names as a volume.
bool Is_Sirona_Volume(const Detect_Subject& s) { return s.file.name.empty() || Contains(s.file.name, "_vol_"); }

constexpr Format_Row Sirona_Rows[] = {
    {Sirona, Sirona_Read_Header, Nothing_To_Prepare, Sirona_Read_Image},
};

constexpr Signature Sirona_Signatures[] = {
    {Head::Short, Sirona, 0, "\x1F\x8B\x08", Is_Sirona_Volume},
};

}  // namespace

constexpr Format_Entry Sirona_Format = {Sirona_Rows, Sirona_Signatures};

}  // namespace pelm
