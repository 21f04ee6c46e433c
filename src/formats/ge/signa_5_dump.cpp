#include "formats/ge/signa_5_dump.h"

#include "formats/ge/signa_names.h"
#include "foundation/format.h"

namespace pelm::genesis {
namespace {

using namespace field;
using namespace signa;

constexpr Dump_Style Exam_Style{.label_width = -24, .before_value = MARK_BLUE " "};
constexpr Dump_Style Serie_Style{.label_width = -23, .before_value = MARK_BLUE " "};
constexpr Dump_Style Image_Style{.label_width = -29, .before_value = MARK_BLUE "  "};

constexpr const char* Layout_Names[] = {nullptr, "Rectangluar", "Packed", "Compress", "Compack"};

// clang-format off
constexpr const char* Tube_Types[] = {
    "MX100", "MX125", "TT9800", "TT9100", "HPRI", "HPRII", "ADV", "ADV681", "STC2000CT 6", "STC2000CT 10", "", "",
    "MX 135CT", "MX 165CT", "MX 165CT I"};
constexpr const char* DAS_Types[] = {"?", "CDAS", "EDAS"};
constexpr const char* Patient_Statuses[] = {"In Patient", "Out Patient", "Emergency", "Referral"};
constexpr const char* Patient_Positions[] = {
    "?", "Supine", "Prone", "", "Decubitus Left", "", "", "", "Decubitus Right"};
constexpr const char* Compute_Types[] = {"?", "Axial", "calcheck", "scout", "ppscan", "view svs channels"};
constexpr const char* Processing_Amounts[] = {"?", "Raw", "oOffset Corrected", "Normalized"};
constexpr const char* Focal_Spot_Sizes[] = {"", "small", "large"};
constexpr const char* Focal_Spot_Positions[] = {"", "left", "center", "right"};
constexpr const char* Rotation_Directions[] = {"?", "Clockwise", "Conter Clockwise"};
constexpr const char* Rotor_Speeds[] = {"", "Off", "Low", "Medium", "High"};
constexpr const char* Trigger_Modes[] = {"", "Normal", "Xrayoff", "TXXT", "XXTT"};
constexpr const char* Integrities[] = {"GE Image", "Imported Image"};
constexpr const char* Imaging_Modes[] = {
    "?", "Two D", "Three D Volume", "Three D Fourier", "CineAngiography", "Spectroscopy", "Fluoroscopy",
    "Research IMode", "Not a Scout"};
constexpr const char* Pulse_Sequences[] = {
    "SE", "IR", "RM", "RMGE", "GRE", "MPGR", "MPIRS", "MPIRI", "VOGRE", "CINEGRE", "SPGR", "SSFP", "TF", "PC",
    "CINSPGR", "TOFGR", "TOFSPGR", "PCGR", "PCSPGR", "FSE", "FGR", "FMPGR", "FSPGR", "FMPSPGR", "SPECT", "PSEQ",
    "FMPIR", "SPECSTEAM", "SPECPRESS"};
constexpr const char* Pulse_Sequence_Modes[] = {"", "Product", "Research Mode", "Research Mode GE"};
constexpr const char* Coil_Types[] = {"?", "Head", "Body", "Surface"};
constexpr const char* SAT_Kinds[] = {"None", "Fat", "Water"};
constexpr const char* SAT_Selections[] = {"S", "I", "R", "L", "A", "P", "ES", "EI", "ER", "EL", "EA", "EP"};
constexpr const char* Flow_Axes[] = {"FLAX", "FLAXSI", "FLAXAP", "", "FLAXRL", "", "", "FLAXALL", "FLAXSLC"};
constexpr const char* Prescan_Kinds[] = {"None", "AF", "AS", "M", "AFM", "ASM"};
constexpr const char* Image_Types[] = {"Magnitude", "Phase", "Imaginary", "Real", "Spectro"};
constexpr const char* Collapse_Images[] = {
    "Off", "On 1", "On 2", "On 3", "On 4", "On 5", "On 6", "On 7", "On 8", "On 9", "On 10", "On 11", "On 12", "On 13"};
constexpr const char* Projection_Algorithms[] = {"None", "Prototype", "Min Pixel", "Max Pixel"};
constexpr const char* Fractional_Echoes[] = {"Off", "Fractional", "Effective", "Fract. Effective"};
constexpr const char* Preparatory_Pulses[] = {"None", "IR", "DE"};
constexpr const char* Frequency_Directions[] = {"Unknown", "Row", "Column"};
constexpr const char* Vascular_Modes[] = {"None", "TOF", "PC"};

constexpr Dump_Field Suite_Fields[] = {
    {0, Text(4), "Suite ID:"},
    {6, I8, "Disk ID:"},
    {7, Text(13), "Product ID:"},
    {20, Text(2), "Advantage Version (cre):"},
    {22, Text(2), "Advantage Version (cur):"},
};

constexpr Dump_Field Exam_Identity_Fields[] = {
    {0, Text(4), "Suite ID:"},
    {6, I8, "Disk ID:"},
    {8, I16, "Exam number:"},
    {10, Text(33), "Hospital:"},
};
constexpr Dump_Field Detector_Fields[] = {
    Coded(44, "Detector Type:", Detector_Types),
    {46, I32, "Number of cells in det:"},
    Real(50, "Cell number at Theta:"),
    Real(54, "Cell spacing:"),
    Real(58, "Distance source-detect.:"),
    Real(62, "Distance source-iso:"),
};
constexpr Dump_Field Scanner_Fields[] = {
    Coded(66, "Tube Type:", Tube_Types),
    Coded(68, "DAS Type:", DAS_Types),
};
constexpr Dump_Field Patient_Fields[] = {
    {84, Text(13), "Patient ID:"},
    {97, Text(25), "Patient Name:"},
    Shown(122, I16, "Patient age:", Age_Text),
    Coded(126, "Patient sex:", Sexes),
    {128, I32, "Patient weight:", "%d g"},
    Coded(132, "Trauma Flag:", Off_On),
    {134, Text(61), "Patient History:", "\n          %s"},
    {195, Text(13), "Requisition Number:"},
};
constexpr Dump_Field Exam_Fields[] = {
    {212, Text(33), "Referring Physician:"},
    {245, Text(33), "Diagnostic/Radiologist:"},
    {278, Text(4), "Operator:"},
    {282, Text(23), "Exam Description:"},
    {305, Text(3), "Exam Type:"},
    Coded(308, "Exam Format:", Exam_Formats),
    {318, Text(9), "Creator Suite and Host:"},
    Shown(328, I32, "Last Change:", Instant_Text),
    {352, Text(2), "Advantage Version (cre):"},
    {354, Text(2), "Advantage Version (cur):"},
    Coded(436, "Patient Status:", Patient_Statuses),
};

constexpr Dump_Field Serie_Fields[] = {
    {0, Text(4), "Serie ID:"},
    {10, I16, "Serie number:"},
    {20, Text(30), "Serie descript:"},
    {50, Text(9), "Primary Receiver Suite:"},
    {59, Text(9), "Archive Suite:"},
    Coded(68, "Serie Type:", Serie_Types),
    Coded(74, "Scan Type:", Scan_Types),
    Coded(78, "Patient Position:", Patient_Positions),  // the low half of 32 bits
    Coded(82, "Patient Entry:", Patient_Entries),  // the low half of 32 bits
    {84, Text(3), "Anatomical ref:"},
    {92, Text(25), "Scan protocol:"},
};

constexpr Dump_Field Image_Identity_Fields[] = {
    {0, Text(4), "Image ID:"},
    {12, I16, "Image number:"},
};
constexpr Dump_Field Image_Fields[] = {
    Real(26, "Image thickness:", "%.2f (mm)"),
    {30, I16, "Image mat size x:"},
    {32, I16, "Image mat size y:"},
    Real(34, "Display FOV X:", "%.2f (mm)"),
    Real(38, "Display FOV Y (if different):", "%.2f (mm)"),
    Real(42, "Image dim x:"),
    Real(46, "Image dim y:"),
    Real(50, "Pixel size x:", "%.5f (mm)"),
    Real(54, "Pixel size y:", "%.5f (mm)"),
    {58, Text(14), "Pixel Data ID:"},
    {72, Text(17), "IV Contrast Agent:"},
    {87, Text(17), "Oral Contrast Agent:"},
    Coded(106, "Image Contrast Mode:", Contrast_Modes),
    {108, I16, "Series from wich prescribed:"},
    {110, I16, "Image from which prescribed:"},
    {112, I16, "Screen Format (8/16 bit):"},
    Shown(114, I16, "Plane Type:", Name_Text<GE_SIGNA_Plane_Name>),
    Real(116, "Spacing between scans:", "%.2f (mm)"),
    Coded(122, "Scout Type (AP/Lateral):", Scout_Types),
    {124, Text(1), "RAS letter of image location:"},
    Real(126, "Image location:"),
    Real(130, "Center R coord of plane image:"),
    Real(134, "Center A coord of plane image:"),
    Real(138, "Center S coord of plane image:"),
    Real(142, "Normal R coord:"),
    Real(146, "Normal A coord:"),
    Real(150, "Normal S coord:"),
    Real(154, "R Coord of Top LH Corner:"),
    Real(158, "A Coord of Top LH Corner:"),
    Real(162, "S Coord of Top LH Corner:"),
    Real(166, "R Coord of Top RH Corner:"),
    Real(170, "A Coord of Top RH Corner:"),
    Real(174, "S Coord of Top RH Corner:"),
    Real(178, "R Coord of Bottom RH Corner:"),
    Real(182, "A Coord of Bottom RH Corner:"),
    Real(186, "S Coord of Bottom RH Corner:"),
    {190, Text(4), "S Foreign Image Revision:"},
};

constexpr Dump_Field CT_Fields[] = {
    Real(194, "Scout start:"),
    Real(198, "Scout end:"),
    Real(202, "Table speed:"),
    Real(206, "Table height:"),
    {216, I32, "Generator setting:", "%d (KVolt)"},
    {220, I32, "Generator setting:", "%d (MAmp)"},
    Real(224, "Gantry Tilt:"),
    {228, I32, "Azimuth:"},
    Real(240, "Trigger on Position:"),
    Real(244, "Degrees of rotation:"),
    Real(248, "X-Ray On Position:"),
    Real(252, "X-Ray Off Position:"),
    {256, I32, "Number of Triggers:"},
    {260, I16, "Total input views:"},
    Real(262, "Angle of first view:"),
    Real(266, "Trigger Frequency:"),
    Shown(278, I32, "Scan Type:", Name_Text<GE_SIGNA_Scan_Mode_Name>),
    Shown(306, I16, "Axial Type:", Name_Text<GE_SIGNA_Sfov_Type_Name>),
    Shown(314, I16, "Recon Algo:", Name_Text<GE_SIGNA_Recon_Algo_Name>),
    Coded(316, "Peristaltic Flag:", No_Yes),
    Coded(318, "IterBone Flag:", No_Yes),
    Coded(322, "Compute Type:", Compute_Types),
    {324, I16, "Segment Number:"},
    {326, I16, "Total number of Segment Req.:"},
    Real(328, "Inter scan delay:"),
    Real(332, "Scan field of view:"),
    {336, I16, "Scan Number:"},
    {342, I16, "Total Output Views:"},
    {344, I16, "Number of Overranges:"},
    Real(374, "IBH Image scale factor:"),
    {378, I16, "CT Water Number:"},
    {380, I16, "CT Bone Number:"},
    Real(382, "BBH Coefficient 1:"),
    Real(386, "BBH Coefficient 2:"),
    Real(390, "BBH Coefficient 3:"),
    {394, I16, "Number of BBH channels blend:"},
    {396, I32, "Starting channel:"},
    {400, I32, "Number of channels:"},
    {404, I32, "Increment between Channels:"},
    {408, I32, "Starting view:"},
    {412, I32, "Number of views:"},
    {416, I32, "Increment between views:"},
    {420, I32, "Window Range:"},
    Real(424, "Min Scaling of image data:"),
    Real(428, "Max Scaling of image data:"),
    Coded(432, "Amount of processing to do:", Processing_Amounts),
    {436, Text(13), "Source of the qcal vector:"},
    {449, Text(13), "Source of the cal vector:"},
    Coded(482, "Tube focal spot size:", Focal_Spot_Sizes),
    Coded(484, "Tube focal spot position:", Focal_Spot_Positions),
    Coded(498, "Gantry Rotation Direction:", Rotation_Directions),
    Coded(500, "Tube Rotor Speed:", Rotor_Speeds),
    Coded(502, "TGGC Trigger Mode:", Trigger_Modes),
    Real(508, "R/L coord for target recon:"),
    Real(512, "A/P coord for target recon:"),
    {612, I16, "Window Value:"},
    {614, I16, "Level Value:"},
    {616, I32, "Interger Slop Field 1:"},
    {620, I32, "Interger Slop Field 2:"},
    {624, I32, "Interger Slop Field 3:"},
    {628, I32, "Interger Slop Field 4:"},
    {632, I32, "Interger Slop Field 5:"},
    Real(636, "Float Slop Field 1:"),
    Real(640, "Float Slop Field 2:"),
    Real(644, "Float Slop Field 3:"),
    Real(648, "Float Slop Field 4:"),
    Real(652, "Float Slop Field 5:"),
    {656, Text(16), "String Slop Field 1:"},
    {672, Text(16), "String Slop Field 2:"},
    Coded(714, "GE Image Integrity:", Integrities),
    {716, Text(8), "Scan Pitch Ration:"},
    Real(788, "Start Scan To Xray On:"),
    Real(792, "Duration of Xray On:"),
};

constexpr Dump_Field MR_Fields[] = {
    {194, I32, "Repetition time:  (TR)", "%d (usec)"},
    {198, I32, "Invertion time:   (TI)", "%d (usec)"},
    {202, I32, "Echo time:        (TE)", "%d (usec)"},
    {206, I32, "Second Echo time: (TE2)", "%d (usec)"},
    {210, I16, "number of echos:"},
    {212, I16, "Echo number:"},
    Real(214, "Table Delta:"),
    Real(218, "Number of Excitations:"),
    Coded(222, "Continuous Slices Flag:", No_Yes),
    {224, I16, "Cardiac Heart Rate:"},
    Real(230, "Average SAR:"),
    Real(234, "Peak SAR:"),
    {238, I16, "Monitor SAR Flag:"},
    {240, I16, "Trigger win:"},
    Real(242, "Cardiac repetition time:"),
    {246, I16, "Images per cardiac cycle:"},
    {248, I16, "Actual Transmit Gain:", "%.2f (db)", {}, 0.1},
    {250, I16, "Actual Receive Gain Analog:", "%.2f (db)", {}, 0.1},
    {252, I16, "Actual Receive Gain Digital:", "%.2f (db)", {}, 0.1},
    {254, I16, "Flip Angle for GRASS scans:"},
    {256, I32, "Min. Delay after Trigger:"},
    {260, I16, "Total Cardiac Phase presc.:"},
    {262, I16, "Swap Phase/Frequency Axis:"},
    {264, I16, "Pause Interval:"},
    Real(266, "Pause Time:"),
    {270, I32, "Oblique Plane:"},
    {274, I32, "Slice Offsets on Freq. axis:"},
    {278, I32, "Center Frequency:", "%.2f (Hz)", {}, 0.1},
    {282, I32, "Auto Center Frequency:", "%.2f (Hz)", {}, 0.1},
    {286, I16, "Auto Transmit Gain:", "%.2f (db)", {}, 0.1},
    {288, I16, "PreScan R1 - Analog:"},
    {290, I16, "PreScan R1 - Digital:"},
    Coded(298, "Imaging Mode:", Imaging_Modes),
    Coded(304, "Pulse Sequence:", Pulse_Sequences),
    Coded(306, "Pulse Sequence Mode:", Pulse_Sequence_Modes),
    {308, Text(33), "Pulse Sequence Name:"},
    {345, Text(13), "PSD name from inside PSD:"},
    Coded(360, "Coil Type:", Coil_Types),
    {362, Text(17), "Coil Name:"},
    {379, I16, "Surface Coil Type:"},
    {381, I16, "Extremity Coil Flag:"},
    {387, I32, "Cal. Field Strenght:", "%d (uGauss)", {}, 10},
    Coded(391, "SAT fat/water/none:", SAT_Kinds),
    Real(393, "Variable Bandwidth:"),
    {397, I16, "Number of slices in group:"},
    {401, I32, "Interimage/interloc delay:"},
    Coded(552, "Bitmap of SAT selection:", SAT_Selections),
    Coded(554, "Surface Coil Intens. Corr.:", Off_On),
    {556, I16, "R side SAT pulse loc. (x):"},
    {558, I16, "L side SAT pulse loc. (x):"},
    {560, I16, "A side SAT pulse loc. (y):"},
    {562, I16, "P side SAT pulse loc. (y):"},
    {564, I16, "S side SAT pulse loc. (z):"},
    {566, I16, "I side SAT pulse loc. (z):"},
    {568, I16, "Thickness of X axis SAT pulse:"},
    {570, I16, "Thickness of Y axis SAT pulse:"},
    {572, I16, "Thickness of Z axis SAT pulse:"},
    Coded(574, "Phase contrast flow axis:", Flow_Axes),
    {576, I16, "Phase contrast velocity:"},
    Coded(580, "Auto/Manual Prescan flag:", Prescan_Kinds),
    Coded(584, "Image Type:", Image_Types),
    Coded(586, "VAS collapse Image:", Collapse_Images),
    Coded(596, "Projection Algorithm:", Projection_Algorithms),
    {598, Text(13), "Projection Algorithm Name:"},
    Real(612, "X Axis Rotation:"),
    Real(616, "Y Axis Rotation:"),
    Real(620, "Z Axis Rotation:"),
    {624, I32, "Lower Range of Pixels:"},
    {628, I32, "Upper Range of Pixels:"},
    {640, I16, "Echo Train Lnght:"},
    Coded(642, "Fractional Echo:", Fractional_Echoes),
    Coded(644, "Preporatory Pulse Option:", Preparatory_Pulses),
    Coded(648, "Variable Echo Flag:", No_Yes),
    {652, I16, "Window Value:"},
    {654, I16, "Level Value:"},
    {656, I32, "Interger Slop Field 1:"},
    {660, I32, "Interger Slop Field 2:"},
    {664, I32, "Interger Slop Field 3:"},
    {668, I32, "Interger Slop Field 4:"},
    {672, I32, "Interger Slop Field 5:"},
    Real(676, "Float Slop Field 1:"),
    Real(680, "Float Slop Field 2:"),
    Real(684, "Float Slop Field 3:"),
    Real(688, "Float Slop Field 4:"),
    Real(692, "Float Slop Field 5:"),
    {696, Text(16), "String Slop Field 1:"},
    {712, Text(16), "String Slop Field 2:"},
    Coded(736, "GE Image Integrity:", Integrities),
    {738, I32, "Number of Phases:"},
    Coded(742, "Frequency Direction:", Frequency_Directions),
    Coded(744, "Vascular Mode:", Vascular_Modes),
};
// clang-format on

void Dump_Image_Heading(Window_Handle context, const char* kind) {
    Dump_Heading(context, String_Format("------ GE Signa_5 Image header (%s) ------", kind));
}

}  // namespace

void Dump_Suite(Window_Handle context, const Bytes& block) {
    Dump_Heading(context, "------ GE Signa_5 Suite header ------");
    Dump_Table(context, block, Suite_Fields, Exam_Style);
}

void Dump_Exam(Window_Handle context, const Bytes& block, const Image_Header& ima, std::string_view exam_date) {
    Dump_Heading(context, "------ GE Signa_5 Exam header ------");
    Dump_Table(context, block, Exam_Identity_Fields, Exam_Style);
    if (ima.modality == Modality::CT) {
        Dump_Table(context, block, Detector_Fields, Exam_Style);
    } else {
        Dump_Value(context, Exam_Style, "Magnet Strength:", "%.2f Tesla", ima.g4.mr->field_strength);
    }
    Dump_Table(context, block, Scanner_Fields, Exam_Style);
    Dump_Table(context, block, Patient_Fields, Exam_Style);
    Dump_Value(context, Exam_Style, "Exam date:", "%s", std::string(exam_date).c_str());
    Dump_Table(context, block, Exam_Fields, Exam_Style);
}

void Dump_Serie(Window_Handle context, const Bytes& block) {
    Dump_Heading(context, "------ GE Signa_5 Serie header ------");
    Dump_Table(context, block, Serie_Fields, Serie_Style);
}

void Dump_Image(Window_Handle context, const Bytes& block, const Image_Header& ima) {
    if (!Dump_Wanted()) return;
    if (const char* layout = Code_Name(Layout_Names, To_Number(ima.g2.storage_kind), nullptr)) {
        Dump_Image_Heading(context, layout);
    }
    Dump_Table(context, block, Image_Identity_Fields, Image_Style);
    Dump_Value(context, Image_Style, "Image date:", "%s",
               Pelm_Date_Time_To_Str(ima.g1.image_date, ima.g1.image_time).c_str());
    Dump_Value(context, Image_Style, "Duration of scan:", "%.2f (sec)", ima.g4.scan_time);
    Dump_Table(context, block, Image_Fields, Image_Style);
}

void Dump_Image_CT(Window_Handle context, const Bytes& block) {
    Dump_Image_Heading(context, "CT data");
    Dump_Table(context, block, CT_Fields, Image_Style);
}

void Dump_Image_MR(Window_Handle context, const Bytes& block) {
    Dump_Image_Heading(context, "MR data");
    Dump_Table(context, block, MR_Fields, Image_Style);
}

}  // namespace pelm::genesis
