#pragma once

#include <gmock/gmock.h>

#include <array>
#include <vector>

#include "convert/file_records.h"
#include "convert/record_completion.h"
#include "image/pixels.h"
#include "image/reader.h"
#include "support/file_builder.h"
#include "support/message_log.h"
#include "support/temp_dir.h"

namespace pelm::test {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

/// A record of plain unsigned pixels in a memory input, as a reader would leave it.
inline Image_Header Plain_Record(const File_Builder& content, std::array<uint16_t, 4> size, uint16_t bits = 16) {
    Image_Header ima = Image_Header_For(Main_Window, content.bytes()).value();
    ima.format = Format_Code::Raw;
    ima.x = size[0];
    ima.y = size[1];
    ima.z = size[2];
    ima.t = size[3];
    ima.image_flags = Image_Flag::Trusted_Pixels;
    Image_Set_Bits(ima, bits, bits, false);
    return ima;
}

inline Image_Header Post_Processed(Image_Header ima) {
    EXPECT_TRUE(Image_Header_PostProc(Main_Window, ima));
    return ima;
}

inline std::vector<int32_t> All_Pixels(const Image_Header& ima) {
    std::vector<int32_t> values(Image_Pixel_Count(ima));
    Image_Get_Pixels(ima, 0, values);
    return values;
}

inline std::array<float, 4> Parts(const Vect& v) { return {v.x, v.y, v.z, v.t}; }

}  // namespace pelm::test
