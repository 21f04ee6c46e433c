#include <gmock/gmock.h>

#include <filesystem>
#include <utility>

#include "support/dicom_builder.h"
#include "support/formats/analyze_files.h"
#include "support/formats/dental_files.h"
#include "support/formats/expect.h"
#include "support/formats/ge_files.h"
#include "support/formats/picker_iif_files.h"
#include "support/formats/picker_iq_files.h"
#include "support/formats/research_files.h"
#include "support/formats/siemens_files.h"
#include "support/formats/signa_files.h"
#include "support/formats/toshiba_files.h"

// No pixels are taken from inside the bytes that the header was read from.

namespace pelm::test {
namespace {

using testing::HasSubstr;

constexpr int Unpack_At = 64, Database_At = 104;  // in a Genesis header
constexpr size_t End = File_Builder::End;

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

/// Little-endian 16-bit words of a file from `at` on, as the pixels of a 3 x 2 image.
std::vector<int> Words_At(const std::vector<uint8_t>& bytes, size_t at) {
    std::vector<int> words;
    for (size_t i = at; i < at + 12; i += 2) words.push_back(bytes.at(i) | bytes.at(i + 1) << 8);
    return words;
}

TEST(Header_Bytes, The_Gap_Counts_Before_The_First_Pixel_Is_Held_To_The_Header) {
    // The header is the text up to its form feed; the pixels start where offset and gap together put them. The bytes
    // after the header are small, so that no reading of them looks byte-swapped.
    for (const int offset : {0, 2, 40}) {
        for (int gap = 0; offset + gap + 12 <= 104; ++gap) {
            File_Builder file;
            file.text(0, "RAW_DATA\nx:3 y:2 pixel_size:16 file_offset:" + std::to_string(offset) +
                             " image_offset:" + std::to_string(gap) + "\f");
            while (file.size() < 104) file.u8(End, file.size() % 7 + 1);
            const File_Set set{{{"head.raw", file}}};
            const std::vector<uint8_t>& bytes = set.files[0].content;
            const auto header_end = static_cast<int>(std::ranges::find(bytes, '\f') - bytes.begin()) + 1;
            const int first = offset + gap;
            SCOPED_TRACE(testing::Message() << "offset " << offset << ", gap " << gap);
            for (const Loaded& loaded : {Load(set), Load_From_Memory(set)}) {
                if (first != 0 && first < header_end) {
                    Expect_Refused(loaded, "The pixels would start at offset " + std::to_string(first) +
                                               ", inside the header (bytes 0 to " + std::to_string(header_end - 1));
                } else {
                    ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
                    EXPECT_EQ(Pixels(loaded.images[0]), Words_At(bytes, first));
                }
            }
        }
    }
}

TEST(Header_Bytes, Planes_That_Run_Over_The_Next_Subheader_Are_Refused) {
    // Each ECAT matrix is a 512-byte subheader and 512 bytes for its planes of 3 x 2 pixels; the second matrix's
    // subheader, at 2048, follows the first one's planes.
    struct Data_Type {
        int code;
        int bytes;
    };
    for (const auto [code, bytes] : {Data_Type{1, 1}, {2, 2}, {5, 4}, {6, 2}, {7, 4}}) {
        for (int planes = 1; planes * 6 * bytes <= 1024; ++planes) {
            const Loaded loaded = Load(Siemens_Files(ECAT_File(2, code).i16(1024 + 8, planes)));
            SCOPED_TRACE(testing::Message() << "type " << code << ", " << planes << " planes");
            const bool fits = planes * 6 * bytes <= 512;
            EXPECT_EQ(loaded.images.size(), fits ? planes + 1U : 1U) << loaded.messages;  // the second matrix stays
            EXPECT_EQ(
                loaded.messages.find("The pixels at offset 1536 would run over the header (bytes 2048 to 2559)") ==
                    std::string::npos,
                fits);
        }
    }
}

TEST(Header_Bytes, A_Header_That_Names_Itself_Is_Known_However_It_Is_Named) {
    const Temp_Dir folder;
    const std::string Padding(200, ' ');  // enough to be told by its content
    const std::string raw = "MAGIC:RAW_DATA\nx:3 y:2 pixel_size:16 file_offset:4 file_name:";
    const std::string interfile =
        "!INTERFILE :=\n!number format := unsigned integer\n!number of bytes per pixel := 2\n"
        "!matrix size [1] := 3\n!matrix size [2] := 2\n!name of data file := ";
    struct Case {
        std::string header;
        std::string reason;
    };
    for (const auto& [header, reason] :
         {Case{raw, "inside the header"}, {interfile, "No data file in Interfile header"}}) {
        for (const char* name : {"./head.txt", "link.txt", "twin.txt", "sub/../head.txt"}) {
            SCOPED_TRACE(testing::Message() << name << " in " << header.substr(0, 14));
            std::filesystem::remove_all(folder.Path("head.txt"));
            std::filesystem::remove_all(folder.Path("link.txt"));
            std::filesystem::remove_all(folder.Path("twin.txt"));
            const std::string path =
                folder.Write("head.txt", header + name + (header == raw ? "\n" : "\n!END OF INTERFILE :=\n") + Padding);
            std::filesystem::create_symlink("head.txt", folder.Path("link.txt"));
            std::filesystem::create_hard_link(path, folder.Path("twin.txt"));
            std::filesystem::create_directories(folder.Path("sub"));
            Expect_Refused(Load_File(path), reason);
        }
    }
    // A copy of the header is another file, and its bytes are pixels.
    const std::string copy = raw + "copy.txt\n" + Padding;
    folder.Write("copy.txt", copy);
    const Loaded loaded = Load_File(folder.Write("head.txt", copy));
    ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
    EXPECT_EQ(Pixels(loaded.images[0]), Words_At({copy.begin(), copy.end()}, 4));
}

TEST(Header_Bytes, A_Named_Data_File_That_Is_The_Header_Holds_No_Pixels_At_Byte_0) {
    // Byte 0 of the header's own input may start its pixels; a data file that the reader names holds none of the
    // header by its layout, so when it is the header's file after all, byte 0 is the header's first byte.
    const Temp_Dir folder;
    const File_Builder analyze = Analyze_Header(Byte_Order::Little);
    const std::string raw = "MAGIC:RAW_DATA\nx:3 y:2 pixel_size:16 file_name:";
    const std::string Padding(200, ' ');
    struct Case {
        std::string header;    ///< the file to open
        std::string data;      ///< the data file's name, as the reader finds it
        std::string contents;  ///< the header's content, with the data file's name for RAW
        int header_end;        ///< the last byte that the header read takes
    };
    const std::string analyze_text(analyze.content().begin(), analyze.content().end());
    for (const char* how : {"symbolic", "hard"}) {
        for (const Case& c : {Case{"head.hdr", "head.img", analyze_text, 347},
                              Case{"head.txt", "link.txt", raw + "link.txt\n" + Padding, -1},
                              Case{"head.txt", "./link.txt", raw + "./link.txt\n" + Padding, -1}}) {
            SCOPED_TRACE(testing::Message() << how << " link " << c.data << " to " << c.header);
            std::filesystem::remove_all(folder.Path("a"));
            const std::string header = folder.Write("a/" + c.header, c.contents);
            const std::string data = folder.Path("a/" + std::filesystem::path(c.data).filename().string());
            if (std::string(how) == "symbolic") {
                std::filesystem::create_symlink(c.header, data);
            } else {
                std::filesystem::create_hard_link(header, data);
            }
            const Loaded loaded = Load_File(header);
            Expect_Refused(loaded, "The pixels would start at offset 0, inside the header (bytes 0 to " +
                                       (c.header_end < 0 ? std::string() : std::to_string(c.header_end) + ")"));
        }
    }
    // Named by the very path that it was opened with, it is still a named file.
    Expect_Refused(Load_File(folder.Write("b/head.txt", raw + "head.txt\n" + Padding)),
                   "The pixels would start at offset 0, inside the header (bytes 0 to ");
    // Beside a data file of its own, the same header opens with that file's pixels.
    const Loaded own = Load(Analyze_Files(analyze, Analyze_Pixels(Byte_Order::Little)));
    ASSERT_EQ(own.images.size(), 2U) << own.messages;
    EXPECT_THAT(Pixels(own.images[0]), testing::ElementsAre(4, 5, 6, 1, 2, 3));  // the bottom row is stored first
}

TEST(Header_Bytes, A_Block_Read_To_Find_A_Marker_Leaves_The_Pixels_Behind_The_Marker) {
    // The pixels follow the marker's array header, inside the block that was read to find it.
    const std::string keys = R"(<tfXGridSize value="0.5"/>)";
    for (const int marker_at : {0, 1, 27, 600, 2047, JMorita_Last_Marker_At - 1, JMorita_Last_Marker_At}) {
        SCOPED_TRACE(testing::Message() << "marker at " << marker_at);
        const bool has_keys = std::cmp_greater_equal(marker_at, keys.size());
        const File_Set set{{{"CT_0.vol", JMorita_Volume(has_keys ? keys : "", marker_at)}}};
        for (const Loaded& loaded : {Load(set), Load_From_Memory(set)}) {
            EXPECT_EQ(loaded.messages, "");
            ASSERT_EQ(loaded.images.size(), 2U);
            EXPECT_THAT(Pixels(loaded.images[0]), testing::ElementsAre(1, 2, 3, 4, 5, 6));
            EXPECT_THAT(Pixels(loaded.images[1]), testing::ElementsAre(-1, -2, -3, -4, -5, -6));
            EXPECT_EQ(loaded.images[0].g1.spacing.z == 0.5F, has_keys);
        }
    }
}

TEST(Header_Bytes, A_Block_Stated_Larger_Than_Its_Values_Leaves_The_Pixels_Behind_Them) {
    // Four keywords, whose values end at 344; the block of values is stated to run on to 1228, over the pixels at 1024.
    File_Builder file = Picker_Header({{"MODAL", "MR"}, {"RCNMTRX", "2"}, {"F_CMPRS", "0"}}).words(1024, {1, 2, 3, 4});
    file.text(0, "Image\ndbrec recsz: 012 nrecs: 004\nrdb   recsz: 001 nrecs: 900\n").resize(1300);
    const File_Set set{{{"image", file}}};
    for (const Loaded& loaded : {Load(set), Load_From_Memory(set)}) {
        ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
        EXPECT_THAT(Pixels(loaded.images[0]), testing::ElementsAre(1, 2, 3, 4));
    }
}

/// The top-level elements of an explicit little-endian data set without sequences, each with its bytes.
std::vector<std::vector<uint8_t>> Elements_Of(const std::vector<uint8_t>& data_set) {
    const auto u16 = [&](size_t at) { return size_t{data_set.at(at)} | size_t{data_set.at(at + 1)} << 8; };
    std::vector<std::vector<uint8_t>> elements;
    for (size_t at = 0; at < data_set.size();) {
        const std::string_view vr(reinterpret_cast<const char*>(&data_set.at(at + 4)), 2);
        const bool is_long = vr == "OB" || vr == "OW" || vr == "UN" || vr == "UT";
        const size_t size = is_long ? 12 + (u16(at + 8) | u16(at + 10) << 16) : 8 + u16(at + 6);
        elements.emplace_back(data_set.begin() + static_cast<ptrdiff_t>(at),
                              data_set.begin() + static_cast<ptrdiff_t>(at + size));
        at += size;
    }
    return elements;
}

TEST(Header_Bytes, Elements_Out_Of_Order_Leave_The_Pixels_As_They_Are) {
    // Each element before the pixels moves to each other place; the file keeps the pixels that it has sorted, and says
    // that its tags are out of order. The pixels are long enough that any look a few elements ahead lands in them.
    std::vector<int> words(256), bytes(48);
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<int>(i * 37 % 2000) - 1000;
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<int>(i * 41 % 256);
    const DICOM_Builder images[] = {
        DICOM_Image(16, 16).pixel_words(words),
        // Planar Configuration counts only beside Samples per Pixel, which may come after it.
        DICOM_Image(4, 4).photometric("RGB", 3).bits(8, 8).us(0x00280006, 1).pixel_bytes(bytes),
    };
    const File_Builder head = DICOM_Builder().File();
    for (const DICOM_Builder& image : images) {
        const std::vector<std::vector<uint8_t>> sorted =
            Elements_Of(image.Data_Set(NEMA_Transfer_Mode::Explicit_VR).content());
        const Loaded original = Load_From_Memory({{{"sorted.dcm", image.File()}}});
        ASSERT_EQ(original.images.size(), 1U) << original.messages;
        const std::vector<int> values = Pixels(original.images[0]);
        const size_t movable = sorted.size() - 1;  // the pixels stay last
        for (size_t from = 0; from < movable; ++from) {
            for (size_t to = 0; to < movable; ++to) {
                if (from == to) continue;
                std::vector<std::vector<uint8_t>> order = sorted;
                const std::vector<uint8_t> moved = order[from];
                order.erase(order.begin() + static_cast<ptrdiff_t>(from));
                order.insert(order.begin() + static_cast<ptrdiff_t>(to), moved);
                File_Builder file = head;
                for (const std::vector<uint8_t>& element : order) file.raw(File_Builder::End, element);

                SCOPED_TRACE(testing::Message() << "element " << from << " of " << movable << " moved to " << to);
                const Loaded loaded = Load_From_Memory({{{"moved.dcm", file}}});
                ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
                EXPECT_EQ(Pixels(loaded.images[0]), values);
                EXPECT_THAT(loaded.messages, HasSubstr("tags should be sorted!"));
            }
        }
    }
    EXPECT_EQ(Pixels(Load_From_Memory({{{"sorted.dcm", images[0].File()}}}).images.at(0)), words);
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
