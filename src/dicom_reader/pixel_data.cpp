#include "dicom_reader/pixel_data.h"

#include <algorithm>
#include <cinttypes>
#include <numeric>

#include "codecs/frame.h"
#include "dicom_reader/modality_table.h"
#include "dicom_reader/palette.h"
#include "dicom_reader/value.h"
#include "foundation/allocate.h"
#include "image/reader.h"

namespace pelm {
namespace {

using Mode = NEMA_Transfer_Mode;
using Compression = NEMA_Compression_Code;
using Fragment = Storage_NEMA::Fragment;

constexpr DICOM_Tag Planar_Configuration_Tag = 0x00280006;
constexpr DICOM_Tag Frame_Count_Tag = 0x00280008;
constexpr DICOM_Tag Plane_Count_Tag = 0x00280012;
constexpr DICOM_Tag Compression_Code_Tag = 0x00280060;

/// Retired, and they would show in wrong colours.
constexpr std::string_view Unsupported_Colours[] = {"ARGB", "CMYK", "HSV", "YBR_PARTIAL_420", "YBR_PARTIAL_422"};

// ---- Native pixel data ----

int64_t Stored_Size(const Image_Header& ima, bool subsampled) {
    const auto bits = Checked_Product({Stored_Frame_Bits(ima, subsampled), Image_Frame_Count(ima)});
    return bits ? *bits / 8 + (*bits % 8 != 0 ? 1 : 0) : INT64_MAX;
}

/// Samples smaller than a word are packed into words before those are written in the file's byte order. Writers of
/// ACR-NEMA, which has no VR to tell, did not do that with bytes.
bool Has_Swapped_Words(const DICOM_Attribute& pixels, const Image_Header& ima) {
    const bool in_words = ima.g2.pix_store == 12 || (ima.g2.pix_store <= 8 && pixels.vr_read == VR::OW);
    return Has(pixels.mode, Mode::Swapped_Bytes) != (in_words && Has(pixels.mode, Mode::Big_Endian));
}

/// Whether the generic reader would get it wrong: it merges the planes of all frames as one, takes the byte order
/// of colour for the order of its channels, reverses whole samples of the other byte order, and looks nothing up.
bool Needs_Own_Reader(const Image_Header& ima, const Storage_NEMA& storage) {
    const Image_Group_Pixel& g2 = ima.g2;
    if (storage.swapped_words || storage.modality_table || Has_Palette(g2)) return true;
    if (g2.pix_swap == Byte_Order::Swapped_Bytes) return true;
    return g2.pix_plane > 1 && (g2.pix_kind == Pixel_Kind::Planar || g2.pix_swap != Byte_Order::Little ||
                                g2.pix_photometric.starts_with("YBR") || g2.pix_size < g2.pix_store);
}

/// For pixel data that is too short for its image. Before DICOM, vendors compressed it in ways of their own.
bool Is_Said_To_Be_Compressed(const std::string& code, Format_Code format) {
    using enum Format_Code;
    return (!code.empty() && code != "NONE") || format == SIENET || format == SIENET_Swapped ||
           format == SPI_Compressed || format == SPI_Lempel_Ziv;
}

bool Locate_Native(Window_Handle context, const Attribute_List& list, const DICOM_Attribute& pixels,
                   std::optional<Value_Table> table, Image_Header& ima) {
    const std::string& colours = ima.g2.pix_photometric;
    Storage_NEMA storage = {.file_offset = {pixels.value_offset},
                            .image_offset = {0},
                            .image_size = {pixels.length},
                            .modality_table = std::move(table)};
    storage.swapped_words = Has_Swapped_Words(pixels, ima);
    // An OW value is 16-bit words in the file's byte order, so a 32-bit cell is two of them, the low one first.
    if (ima.g2.pix_swap == Byte_Order::Big && ima.g2.pix_store == 32 && pixels.vr_read == VR::OW) {
        ima.g2.pix_swap = Byte_Order::Swapped_Bytes;
    }

    // Software that decompresses JPEG often leaves this name on full-size data.
    storage.subsampled = colours == "YBR_FULL_422" && ima.g2.pix_plane == 3 && pixels.length < Stored_Size(ima, false);

    std::string code;
    Store_From(context, list, Compression_Code_Tag, code);
    const int64_t needed = Stored_Size(ima, storage.subsampled);

    // More than padding: the header has lost frames, or has the wrong depth or size.
    if (needed > 1 && pixels.length / 2 >= needed) {
        Report_Warning(context, "The pixel data is much longer than the image (%d /vs/ %" PRId64 " bytes)",
                       pixels.length, needed);
    }
    if (code == "10" || (pixels.length < needed && Is_Said_To_Be_Compressed(code, ima.format))) {
        storage.compression = Compression::ACR_NEMA;
    } else if (pixels.length < needed) {
        return Report_Error(context, "The pixel data is too short for the image (%d /vs/ %" PRId64 " bytes)",
                            pixels.length, needed);
    } else if (!Needs_Own_Reader(ima, storage)) {
        ima.g2.storage_kind = Storage_Kind::Plain;
        ima.g2.storage.reset();
        return true;
    }
    Attach_Storage(ima, std::move(storage));
    return true;
}

// ---- Encapsulated pixel data ----

struct Encapsulated {
    Fragment offset_table{};
    std::vector<Fragment> fragments{};
};

/// The index of each frame's first fragment.
using Frame_Starts = std::vector<size_t>;

bool Begins_Stream(Input& input, const Fragment& fragment) {
    constexpr int32_t Signature_Size = 8;
    const Unmeasured_Reads glance(input);  // at the pixels
    const auto head = input.Read_At(fragment.offset, std::min(fragment.size, Signature_Size));
    return head && Starts_Frame(*head);
}

Encapsulated Collect_Fragments(Input& input, const DICOM_Attribute& pixels) {
    if (pixels.length != Undefined_Length) return {.fragments = {{pixels.value_offset, pixels.length}}};
    Encapsulated data;
    for (const Attribute_List& item : pixels.items) {
        if (item.empty() || item.front().tag() != Item_Tag || item.front().length <= 0) continue;
        const Fragment fragment = {item.front().value_offset, item.front().length};

        // The first item is the table, empty or not, unless the writer forgot it.
        if (&item == &pixels.items.front() && pixels.items.size() > 1 && !Begins_Stream(input, fragment)) {
            data.offset_table = fragment;
        } else {
            data.fragments.push_back(fragment);
        }
    }
    return data;
}

/// Nothing unless each entry points at a later fragment than the one before.
std::optional<Frame_Starts> Starts_From_Table(Input& input, const Encapsulated& data, size_t frames) {
    if (std::cmp_less(data.offset_table.size, frames * sizeof(uint32_t))) return std::nullopt;
    const auto table = input.Read_At(data.offset_table.offset, data.offset_table.size);
    if (!table) return std::nullopt;

    Frame_Starts starts;
    for (Byte_Cursor entries = table->cursor(); entries.left() >= 4;) {
        const int64_t offset = int64_t{data.fragments.front().offset} + entries.u32();
        const auto first = std::ranges::lower_bound(data.fragments, offset, {}, &Fragment::offset);
        if (first == data.fragments.end() || first->offset != offset) return std::nullopt;
        const auto index = static_cast<size_t>(first - data.fragments.begin());
        if (!starts.empty() && index <= starts.back()) return std::nullopt;
        starts.push_back(index);
    }
    return starts;
}

Frame_Starts Find_Frame_Starts(Input& input, const Encapsulated& data, size_t frames, Compression compression) {
    if (data.fragments.empty()) return {};
    if (auto starts = Starts_From_Table(input, data, frames)) return std::move(*starts);
    if (frames == 1) return {0};

    Frame_Starts starts;
    const bool one_each = data.fragments.size() == frames || compression == Compression::RLE;
    for (size_t index = 0; index < data.fragments.size(); ++index) {
        if (one_each || index == 0 || Begins_Stream(input, data.fragments[index])) starts.push_back(index);
    }
    return starts;
}

void Add_Frame(Storage_NEMA& storage, std::span<const Fragment> fragments) {
    const auto add_size = [](int32_t sum, const Fragment& fragment) { return sum + fragment.size; };
    storage.fragments.insert(storage.fragments.end(), fragments.begin(), fragments.end());
    storage.file_offset.push_back(fragments.front().offset);
    storage.image_offset.push_back(fragments.front().offset - storage.file_offset.front());
    storage.image_size.push_back(std::accumulate(fragments.begin(), fragments.end(), 0, add_size));
}

bool Locate_Compressed(Input& input, const DICOM_Attribute& pixels, const Transfer_Syntax* syntax, Image_Header& ima) {
    Encapsulated data = Collect_Fragments(input, pixels);
    Compression compression = syntax ? syntax->compression : Compression::None;
    // A JPEG kind that no syntax names may be lossy; RLE never is.
    bool lossy = syntax && syntax->lossy;
    if (compression == Compression::None && !data.fragments.empty()) {
        compression = Begins_Stream(input, data.fragments.front()) ? Compression::JPEG_1 : Compression::RLE;
        lossy = compression != Compression::RLE;
        Report_Warning(input.Context(), "The pixel data is compressed, but the transfer syntax does not say so");
    }

    Frame_Starts starts = Find_Frame_Starts(input, data, ima.z, compression);
    if (starts.size() < ima.z) {
        return Report_Error(input.Context(), "The pixel data holds only %zu of %d frames", starts.size(), ima.z);
    }
    starts.push_back(data.fragments.size());

    Storage_NEMA storage = {.compression = compression, .lossy = lossy};
    for (size_t frame = 0; frame < ima.z; ++frame) {
        Add_Frame(storage, std::span(data.fragments).subspan(starts[frame], starts[frame + 1] - starts[frame]));
    }
    if (ima.g2.pix_store == 12) ima.g2.pix_store = 16;
    ima.ima_offset = storage.file_offset.front();
    Attach_Storage(ima, std::move(storage));
    return true;
}

void Describe_Floats(const DICOM_Attribute& pixels, Image_Header& ima) {
    if (pixels.tag() == Pixel_Data_Tag) return;
    const bool is_double = pixels.tag() == Double_Pixel_Data_Tag;
    const uint16_t bits = is_double ? 64 : 32;
    Image_Set_Bits(ima, bits, bits, true);
    ima.g2.pix_plane = 1;
    ima.g2.pix_kind = Pixel_Kind::Float_IEEE;
    ima.g2.pix_type = is_double ? Pixel_Type::Double : Pixel_Type::Float;
}

}  // namespace

const DICOM_Attribute* Find_Pixel_Data(const Attribute_List& list) {
    const auto found = std::ranges::find_if(
        list, [](const DICOM_Attribute& attribute) { return Is_Pixel_Data(attribute.tag()) && attribute.length != 0; });
    return found != list.end() ? &*found : nullptr;
}

bool Describe_Pixels(Window_Handle context, const Attribute_List& list, Image_Header& ima) {
    Image_Group_Pixel& g2 = ima.g2;
    if (g2.pix_plane == 0) g2.pix_plane = 1;
    if (g2.pix_store == 24 && g2.pix_plane == 3) Image_Set_Bits(ima, 8, 8, false);

    // The planar configuration counts only beside several samples, which a file out of order may state after it.
    const DICOM_Attribute* planar = DICOM_Attribute_Find(list, Planar_Configuration_Tag);
    if (planar && g2.pix_plane > 1 && g2.pix_kind == Pixel_Kind::Interleaved &&
        Element_Value(context, *planar).number().value_or(0) != 0) {
        g2.pix_kind = Pixel_Kind::Planar;
    }

    // For small samples the field would mean something else: the order of the colour channels.
    const bool is_big = Has(ima.NEMA_transfert, Mode::Big_Endian) || Quirk_Of(ima.NEMA_transfert) == Mode::GE_Private;
    const bool has_order = g2.pix_store == 0 || g2.pix_store >= 16;
    g2.pix_swap = is_big && has_order ? Byte_Order::Big : Byte_Order::Little;

    int64_t frames = ima.z;
    if (ima.format != Format_Code::DICOM_File) Store_From(context, list, Plane_Count_Tag, frames);
    Store_From(context, list, Frame_Count_Tag, frames);
    return Image_Set_Size(context, ima, ima.x, ima.y, frames == 0 ? 1 : frames);
}

bool Locate_Pixels(Data_Set& set, const Attribute_List& list, const DICOM_Attribute& pixels, Image_Header& ima) {
    const Window_Handle context = set.input.Context();
    Describe_Floats(pixels, ima);
    Settle_Palette(context, ima.g2);
    ima.ima_offset = pixels.value_offset;

    // With a length, it is either a stream that lacks its item or, whatever the transfer syntax says, native.
    const Compression compression = set.syntax ? set.syntax->compression : Compression::None;
    const bool is_compressed =
        pixels.length == Undefined_Length ||
        (compression != Compression::None &&
         (pixels.length < Stored_Size(ima, false) || Begins_Stream(set.input, {pixels.value_offset, pixels.length})));

    // On JPEG the partial kinds are a wrong name for what its coder makes.
    const std::string& colours = ima.g2.pix_photometric;
    const bool is_JPEG_colour = is_compressed && compression != Compression::RLE && colours.starts_with("YBR");
    if (std::ranges::count(Unsupported_Colours, colours) != 0 && !is_JPEG_colour) {
        return Report_Error(context, "The photometric interpretation %s is not supported", colours.c_str());
    }
    std::optional<Value_Table> table = Settle_Modality_Table(context, list, ima);
    if (!is_compressed) return Locate_Native(context, list, pixels, std::move(table), ima);
    if (!Locate_Compressed(set.input, pixels, set.syntax, ima)) return false;
    if (auto* storage = std::any_cast<Storage_NEMA>(&ima.g2.storage)) storage->modality_table = std::move(table);
    return true;
}

void Attach_Storage(Image_Header& ima, Storage_NEMA storage) {
    const auto code = static_cast<Storage_Kind>(To_Number(storage.compression) | Offset_From_Pixel_Data);
    ima.g2.storage_kind = storage.file_offset.empty() ? Storage_Kind::Format_Own : code;
    ima.g2.storage = std::move(storage);
}

void Narrow_To_Frame(Image_Header& ima, const Storage_NEMA* all, size_t index) {
    ima.z = 1;
    Storage_NEMA storage = {.compression = all ? all->compression : Compression::None,
                            .lossy = all && all->lossy,
                            .modality_table = all ? all->modality_table : std::nullopt};
    if (all && !all->fragments.empty()) {
        Add_Frame(storage, Frame_Fragments(*all, index));
        ima.ima_offset = storage.file_offset.front();
        return Attach_Storage(ima, std::move(storage));
    }
    if (storage.compression != Compression::None) return Attach_Storage(ima, *all);

    storage.subsampled = all && all->subsampled;
    storage.swapped_words = all && all->swapped_words;
    const int64_t frame_bits = Stored_Frame_Bits(ima, storage.subsampled);
    const int64_t first_bit = frame_bits * static_cast<int64_t>(index);
    storage.skipped_bits = static_cast<uint8_t>(first_bit % (storage.swapped_words ? 16 : 8));
    ima.ima_offset = Saturate<int32_t>(ima.ima_offset + (first_bit - storage.skipped_bits) / 8);
    if (!all && storage.skipped_bits == 0) return;

    storage.file_offset = {ima.ima_offset};
    storage.image_offset = {0};
    storage.image_size = {Saturate<int32_t>((storage.skipped_bits + frame_bits + 7) / 8)};
    Attach_Storage(ima, std::move(storage));
}

int64_t Stored_Frame_Bits(const Image_Header& ima, bool subsampled) {
    const int64_t pixels = Image_Frame_Pixels(ima);
    return (subsampled ? (pixels + 1) / 2 * 4 : pixels * ima.g2.pix_plane) * ima.g2.pix_store;
}

std::span<const Fragment> Frame_Fragments(const Storage_NEMA& storage, size_t index) {
    const auto first_of = [&storage](size_t frame) {
        if (frame >= storage.file_offset.size()) return storage.fragments.end();
        return std::ranges::lower_bound(storage.fragments, storage.file_offset[frame], {}, &Fragment::offset);
    };
    return {first_of(index), first_of(index + 1)};
}

}  // namespace pelm
