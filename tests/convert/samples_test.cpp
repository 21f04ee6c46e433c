// Real files against what independent decoders read from them; the samples folder's README explains the keys.

#include "support/samples.h"

#include <gmock/gmock.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <sstream>

#include "convert/load.h"
#include "foundation/numbers.h"
#include "image/names.h"
#include "image/pixels.h"
#include "support/message_log.h"
#include "support/temp_dir.h"
#include "support/viewer_settings.h"

namespace pelm::test {
namespace {

using testing::DoubleNear;
using testing::Pointwise;

/// A line of expected.jsonl: a flat JSON object without escapes.
struct Sample {
    std::string line;

    /// What follows the key; empty without it.
    std::string_view Value(const std::string& key) const {
        const std::string label = '"' + key + "\": ";
        const size_t at = line.find(label);
        return at == std::string::npos ? std::string_view() : std::string_view(line).substr(at + label.size());
    }
    bool Has(const std::string& key) const { return !Value(key).empty(); }
    bool Flag(const std::string& key) const { return Value(key).starts_with("true"); }
    double Number(const std::string& key) const { return Parse_Real(Value(key)).value(); }
    std::string Text(const std::string& key) const {
        const std::string_view value = Value(key).substr(1);
        return std::string(value.substr(0, value.find('"')));
    }
    std::vector<double> Numbers(const std::string& key) const {
        std::vector<double> numbers;
        for (std::string_view rest = Value(key); rest.front() != ']';) {
            rest.remove_prefix(1);
            numbers.push_back(Scan_Real(rest).value());
        }
        return numbers;
    }
};

void PrintTo(const Sample& sample, std::ostream* out) { *out << sample.line.substr(0, sample.line.find(',')); }

/// One empty row stands for a folder that is absent, so that the skip shows.
std::vector<Sample> Read_Samples() {
    std::vector<Sample> samples;
    std::istringstream lines(Read_Whole_File(Samples_Folder() + "expected.jsonl"));
    for (std::string line; std::getline(lines, line);) samples.push_back({line});
    if (samples.empty()) samples.emplace_back();
    return samples;
}

std::string Test_Name(const testing::TestParamInfo<Sample>& info) {
    std::string name = info.param.Has("file") ? info.param.Text("file") : "absent";
    std::ranges::replace_if(
        name, [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

constexpr int Grid_Size = 4;

struct Measurements {
    uint32_t crc = 0;
    double mean = 0;
    std::vector<double> grid;
};

/// The values of an image, row by row, colours without their alpha.
std::vector<int32_t> Values(const Image_Header& ima) {
    std::vector<int32_t> values(Image_Frame_Pixels(ima));
    Image_Get_Pixels(ima, 0, values);
    if (Is_Colour(ima.g2.pix_type)) {
        for (int32_t& value : values) value &= 0xFFFFFF;
    }
    return values;
}

/// The mean real value of a rectangle, for each channel.
std::vector<double> Means(const Image_Header& ima, const int32_t* values, int left, int right, int top, int bottom) {
    const bool colour = Is_Colour(ima.g2.pix_type);
    std::vector<double> means;
    for (int channel = 0; channel < (colour ? 3 : 1); ++channel) {
        int64_t sum = 0;
        for (int y = top; y < bottom; ++y) {
            const int32_t* row = values + y * ima.x;
            for (int x = left; x < right; ++x) sum += colour ? row[x] >> 8 * channel & 0xFF : row[x];
        }
        const double mean = static_cast<double>(sum) / std::max(1, (right - left) * (bottom - top));
        means.push_back(colour ? mean : mean * ima.g2.slope + ima.g2.intercept);
    }
    return means;
}

Measurements Measure(const Header_List& images) {
    Measurements found;
    std::vector<int32_t> values;
    for (const Image_Header& ima : images) {
        values = Values(ima);
        found.crc = crc32_z(found.crc, reinterpret_cast<const Bytef*>(values.data()), values.size() * sizeof(int32_t));
        const auto means = Means(ima, values.data(), 0, ima.x, 0, ima.y);
        for (const double mean : means) found.mean += mean / static_cast<double>(means.size() * images.size());
    }

    const Image_Header& last = images.back();
    for (int row = 0; row < Grid_Size; ++row) {
        for (int column = 0; column < Grid_Size; ++column) {
            const auto means =
                Means(last, values.data(), last.x * column / Grid_Size, last.x * (column + 1) / Grid_Size,
                      last.y * row / Grid_Size, last.y * (row + 1) / Grid_Size);
            found.grid.insert(found.grid.end(), means.begin(), means.end());
        }
    }
    return found;
}

void Expect_Description(const Sample& sample, const Image_Header& ima) {
    constexpr double Within_mm = 0.001;
    const Vect& spacing = ima.g1.spacing;
    const Vect& position = ima.g1.position;
    if (sample.Has("modality")) {
        EXPECT_EQ(Image_Modality_Text(ima.modality), sample.Text("modality"));
    }
    if (sample.Has("spacing")) {
        EXPECT_THAT((std::array{spacing.x, spacing.y}), Pointwise(DoubleNear(Within_mm), sample.Numbers("spacing")));
    }
    if (sample.Has("position")) {
        EXPECT_THAT((std::array{position.x, position.y, position.z}),
                    Pointwise(DoubleNear(Within_mm), sample.Numbers("position")));
    }
}

void Expect_Pixels(const Sample& sample, const Measurements& found) {
    const double tolerance = sample.Number("tolerance");
    EXPECT_NEAR(found.mean, sample.Number("mean"), tolerance);
    if (sample.Has("crc32")) {
        EXPECT_EQ(found.crc, static_cast<uint32_t>(sample.Number("crc32")));
    }
    if (sample.Has("grid")) {
        EXPECT_THAT(found.grid, Pointwise(DoubleNear(tolerance), sample.Numbers("grid")));
    }
}

class Samples : public testing::TestWithParam<Sample> {};

TEST_P(Samples, Load_As_Other_Decoders_Read_Them) {
    const Sample& sample = GetParam();
    if (!sample.Has("file")) GTEST_SKIP() << "no samples in " << Samples_Folder();
    const std::string file = sample.Text("file");

    const Viewer_Settings settings;
    const Message_Log log;
    const Header_List images = Image_Load_File(Main_Window, Samples_Folder() + file).images;
    SCOPED_TRACE(log.Text());
    if (sample.Flag("refused")) {
        EXPECT_EQ(images.size(), 0U);
        EXPECT_NE(log.Text(), "");
        return;
    }

    ASSERT_EQ(images.size(), sample.Number("images"));
    for (const Image_Header& ima : images) {
        ASSERT_EQ(ima.x, sample.Number("columns"));
        ASSERT_EQ(ima.y, sample.Number("rows"));
        ASSERT_EQ(Is_Colour(ima.g2.pix_type), sample.Flag("colour"));
    }
    Expect_Description(sample, images.front());
    Expect_Pixels(sample, Measure(images));
}

INSTANTIATE_TEST_SUITE_P(, Samples, testing::ValuesIn(Read_Samples()), Test_Name);

// The first three are one volume. Its Interfile header gives the slice distance as 3.2 pixels of 0.5 x 0.75 mm.
// The Bruker scan has a field of view of 44 mm and slices 2 mm apart, which no parameter places in the patient.
TEST(Sample_Volumes, Have_Their_True_Size) {
    if (!Read_Samples().front().Has("file")) GTEST_SKIP() << "no samples in " << Samples_Folder();
    const std::pair<const char*, std::array<double, 3>> cases[] = {
        {"analyze_little.hdr", {0.5, 0.75, 2}},
        {"big_endian.nrrd", {0.5, 0.75, 2}},
        {"interfile.h33", {0.5, 0.75, 2}},
        {"bruker/1/pdata/1/d3proc", {44.0 / 80, 44.0 / 64, 2}},
    };
    const Viewer_Settings settings;
    const Message_Log log;
    for (const auto& [file, size] : cases) {
        const Header_List images = Image_Load_File(Main_Window, Samples_Folder() + "volumes/" + file).images;
        ASSERT_GT(images.size(), 1U) << file;
        for (size_t i = 1; i < images.size(); ++i) {
            const Image_Group_Study& g1 = images[i].g1;
            const bool placed = Is_Set(g1.position);
            const std::array<double, 3> found{g1.spacing.x, g1.spacing.y,
                                              placed ? g1.position.Distance(images[i - 1].g1.position) : g1.spacing.z};
            EXPECT_THAT(found, Pointwise(DoubleNear(0.001), size)) << file << ", slice " << i;
        }
    }
}

}  // namespace
}  // namespace pelm::test
