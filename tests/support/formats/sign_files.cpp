#include "support/formats/sign_files.h"

#include <algorithm>
#include <string>

#include "dicom/vr.h"
#include "support/dicom_builder.h"
#include "support/formats/analyze_files.h"
#include "support/formats/bruker_varian_files.h"
#include "support/formats/research_files.h"
#include "support/formats/siemens_files.h"

namespace pelm::test {
namespace {

constexpr int Side = 16;
constexpr int Pixels = Side * Side;

/// A slice with a smooth ramp inside a border of `outside`, the same upside down, as some readers show it.
std::vector<int> Framed(int outside, int first, int step) {
    std::vector<int> values(Pixels, outside);
    for (int y = 2; y < Side - 2; ++y) {
        for (int x = 2; x < Side - 2; ++x) values[y * Side + x] = first + step * (x + std::min(y, Side - 1 - y));
    }
    return values;
}

/// Every 16-bit value as likely as another.
std::vector<int> Noise(int count, uint32_t seed) {
    std::vector<int> values(count);
    for (int& value : values) {
        seed = seed * 1'664'525 + 1'013'904'223;
        value = static_cast<int>(seed >> 16);
    }
    return values;
}

std::vector<std::vector<int>> Frames_Of(const std::vector<int>& values, int frames) {
    std::vector<std::vector<int>> images;
    const auto frame = values.size() / frames;
    for (int k = 0; k < frames; ++k) images.emplace_back(values.begin() + k * frame, values.begin() + (k + 1) * frame);
    return images;
}

std::vector<int> As_Signed(std::vector<int> values) {
    for (int& value : values) value = static_cast<int16_t>(value);
    return values;
}

/// Signed MR values up to 32550 beside a background of -32768.
Sign_Case Analyze_Signed_Background() {
    const auto values = Framed(-32768, 30'000, 130);
    auto header = Analyze_Header(Byte_Order::Big).words(40, {3, Side, Side, 1});
    return {
        "analyze_signed_background", Analyze_Files(header, File_Builder(Byte_Order::Big).words(0, values)), {values}};
}

/// Unsigned values from 64000 up beside a background of 0.
Sign_Case Raw_Unsigned_Bright() {
    const auto values = Framed(0, 64'000, 35);
    const std::string size = "pixel_sign:0 z:1 x:" + std::to_string(Side) + " y:" + std::to_string(Side);
    return {"raw_unsigned_bright", Raw_Files(size, File_Builder().words(0, values)), {values}};
}

/// The same in an Interfile volume, whose keys state the sign and the byte order.
Sign_Case Interfile_Unsigned_Bright() {
    const auto values = Framed(0, 64'000, 35);
    const std::string more = "!number format := unsigned integer\n!total number of images := 1\n!matrix size [1] := " +
                             std::to_string(Side) + "\n!matrix size [2] := " + std::to_string(Side) + "\n";
    return {"interfile_unsigned_bright", Interfile_Files(more, File_Builder().words(0, values)), {values}};
}

/// Noise over the whole unsigned range, in frames.
Sign_Case DICOM_Noisy_Frames() {
    constexpr int Frames = 3;
    const auto values = Noise(Pixels * Frames, 7);
    const auto image = DICOM_Image(Side, Side, Frames).text(0x00080060, VR::CS, "XA").bits(16, 16).pixel_words(values);
    return {"dicom_noisy_frames", {{{"IM0001", image.File()}}}, Frames_Of(values, Frames)};
}

/// A signed phase map that wraps over the whole range, in an FDF slice whose keys state the sign and byte order.
Sign_Case Varian_Phase() {
    const auto values = As_Signed(Noise(Pixels, 11));
    const std::string declarations =
        "float rank = 2;\nchar *storage = \"short\";\nfloat bits = 16;\nint bigendian = 1;\n"
        "float matrix[] = {" +
        std::to_string(Side) + ", " + std::to_string(Side) + "};\n";
    return {"varian_phase",
            {{{"phase.fdf", FDF_File(declarations, File_Builder(Byte_Order::Big).words(0, values))}}},
            {values}};
}

/// The same as a Bruker reconstruction, whose word type and byte order state them.
Sign_Case Bruker_Phase() {
    const auto values = As_Signed(Noise(Pixels, 11));
    const std::string size = std::to_string(Side) + " " + std::to_string(Side);
    const std::string reco = "##$RECO_size=( 2 )\n" + size + "\n##$RECO_byte_order=bigEndian\n";
    File_Set files = Bruker_Scan{.reco = reco, .d3proc = "##$IM_SIZ=1\n"}.Files();
    files.files.back().content = File_Builder(Byte_Order::Big).words(0, values).content();
    return {"bruker_phase", files, {values}};
}

/// Big-endian counts in steps of 256, whose smallest and largest value the subheader gives: read with the other
/// byte order they would be smoother and narrower.
Sign_Case ECAT_Exact_Range() {
    constexpr size_t Subheader = 1024;
    constexpr size_t Data = Subheader + 512;
    std::vector<int> values(Pixels);
    for (int k = 0; k < Pixels; ++k) values[k] = 256 * ((k * 37) % 101);
    auto file = ECAT_File(1, 6).i16(Subheader + 4, Side).i16(Subheader + 6, Side);
    file.i16(Subheader + 30, 0).i16(Subheader + 32, 256 * 100).words(Data, values);
    return {"ecat_exact_range", {{{"scan.v", file}}}, {values}};
}

/// CT numbers over a padding of -2000 that the header calls unsigned, so that it reads 63536.
std::vector<int> CT_Padded(int padding) { return Framed(padding & 0xFFFF, 0, 40); }
std::vector<int> CT_Shown(int padding) { return As_Signed(CT_Padded(padding)); }

Sign_Case ACR_NEMA_Padded_CT() {
    const auto image =
        DICOM_Image(Side, Side).erase(0x00080016).erase(0x00080018).bits(16, 16).pixel_words(CT_Padded(-2000));
    return {
        "acr_nema_padded_ct", {{{"IM0001", image.Data_Set(NEMA_Transfer_Mode::Implicit_Little)}}}, {CT_Shown(-2000)}};
}

Sign_Case NRRD_Padded_CT() {
    const std::string more =
        "type: ushort\nendian: little\nsizes: " + std::to_string(Side) + " " + std::to_string(Side) + " 1\n";
    return {"nrrd_padded_ct", NRRD_File(more, File_Builder().words(0, CT_Padded(-2000))), {CT_Shown(-2000)}};
}

/// -1000 written as 64536 spans more than any right reading of 16-bit values.
Sign_Case DICOM_Padded_CT() {
    const auto image = DICOM_Image(Side, Side).bits(16, 16).pixel_words(CT_Padded(-1000));
    return {"dicom_padded_ct", {{{"IM0001", image.File()}}}, {CT_Shown(-1000)}};
}

const Seed Seeds[] = {
    {"analyze_signed_background", [] { return Analyze_Signed_Background().files; }},
    {"raw_unsigned_bright", [] { return Raw_Unsigned_Bright().files; }, Seed::Kind::Unchecked},
    {"interfile_unsigned_bright", [] { return Interfile_Unsigned_Bright().files; }, Seed::Kind::Unchecked},
    {"dicom_noisy_frames", [] { return DICOM_Noisy_Frames().files; }},
    {"ecat_exact_range", [] { return ECAT_Exact_Range().files; }},
    {"varian_phase", [] { return Varian_Phase().files; }},
    {"bruker_phase", [] { return Bruker_Phase().files; }, Seed::Kind::Unchecked},
    {"acr_nema_padded_ct", [] { return ACR_NEMA_Padded_CT().files; }},
    {"nrrd_padded_ct", [] { return NRRD_Padded_CT().files; }},
};

// ---- The sweep ----

/// The smallest and largest value that a header states; none when equal.
struct Stated_Range {
    int low = 0;
    int high = 0;
};

struct Stating_Format {
    const char* name;
    bool is_signed;
    File_Set (*make)(const std::vector<int>& values, Stated_Range range);
    bool trusted = false;  ///< repaired only when its range is wider than 64000
};

std::string Square() { return std::to_string(Side) + " " + std::to_string(Side); }

template <bool Signed>
File_Set DICOM_Stating(const std::vector<int>& values, Stated_Range range) {
    auto image = DICOM_Image(Side, Side).bits(16, 16, Signed).pixel_words(values);
    const VR vr = Signed ? VR::SS : VR::US;
    if (range.high > range.low)
        image.numbers(0x00280106, vr, {double(range.low)}).numbers(0x00280107, vr, {double(range.high)});
    return {{{"IM0001", image.File()}}};
}

/// Without meta information or a transfer syntax: only the pixel representation states the sign.
template <bool Signed>
File_Set ACR_NEMA_Stating(const std::vector<int>& values, Stated_Range) {
    const auto image =
        DICOM_Image(Side, Side).erase(0x00080016).erase(0x00080018).bits(16, 16, Signed).pixel_words(values);
    return {{{"IM0001", image.Data_Set(NEMA_Transfer_Mode::Implicit_Little)}}};
}

template <bool Signed>
File_Set RAW_Stating(const std::vector<int>& values, Stated_Range) {
    const std::string size = std::string("pixel_sign:") + (Signed ? "1" : "0") + " z:1 x:" + std::to_string(Side) +
                             " y:" + std::to_string(Side);
    return Raw_Files(size, File_Builder().words(0, values));
}

template <bool Signed, bool With_Order = true>
File_Set NRRD_Stating(const std::vector<int>& values, Stated_Range range) {
    std::string more = std::string("type: ") + (Signed ? "short" : "ushort") + "\nsizes: " + Square() + " 1\n";
    if (With_Order) more += "endian: little\n";
    if (range.high > range.low)
        more += "min: " + std::to_string(range.low) + "\nmax: " + std::to_string(range.high) + "\n";
    return NRRD_File(more, File_Builder().words(0, values));
}

/// Written little-endian under the byte-order key; without it, big-endian, the format's default, which it states.
template <bool Signed, bool With_Order = true>
File_Set Interfile_Stating(const std::vector<int>& values, Stated_Range) {
    std::string header = "!INTERFILE :=\n!imaging modality := nucmed\n!name of data file := scan.i33\n";
    if (With_Order) header += "imagedata byte order := LITTLEENDIAN\n";
    header +=
        std::string("!number format := ") + (Signed ? "signed" : "unsigned") + " integer\n" +
        "!number of bytes per pixel := 2\n!total number of images := 1\n!matrix size [1] := " + std::to_string(Side) +
        "\n!matrix size [2] := " + std::to_string(Side) + "\n!END OF INTERFILE :=\n";
    const File_Builder pixels = File_Builder(With_Order ? Byte_Order::Little : Byte_Order::Big).words(0, values);
    return {{{"scan.h33", File_Builder().text(0, header)}, {"scan.i33", pixels}}};
}

File_Set Analyze_Stating(const std::vector<int>& values, Stated_Range) {
    auto header = Analyze_Header(Byte_Order::Little).words(40, {3, Side, Side, 1});
    return Analyze_Files(header, File_Builder().words(0, values));
}

File_Set ECAT_Stating(const std::vector<int>& values, Stated_Range range) {
    constexpr size_t Subheader = 1024;
    constexpr size_t Data = Subheader + 512;
    auto file = ECAT_File(1, 6).i16(Subheader + 4, Side).i16(Subheader + 6, Side);
    file.i16(Subheader + 30, range.low).i16(Subheader + 32, range.high).words(Data, values);
    return {{{"scan.v", file}}};
}

const Stating_Format Stating_Formats[] = {
    {"dicom_unsigned", false, DICOM_Stating<false>, true},
    {"dicom_signed", true, DICOM_Stating<true>, true},
    {"acr_nema_unsigned", false, ACR_NEMA_Stating<false>},
    {"acr_nema_signed", true, ACR_NEMA_Stating<true>},
    {"raw_unsigned", false, RAW_Stating<false>, true},
    {"raw_signed", true, RAW_Stating<true>, true},
    {"nrrd_ushort", false, NRRD_Stating<false>},
    {"nrrd_short", true, NRRD_Stating<true>},
    {"nrrd_ushort_without_endian", false, NRRD_Stating<false, false>},
    {"interfile_unsigned", false, Interfile_Stating<false>},
    {"interfile_signed", true, Interfile_Stating<true>},
    {"interfile_unsigned_without_order", false, Interfile_Stating<false, false>},
    {"analyze", true, Analyze_Stating, true},
    {"ecat", true, ECAT_Stating},
};

/// Each of these names a case, which the list keeps alive.
const char* Named(std::vector<std::string>& names, std::string name) {
    return names.emplace_back(std::move(name)).c_str();
}

}  // namespace

std::vector<Sign_Case> Stated_Reading_Sweep() {
    static std::vector<std::string> names;
    names.reserve(1000);
    std::vector<Sign_Case> cases;
    const auto add = [&](const Stating_Format& format, const std::string& what, const std::vector<int>& written,
                         const std::vector<int>& shown, Stated_Range range = {}) {
        cases.push_back({Named(names, std::string(format.name) + ", " + what), format.make(written, range), {shown}});
    };
    for (const Stating_Format& format : Stating_Formats) {
        // A background at or beside either end of the type leaves the stated reading alone.
        for (const int distance : {0, 1, 10, 100, 255}) {
            const std::string at = " " + std::to_string(distance) + " from the ";
            if (format.is_signed) {
                add(format, "background" + at + "bottom", Framed(-32768 + distance, 30'000, 130),
                    Framed(-32768 + distance, 30'000, 130));
                add(format, "background" + at + "top", Framed(32767 - distance, -32'000, 35),
                    Framed(32767 - distance, -32'000, 35));
            } else {
                add(format, "background" + at + "bottom", Framed(distance, 64'000, 35), Framed(distance, 64'000, 35));
                add(format, "background" + at + "top", Framed(65535 - distance, 0, 40),
                    Framed(65535 - distance, 0, 40));
            }
        }
        // A padding of the other sign, farther in, is evidence of a misread.
        if (!format.is_signed) {
            for (const int padding : {-257, -1000, -1024, -2000, -3024}) {
                if (format.trusted && padding < -1024) continue;  // within 64000 of the tissue
                add(format, "padding " + std::to_string(padding), CT_Padded(padding), CT_Shown(padding));
            }
        }
        // A range that the header states is within the limit however wide.
        if (format.make == DICOM_Stating<false> || format.make == NRRD_Stating<false> ||
            format.make == DICOM_Stating<true> || format.make == ECAT_Stating) {
            for (const int width : {60'001, 62'000, 64'000, 64'499, 65'000}) {
                const int high = format.is_signed ? width - width / 2 : 65'499;
                const int low = high - width;
                const auto values = Framed(low, high - 20 * 35, 35);
                add(format, "stated range " + std::to_string(width), values, values, {low, high});
            }
        }
    }
    // With only the sign stated, the byte order is still mended.
    const auto ramp = Framed(0, 1000, 97);
    File_Builder big(Byte_Order::Big);
    big.words(0, ramp);
    std::vector<int> written(ramp.size());
    for (size_t k = 0; k < ramp.size(); ++k) written[k] = big.content()[2 * k] | big.content()[2 * k + 1] << 8;
    for (const Stating_Format& format : Stating_Formats) {
        if (format.make == NRRD_Stating<false, false>) {
            add(format, "other byte order", written, ramp);
        }
    }
    return cases;
}

std::vector<Sign_Case> Sign_Cases() {
    return {Analyze_Signed_Background(), Raw_Unsigned_Bright(), Interfile_Unsigned_Bright(),
            DICOM_Noisy_Frames(),        ECAT_Exact_Range(),    Varian_Phase(),
            ACR_NEMA_Padded_CT(),        NRRD_Padded_CT(),      DICOM_Padded_CT()};
}

}  // namespace pelm::test
