#include <gmock/gmock.h>

#include "support/formats/expect.h"
#include "support/formats/ge_files.h"
#include "support/formats/picker_iif_files.h"
#include "support/formats/research_files.h"
#include "support/formats/signa_files.h"
#include "support/formats/toshiba_files.h"

// No pixels are taken from inside the bytes that the header was read from.

namespace pelm::test {
namespace {

using testing::HasSubstr;

constexpr int Unpack_At = 64, Database_At = 104;  // in a Genesis header

File_Builder CT9800_Data_At(int position) {
    return CT9800_File(2, {}, {0x03, 0xE8, 0x85, 0xFF, 0x00, 0x07}).i16(CT9800_Data_Position_At, position);
}

TEST(Header_Bytes, Pixels_That_Would_Start_Inside_The_Header_Are_Refused) {
    using enum Genesis::Layout;
    const File_Set cases[] = {
        Genesis_Pixels_From_Pointer(2, Pointers, Unpack_At),
        Genesis_Pixels_From_Pointer(3, Database, Database_At),
        Genesis_Pixels_From_Pointer(4, Pointers, Unpack_At),
        Genesis_Pixels_From_Pointer(4, Database, Database_At),
        GE_File(CT9800_Data_At(256)),
        Raw_In_Header_File("file_offset:3"),
        Materialise_File("HEADER_SIZE: 10\n"),
        // Read whole: the reader tells its header structures.
        {{{"MR0012.IIF", IIF_Pixels_In_Name()}}},
    };
    for (const File_Set& set : cases) {
        SCOPED_TRACE(set.files[0].name);
        for (const Loaded& loaded : {Load(set), Load_From_Memory(set)}) {
            Expect_Refused(loaded, "inside the header");
            EXPECT_THAT(loaded.messages, testing::ContainsRegex("offset [1-9][0-9]*, inside"));
        }
    }
    // It is read from files only.
    Expect_Refused(Load({{{"scan", Toshiba_VF_Image_In_Root()}}}),
                   "The pixels would start at offset 40, inside the header (bytes 0 to 63)");
}

TEST(Header_Bytes, Image_Data_At_The_Directory_Is_Refused) {
    Expect_Refused(Load(GE_File(CT9800_Data_At(0))), "Invalid directory entry (ima data: 0,");
}

TEST(Header_Bytes, Pixels_Where_The_Layout_Puts_Them_Still_Open) {
    const File_Set cases[] = {
        Raw_In_Header_File(""),  // from the start of the header's own file
        Raw_In_Header_File("file_offset:80"),
        Materialise_File("HEADER_SIZE: 0\n"),
        NRRD_File("kinds: domain space time\n"),
    };
    for (const File_Set& set : cases) {
        SCOPED_TRACE(set.files[0].name);
        for (const Loaded& loaded : {Load(set), Load_From_Memory(set)}) {
            EXPECT_FALSE(loaded.images.empty()) << loaded.messages;
        }
    }
    // A data file of its own holds no header.
    EXPECT_FALSE(Load(Raw_Files("file_offset:2", File_Builder().raw(2, Two_Slices().content()))).images.empty());
    EXPECT_THAT(Pixels(Load(Raw_In_Header_File("file_offset:80")).images.at(0)),
                testing::ElementsAre(1, 2, 3, 4, 5, 6));
}

TEST(Header_Bytes, NRRD_Refuses_What_Its_File_Does_Not_Hold_As_Images) {
    Expect_Refused({
        {Load(NRRD_File("data file: scan.raw\n# the pixels are there\n")), "a separate \"data file\""},
        {Load(NRRD_File("datafile: LIST\n")), "a separate \"data file\""},
        {Load(NRRD_File("kinds: RGB-color domain domain\n")), "axes of kind \"RGB-color\""},
        {Load(NRRD_File("kinds: domain domain 3-vector\n")), "axes of kind \"3-vector\""},
    });
}

TEST(Header_Bytes, A_Data_File_Shorter_Than_Its_Offset_Has_Nothing_To_Read) {
    Expect_Refused(Load(Raw_Files("file_offset:100")), "End of File while reading: (0 /vs/ 24)");
}

}  // namespace
}  // namespace pelm::test
