#include "convert/format_table.h"

#include <algorithm>
#include <vector>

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

bool Read_Fuji_Pixels(Window_Handle context, Image_Header& ima) {
    Error_Fct(context, Level::Report, "DICOM FUJI read image (%s)", ima.file_data.c_str());
    return JPEG_Read_Image(context, ima);
}

bool Read_Bruker_Header(Window_Handle context, Header_List& list) {
    return Bruker_Read_Header(context, list, {Image_Header_PostProc, Pelm_Image_Get_Image});
}

// Code, header reader, preparation, pixel reader.
constexpr Format_Row DICOM_Rows[] = {
    {NEMA_1, Read_DICOM_Header, Prepare_DICOM, DICOM_Read_Pixels, Further_Data_Sets},
    {NEMA_2, Read_DICOM_Header, Prepare_DICOM, DICOM_Read_Pixels, Further_Data_Sets},
    {DICOM, Read_DICOM_Header, Prepare_DICOM, DICOM_Read_Pixels, Further_Data_Sets},
    {DICOM_File, Read_DICOM_Header, Prepare_DICOM, DICOM_Read_Pixels, Further_Data_Sets},
    {Fuji_DICOM, Read_DICOM_Header, Prepare_Fuji, Read_Fuji_Pixels, Further_Data_Sets},
    {Papyrus_2},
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
};

constexpr Format_Row Bruker_Rows[] = {
    {Bruker, Read_Bruker_Header, Nothing_To_Prepare, Bruker_Read_Image, Reader_Post_Processes},
};

/// Codes that name what is known and not read.
constexpr Format_Row No_Reader_Rows[] = {{Unknown}, {Not_An_Image}, {TARGA}};
constexpr Format_Entry No_Reader_Format = {No_Reader_Rows};

}  // namespace

constexpr Format_Entry DICOM_Format = {DICOM_Rows, NEMA_Signatures};
constexpr Format_Entry Bruker_Format = {Bruker_Rows, Bruker_Signatures};

namespace {

constexpr const Format_Entry* Entries[] = {
    &No_Reader_Format,
    &DICOM_Format,
    &JPEG_Format,
    &ATL_Format,
    &Picture_Format,
    &TIFF_Format,
    &GE_Signa_3_Format,
    &GE_Signa_5_Format,
    &GE_PACE_Format,
    &GE_Sytec_Format,
    &GE_CT9800_Format,
    &GE_GEMS_PET_Format,
    &GE_Lunar_Format,
    &Siemens_ECAT_Format,
    &Siemens_Vision_Format,
    &Siemens_NUMARIS_1_Format,
    &Siemens_NUMARIS_2_Format,
    &Siemens_Somatom_Plus_Format,
    &Siemens_Somatom_Plus_4_Format,
    &Siemens_Somatom_DR_Format,
    &Siemens_RDA_Format,
    &Siemens_SPF_Format,
    &Toshiba_NM_Format,
    &Toshiba_VF_Format,
    &Toshiba_PD_Format,
    &ADAC_Format,
    &Camtronics_XA_Format,
    &PQCT_Format,
    &Elscint_Format,
    &Elscint_Esteen_Format,
    &Fonar_Format,
    &Philips_HDL1_Format,
    &Philips_MRH1_Format,
    &Philips_JUSTFF_Format,
    &Philips_QLAB_Format,
    &Picker_Format,
    &Picker_IIF_Format,
    &Analyze_Format,
    &Raw_Format,
    &Interfile_Format,
    &NRRD_Format,
    &Bruker_Format,
    &Varian_Format,
    &TAR_Format,
    &Materialise_Format,
    &SMIS_Format,
    &IGB_Format,
    &Medison_Format,
    &Kretz_Format,
    &MVL_Medison_Format,
    &MVL_Samsung_Format,
    &Sirona_Format,
    &JMorita_Format,
    &Imatron_Format,
    &Lead_Format,
    &Lumisys_Format,
    &Optimed_Format,
    &Pegasus_Format,
    &Shimadzu_CT_Format,
    &Shimadzu_MR_Format,
};

std::vector<Format_Row> All_Rows() {
    std::vector<Format_Row> rows;
    for (const Format_Entry* entry : Entries) rows.insert(rows.end(), entry->rows.begin(), entry->rows.end());
    return rows;
}

}  // namespace

std::span<const Format_Entry* const> Format_Entries() { return Entries; }

std::span<const Format_Row> Format_Table() {
    static const std::vector<Format_Row> rows = All_Rows();
    return rows;
}

Format_Row Format_Row_Of(Format_Code format) {
    const std::span<const Format_Row> rows = Format_Table();
    const auto row = std::ranges::find(rows, format, &Format_Row::format);
    return row == rows.end() ? Format_Row{format} : *row;
}

}  // namespace pelm
