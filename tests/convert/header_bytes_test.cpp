#include <gmock/gmock.h>

#include "support/formats/expect.h"
#include "support/formats/ge_files.h"
#include "support/formats/research_files.h"
#include "support/formats/signa_files.h"

// No pixels are taken from inside the bytes that the header was read from.

namespace pelm::test {
namespace {

using testing::HasSubstr;

constexpr size_t End = File_Builder::End;
constexpr int Pixels_At = 4, Unpack_At = 64, Database_At = 104;  // in a Genesis header
constexpr int CT9800_Data_Position_At = 76;                      // in words, in the directory

File_Set Genesis_Pointing_At(int compression, Genesis::Layout layout, int pointer_at) {
    Genesis genesis(Genesis::Family::Genesis_5, "CT");
    genesis.layout = layout;
    File_Builder file = genesis.Stored_As(compression).File();
    return Signa_Files(file.i32(Pixels_At, file.bytes().i32(pointer_at)));
}

File_Set Same_File_Raw(std::string_view offset) {
    File_Builder file;
    file.text(0, "RAW_DATA\nx:3 y:2 pixel_size:16 ").text(End, offset).text(End, "\f").raw(80, Two_Slices().content());
    return {{{"head.raw", file}}};
}

TEST(Header_Bytes, Pixels_That_Would_Start_Inside_The_Header_Are_Refused) {
    using enum Genesis::Layout;
    const File_Set cases[] = {
        Genesis_Pointing_At(2, Pointers, Unpack_At),
        Genesis_Pointing_At(3, Database, Database_At),
        Genesis_Pointing_At(4, Pointers, Unpack_At),
        Genesis_Pointing_At(4, Database, Database_At),
        GE_File(CT9800_File(2, {}, {0x03, 0xE8, 0x85, 0xFF, 0x00, 0x07}).i16(CT9800_Data_Position_At, 256)),
        Same_File_Raw("file_offset:3"),
        Materialise_File("HEADER_SIZE: 10\n"),
    };
    for (const File_Set& set : cases) {
        SCOPED_TRACE(set.files[0].name);
        for (const Loaded& loaded : {Load(set), Load_From_Memory(set)}) {
            Expect_Refused(loaded, "inside the header");
            EXPECT_THAT(loaded.messages, testing::ContainsRegex("offset [1-9][0-9]*, inside"));
        }
    }
}

TEST(Header_Bytes, Pixels_Where_The_Layout_Puts_Them_Still_Open) {
    const File_Set cases[] = {
        Same_File_Raw(""),  // from the start of the header's own file
        Same_File_Raw("file_offset:80"),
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
    EXPECT_THAT(Pixels(Load(Same_File_Raw("file_offset:80")).images.at(0)), testing::ElementsAre(1, 2, 3, 4, 5, 6));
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
