#include "foundation/picture.h"

#include <gmock/gmock.h>

#include "foundation/hls.h"
#include "support/file_builder.h"
#include "support/message_log.h"
#include "support/temp_dir.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::FloatNear;
using testing::Optional;

File_Builder Targa(int width, int height, int bits, std::initializer_list<uint8_t> pixels) {
    return File_Builder().i16(12, width).i16(14, height).u8(16, bits).raw(18, pixels);
}

TEST(Picture, Igb_Header_Ends_At_A_Form_Feed_Or_After_Its_Lines) {
    const Temp_Dir folder;
    const std::pair<std::string, int> headers[] = {
        {"X:3,y:2;\ttype:RGBA # not a pair\r\n\f", 4},
        {"x:3 y:2 type:d_c sup:1\n\n\n\n\n\n\n\n\n", 16},
        {std::string(79, '*') + "\r\n\n\n\n\n\n\n\n\n\nx:3 y:2 type:byt\f", 1},
    };
    for (const auto& [header, pixel_size] : headers) {
        EXPECT_THAT(IGB_Read_Header(folder.Write("a", header + "\npixels")),
                    Optional(FieldsAre(3, 2, pixel_size, header.size())));
    }

    const std::string refused[] = {
        "x:3 y:2 type:byte\n",   "x:3 y:2 type:byte 64\f",  "x:3 y:2 type:bool\f",
        "x:-3 y:-2 type:byte\f", "x:65539 y:2 type:byte\f", std::string(80, '*') + "\nx:3 y:2 type:byte\f",
    };
    for (const std::string& header : refused) EXPECT_FALSE(IGB_Read_Header(folder.Write("a", header))) << header;
}

TEST(Picture, Igb_Moves_Alpha_To_The_End) {
    const Temp_Dir folder;
    EXPECT_THAT(IGB_Read_Image(folder.Write("a.TGA", "x:2 y:1 type:rgba\fargbARGB")),
                Optional(FieldsAre(ElementsAre('r', 'g', 'b', 'a', 'R', 'G', 'B', 'A'), 2, 1, 4)));
    EXPECT_THAT(IGB_Read_Image(folder.Write("a", "x:2 y:1 type:short\fabcd")),
                Optional(FieldsAre(ElementsAre('a', 'b', 'c', 'd'), 2, 1, 2)));
}

TEST(Picture, Targa_Rows_Are_Turned_Over) {
    const Temp_Dir folder;
    const File_Builder rgb = Targa(2, 2, 24, {1, 2, 3, 0, 0, 0, 0, 0, 4, 5, 6, 7});
    EXPECT_THAT(IGB_Read_Image(folder.Write("a.tga", rgb.content())),
                Optional(FieldsAre(ElementsAre(0, 0, 4, 255, 5, 6, 7, 255, 1, 2, 3, 255, 0, 0, 0, 0), 2, 2, 4)));
    EXPECT_THAT(TGA_Read_Image(folder.Write("a", Targa(1, 2, 32, {1, 2, 3, 4, 0, 0, 0, 8}).content())),
                Optional(FieldsAre(ElementsAre(0, 0, 0, 8, 1, 2, 3, 4), 1, 2, 4)));
}

TEST(Picture, Broken_Files_Are_Refused_With_Traces_Only) {
    const Temp_Dir folder;
    const Message_Log log;
    const File_Builder broken[] = {
        Targa(1, 1, 24, {1, 2, 3}).resize(17), Targa(1, 1, 24, {1, 2}),    Targa(32767, 32767, 32, {1}),
        Targa(-1, -1, 24, {1, 2, 3}),          Targa(0, 1, 24, {1, 2, 3}), Targa(1, 1, 16, {1, 2, 3}),
    };
    for (const File_Builder& file : broken) EXPECT_FALSE(TGA_Read_Image(folder.Write("a", file.content())));
    EXPECT_FALSE(IGB_Read_Image(folder.Write("a", "x:32767 y:32767 type:d_complex\fshort")));
    EXPECT_FALSE(IGB_Read_Image(folder.Path("missing")));
    EXPECT_EQ(log.Text(), "");
}

TEST(HLS, Converts_Both_Ways) {
    const std::pair<Unit_RGB, Unit_HLS> colours[] = {
        {{0.25f, 0.25f, 0.25f}, {0, 0.25f, 0}},          {{1, 0.5f, 0}, {30.f / 360, 0.5f, 1}},
        {{0.1f, 0.3f, 0.2f}, {150.f / 360, 0.2f, 0.5f}}, {{0.8f, 0.7f, 0.9f}, {270.f / 360, 0.8f, 0.5f}},
        {{1, 0, 0.5f}, {330.f / 360, 0.5f, 1}},
    };
    const auto near = [](float a, float b, float c) {
        return FieldsAre(FloatNear(a, 1e-5f), FloatNear(b, 1e-5f), FloatNear(c, 1e-5f));
    };
    for (const auto& [rgb, hls] : colours) {
        EXPECT_THAT(RGB_To_HLS(rgb), near(hls.hue, hls.lightness, hls.saturation));
        EXPECT_THAT(HLS_To_RGB(hls), near(rgb.red, rgb.green, rgb.blue));
    }
}

}  // namespace
}  // namespace pelm::test
