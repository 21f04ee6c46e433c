#include <gmock/gmock.h>

#include "convert/file_records.h"
#include "convert/format_table.h"
#include "convert/image_read.h"
#include "convert/pixel_preparation.h"
#include "support/formats/elscint_files.h"
#include "support/formats/philips_files.h"
#include "support/formats/picker_iq_files.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using testing::HasSubstr;

// A record that holds pixels counts as read: a reader that kept its buffer after a failure would be asked no more.
TEST(Vendor_Pixels, A_Failed_Read_Leaves_No_Pixels_And_Fails_Again) {
    const std::pair<File_Builder, const char*> cases[] = {
        {Elscint_Coded(9, {{}, {0, 0, 1, 0, 6, 0, 1, 1, 1, 0}}), "Bad line length, line 1"},
        {HDL1_CT_Header(512, 512, "5").resize(5000), "End of File"},
        {Picker_Compressed_File({0xC010}).resize(1027), "Data stream is truncated!"},
    };
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(reason);
        const Message_Log log;
        Header_List records = Pelm_Image_Header_Read(nullptr, file.bytes());
        ASSERT_EQ(records.size(), 1U) << log.Text();
        Image_Header alone = records[0];
        const Format_Row row = Format_Row_Of(alone.format);
        EXPECT_FALSE(Image_Image_PreProc(nullptr, alone, row) && row.read_image(nullptr, alone));
        EXPECT_TRUE(alone.data.empty());

        for (int request = 0; request < 2; ++request) {
            EXPECT_FALSE(Pelm_Image_Get_Image(nullptr, records[0]));
            EXPECT_TRUE(records[0].data.empty());
        }
        EXPECT_THAT(log.Text(), HasSubstr(reason));
    }
}

}  // namespace
}  // namespace pelm::test
