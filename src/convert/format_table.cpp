#include "convert/format_table.h"

#include <algorithm>

#include "codecs/jpeg.h"
#include "codecs/picture_file.h"
#include "codecs/pmsct.h"
#include "codecs/vendor_compressions.h"
#include "convert/image_read.h"
#include "convert/pixel_preparation.h"
#include "convert/record_completion.h"
#include "dicom_reader/nema.h"
#include "formats/ge/ct9800.h"
#include "formats/ge/gems_pet.h"
#include "formats/ge/lunar.h"
#include "formats/ge/pace.h"
#include "formats/ge/signa_3.h"
#include "formats/ge/signa_5.h"
#include "formats/ge/sytec.h"
#include "formats/other/analyze.h"
#include "formats/other/bruker.h"
#include "formats/other/igb.h"
#include "formats/other/imatron.h"
#include "formats/other/interfile.h"
#include "formats/other/jmorita.h"
#include "formats/other/kretz.h"
#include "formats/other/lead.h"
#include "formats/other/lumisys.h"
#include "formats/other/materialise.h"
#include "formats/other/medison.h"
#include "formats/other/mvl_medison.h"
#include "formats/other/mvl_samsung.h"
#include "formats/other/nrrd.h"
#include "formats/other/optimed.h"
#include "formats/other/pegasus.h"
#include "formats/other/raw.h"
#include "formats/other/shimadzu_mr.h"
#include "formats/other/shimadzu_sct.h"
#include "formats/other/sirona.h"
#include "formats/other/smis.h"
#include "formats/other/tar.h"
#include "formats/other/varian.h"
#include "formats/siemens_toshiba/ecat.h"
#include "formats/siemens_toshiba/numaris_1.h"
#include "formats/siemens_toshiba/numaris_2.h"
#include "formats/siemens_toshiba/rda.h"
#include "formats/siemens_toshiba/somatom_dr.h"
#include "formats/siemens_toshiba/somatom_plus.h"
#include "formats/siemens_toshiba/somatom_plus_4.h"
#include "formats/siemens_toshiba/spf.h"
#include "formats/siemens_toshiba/toshiba_nm.h"
#include "formats/siemens_toshiba/toshiba_pd.h"
#include "formats/siemens_toshiba/toshiba_vf.h"
#include "formats/siemens_toshiba/vision.h"
#include "formats/tiff/tiff.h"
#include "formats/vendors/adac.h"
#include "formats/vendors/camtronics_xa.h"
#include "formats/vendors/dichte_pqct.h"
#include "formats/vendors/elscint.h"
#include "formats/vendors/elscint_esteen.h"
#include "formats/vendors/fonar.h"
#include "formats/vendors/philips_hdl1.h"
#include "formats/vendors/philips_justff.h"
#include "formats/vendors/philips_mrh1.h"
#include "formats/vendors/philips_qlab.h"
#include "formats/vendors/picker_iif.h"
#include "formats/vendors/picker_iq.h"

namespace pelm {
namespace {

using enum Format_Code;
using Header_Extra::Further_Data_Sets;
using Header_Extra::Reader_Post_Processes;
using Header_Extra::Swap_Input;

bool Read_DICOM_Header(Window_Handle context, Header_List& list) {
    NEMA_Vendor_Parsers parsers;
    parsers.Somatom_Plus = Siemens_SomatomPlus_Read_Header_2;
    parsers.NUMARIS_2 = Siemens_NUMARIS_2_Read_Header_2;
    parsers.Kretz = KretzFile_Read_Volume;
    return NEMA_Read_File_Header(context, list, parsers);
}

/// Two vendors keep the pixels in a JPEG file beside the data set.
bool Read_DICOM_Pixels(Window_Handle context, Image_Header& ima) {
    const NEMA_Transfer_Mode quirk = Quirk_Of(ima.NEMA_transfert);
    const bool is_JPEG_file = quirk == NEMA_Transfer_Mode::AMICAS || quirk == NEMA_Transfer_Mode::Fischer;
    return is_JPEG_file ? JPEG_Read_Image(context, ima) : NEMA_Read_Image(context, ima);
}

bool Read_Fuji_Pixels(Window_Handle context, Image_Header& ima) {
    Error_Fct(context, Level::Report, "DICOM FUJI read image (%s)", ima.file_data.c_str());
    return JPEG_Read_Image(context, ima);
}

bool Read_Bruker_Header(Window_Handle context, Header_List& list) {
    return Bruker_Read_Header(context, list, {Image_Header_PostProc, Pelm_Image_Get_Image});
}

// Code, header reader, preparation, pixel reader.
constexpr Format_Row Rows[] = {
    // No reader
    {Unknown},
    {Not_An_Image},
    {GE_Signa_4},
    {Lumisys_Compressed},
    {Interfile_3_2},
    {Papyrus_2},
    {TARGA},

    // DICOM and ACR-NEMA
    {NEMA_1, Read_DICOM_Header, Prepare_DICOM, Read_DICOM_Pixels, Further_Data_Sets},
    {NEMA_2, Read_DICOM_Header, Prepare_DICOM, Read_DICOM_Pixels, Further_Data_Sets},
    {DICOM, Read_DICOM_Header, Prepare_DICOM, Read_DICOM_Pixels, Further_Data_Sets},
    {DICOM_File, Read_DICOM_Header, Prepare_DICOM, Read_DICOM_Pixels, Further_Data_Sets},
    {Fuji_DICOM, Read_DICOM_Header, Prepare_Fuji, Read_Fuji_Pixels, Further_Data_Sets},
    {Papyrus_3_0, Read_DICOM_Header, Prepare_DICOM, NEMA_Read_Image, Further_Data_Sets},
    {Papyrus_3_1, Read_DICOM_Header, Prepare_DICOM, NEMA_Read_Image, Further_Data_Sets},
    {SPI, Read_DICOM_Header, Nothing_To_Prepare, NEMA_Read_Image},
    {NEMA_Compressed, nullptr, Prepare_DICOM, Report_Unsupported_Pixels},

    // The same with a vendor's compression
    {ISAC, nullptr, Prepare_DICOM, ISAC_Read_Image},
    {SIENET, Read_DICOM_Header, Nothing_To_Prepare, SIENET_Read_Image},
    {SIENET_Swapped, Read_DICOM_Header, Nothing_To_Prepare, SIENET_Read_Image, Swap_Input},
    {SPI_Compressed, Read_DICOM_Header, Nothing_To_Prepare, SPI_Read_Image},
    {SPI_Lempel_Ziv, Read_DICOM_Header, Nothing_To_Prepare, SPI_Read_Image_Lempel_Ziv},
    {Elscint_Rice, nullptr, Nothing_To_Prepare, RICE_Read_Image},
    {Philips_PMSCT, nullptr, Nothing_To_Prepare, PMSCT_RLE1_Read_Image},

    // JPEG
    {JPEG, JPEG_Read_Header, Nothing_To_Prepare, JPEG_Read_Image},
    {JPEG_2000_File, JPEG_Read_Header, Nothing_To_Prepare, JPEG_Read_Image},
    {JPEG_2000_Stream, JPEG_Read_Header, Nothing_To_Prepare, JPEG_Read_Image},
    {ATL, ATL_Image_Read_Header, Nothing_To_Prepare, ATL_Image_Read_Image},

    // Pictures
    {GIF, PNG_Read_Header, Nothing_To_Prepare, GDI_Read_Image},
    {BMP, PNG_Read_Header, Nothing_To_Prepare, GDI_Read_Image},
    {PNG, PNG_Read_Header, Nothing_To_Prepare, GDI_Read_Image},

    // TIFF
    {TIFF, TIFF_Read_Header, TIFF_PreProc, TIFF_Read_Image},
    {DEFF, TIFF_Read_Header, TIFF_PreProc, TIFF_Read_Image},
    {DSR, TIFF_Read_Header, TIFF_PreProc, TIFF_Read_Image},
    {Siemens_US, TIFF_Read_Header, TIFF_PreProc, TIFF_Read_Image},
    {TIFF_Picture, TIFF_Read_Header, Nothing_To_Prepare, GDI_Read_Image},
    {TIFF_Uncompressed, TIFF_Read_Header_Uncompressed, Nothing_To_Prepare, TIFF_Read_Image_Uncompressed},

    // GE Signa
    {GE_Signa_3, GE_SIGNA_3_Read_Header, Refuse_Compressed_Signa_3},
    {GE_Signa_5, GE_SIGNA_5_Read_Header, Nothing_To_Prepare, GE_SIGNA_5_Read_Image},

    // GE CT
    {GE_PACE, GE_PACE_Read_Header, Nothing_To_Prepare, GE_PACE_Read_Image},
    {GE_Sytec, GE_Sytec_Read_Header, Nothing_To_Prepare},
    {GE_CT9800, GE_CT9800_Read_Header, Nothing_To_Prepare, GE_CT9800_Read_Image},

    // GE PET and densitometry
    {GE_GEMS_PET, GE_GEMS_PET_Read_Header},
    {GE_Lunar, GE_Lunar_Read_Header},

    // Siemens PET
    {Siemens_ECAT, Siemens_ECAT_Read_Header},

    // Siemens Vision
    {Siemens_Vision, Siemens_Vision_Read_Header, Refuse_Compressed_Siemens},
    {Siemens_Somatom_AR, Siemens_Vision_Read_Header, Refuse_Compressed_Siemens},

    // Siemens NUMARIS
    {Siemens_NUMARIS_1, Siemens_NUMARIS_1_Read_Header, Refuse_Compressed_Siemens},
    {Siemens_NUMARIS_2, Siemens_NUMARIS_2_Read_Header, Refuse_Compressed_Siemens},

    // Siemens Somatom Plus
    {Siemens_Somatom_Plus, Siemens_SomatomPlus_Read_Header, Refuse_Compressed_Siemens},
    {Siemens_Somatom_Plus_4, Siemens_SomatomPlus4_Read_Header, Refuse_Compressed_Siemens},

    // Siemens Somatom DR
    {Siemens_Somatom_DR, Siemens_Somatom_DR_Read_Header, Nothing_To_Prepare, Siemens_Somatom_DR_Read_Image},
    {Siemens_Somatom_DR_Long, Siemens_Somatom_DR_Read_Header, Nothing_To_Prepare, Siemens_Somatom_DR_Read_Image},

    // Siemens spectroscopy and volumes
    {Siemens_RDA, Siemens_RDA_Read_Header},
    {Siemens_SPF, Siemens_SPF_Read_Header},

    // Toshiba
    {Toshiba_NM, Toshiba_NM_Read_Header, nullptr, Read_DICOM_Pixels},
    {Toshiba_VF, Toshiba_VF_Read_Header},
    {Toshiba_PD, Toshiba_PD_Read_Header},

    // ADAC
    {ADAC, ADAC_Read_Header},

    // Camtronics
    {Camtronics_XA, Camtronics_XA_Read_Header, Nothing_To_Prepare, Camtronics_XA_Read_Image},

    // Stratec
    {PQCT, Dichte_pQCT_Read_Header, Nothing_To_Prepare, Dichte_pQCT_Read_Image},

    // Elscint
    {Elscint, Elscint_Read_Header, Elscint_PreProc, Elscint_Read_Image},
    {Elscint_Esteen, Elscint_Esteen_Read_Header},

    // Fonar
    {Fonar, Fonar_Read_Header},

    // Philips and Hitachi
    {Philips_HDL1, Philips_HDL1_Read_Header, Nothing_To_Prepare, Philips_HDL1_Read_Image},
    {Hitachi_MPR, Philips_HDL1_Read_Header, nullptr, Philips_HDL1_Read_Image},
    {Philips_MRH1, Philips_MRH1_Read_Header, Nothing_To_Prepare, Philips_MRH1_Read_Image},
    {Philips_JUSTFF, Philips_JUSTFF_Read_Header},
    {Philips_QLAB, Philips_QLAB_Read_Header},

    // Picker
    {Picker, Picker_Read_Header, Nothing_To_Prepare, Picker_Read_Image},
    {Picker_IIF, Picker_IIF_Read_Header},

    // Analyze
    {Analyze_Big, Analyze_Read_Header},
    {Analyze_Little, Analyze_Read_Header},

    // Our own raw header
    {Raw, Raw_Read_Header},

    // Interfile
    {Interfile_3_3, Interfile_Read_Header, Refuse_Compressed_Interfile},

    // NRRD
    {NRRD, NRRD_Read_Header},

    // Bruker
    {Bruker, Read_Bruker_Header, Nothing_To_Prepare, Bruker_Read_Image, Reader_Post_Processes},

    // Varian
    {Varian, Varian_Read_Header, Nothing_To_Prepare, Varian_Read_Image},

    // Other research formats
    {TAR, TAR_Read_Header},
    {Materialise, Materialise_Read_Header},
    {SMIS, SMIS_Read_Header},
    {IGB, IGB_Read_Header, Refuse_Compressed_IGB},

    // Volume ultrasound
    {Medison, Medison_Read_Header},
    {Kretz, KretzFile_Read_Header, Refuse_Compressed_Kretz},
    {MVL_Medison, MVL_Medison_Read_Header},
    {MVL_Samsung, MVL_Samsung_Read_Header},

    // Dental
    {Sirona, Sirona_Read_Header, Nothing_To_Prepare, Sirona_Read_Image},
    {JMorita, JMorita_Read_Header, Nothing_To_Prepare},

    // Imatron
    {Imatron, Imatron_Read_Header},

    // Film digitisers
    {Lead, Lead_Read_Header, Nothing_To_Prepare, Lead_Read_Image},
    {Lumisys, Lumisys_Read_Header},

    // Optimed and Pegasus
    {Optimed_XA, Optimed_XA_Compressed_Read_Header, Nothing_To_Prepare, Optimed_XA_Compressed_Read_Image},
    {Pegasus, Pegasus_Read_Header, Nothing_To_Prepare, Pegasus_Read_Image},

    // Shimadzu
    {Shimadzu_CT, Shimadzu_Read_Header, Nothing_To_Prepare, Shimadzu_Read_Image},
    {Shimadzu_MR, Shimadzu_MR_Read_Header},
};

}  // namespace

bool Header_Reader::operator()(Window_Handle context, Header_List& list) const {
    if (read_record_) return read_record_(context, list.front());
    return read_list_(context, list) && (!list.empty() || Report_Error(context, "The file holds no image"));
}

std::span<const Format_Row> Format_Table() { return Rows; }

Format_Row Format_Row_Of(Format_Code format) {
    const Format_Row* row = std::ranges::find(Rows, format, &Format_Row::format);
    return row == std::end(Rows) ? Format_Row{format} : *row;
}

}  // namespace pelm
