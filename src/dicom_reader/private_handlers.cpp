#include "dicom_reader/private_handlers.h"

#include <utility>

#include "codecs/pmsct.h"
#include "dicom/parse.h"
#include "dicom/read_value.h"
#include "dicom_reader/pixel_data.h"
#include "dicom_reader/value.h"
#include "image/reader.h"

namespace pelm {
namespace {

/// A private tag without its block, which each file chooses for itself.
constexpr DICOM_Tag Without_Block(DICOM_Tag tag) { return tag & 0xFFFF00FF; }

constexpr DICOM_Tag Siemens_Header_Tag = 0x70031010;
constexpr int32_t NUMARIS_2_Pixels_At = 8192;

constexpr DICOM_Tag Kretz_Volume_Tag = 0x7FE10001;

constexpr DICOM_Tag Elscint_Pixels_Tag = 0x07A1000A;
constexpr DICOM_Tag Elscint_Compression_Tag = 0x07A10011;

constexpr uint16_t SPI_Groups[] = {0x1000, 0x7F00};

/// The volume shares the patient, study and equipment of the picture that goes with it, but nothing of its pixels.
Image_Header Volume_Record(const Image_Header& picture) {
    const Image_Header blank;
    Image_Header volume = picture;
    volume.format = Format_Code::Kretz;
    volume.x = volume.y = 0;
    volume.z = volume.t = 1;
    volume.ima_offset = volume.next_data_set = 0;
    volume.image_flags &= Image_Flag::Trusted_Pixels;
    volume.g1.direction_h = volume.g1.direction_v = {};
    volume.g1.position = blank.g1.position;
    volume.g1.spacing = blank.g1.spacing;
    volume.g1.voxel_size = blank.g1.voxel_size;
    volume.g2 = blank.g2;
    volume.g4.us = blank.g4.us;
    volume.g4.pixel_aspect = blank.g4.pixel_aspect;
    Image_Set_Bits(volume, 8, 8, false);
    return volume;
}

}  // namespace

Private_Handlers::Private_Handlers(Input& input, const Attribute_List& list, const NEMA_Vendor_Parsers& parsers)
    : context_(input.Context()),
      input_(input),
      list_(list),
      parsers_(parsers),
      has_pixel_data_(Find_Pixel_Data(list) != nullptr) {}

void Private_Handlers::Register() {
    // A private element that is of no use never fails the file.
    const auto handler = [this](auto parse) {
        return [this, parse](Window_Handle, DICOM_Sequence_Cursor&, DICOM_Attribute& attribute, Header_List& images) {
            (this->*parse)(attribute, images);
            return true;
        };
    };
    DICOM_Attribute_Parse_Add_Private("SIEMENS MED", handler(&Private_Handlers::Private_Parse_SIEMENS_MED));
    DICOM_Attribute_Parse_Add_Private("KRETZ_US", handler(&Private_Handlers::Private_Parse_KRETZ_US));
    DICOM_Attribute_Parse_Add_Private(PMSCT_Creator, handler(&Private_Handlers::Private_Parse_ELSCINT1));
    if (has_pixel_data_) return;
    for (const uint16_t group : SPI_Groups) {
        DICOM_Attribute_Parse_Add_SPI(group, handler(&Private_Handlers::SPI_Parse_Compression));
    }
}

void Private_Handlers::Private_Parse_SIEMENS_MED(DICOM_Attribute& attribute, Header_List& images) {
    Image_Header& ima = images.front();
    const bool is_somatom = ima.g4.model == "SOMATOM PLUS" || ima.g4.station == "SOMATOM HIQ";
    if (attribute.tag() != Siemens_Header_Tag || (!is_somatom && ima.g4.station != "MAGNETOM")) return;
    attribute.flags |= Attribute_Flag::Used;
    const auto header = NEMA_Read_Value_Buffer(context_, attribute);
    if (!header || !header->has(0, 2)) return;

    if (is_somatom) {
        if (parsers_.Somatom_Plus) parsers_.Somatom_Plus(context_, *header, ima);
    } else if (header->u8(0) != 8 && header->u8(1) != 0 && parsers_.NUMARIS_2) {
        parsers_.NUMARIS_2(context_, *header, ima);
        ima.ima_offset = NUMARIS_2_Pixels_At;
        ima.g2.storage_kind = Storage_Kind::Plain;
        located_pixels_ = true;
    }
}

void Private_Handlers::Private_Parse_KRETZ_US(DICOM_Attribute& attribute, Header_List& images) {
    if (Without_Block(attribute.tag()) != Kretz_Volume_Tag || attribute.length <= 0 || !parsers_.Kretz) return;
    if (std::exchange(seen_volume_, true) || !input_.Seek(attribute.value_offset)) return;
    attribute.flags |= Attribute_Flag::Used;

    Image_Header volume = Volume_Record(images.front());
    const Overrun_Watch watch;  // marked by every `Bytes` that the parser reads on this thread
    const bool parsed = parsers_.Kretz(context_, input_, attribute.value_offset, volume);
    if (parsed && !watch.Tripped() && Image_Pixel_Count(volume) != 0) {
        images.push_back(std::move(volume));
    } else {
        Report_Warning(context_, "Unable to read the Kretz volume in tag (%04x,%04x)", attribute.group,
                       attribute.element);
    }
}

void Private_Handlers::Private_Parse_ELSCINT1(DICOM_Attribute& attribute, Header_List& images) {
    if (Without_Block(attribute.tag()) != Elscint_Pixels_Tag || attribute.length <= 0) return;
    if (has_pixel_data_ || located_pixels_) return;
    attribute.flags |= Attribute_Flag::Used;
    located_pixels_ = true;

    input_.Count_As_Pixels(attribute.value_offset, attribute.length);  // read as a value before it was known
    std::string compression;
    Store_From(context_, list_, attribute.tag() - Elscint_Pixels_Tag + Elscint_Compression_Tag, compression);
    Image_Header& ima = images.front();
    if (compression == PMSCT_Compression) return PMSCT_RLE1_Locate(ima, attribute.value_offset, attribute.length);
    ima.format = Format_Code::Elscint_Rice;
    ima.ima_offset = attribute.value_offset;
    ima.g2.storage_kind = Storage_Kind::Format_Own;
}

/// There is no decoder for these, but the user should learn that the image is compressed and not that there is none.
void Private_Handlers::SPI_Parse_Compression(DICOM_Attribute& attribute, Header_List& images) {
    attribute.flags |= Attribute_Flag::Used;
    located_pixels_ = true;
    Attach_Storage(images.front(), {.compression = NEMA_Compression_Code::ACR_NEMA,
                                    .file_offset = {attribute.value_offset},
                                    .image_offset = {0},
                                    .image_size = {attribute.length}});
}

}  // namespace pelm
