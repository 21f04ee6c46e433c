#include "formats/other/bruker.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <span>

#include "formats/common/companion.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "formats/common/text_header.h"
#include "formats/other/bruker_parameters.h"
#include "foundation/allocate.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/strings.h"
#include "image/header_copy.h"
#include "image/load_scope.h"
#include "image/orientation.h"
#include "image/reader.h"
#include "platform/file_system.h"

namespace pelm {
namespace {

struct Parameter_File {
    const char* path;  ///< from the reconstruction's folder, <study>/<scan>/pdata/<n>/
    const char* title;
};
constexpr Parameter_File Reconstruction_Files[] = {{"reco", "RECO"}, {"d3proc", "D3PROC"}, {"procs", "PROCS"}};
constexpr Parameter_File Optional_Files[] = {
    {"../../imnd", "IMND"}, {"../../acqp", "ACQP"}, {"../../../subject", "Subject"}};

constexpr void (*Entry_Handlers[])(Bruker_Data_Set&, const Bruker_Entry&) = {
    Bruker_Read_Subject_Entry, Bruker_Read_Imnd_Entry,   Bruker_Read_Acqp_Entry,
    Bruker_Read_Reco_Entry,    Bruker_Read_D3proc_Entry,
};

constexpr Image_Flag Pixel_Flags = Image_Flag::Mirror_Rows | Image_Flag::Trusted_Pixels;

// ---- JCAMP-DX text ----

constexpr std::string_view Label_Mark = "##";
constexpr std::string_view Parameter_Mark = "##$";
constexpr std::string_view Comment_Mark = "$$";
constexpr size_t Line_Limit = 256;
constexpr Dump_Style Style{.label_width = 25, .before_value = " = " MARK_BLUE};

/// The number of elements that "( 5, 3 )" declares; nothing for a value that does not open an array.
std::optional<int64_t> Array_Count(std::string_view value) {
    if (!value.starts_with('(')) return std::nullopt;
    std::optional<int64_t> count;
    for (int dimension = 0; dimension < 3; ++dimension) {
        value.remove_prefix(1);
        const auto size = Scan_Int(value);
        if (!size) break;
        count = Checked_Product({count.value_or(1), std::max<int64_t>(*size, 0)}).value_or(INT64_MAX);
        if (!value.starts_with(',')) break;
    }
    return count;
}

/// The words that end on this line. A group in parentheses is one word and may span lines, so `depth` carries over.
int64_t Count_Words(std::string_view line, int64_t& depth) {
    int64_t words = 0;
    for (size_t at = 0; at < line.size(); ++at) {
        depth += (line[at] == '(') - (line[at] == ')');
        if (depth == 0 && line[at] != ' ' && (at + 1 == line.size() || line[at + 1] == ' ')) ++words;
    }
    return words;
}

class Entry_Reader {
public:
    explicit Entry_Reader(Input& input)
        : context_(input.Context()),
          lines_(input, {.longest = SIZE_MAX, .report_bad = nullptr, .bad_becomes = ' ', .form_feed_ends = false}) {}

    /// The next "key=value", with its array if it has one; nothing at the end of the file.
    std::optional<Bruker_Entry> Bruker_Read_Entry() {
        while (const auto line = Bruker_Read_Line()) {
            const size_t at = line->find('=');
            if (at == std::string::npos || at + 1 == line->size()) continue;

            Bruker_Entry entry{line->substr(0, at), line->substr(at + 1)};
            if (const auto count = Array_Count(entry.value)) {
                if (*count == 0) continue;
                entry.count = *count;
                entry.value = Read_Array(*count);
            }
            return entry;
        }
        return std::nullopt;
    }

private:
    /// The next line that is no comment. One that is too long is cut, and is the last.
    std::optional<std::string> Bruker_Read_Line() {
        if (held_) return std::exchange(held_, std::nullopt);
        while (const auto raw = ended_ ? std::nullopt : lines_.Next()) {
            ended_ = raw->size() >= Line_Limit;
            if (ended_) Report_Error(context_, "line too long (>%zu) in Bruker header", Line_Limit);
            std::string line = Before_Nul(raw->substr(0, Line_Limit));
            std::ranges::replace(line, '\t', ' ');
            if (!line.starts_with(Comment_Mark)) return line;
            Error_Fct(context_, Header_Dump_Level, "%s", line.substr(Comment_Mark.size()).c_str());
        }
        return std::nullopt;
    }

    std::string Read_Array(int64_t count) {
        std::string text;
        for (int64_t words = 0, depth = 0; words < count;) {
            auto line = Bruker_Read_Line();
            if (!line || line->starts_with(Label_Mark)) {
                held_ = std::move(line);
                break;
            }
            if (!text.empty()) text += ' ';
            text += *line;
            if (depth == 0 && line->starts_with('<')) break;  // a text, whose count is the room for its characters
            words += Count_Words(*line, depth);
        }
        return text;
    }

    Window_Handle context_;
    Line_Reader lines_;
    std::optional<std::string> held_;  ///< the line that ended an array early
    bool ended_ = false;
};

/// A file that cannot be read to its end still gives what came before.
bool Bruker_Read_Header_2(Input& input, Bruker_Data_Set& set) {
    Trace_Entry(set.context, Level::Trace_4);
    Entry_Reader reader(input);
    while (auto entry = reader.Bruker_Read_Entry()) {
        if (!entry->key.starts_with(Parameter_Mark)) continue;
        const std::string key = entry->key.substr(Parameter_Mark.size());
        Dump_Value(set.context, Style, key, "%s", entry->value.c_str());
        entry->key = String_Lower(key);
        for (const auto handler : Entry_Handlers) handler(set, *entry);
        if (set.refused) return false;
    }
    return true;
}

/// Reads those that exist and counts them; nothing after a failure.
std::optional<int> Read_Parameter_Files(Bruker_Data_Set& set, std::span<const Parameter_File> files) {
    int count = 0;
    for (const Parameter_File& file : files) {
        const std::string path = Companion_Path(set.list.front(), file.path);
        if (!File_Exists(path)) continue;
        Dump_Heading(set.context, String_Format("----- ----- Bruker \"%s\" Header ----- -----", file.title));
        auto input = Image_File_Open(set.context, path);
        if (!input || !Bruker_Read_Header_2(*input, set)) return std::nullopt;
        ++count;
    }
    return count;
}

/// The pixel file is none of the parameter files, however it is linked: read as pixels, their text would be shown.
bool Require_Pixels_Apart(Window_Handle context, const Image_Header& ima, const std::string& pixel_path) {
    for (const auto files : {std::span(Reconstruction_Files), std::span(Optional_Files)}) {
        for (const Parameter_File& file : files) {
            const std::string path = Companion_Path(ima, file.path);
            if (!File_Exists(path) || !Same_File(path, pixel_path)) continue;
            return Report_Error(context, "The pixel file " MARK_BLUE "2dseq" MARK_BLACK " is the parameter file \"%s\"",
                                file.path);
        }
    }
    return true;
}

bool Read_Parameters(Bruker_Data_Set& set) {
    const auto count = Read_Parameter_Files(set, Reconstruction_Files);
    if (count == 0) return Report_Missing_Files(set.context, R"(files "d3proc", "procs", "reco" or "acq")");
    if (!count || !Read_Parameter_Files(set, Optional_Files)) return false;
    Dump_Heading(set.context, "----- ----- ----- -----");
    return true;
}

// ---- Records ----

/// The records take consecutive images of the pixel file.
bool Locate_Pixels(Window_Handle context, const Bruker_Data_Set& set, const Input& pixels) {
    int64_t offset = 0;
    for (Image_Header& ima : set.list) {
        Image_Set_Data_File(ima, pixels.Name());
        ima.file_size = static_cast<int32_t>(pixels.Size());
        ima.image_flags |= Pixel_Flags;
        if (!Image_Set_Offset(context, ima, offset)) return false;

        const int slices = std::max<int>(ima.z, 1);
        const int times = std::max<int>(ima.t, 1);
        int64_t size = Checked_Product({ima.x, ima.y, slices, times, ima.g2.pix_store / 8}).value_or(INT64_MAX);
        if (ima.g2.pix_store == 0) {
            // No parameter gave the depth. The pipeline guesses it from the room that a record has: its share, of
            // all the records that the parameters give.
            size = pixels.Size() / set.Records_Given();
            ima.file_size = static_cast<int32_t>(offset + size);
        }
        offset += std::min(size, INT64_MAX - offset);
    }
    return true;
}

bool Same_Point(const Vect& a, const Vect& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

/// The gradient matrices turn the slices differently: the slices of an orthogonal or multi-package scan.
bool Slices_Differ_In_Frame(std::span<const float> frames) {
    constexpr size_t Turn = 9;
    constexpr float Tolerance = 1e-3F;
    for (size_t at = Turn; at < frames.size() / Turn * Turn; ++at) {
        if (std::abs(frames[at] - frames[at % Turn]) > Tolerance) return true;
    }
    return false;
}

void Clear_Plane(Image_Header& ima) {
    ima.scan_type = Scan_Type::None;
    ima.g1.slice_org_horiz = ima.g1.slice_org_vert = Direction_Code::None;
}

bool Normals_Differ(const Header_List& list) {
    return std::ranges::any_of(
        list, [&](const Image_Header& ima) { return !Same_Point(ima.g1.direction_n, list.front().g1.direction_n); });
}

bool Is_Known(float extent) { return Is_Set(extent) && extent > 0; }

/// A volume's offset names the middle of its slab, so its depth is needed too.
bool Has_Field_Of_View(const Image_Header& ima) {
    const Vect& extent = ima.g1.image_extent;
    return Is_Known(extent.x) && Is_Known(extent.y) && (ima.z <= 1 || Is_Known(extent.z));
}

/// Slices that the gradient matrices turn differently keep directions only where each has imaging-method vectors of
/// its own, and a slice offset places a slice's centre only where its row and column directions and its field of
/// view are known and it is not moved within its plane. The matrices are in the scanner's frame, which maps to the
/// patient's by how the patient lay, and an offset names the centre, from which the pipeline finds the first pixel;
/// a slice that lacks either has none.
void Settle_Placement(Window_Handle context, const Bruker_Data_Set& set) {
    const auto records = std::ssize(set.list);
    const bool per_slice = std::min(set.normals, set.read_directions) >= records;
    const bool turned = Slices_Differ_In_Frame(set.gradient_frames);
    if (turned && !per_slice) {
        // Nothing here tells how the scanner's frame lies in the patient's for each way the patient may lie, and a
        // guessed sign would label left as right.
        Report_Warning(context,
                       "The slices lie in planes that only ACQ_grad_matrix gives, in the scanner's frame; without "
                       "IMND_slicepack_vector and IMND_read_vector for each slice (given for " MARK_BLUE
                       "%" PRId64 MARK_BLACK " and " MARK_BLUE "%" PRId64 MARK_BLACK " of " MARK_BLUE
                       "%" PRId64 MARK_BLACK "), they are shown without orientation or position",
                       std::min(set.normals, records), std::min(set.read_directions, records), records);
    }
    // One named plane cannot hold for slices that lie in several: the pipeline names each by its own normal.
    const bool planes_differ = turned || Normals_Differ(set.list);
    for (Image_Header& ima : set.list) {
        Image_Group_Study& g1 = ima.g1;
        if (planes_differ) Clear_Plane(ima);
        if (turned && !per_slice) g1.direction_h = g1.direction_v = g1.direction_n = {};
        const bool has_directions = !Is_Zero(g1.direction_h) && !Is_Zero(g1.direction_v) && !Is_Zero(g1.direction_n);
        if (set.has_offsets && !set.has_in_plane_offsets && has_directions && Has_Field_Of_View(ima)) {
            const Vect normal = g1.direction_n * (1 / g1.direction_n.Length());
            const float first_slice = ima.z <= 1 ? 0 : static_cast<float>(ima.z - 1) / 2 * (g1.image_extent.z / ima.z);
            g1.position = (g1.position_d - first_slice) * normal;
            ima.image_flags |= Position_Is_Centre;
        } else {
            g1.position = Unset_Position;
        }
        g1.position_d = 0;
    }
}

/// Numbers the records, and stacks those that were copied from a first that has a place.
void Place_Slices(Window_Handle context, Header_List& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        Image_Header& ima = list[i];
        Image_Group_Study& g1 = ima.g1;
        g1.image_num = static_cast<int32_t>(i + 1);
        Directions made{g1.direction_h, g1.direction_v, g1.direction_n};
        // Directions that nothing stated name no plane, so they are left for the pipeline to mark.
        if (Same_Point(g1.direction_n, {}) &&
            Image_Orientation(context, ima, made.h, made.v, made.n) != Orientation_Source::Defaulted) {
            g1.direction_h = made.h;
            g1.direction_v = made.v;
            g1.direction_n = made.n;
        }
        const bool is_placed = Has(list.front().image_flags, Position_Is_Centre);
        if (i == 0 || !is_placed || !Same_Point(g1.position, list.front().g1.position)) continue;

        const Image_Group_Study& previous = list[i - 1].g1;
        const float step = Is_Set(previous.spacing.z) ? previous.spacing.z : previous.voxel_size.z;
        if (Same_Point(g1.direction_n, previous.direction_n) && Is_Set(step)) {
            g1.position = previous.position + step * g1.direction_n;
        }
    }
}

/// Leaves the records whose pixels could be read.
bool Load_Pixels(Window_Handle context, Header_List& list, const Bruker_Pipeline& pipeline) {
    bool one_failed = false;
    int64_t images = 0,
            before = 0;  // the pixels are read here, before the pipeline's own loop, which shows the progress
    for (const Image_Header& ima : list) images += Image_Frame_Count(ima);
    for (Image_Header& ima : list) {
        if (!pipeline.Header_PostProc(context, ima)) return false;
        Load_Scope::Set_First_Record_Processed(true);

        // One error will do for all that lies beyond the end of the file.
        const bool is_hopeless = one_failed && ima.ima_offset >= ima.file_size;
        Progress_Images(before, Image_Frame_Count(ima), images);
        before += Image_Frame_Count(ima);
        if (!is_hopeless && pipeline.Get_Image(context, ima)) {
            ima.image_flags |= Pixel_Flags;
        } else {
            one_failed = true;
            Pelm_Image_Free_Header(context, ima);
        }
    }
    std::erase_if(list, [](const Image_Header& ima) { return ima.data.empty(); });
    return !list.empty();
}

void Share_Range(Window_Handle context, Header_List& list) {
    int32_t min = INT32_MAX;
    int32_t max = INT32_MIN;
    for (const Image_Header& ima : list) {
        min = std::min(min, ima.g2.pix_min);
        max = std::max(max, ima.g2.pix_max);
    }
    Error_Fct(context, Level::Trace_1, "Bruker pixel values: max=%d min=%d", max, min);
    for (Image_Header& ima : list) {
        ima.g2.series_min = min;
        ima.g2.series_max = max;
    }
}

void Set_Defaults(Image_Header& ima) {
    ima.z = ima.t = 1;
    ima.g2.pix_swap = Byte_Order::Big;
    ima.modality = Modality::MR;
    ima.ima_offset = 0;
    Set_If_Empty(ima.g4.manufacturer, "Bruker");
}

}  // namespace

bool Bruker_Read_Header(Window_Handle context, Header_List& list, const Bruker_Pipeline& pipeline) {
    Trace_Entry(context, Level::Trace_3);
    if (list.front().input_kind != Input_Kind::File) {
        return Report_Error(context, "A Bruker data set needs the other files of its folder");
    }
    Set_Defaults(list.front());

    const std::string pixel_path = Companion_Path(list.front(), "2dseq");
    const bool has_pixels = File_Exists(pixel_path);
    const auto pixels = has_pixels ? Image_File_Open(context, pixel_path) : std::nullopt;
    if (has_pixels && !pixels) return false;

    Bruker_Data_Set set{context, list, pixels ? pixels->Size() : 0};
    if (!Read_Parameters(set)) return false;
    if (!pixels) return Report_Missing_Files(context, R"(file "2dseq")");
    if (!Require_Pixels_Apart(context, list.front(), pixel_path)) return false;
    if (!Locate_Pixels(context, set, *pixels)) return false;
    Settle_Placement(context, set);
    Place_Slices(context, list);
    if (!Load_Pixels(context, list, pipeline)) return false;
    Share_Range(context, list);
    return true;
}

bool Bruker_Read_Image(Window_Handle context, Image_Header&) {
    Trace_Entry(context, Level::Trace_3);
    return true;
}

constexpr Signature Bruker_Signatures[] = {{Head::Short, Format_Code::Bruker, Anywhere, "##TITLE"}};

}  // namespace pelm
