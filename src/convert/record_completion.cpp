#include "convert/record_completion.h"

#include <algorithm>
#include <numeric>

#include "convert/companion_pixels.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/orientation.h"
#include "image/reader.h"
#include "rules/rules.h"

namespace pelm {

int8_t Position_From_Table = 1;
bool (*Header_PostProc_Hook)(Window_Handle context, Image_Header& ima) = nullptr;

namespace {

void Apply_Defaults(Image_Header& ima) {
    if (ima.z == 0) ima.z = 1;
    if (ima.t == 0) ima.t = 1;
    if (ima.modality == Modality::None) ima.modality = Modality::OT;
    if (ima.modality == Modality::CT && ima.g2.pix_units.empty()) ima.g2.pix_units = "HU";
    ima.g3.patient_ID = String_Trim(ima.g3.patient_ID);
}

// ---- Vendors' faults ----

void Mend_Transfer_Quirks(Window_Handle context, Image_Header& ima) {
    const NEMA_Transfer_Mode quirk = Quirk_Of(ima.NEMA_transfert);
    if (quirk == NEMA_Transfer_Mode::GE_Private) {
        Error_Fct(context, Level::Trace_1, "Header_PostProc: GE do not trust image byte swap");
        ima.image_flags &= ~(Image_Flag::Trusted_Pixels | Image_Flag::Stated_Pixels);
    } else if (quirk == NEMA_Transfer_Mode::LIBIDO) {
        Error_Fct(context, Level::Trace_1, "Header_PostProc: LIBIDO swap x and y dimensions");
        std::swap(ima.x, ima.y);
    }
}

void Mend_Toshiba(Window_Handle context, Image_Header& ima) {
    const bool is_old_NEMA = ima.format == Format_Code::NEMA_1 || ima.format == Format_Code::ISAC;
    const bool is_mirrored = Has(ima.image_flags, Image_Flag::Negate_X) != Has(ima.image_flags, Image_Flag::Negate_Y);
    if (is_old_NEMA && ima.g4.manufacturer.starts_with("TOSHIB") && is_mirrored && ima.scan_type == Scan_Type::Axial) {
        Error_Fct(context, Level::Trace_1, "Header_PostProc: Toshiba flip the orientation axis");
        ima.image_flags |= Image_Flag::Negate_Z;
    }
    if (ima.format == Format_Code::Toshiba_NM && ima.g2.high_bit == 32) {
        Error_Fct(context, Level::Report, "Header_PostProc: Toshiba 32 bit IEEE float images");
        ima.g2.pix_type = Pixel_Type::Float;
        ima.g2.high_bit = 31;
    }
}

/// Siemens SPI images without a position give away their plane only by their direction codes.
void Mend_Siemens_SPI(Image_Header& ima) {
    const Vect& position = ima.g1.position;
    const bool placed = Is_Set(position) && !Is_Zero(position);  // these write zeros where they know no place
    if (ima.format != Format_Code::SPI || !ima.g4.manufacturer.starts_with("SIEMENS") || placed) {
        return;
    }
    const auto along_x = [](Direction_Code c) { return c == Direction_Code::Minus_X || c == Direction_Code::Plus_X; };
    const auto along_y = [](Direction_Code c) { return c == Direction_Code::Minus_Y || c == Direction_Code::Plus_Y; };
    const auto set_plane = [&](Scan_Type type, Image_Flag vertical_origin) {
        ima.scan_type = type;
        ima.image_flags &= ~Image_Flag::Slice_Origin_Mask;
        ima.image_flags |= Image_Flag::SLICE_ORG_CENTER_HORIZ | vertical_origin;
    };
    const Direction_Code h = ima.g1.slice_org_horiz;
    const Direction_Code v = ima.g1.slice_org_vert;
    if (along_y(h) && v == Direction_Code::From_Head) {
        set_plane(Scan_Type::Sagittal | Scan_Type::Scout, Image_Flag::SLICE_ORG_BOT);
    } else if (along_x(h) && v == Direction_Code::From_Head) {
        set_plane(Scan_Type::Coronal | Scan_Type::Scout, Image_Flag::SLICE_ORG_BOT);
    } else if (along_x(h) && along_y(v)) {
        set_plane(Scan_Type::Axial, Image_Flag::SLICE_ORG_CENTER_VERT);
    }
}

// ---- Geometry ----

template <class T>
void Take_Only_Entry(T& field, std::vector<T>& per_image) {
    if (!per_image.empty()) field = per_image.front();
    per_image.clear();
}

void Flatten_Single_Image(Image_Header& ima) {
    if (Image_Frame_Count(ima) > 1) return;
    Take_Only_Entry(ima.g1.position, ima.g1.org_vect);
    Take_Only_Entry(ima.g1.voxel_size, ima.g1.dim_vect);
    Take_Only_Entry(ima.ima_offset, ima.ima_offset_vect);
}

/// The distance along the normal, from the position or else from the fields that give only that: images are sorted by
/// it. Such a distance names no first pixel, so it never becomes a position.
float Best_Position_Along_Normal(const Image_Header& ima, const Vect& normal) {
    if (ima.g1.position_d != 0) return ima.g1.position_d;
    if (Is_Set(ima.g1.position)) return Image_Position_Along_Normal(ima.g1.position, normal);
    if (ima.scan_type == Scan_Type::Axial && Is_Set(ima.g4.table_position) && Position_From_Table != 0) {
        return Image_Position_Along_Normal(
            {0, 0, Position_From_Table < 0 ? -ima.g4.table_position : ima.g4.table_position}, normal);
    }
    return Is_Set(ima.g4.slice_location) ? ima.g4.slice_location : 0;
}

/// For the rules to see; they may still change all that it is made from.
void Estimate_Position_Along_Normal(Window_Handle context, Image_Header& ima) {
    Vect h = ima.g1.direction_h;
    Vect v = ima.g1.direction_v;
    Vect n = ima.g1.direction_n;
    Image_Orientation(context, ima, h, v, n);
    ima.g1.position_d = Best_Position_Along_Normal(ima, n);
}

void Fill_If_Unset(float& field, float value) {
    if (!Is_Set(field)) field = value;
}

void Make_Positive(float& spacing, Vect& direction) {
    if (!(spacing < 0)) return;
    spacing = -spacing;
    direction = {-direction.x, -direction.y, -direction.z, direction.t};
}

/// A slice spacing or a thickness that the file does not give is made from the other, as the steps that follow need
/// one; the record says which were made, so that none is shown as given.
void Complete_Sizes(Image_Header& ima) {
    enum Axis { X, Y, Z, T };
    Image_Group_Study& g1 = ima.g1;
    const Vect counts(ima.x, ima.y, ima.z, ima.t);
    const bool spacing_given = Is_Set(g1.spacing.z), thickness_given = Is_Set(g1.voxel_size.z);
    for (const Axis axis : {X, Y, Z, T}) {
        float& spacing = g1.spacing[axis];
        if (Is_Set(g1.image_extent[axis])) Fill_If_Unset(spacing, g1.image_extent[axis] / counts[axis]);
        if (axis <= Y && Is_Set(ima.g4.recon_diameter)) Fill_If_Unset(spacing, ima.g4.recon_diameter / counts[axis]);
        if (axis == T && g1.frame_time != 0) Fill_If_Unset(spacing, g1.frame_time / 1000);
        Fill_If_Unset(spacing, g1.voxel_size[axis]);
    }
    if (!Has(g1.orient_code, Orient_Code::Axis_Mask)) {
        Make_Positive(g1.spacing.x, g1.direction_h);
        Make_Positive(g1.spacing.y, g1.direction_v);
    }
    for (const Axis axis : {X, Y, Z, T}) {
        Fill_If_Unset(g1.voxel_size[axis], g1.spacing[axis]);
        if (Is_Set(g1.voxel_size[axis])) Fill_If_Unset(g1.image_extent[axis], g1.voxel_size[axis] * counts[axis]);
    }
    if (!spacing_given && Is_Set(g1.spacing.z)) ima.image_flags |= Image_Flag::Slice_Spacing_Derived;
    if (!thickness_given && Is_Set(g1.voxel_size.z)) ima.image_flags |= Image_Flag::Thickness_Derived;
}

void Complete_Placement(Window_Handle context, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    const Orientation_Source source = Image_Orientation(context, ima, g1.direction_h, g1.direction_v, g1.direction_n);
    if (source != Orientation_Source::Given) ima.image_flags &= ~Image_Flag::Directions_Given;
    if (source == Orientation_Source::Defaulted) ima.image_flags |= Image_Flag::Orientation_Defaulted;
    const bool placed =
        Is_Set(g1.position) || std::ranges::any_of(g1.org_vect, [](const Vect& v) { return Is_Set(v); });
    if (!placed) ima.image_flags |= Image_Flag::Position_Derived;
    g1.position_d = Best_Position_Along_Normal(ima, g1.direction_n);
    Image_Build_Orient_Matrix(g1);
}

// ---- Pixels ----

/// For a header that does not say: as many bits as the file has room for.
uint16_t Guess_Bits(const Image_Header& ima) {
    const uint64_t room = std::max<int64_t>(int64_t{ima.file_size} - ima.ima_offset, 0);
    const uint64_t bytes = room / Image_Pixel_Count(ima);
    return bytes > 2 ? 32 : bytes == 2 ? 16 : 8;
}

void Settle_Bit_Layout(Window_Handle context, Image_Header& ima) {
    Image_Group_Pixel& g2 = ima.g2;
    if (g2.pix_store == 24 && g2.pix_plane == 3) Image_Set_Bits(ima, 8, 8, g2.pix_signed);
    if (g2.pix_store == 0 && g2.pix_size == 0) g2.pix_store = Guess_Bits(ima);
    if (g2.pix_store < g2.pix_size) g2.pix_store = Saturate<uint16_t>((g2.pix_size + 7) / 8 * 8);
    if (g2.pix_size == 0) g2.pix_size = g2.pix_store;

    const auto top_stored_bit = Saturate<uint8_t>(g2.pix_size - 1);
    if (g2.high_bit >= g2.pix_store) {
        Report_Warning(context,
                       "High bit value out or range! (" MARK_BLUE "%d" MARK_BLACK " /vs/" MARK_BLUE " 0 " MARK_BLACK
                       "to" MARK_BLUE " %d" MARK_BLACK ")",
                       g2.high_bit, g2.pix_store - 1);
    }
    if (g2.high_bit == 0 || g2.high_bit >= g2.pix_store) g2.high_bit = top_stored_bit;
}

Pixel_Type Grey_Type(const Image_Group_Pixel& g2) {
    const int bits = g2.pix_store;
    if (bits == 1 || bits == 2 || bits == 4 || bits == 8) return With_Sign(Pixel_Type::UInt8, g2.pix_signed);
    if (bits == 12 || bits == 16) return With_Sign(Pixel_Type::UInt16, g2.pix_signed);
    if (bits != 32) return Pixel_Type::None;
    switch (g2.pix_kind) {
        case Pixel_Kind::Integer: return With_Sign(Pixel_Type::UInt32, g2.pix_signed);
        case Pixel_Kind::Float_IEEE: return Pixel_Type::Float;
        case Pixel_Kind::Float_IBM: return Pixel_Type::Float_IBM;
        case Pixel_Kind::Float_VAX: return Pixel_Type::Float_VAX;
        default: return Pixel_Type::None;
    }
}

Pixel_Type Colour_Type(int bits, bool has_alpha) {
    switch (bits) {
        case 8: return has_alpha ? Pixel_Type::RGBA_8 : Pixel_Type::RGB_8;
        case 16: return has_alpha ? Pixel_Type::RGBA_16 : Pixel_Type::RGB_16;
        case 32: return has_alpha ? Pixel_Type::RGBA_32 : Pixel_Type::RGB_32;
        default: return Pixel_Type::None;
    }
}

// ---- Dates, nuclear medicine, rules ----

void Check_Dates_And_Times(Window_Handle context, Image_Header& ima) {
    const auto warn = [&](const char* label, const Date_Message& message) {
        if (message) Report_Warning(context, "%s: %s", label, message->c_str());
    };
    warn("Study Date", Pelm_Date_Check(ima.g1.study_date));
    warn("Series Date", Pelm_Date_Check(ima.g1.series_date));
    warn("Aqu. Date", Pelm_Date_Check(ima.g1.acquisition_date));
    warn("Image Date", Pelm_Date_Check(ima.g1.image_date));
    warn("Study Time", Pelm_Time_Check(ima.g1.study_time));
    warn("Series Time", Pelm_Time_Check(ima.g1.series_time));
    warn("Aqu. Time", Pelm_Time_Check(ima.g1.acquisition_time));
    warn("Image Time", Pelm_Time_Check(ima.g1.image_time));
    warn("DoB", Pelm_Date_Check(ima.g3.birth_date, Date_Kind::Birth));
    warn("Contrast start", Pelm_Time_Check(ima.g4.contrast_start));
    warn("Contrast end", Pelm_Time_Check(ima.g4.contrast_stop));
    warn("start", Pelm_Time_Check(ima.g4.nm.radiopharmaceutical_start));
    warn("stop", Pelm_Time_Check(ima.g4.nm.radiopharmaceutical_stop));
    warn("Capture date", Pelm_Date_Check(ima.g4.sc.date));
    warn("Capture time", Pelm_Time_Check(ima.g4.sc.time));
}

/// A per-image vector of 1 to `count`, then ones. The split takes a missing entry as 1 too, so a header that claims
/// billions of images need not be given entries for them all.
std::vector<uint16_t> Numbered_Vector(const Image_Header& ima, uint16_t count) {
    std::vector<uint16_t> entries(Saturate<uint16_t>(Image_Frame_Count(ima)), 1);
    std::iota(entries.begin(), entries.begin() + count, uint16_t{1});
    return entries;
}

void Default_NM_Series(Image_Header& ima) {
    Image_NM_Info& nm = ima.g4.nm;
    if (ima.t == 1) {
        nm.image_type_3 = "RECON TOMO";
        nm.slice_vector = Numbered_Vector(ima, ima.z);
        nm.slice_count = std::max(nm.slice_count, ima.z);
        return;
    }
    nm.image_type_3 = "DYNAMIC";
    nm.energy_window_vector = nm.detector_vector = nm.phase_vector = Numbered_Vector(ima, 1);
    nm.time_slice_vector = Numbered_Vector(ima, ima.t);
    nm.energy_window_count = std::max<uint16_t>(nm.energy_window_count, 1);
    nm.detector_count = std::max<uint16_t>(nm.detector_count, 1);
    nm.phase_count = std::max(nm.phase_count, ima.z);
    nm.time_slice_count = std::max(nm.time_slice_count, ima.t);
}

int32_t Frame_Duration(const Image_Header& ima, size_t phase) {
    const Image_Group_Study& g1 = ima.g1;
    if (g1.temporal_positions == 0) return 0;
    if (ima.t == 1) return Saturate<int32_t>(g1.temporal_resolution / static_cast<float>(g1.temporal_positions));
    const size_t first = phase * ima.t;
    const size_t last = first + ima.t - 1;
    if (last >= g1.frame_time_vector.size()) return 0;
    return Saturate<int32_t>((g1.frame_time_vector[last] - g1.frame_time_vector[first]) /
                             static_cast<float>(ima.t - 1));
}

void Complete_NM(Image_Header& ima) {
    Image_NM_Info& nm = ima.g4.nm;
    if (nm.image_type_3.empty()) Default_NM_Series(ima);
    if (nm.nb_frame_in_phases.empty()) nm.nb_frame_in_phases.assign(nm.phase_count, ima.t);
    if (nm.phase_delay.empty()) nm.phase_delay.resize(nm.phase_count);
    if (nm.phase_pause.empty()) nm.phase_pause.resize(nm.phase_count);
    if (nm.frame_duration.empty()) {
        for (size_t phase = 0; phase < nm.phase_count; ++phase) nm.frame_duration.push_back(Frame_Duration(ima, phase));
    }
}

bool Apply_Rules(Window_Handle context, Image_Header& ima) {
    const int applied = Pelm_Rules_Apply(context, ima);
    Error_Fct(context, Level::Trace_1, "%d rules where applied to this file", applied);
    return applied != Record_Rejected;
}

}  // namespace

bool Image_Header_PostProc(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    Apply_Defaults(ima);
    Image_Settle_Geometry(context, ima);
    if (!Image_Locate_Pixels(context, ima)) return false;
    Mend_Transfer_Quirks(context, ima);
    Mend_Toshiba(context, ima);
    Mend_Siemens_SPI(ima);
    Flatten_Single_Image(ima);
    Image_Normalise_Directions(context, ima);
    Estimate_Position_Along_Normal(context, ima);

    // A pre-header or a rule can set a dimension to 0, and what follows divides by them.
    if (!Apply_Rules(context, ima) || !Image_Check_Resolution(context, ima)) return false;
    Image_Settle_Geometry(context, ima);  // as the rules left it

    Complete_Sizes(ima);
    Complete_Placement(context, ima);
    Settle_Bit_Layout(context, ima);
    Image_Pixel_Type_From_Bits(ima);
    Check_Dates_And_Times(context, ima);
    if (ima.modality == Modality::NM) Complete_NM(ima);
    return !Header_PostProc_Hook || Header_PostProc_Hook(context, ima);
}

void Image_Pixel_Type_From_Bits(Image_Header& ima) {
    Image_Group_Pixel& g2 = ima.g2;
    if (g2.pix_type != Pixel_Type::None || g2.pix_plane < 1 || g2.pix_plane > 4) return;
    g2.pix_type = g2.pix_plane <= 2 ? Grey_Type(g2) : Colour_Type(g2.pix_store, g2.pix_plane == 4);
    if (Is_Colour(g2.pix_type)) g2.pix_fill = 0;
}

bool Image_Check_Resolution(Window_Handle context, const Image_Header& ima) {
    return Image_Pixel_Count(ima) != 0 || Report_Invalid_Resolution(context, ima.x, ima.y, ima.z, ima.t);
}

}  // namespace pelm
