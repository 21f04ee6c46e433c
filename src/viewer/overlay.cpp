#include "viewer/overlay.h"

#include <algorithm>
#include <cmath>

#include "foundation/format.h"
#include "foundation/strings.h"
#include "image/names.h"
#include "image/pixels.h"
#include "viewer/bitmap.h"

namespace pelm {
namespace {

constexpr char Times[] = " \u00D7 ";
constexpr char Degrees[] = "\u00B0";

bool Is_Known(float value) { return Is_Set(value) && std::isfinite(value); }

std::string Joined(std::initializer_list<std::string> parts, std::string_view separator = " ") {
    std::string text;
    for (const std::string& part : parts) {
        if (Trim(part).empty()) continue;
        if (!text.empty()) text += separator;
        text += Trim(part);
    }
    return text;
}

/// Most fields hold 0 while they have no value.
std::string Quantity(float value, const char* unit = "") {
    return Is_Known(value) && value != 0 ? String_Format("%.5g%s", value, unit) : "";
}

std::string Count(int32_t value, const char* unit = "") { return value != 0 ? std::to_string(value) + unit : ""; }

std::string Lengths(float x, float y) {
    return Is_Known(x) && Is_Known(y) && x != 0 ? String_Format("%.5g%s%.5g mm", x, Times, y) : "";
}

std::string Coordinates(const Vect& v, int decimals, const char* unit = "") {
    if (!Is_Known(v.x) || !Is_Known(v.y) || !Is_Known(v.z)) return {};
    const auto text = [&](double value) {
        const bool shows_as_zero = std::abs(value) < 0.5 * std::pow(10, -decimals);
        return String_Format("%.*f", decimals, shows_as_zero ? 0 : value);
    };
    return Joined({text(v.x), text(v.y), text(v.z)}, ", ") + unit;
}

std::string When(const Pelm_Date& date, Pelm_Time time = {}) {
    time.second = std::trunc(time.second);
    const std::string text = Pelm_Date_Time_To_Str(date, time);
    return text.ends_with(".000") ? text.substr(0, text.rfind('.')) : text;
}

bool Has_Scale(const Image_Header& ima) {
    return !Lengths(ima.g1.spacing.x, ima.g1.spacing.y).empty() && !Has(ima.g1.orient_code, Orient_Code::Sector);
}

/// Without a position of its own, an image lies nowhere in the patient, whatever its directions.
bool Has_Place(const Image_Header& ima) {
    const Vect& at = ima.g1.position;
    return Has_Scale(ima) && Is_Known(at.x) && Is_Known(at.y) && Is_Known(at.z);
}

Overlay_Block Block(const char* title, std::initializer_list<Overlay_Line> lines) {
    Overlay_Block block = {title};
    for (const auto& [label, value] : lines) {
        if (!Trim(value).empty()) block.lines.push_back({label, std::string(Trim(value))});
    }
    return block;
}

std::string Posture(const Image_Group_Patient& g3) {
    constexpr const char* Positions[] = {"", "supine", "prone", "on the left side", "on the right side"};
    const size_t position = To_Number(g3.patient_position);
    const char* entry = g3.patient_entry == Patient_Entry::Head_First   ? "head first"
                        : g3.patient_entry == Patient_Entry::Feet_First ? "feet first"
                                                                        : "";
    return Joined({entry, position < std::size(Positions) ? Positions[position] : ""}, ", ");
}

Overlay_Block Patient(const Image_Header& ima) {
    const Image_Group_Patient& g3 = *ima.g3;
    return Block(
        "Patient",
        {{"Name", Pelm_Name_To_Str(g3.patient_name)},
         {"ID", g3.patient_ID},
         {"Born", When(g3.birth_date)},
         {"Age", Joined({Count(g3.age_years, " years"), Count(g3.age_months, " months"), Count(g3.age_days, " days")})},
         {"Sex", Is_Letter(g3.patient_sex) ? std::string(1, g3.patient_sex) : ""},
         {"Weight", Quantity(g3.patient_weight, " kg")},
         {"Height", Quantity(g3.patient_size, " m")}});
}

Overlay_Block Study(const Image_Header& ima) {
    const Image_Group_Study& g1 = ima.g1;
    return Block("Study", {{"Description", g1.study_comment},
                           {"Date", When(g1.study_date, g1.study_time)},
                           {"ID", g1.study_ID.empty() ? Count(g1.study_num) : g1.study_ID},
                           {"Accession", g1.accession_num},
                           {"Institution", ima.g3->hospital_name},
                           {"Referred by", Pelm_Name_To_Str(ima.g3->referring_physician)}});
}

/// The split leaves each time point its own time, where the file gives one.
std::string Time_Point(const Image_Header& ima) {
    const std::vector<float>& times = ima.g1.frame_time_vector;
    if (ima.time_num == 0 || times.size() != 1 || !Is_Known(times.front())) return Count(ima.time_num);
    return String_Format("%d at %.5g ms", ima.time_num, times.front());
}

Overlay_Block Series(const Image_Header& ima) {
    const Image_Group_Study& g1 = ima.g1;
    return Block("Series", {{"Description", g1.series_comment},
                            {"Modality", Image_Modality_Description(ima.modality)},
                            {"Body part", ima.g4.anatomical_location},
                            {"Date", When(g1.series_date, g1.series_time)},
                            {"Series", Count(g1.series_num)},
                            {"Image", Count(g1.image_num)},
                            {"Slice", Count(ima.slice_num)},
                            {"Time point", Time_Point(ima)},
                            {"Comment", g1.image_comment}});
}

/// A size that was made from another is marked, so that it is not taken for one that the file gives.
std::string Size(const Image_Header& ima, float size, Image_Flag derived) {
    const std::string text = Quantity(std::abs(size), " mm");
    return text.empty() || !Has(ima.image_flags, derived) ? text : text + " (derived)";
}

Overlay_Block Geometry(const Image_Header& ima) {
    const Image_Group_Study& g1 = ima.g1;
    const bool scaled = Has_Scale(ima), oriented = Has(ima.image_flags, Image_Flag::Direction_H_Given);
    return Block("Geometry", {{"Plane", ima.scan_type != Scan_Type::None ? Image_Type_Text(ima.scan_type) : ""},
                              {"Posture", Posture(*ima.g3)},
                              {"Pixel size", scaled ? Lengths(g1.spacing.x, g1.spacing.y) : ""},
                              {"Field of view", scaled ? Lengths(g1.spacing.x * ima.x, g1.spacing.y * ima.y) : ""},
                              {"Thickness", Size(ima, g1.voxel_size.z, Image_Flag::Thickness_Derived)},
                              {"Slice spacing", Size(ima, g1.spacing.z, Image_Flag::Slice_Spacing_Derived)},
                              {"First pixel", Has_Place(ima) ? Coordinates(g1.position, 1, " mm") : ""},
                              {"Along a row", oriented ? Coordinates(g1.direction_h, 3) : ""},
                              {"Down a column", oriented ? Coordinates(g1.direction_v, 3) : ""},
                              {"Gantry tilt", Quantity(ima.g4.gantry_tilt, Degrees)}});
}

Overlay_Block Equipment(const Image_Header& ima) {
    const Image_Group_Equipment& g4 = ima.g4;
    return Block("Equipment", {{"Maker", g4.manufacturer},
                               {"Model", g4.model},
                               {"Station", g4.station},
                               {"Serial number", g4.serial_number},
                               {"Software", g4.software_version},
                               {"Field", Quantity(g4.mr->field_strength, " T")},
                               {"Coil", g4.mr->receiving_coil}});
}

Overlay_Block Acquisition(const Image_Header& ima) {
    const Image_Group_Equipment& g4 = ima.g4;
    const auto named = [](const char* name, const std::string& value) { return value.empty() ? value : name + value; };
    const std::string timing =
        Joined({named("TR ", Quantity(g4.mr->repetition_time, " ms")), named("TE ", Quantity(g4.mr->echo_time, " ms")),
                named("TI ", Quantity(g4.mr->inversion_time, " ms"))},
               ", ");
    const std::string tube =
        Joined({Quantity(g4.kvp, " kV"), Quantity(g4.tube_current, " mA"), Quantity(g4.exposure, " mAs")}, ", ");
    const Coded_Entry& tracer = g4.nm->radiopharmaceutical;
    return Block("Acquisition", {{"Protocol", g4.scan_protocol},
                                 {"Date", When(ima.g1.acquisition_date, ima.g1.acquisition_time)},
                                 {"Number", Count(ima.g1.acquisition_num)},
                                 {"Tube", tube},
                                 {"Kernel", g4.convolution_kernel},
                                 {"Sequence", Joined({g4.scanning_sequence, g4.mr->pulse_seq}, ", ")},
                                 {"Timing", timing},
                                 {"Flip angle", Quantity(g4.mr->flip_angle, Degrees)},
                                 {"Averages", Quantity(g4.mr->averages)},
                                 {"Tracer", tracer.original_name.empty() ? tracer.code_meaning : tracer.original_name},
                                 {"Mode", g4.us->acq_mode},
                                 {"Frame time", Quantity(ima.g1.frame_time, " ms")},
                                 {"Contrast", g4.contrast_str}});
}

Overlay_Block Source_File(const Image_Header& ima) {
    return Block("File", {{"Name", File_Name_Of(ima.input)},
                          {"Folder", ima.path},
                          {"Format", Format_Text(ima.format)},
                          {"Size", String_Byte_Size(ima.file_size)},
                          {"Pixel file", ima.file_data != ima.input ? ima.file_data : ""},
                          {"Frame", Count(ima.g1.frame_num)}});
}

std::string Sample_Text(const Image_Group_Pixel& g2) {
    const Pixel_Type type = g2.pix_type;
    if (Is_Float(type)) return String_Format("%d-bit floating point", 8 * Bytes_Per_Pixel(type));
    if (Is_Palette(type)) return String_Format("%d-bit palette index", 8 * Bytes_Per_Pixel(type));
    if (Is_Colour(type)) return String_Format("%d%s%d-bit colour", g2.pix_plane, Times, g2.pix_store);
    const std::string kind =
        String_Format("%d-bit %s", g2.pix_size, type == With_Sign(type, true) ? "signed" : "unsigned");
    return g2.pix_size == g2.pix_store ? kind : kind + String_Format(", in %d bits", g2.pix_store);
}

Overlay_Block Pixel_Format(const Image_Header& ima) {
    const Image_Group_Pixel& g2 = ima.g2;
    const bool grey = !Is_Colour(g2.pix_type);
    const bool rescaled = grey && !Is_Float(g2.pix_type) && (g2.slope != 1 || g2.intercept != 0);
    const Grey_Range range = Image_Grey_Range(ima);
    return Block(
        "Pixels",
        {{"Matrix", String_Format("%d%s%d", ima.x, Times, ima.y)},
         {"Samples", Sample_Text(g2)},
         {"Photometric", grey ? g2.pix_photometric : ""},
         {"Rescale", rescaled ? String_Format("slope %g, intercept %g", g2.slope, g2.intercept) : ""},
         {"Range", grey ? String_Format("%.7g to %.7g %s", range.low, range.high, g2.pix_units.c_str()) : ""},
         {"Padding", grey && g2.pix_fill != No_Fill
                         ? String_Format("%.7g %s", Rescale(ima).Real(g2.pix_fill), g2.pix_units.c_str())
                         : ""},
         {"Compression", ima.g4.lossy_compression ? Joined({"lossy", Quantity(ima.g4.lossy_ratio, " : 1")}) : ""}});
}

/// The sides of the patient that a direction points to.
std::string Letters_Toward(Vect direction) {
    constexpr float Least_Share = 0.25F;
    constexpr std::string_view Positive = "LPH", Negative = "RAF";
    std::string letters;
    direction = direction.Normalize();
    for (int axis; std::abs(direction[axis = direction.Main_Axis() - 1]) > Least_Share; direction[axis] = 0) {
        letters += (direction[axis] > 0 ? Positive : Negative)[axis];
    }
    return letters;
}

}  // namespace

std::array<Overlay_Block, 2> Overlay_Text(const Image_Header& ima, Overlay_Page page) {
    switch (page) {
        case Overlay_Page::Patient_Study: return {Patient(ima), Study(ima)};
        case Overlay_Page::Series_Geometry: return {Series(ima), Geometry(ima)};
        case Overlay_Page::Equipment_Acquisition: return {Equipment(ima), Acquisition(ima)};
        case Overlay_Page::File_Pixels: return {Source_File(ima), Pixel_Format(ima)};
    }
    return {};
}

std::optional<Orientation_Letters> Image_Orientation_Letters(const Image_Header& ima) {
    if (!Has(ima.image_flags, Image_Flag::Direction_H_Given)) return std::nullopt;
    const Vect &h = ima.g1.direction_h, &v = ima.g1.direction_v;
    return Orientation_Letters{Letters_Toward(-h), Letters_Toward(h), Letters_Toward(-v), Letters_Toward(v)};
}

std::string Pixel_Value_Text(const Image_Header& ima, Point pixel) {
    if (Is_Colour(ima.g2.pix_type)) {
        const Color colour = Image_Pixel_Colour(ima, Image_Get_Pixel(ima, pixel.x, pixel.y));
        return String_Format("R %u  G %u  B %u", colour & 0xFF, colour >> 8 & 0xFF, colour >> 16);
    }
    const auto value = Image_Real_Value(ima, pixel.x, pixel.y);
    if (!value) return "padding";
    const int digits = *value == std::trunc(*value) ? 10 : 6;
    return Joined({String_Format("%.*g", digits, *value), ima.g2.pix_units});
}

std::string Pixel_Position_Text(const Image_Header& ima, Point pixel) {
    if (!Has_Place(ima)) return {};
    return Coordinates(Vect(pixel.x, pixel.y, 0).Transform(ima.g1.orient_matrix), 1, " mm");
}

const char* Format_Text(Format_Code format) {
    switch (format) {
        case Format_Code::BMP: return "BMP";
        case Format_Code::TIFF_Uncompressed: return "TIFF";
        case Format_Code::Philips_QLAB: return "Philips QLAB";
        case Format_Code::GE_Lunar: return "GE Lunar";
        case Format_Code::Siemens_SPF: return "Siemens SPF";
        case Format_Code::Siemens_RDA: return "Siemens RDA";
        default: return Image_Format_Name(format);
    }
}

std::string File_Name_Of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace pelm
