#include "image/names.h"

#include <algorithm>

#include "foundation/message.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/image_header.h"

namespace pelm {
namespace {

constexpr size_t Longest_Format_Text = 255;
constexpr size_t Whole = std::string_view::npos;

struct Format_Key {
    std::string_view key;
    size_t compared;  ///< how many characters must agree
    Format_Code code;
};

// The first match decides, so a key stands before any that is a prefix of it. Rules files rely on the spellings.
constexpr Format_Key Format_Keys[] = {
    {"Unknown", 6, Format_Code::Unknown},
    {"RAW", 3, Format_Code::Raw},
    {"TOSHIBA_NEMA_NM", 15, Format_Code::Toshiba_NM},
    {"NEMA_1", 6, Format_Code::NEMA_1},
    {"NEMA_2", 6, Format_Code::NEMA_2},
    {"NEMA_COMPRESSED", 10, Format_Code::NEMA_Compressed},
    {"DICOM_FILE", 10, Format_Code::DICOM_File},
    {"DICOM", Whole, Format_Code::DICOM},
    {"IS&C", 4, Format_Code::ISAC},
    {"ISAC", 4, Format_Code::ISAC},
    {"SPI_COMPRESSED", 10, Format_Code::SPI_Compressed},
    {"SPI_LEMPEL_ZIV", 10, Format_Code::SPI_Lempel_Ziv},
    {"SPI", 3, Format_Code::SPI},
    {"SIENET", 6, Format_Code::SIENET},
    {"ADAC", 4, Format_Code::ADAC},
    {"ANALYZE", 7, Format_Code::Analyze_Big},
    {"ATL_I", 5, Format_Code::ATL},
    {"BRUKER", 6, Format_Code::Bruker},
    {"CAMTRONICS", 10, Format_Code::Camtronics_XA},
    {"DICHTE_PQCT", 11, Format_Code::PQCT},
    {"ELSCINT_ESTEEN", 10, Format_Code::Elscint_Esteen},
    {"ELSCINT", 7, Format_Code::Elscint},
    {"FONAR", 5, Format_Code::Fonar},
    {"GE_SIGNA_3", 10, Format_Code::GE_Signa_3},
    {"SIGNA_3", 7, Format_Code::GE_Signa_3},
    {"GE_SIGNA_4", 10, Format_Code::GE_Signa_4},
    {"SIGNA_4", 7, Format_Code::GE_Signa_4},
    {"GE_SIGNA_5", 10, Format_Code::GE_Signa_5},
    {"SIGNA_5", 7, Format_Code::GE_Signa_5},
    {"GE_PACE", 7, Format_Code::GE_PACE},
    {"PACE", 4, Format_Code::GE_PACE},
    {"GE_SYTEC", 8, Format_Code::GE_Sytec},
    {"SYTEC", 5, Format_Code::GE_Sytec},
    {"GE_9800", 7, Format_Code::GE_CT9800},
    {"9800", 4, Format_Code::GE_CT9800},
    {"GE_GEMS_PET", 10, Format_Code::GE_GEMS_PET},
    {"GEMS_PET", 7, Format_Code::GE_GEMS_PET},
    {"HITACHI_MPR", 10, Format_Code::Hitachi_MPR},
    {"MPR", 3, Format_Code::Hitachi_MPR},
    {"HITACHI_HDL1", 10, Format_Code::Hitachi_MPR},
    {"HDL1", 4, Format_Code::Hitachi_MPR},
    {"HITACHI_AIRIS", 10, Format_Code::Hitachi_MPR},
    {"AIRIS", 5, Format_Code::Hitachi_MPR},
    {"IGB", 3, Format_Code::IGB},
    {"JPEG_2000_FILE", 12, Format_Code::JPEG_2000_File},
    {"JP2", 3, Format_Code::JPEG_2000_File},
    {"JPEG_2000", 9, Format_Code::JPEG_2000_Stream},
    {"JPEG", 4, Format_Code::JPEG},
    {"TARGA", 5, Format_Code::TARGA},
    {"TIFF", 4, Format_Code::TIFF},
    {"GIF", 3, Format_Code::GIF},
    {"PNG", 3, Format_Code::PNG},
    {"IMATRON", 7, Format_Code::Imatron},
    {"INTERFILE_3.2", 13, Format_Code::Interfile_3_2},
    {"INTERFILE_3.3", 13, Format_Code::Interfile_3_3},
    {"KRETZ_FILE", 5, Format_Code::Kretz},
    {"LEAD_OPTICAL", 10, Format_Code::Lead},
    {"LUMISYS", 7, Format_Code::Lumisys},
    {"MATERIALISE", 5, Format_Code::Materialise},
    {"MEDISON", 5, Format_Code::Medison},
    {"MVL", 3, Format_Code::MVL_Samsung},
    {"OPTIMED_XA", 5, Format_Code::Optimed_XA},
    {"PEGASUS", 7, Format_Code::Pegasus},
    {"PAPYRUS_2", 9, Format_Code::Papyrus_2},
    {"PAPYRUS_3.0", 11, Format_Code::Papyrus_3_0},
    {"PAPYRUS_3.1", 11, Format_Code::Papyrus_3_1},
    {"PHILIPS_HDL1", 12, Format_Code::Philips_HDL1},
    {"PHILIPS_JUSTFF", 12, Format_Code::Philips_JUSTFF},
    {"PHILIPS_MRH1", 12, Format_Code::Philips_MRH1},
    {"PICKER_IQ/PQ", 12, Format_Code::Picker},
    {"PICKER_IQ_PQ", 12, Format_Code::Picker},
    {"IQ/PQ", 5, Format_Code::Picker},
    {"IQ_PQ", 5, Format_Code::Picker},
    {"PICKER_NORDSTAR", 15, Format_Code::Picker_IIF},
    {"PICKER_IIF", 10, Format_Code::Picker_IIF},
    {"NORDSTAR", 8, Format_Code::Picker_IIF},
    {"IIF", 3, Format_Code::Picker_IIF},
    {"SHIMADZU_SCT", 12, Format_Code::Shimadzu_CT},
    {"SCT", 3, Format_Code::Shimadzu_CT},
    {"SHIMADZU_MR", 11, Format_Code::Shimadzu_MR},
    {"SIEMENS_SOMATOM_PLUS_4", 22, Format_Code::Siemens_Somatom_Plus_4},
    {"SOMATOM_PLUS_4", 14, Format_Code::Siemens_Somatom_Plus_4},
    {"SIEMENS_SOMATOM_PLUS", 20, Format_Code::Siemens_Somatom_Plus},
    {"SOMATOM_PLUS", 12, Format_Code::Siemens_Somatom_Plus},
    {"SIEMENS_SOMATOM_AR", 18, Format_Code::Siemens_Somatom_AR},
    {"SOMATOM_AR", 10, Format_Code::Siemens_Somatom_AR},
    {"SIEMENS_SOMATOM_DR", 18, Format_Code::Siemens_Somatom_DR},
    {"SOMATOM_DR", 10, Format_Code::Siemens_Somatom_DR},
    {"SIEMENS_NUMARIS_1", 17, Format_Code::Siemens_NUMARIS_1},
    {"NUMARIS_1", 9, Format_Code::Siemens_NUMARIS_1},
    {"SIEMENS_NUMARIS_2", 17, Format_Code::Siemens_NUMARIS_2},
    {"NUMARIS_2", 9, Format_Code::Siemens_NUMARIS_2},
    {"SIEMENS_VISION", 14, Format_Code::Siemens_Vision},
    {"VISION", 6, Format_Code::Siemens_Vision},
    {"SIEMENS_ECAT", 12, Format_Code::Siemens_ECAT},
    {"ECAT", 4, Format_Code::Siemens_ECAT},
    {"SIEMENS_US", 10, Format_Code::Siemens_US},
    {"SINORA", 6, Format_Code::Sirona},
    {"TAR", Whole, Format_Code::TAR},
    {"SMIS", 4, Format_Code::SMIS},
    {"DEFF", 4, Format_Code::DEFF},
    {"DSR", 3, Format_Code::DSR},
    {"TOSHIBA_FLEXART", 10, Format_Code::Toshiba_VF},
    {"TOSHIBA_EXCELART", 11, Format_Code::Toshiba_VF},
    {"FLEXART", 7, Format_Code::Toshiba_VF},
    {"EXCELART", 7, Format_Code::Toshiba_VF},
    {"TOSHIBA_VF", 10, Format_Code::Toshiba_VF},
    {"VF", Whole, Format_Code::Toshiba_VF},
    {"TOSHIBA_PD", 10, Format_Code::Toshiba_PD},
    {"PD", Whole, Format_Code::Toshiba_PD},
    {"NRRD", Whole, Format_Code::NRRD},
    {"VARIAN", Whole, Format_Code::Varian},
};

struct Scan_Type_Word {
    Scan_Type bit;
    std::string_view word;
};

constexpr size_t Scan_Type_Letters = 4;
constexpr Scan_Type_Word Scan_Type_Words[] = {
    {Scan_Type::Screen_Save, "SCRN SAVE"}, {Scan_Type::Derived, "DERIVED"}, {Scan_Type::Scout, "SCOUT"},
    {Scan_Type::Axial, "AXIAL"},           {Scan_Type::Coronal, "CORONAL"}, {Scan_Type::Sagittal, "SAGITTAL"},
    {Scan_Type::Oblique, "OBLIQUE"},
};

struct Modality_Names {
    Modality modality;
    const char* term;
    const char* description;
};

// Where several modalities have one term, it reads back as the first.
constexpr Modality_Names Modalities[] = {
    {Modality::A1, "ANN", "Annotation"},
    {Modality::A2, "ASMT", "Content Assessment Results"},
    {Modality::AR, "AR", "Autorefraction"},
    {Modality::AU, "AU", "Audio"},
    {Modality::B1, "BDUS", "Bone Densitometry (ultrasound)"},
    {Modality::B2, "BMD", "Bone Densitometry (X-Ray)"},
    {Modality::BI, "BI", "Biomagnetic imaging"},
    {Modality::C1, "CFM", "Confocal Microscopy"},
    {Modality::C2, "CTPROTOCOL", "CT Protocol (Performed)"},
    {Modality::CD, "CD", "Color flow Doppler"},
    {Modality::CR, "CR", "Computed Radiography"},
    {Modality::CT, "CT", "Computed Tomography"},
    {Modality::D1, "DMS", "Dermoscopy"},
    {Modality::D2, "DOC", "Document"},
    {Modality::DD, "DD", "Duplex Doppler"},
    {Modality::DF, "DF", "Digital Fluoroscopy"},
    {Modality::DG, "DG", "Diaphanography"},
    {Modality::DX, "DX", "Digital Radiography"},
    {Modality::E1, "ECG", "Electrocardiography"},
    {Modality::E2, "EPS", "Cardiac Electrophysiology"},
    {Modality::E3, "EEG", "Electroencephalography"},
    {Modality::E4, "EMG", "Electromyography"},
    {Modality::E5, "EOG", "Electrooculography"},
    {Modality::ES, "ES", "Endoscopy"},
    {Modality::F1, "FID", "Fiducials"},
    {Modality::GM, "GM", "General Microscopy"},
    {Modality::HC, "HC", "Hard Copy"},
    {Modality::HD, "HD", "Hemodynamic Waveform"},
    {Modality::I1, "IVUS", "Intravascular Ultrasound"},
    {Modality::I2, "IOL", "Intraocular Lens Data"},
    {Modality::I3, "IVOCT", "Intravascular Optical Coherence Tomography"},
    {Modality::IO, "IO", "Intra-Oral Radiography"},
    {Modality::K1, "KER", "Keratometry"},
    {Modality::KO, "KO", "Key Object Selection"},
    {Modality::L1, "LEN", "Lensometry"},
    {Modality::LS, "LS", "Laser Surface Scan"},
    {Modality::M1, "M3D", "Model for 3D Manufacturing"},
    {Modality::MG, "MG", "Mammography"},
    {Modality::MR, "MR", "Magnetic Resonance"},
    {Modality::NM, "NM", "Nuclear Medecine"},
    {Modality::O1, "OAM", "Ophthalmic Axial Measurements"},
    {Modality::O2, "OCT", "Optical Coherence Tomography (non-Ophthalmic)"},
    {Modality::O3, "OPM", "Ophthalmic Mapping"},
    {Modality::O4, "OPT", "Ophthalmic Tomography"},
    {Modality::O5, "OPTBSV", "Ophthalmic Tomography B-scan Volume Analysis"},
    {Modality::O6, "OPTENF", "Ophthalmic Tomography En Face"},
    {Modality::O7, "OPV", "Ophthalmic Visual Field"},
    {Modality::O8, "OSS", "Optical Surface Scan"},
    {Modality::OP, "OP", "Ophthalmic Photography"},
    {Modality::OT, "OT", "Other"},
    {Modality::P1, "PLAN", "Plan"},
    {Modality::P2, "POS", "Position Sensor"},
    {Modality::PA, "PA", "Photoacoustic"},
    {Modality::PH, "OT", "Photography"},
    {Modality::PR, "PR", "Presentation State"},
    {Modality::PT, "PT", "Positron emission tomography (PET)"},
    {Modality::PX, "PX", "Panoramic X-Ray"},
    {Modality::R0, "RTSEGANN", "Radiotherapy Segment Annotation"},
    {Modality::R1, "RTIMAGE", "Radiotherapy Image"},
    {Modality::R2, "RTDOSE", "Radiotherapy Dose"},
    {Modality::R3, "RTSTRUCT", "Radiotherapy Structure Set"},
    {Modality::R4, "RTPLAN", "Radiotherapy Plan"},
    {Modality::R5, "RTRECORD", "RT Treatment Record"},
    {Modality::R6, "REG", "Registration"},
    {Modality::R7, "RESP", "Respiratory Waveform"},
    {Modality::R8, "RTINTENT", "Radiotherapy Intent"},
    {Modality::R9, "RTRAD", "RT Radiation"},
    {Modality::RF, "RF", "Radio fluoroscopy"},
    {Modality::RG, "RG", "Radiographic imaging (conventional film)"},
    {Modality::S1, "SEG", "Segmentation"},
    {Modality::S2, "SMR", "Stereometric Relationship"},
    {Modality::S3, "SRF", "Subjective Refraction"},
    {Modality::S4, "STAIN", "Automated Slide Stainer"},
    {Modality::SC, "OT", "Secondary capture"},
    {Modality::SM, "SM", "Slide Microscopy"},
    {Modality::SR, "SR", "SR Document"},
    {Modality::ST, "ST", "Single-photon emission tomography (SPECT)"},
    {Modality::T1, "TEXTUREMAP", "Texture Map"},
    {Modality::TG, "TG", "Thermography"},
    {Modality::US, "US", "Ultrasound"},
    {Modality::VA, "VA", "Visual Acuity"},
    {Modality::W1, "RWV", "Real World Value Map"},
    {Modality::X1, "XAPROTOCOL", "XA Protocol (Performed)"},
    {Modality::XA, "XA", "Xray Angiography"},
    {Modality::XC, "XC", "External-camera Photography"},
};

struct Retired_Term {
    std::string_view term;
    Modality successor;
};

constexpr Retired_Term Retired_Terms[] = {
    {"DR", Modality::CR}, {"DS", Modality::XA}, {"CF", Modality::RF}, {"DF", Modality::RF}, {"VF", Modality::RF},
    {"AS", Modality::OT}, {"CS", Modality::OT}, {"EC", Modality::OT}, {"LP", Modality::OT}, {"FA", Modality::OT},
    {"CP", Modality::OT}, {"DM", Modality::OT}, {"FS", Modality::OT}, {"MA", Modality::MR}, {"MS", Modality::MR},
};

const Modality_Names* Find_Modality(Modality modality) {
    const auto* row = std::ranges::find(Modalities, modality, &Modality_Names::modality);
    return row == std::end(Modalities) ? nullptr : row;
}

}  // namespace

Format_Code Image_Format_From_Text(std::string_view text) {
    std::string name = String_Trim(text.substr(0, Longest_Format_Text));
    std::ranges::replace(name, ' ', '_');
    std::ranges::replace(name, '-', '_');
    for (const auto& [key, compared, code] : Format_Keys) {
        if (std::string_view(name).substr(0, compared) == key.substr(0, compared)) return code;
    }
    return Format_Code::None;
}

Scan_Type Image_Type_From_Text(std::string_view text) {
    for (const auto& [bit, word] : Scan_Type_Words) {
        if (text.starts_with(word.substr(0, Scan_Type_Letters))) return bit;
    }
    return Scan_Type::None;
}

std::string Image_Type_Text(Scan_Type bits) {
    std::string text;
    for (const auto& [bit, word] : Scan_Type_Words) {
        if (Has(bits, bit)) text.append(text.empty() ? "" : " ").append(word);
    }
    return text.empty() ? "?" : text;
}

Modality Image_Modality_From_Text(std::string_view text) {
    for (const auto& [term, successor] : Retired_Terms) {
        if (text != term) continue;
        Error_Fct(Main_Window, Warning_Level,
                  MARK_BLACK "    (" MARK_BLUE "%04x" MARK_BLACK "," MARK_BLUE "%04x" MARK_BLACK
                             ") Modality \"%s\"Retired from DICOM.  Using \"%s\" instead",
                  0x0008, 0x0060, std::string(text).c_str(), Image_Modality_Text(successor));
        return successor;
    }
    for (const auto& row : Modalities) {
        if (text == row.term) return row.modality;
    }
    // Headers and rules say "SC", though DICOM has no such term.
    return text == "SC" ? Modality::SC : Modality::OT;
}

const char* Image_Modality_Text(Modality modality) {
    const auto* row = Find_Modality(modality);
    return row ? row->term : "OT";
}

const char* Image_Modality_Description(Modality modality) {
    const auto* row = Find_Modality(modality);
    return row ? row->description : "Unknown";
}

void Image_Header_Set_Age(Image_Header& ima, std::string_view text) {
    constexpr int Days_Per_Week = 7;
    const int64_t number = To_Int(text);
    switch (text.empty() ? 'y' : String_Lower(text).back()) {
        case 'd': ima.g3.write().age_days = static_cast<uint16_t>(number); break;
        case 'w': ima.g3.write().age_days = static_cast<uint16_t>(number * Days_Per_Week); break;
        case 'm': ima.g3.write().age_months = static_cast<uint16_t>(number); break;
        default: ima.g3.write().age_years = static_cast<uint16_t>(number); break;
    }
}

}  // namespace pelm
