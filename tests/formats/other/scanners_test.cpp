#include <gmock/gmock.h>

#include "convert/file_records.h"
#include "convert/format_table.h"
#include "convert/image_read.h"
#include "foundation/format.h"
#include "support/formats/dicom_files.h"
#include "support/formats/expect.h"
#include "support/formats/scanner_files.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using Words = std::vector<int>;

Loaded Open(const File_Builder& file) { return Load(Scanner_File(file)); }

/// The records without their pixels, which some of these formats never give.
Loaded Headers(const File_Set& set) {
    const Temp_Dir folder;
    const Message_Log log;
    Header_List records = Pelm_Image_Header_Read(nullptr, set.Write(folder), set.forced);
    return {set.forced, std::move(records), log.Text()};
}

File_Set Replaced(File_Set set, size_t index, std::string_view content) {
    set.files[index].content.assign(content.begin(), content.end());
    return set;
}

TEST(Lumisys, Opens_By_Its_Field_Table) {
    const Loaded loaded = Open(Lumisys_File());
    EXPECT_EQ(loaded.messages, "");
    const Image_Header& image = loaded.images.at(0);
    EXPECT_THAT(Pixels(image), ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(image.x, 3);
    EXPECT_EQ(image.g2.window_width, 400);
    EXPECT_EQ(image.g1.image_num, 3);
    EXPECT_EQ(image.g3.comments[0], "IMG00012");
    EXPECT_EQ(image.g4.sc.model, "LS-75");
    EXPECT_EQ(image.g4.sc.date.year, 2017);
    EXPECT_EQ(image.g1.study_ID, "chest");

    const std::string dump = Dump(Scanner_File(Lumisys_File()));
    EXPECT_THAT(dump, HasSubstr("\n       desc text:   chest    "));
    EXPECT_THAT(dump, testing::ContainsRegex("file_time:   0[56] Nov 2017  ..:..:00\n"));
}

TEST(Lumisys, Skips_Entries_That_It_Cannot_Trust) {
    File_Builder file = Lumisys_File();
    Set_Lumisys_Entry(file, 8, "xdim_is_too_long", 1, 1002, 2);
    Set_Lumisys_Entry(file, 9, "xdim", 1, 1002, -1);
    Set_Lumisys_Entry(file, 10, "xdim", 1, 2047, 2);
    Set_Lumisys_Entry(file, 11, "xdim", 0, 1020, 20);
    Set_Lumisys_Entry(file, 12, "label", 4, 1020, 40);
    Set_Lumisys_Entry(file, 13, "filename", 0, -4, 8);
    Set_Lumisys_Entry(file, 14, "deflvl", 1, 1004, 2);
    const Image_Header image = Open(file).images.at(0);
    EXPECT_EQ(image.x, 3);
    EXPECT_EQ(image.g2.window_center, 12);
    EXPECT_THAT(Dump(Scanner_File(file)), Not(HasSubstr("label")));
}

TEST(Optimed, Opens_A_Plain_Run_With_Its_Archive) {
    const Loaded loaded = Load(Optimed_Files(Optimed_Plain_Run()));
    EXPECT_EQ(loaded.messages, "");
    ASSERT_EQ(loaded.images.size(), 2U);
    const Image_Header& image = loaded.images[1];
    EXPECT_THAT(Pixels(image), ElementsAre(9, 10, 11, 12, 13, 14, 15, 16));
    EXPECT_EQ(image.g3.patient_name.given, "JANE");
    EXPECT_EQ(image.g3.hospital_name, "GEN");
    EXPECT_EQ(image.g1.study_date.year, 1998);
    EXPECT_EQ(image.scan_type, Scan_Type::Sagittal);
    EXPECT_EQ(image.g1.frame_time, 40);
    EXPECT_EQ(image.g1.series_num, 4);
    EXPECT_EQ(image.g1.image_num, 2);
    EXPECT_THAT(Dump(Optimed_Files(Optimed_Plain_Run())), HasSubstr("\n Run[03] speed:  25\n Run[03] nb ima: 40\n"));
}

TEST(Optimed, Locates_JPEG_Frames_Up_To_A_Damaged_One) {
    File_Builder run = Optimed_JPEG_Run();
    const Loaded whole = Headers({{{"XA3", run}}});
    ASSERT_EQ(whole.images.size(), 3U);
    EXPECT_EQ(whole.images[2].ima_offset, 8 + 2 * (4 + std::ssize(Optimed_Frame())));
    EXPECT_EQ(whole.images[2].x, 8);

    const File_Builder unversioned = File_Builder().raw(0, Optimed_Archive().bytes().from(4).span());
    EXPECT_EQ(Headers(Optimed_Files(run, File_Builder(unversioned).i16(280, 2))).images.size(), 2U);

    for (const size_t size : {run.size() - 1, static_cast<size_t>(whole.images[2].ima_offset) + 2}) {
        const Loaded cut = Headers(Optimed_Files(run.resize(size)));
        EXPECT_EQ(cut.images.size(), 2U);
        EXPECT_THAT(cut.messages, HasSubstr("Bad frame size for frame #3"));
    }
}

TEST(Optimed, Describes_Each_Frame_In_Its_Own_Record) {
    const auto frame = [](uint16_t columns) {
        Frame_Layout layout;
        layout.columns = columns;
        layout.rows = 2;
        return Noisy_Frame(layout, 2);
    };
    File_Builder run = File_Builder(Byte_Order::Little, 8).text(0, "DIMA\x02");
    for (const Stream& stream : {Optimed_Frame(), Encode_JPEG_Lossless(frame(6)), Encode_JPEG_DCT(frame(5))}) {
        run.i32(File_Builder::End, std::ssize(stream)).raw(File_Builder::End, stream);
    }
    const Loaded loaded = Headers(Optimed_Files(run));
    EXPECT_THAT(loaded.messages, HasSubstr("Bad JPEG image for frame #3"));
    ASSERT_EQ(loaded.images.size(), 2U);
    EXPECT_THAT((std::array<int, 4>{loaded.images[0].x, loaded.images[0].y, loaded.images[1].x, loaded.images[1].y}),
                ElementsAre(8, 4, 6, 2));
}

TEST(Optimed, Shows_The_First_Frames_Of_A_Run_Of_More_Than_Fit) {
    const Stream frame = Optimed_Frame();
    const auto run = [&](int frames) {
        File_Builder dima = File_Builder(Byte_Order::Little, 8).text(0, "DIMA\x02");
        for (int i = 0; i < frames; ++i) dima.i32(File_Builder::End, std::ssize(frame)).raw(File_Builder::End, frame);
        return dima;
    };
    for (const int frames : {8000, 8001}) {
        const Loaded loaded = Headers(Optimed_Files(run(frames), Optimed_Archive().i16(284, 9000)));
        ASSERT_EQ(loaded.images.size(), 8000U);
        EXPECT_EQ(loaded.images.back().ima_offset, 8 + 7999 * (4 + std::ssize(frame)));
        EXPECT_EQ(loaded.images.back().g1.image_num, 8000);
        EXPECT_EQ(loaded.messages.find("Too many images (8001): no more than 8000 can be shown") != std::string::npos,
                  frames > 8000)
            << loaded.messages.substr(0, 500);
    }
}

TEST(Optimed, Refuses_A_Run_Of_More_Frames_Than_Its_Archive_Gives_Before_Making_Records) {
    // One pixel a frame makes a frame of each byte.
    const File_Builder tiny = Optimed_Archive().words(107, {1, 1}).i16(284, 60000);
    for (const int size : {65000, 1 << 20}) {
        const Loaded loaded = Headers(Optimed_Files(File_Builder().resize(size), tiny));
        EXPECT_TRUE(loaded.images.empty());
        EXPECT_THAT(loaded.messages, HasSubstr(String_Format("The run would hold %d frames of 1 x 1 pixels, more than "
                                                             "the 60000 of its archive entry",
                                                             size)));
        EXPECT_THAT(loaded.messages, Not(HasSubstr("memory")));
    }

    // Byte counts too small for a frame are no frames to count: the first is damaged.
    File_Builder zero_frames = File_Builder(Byte_Order::Little, 8).text(0, "DIMA\x02");
    for (int i = 0; i < 8001; ++i) zero_frames.i32(File_Builder::End, 0);
    const Loaded zeros = Headers(Optimed_Files(zero_frames, tiny));
    EXPECT_TRUE(zeros.images.empty());
    EXPECT_THAT(zeros.messages, HasSubstr("Bad JPEG image for frame #1"));
    EXPECT_THAT(zeros.messages, Not(HasSubstr("Too many images")));
}

TEST(Optimed, Says_Why_It_Refuses) {
    const File_Builder plain = Optimed_Plain_Run();
    Expect_Refused({
        {Load(Optimed_Files(Optimed_JPEG_Run())), "Unable to read JPEG image"},
        {Headers(Optimed_Files(Optimed_JPEG_Run().i16(12, 0))), "Bad JPEG image for frame #1"},
        {Headers(Optimed_Files(Optimed_JPEG_Run(), Optimed_Archive().i16(284, 0))), "no frame"},
        {Headers(Optimed_Files(plain, Optimed_Archive().i16(107, 0))), "Invalid image resolution"},
        {Headers(Optimed_Files(plain, Optimed_Archive().i16(107, 9))), "End of File"},
        {Headers(Optimed_Files(plain, Optimed_Archive().resize(673))), "Error reading ARCHIVE.PAT"},
        {Headers(Optimed_Files(plain, Optimed_Archive().u8(106, 2))), "out of range (3 /vs/ 1 to 2)"},
        {Headers({{{"XA101", plain}, {"ARCHIVE.PAT", Optimed_Archive().u8(106, 200)}}}), "(101 /vs/ 1 to 100)"},
    });
}

TEST(Pegasus, Takes_The_Patient_From_The_Companion_And_The_Size_From_The_Stream) {
    File_Set set = Pegasus_Files();
    const Image_Header record = Headers(set).images.at(0);
    EXPECT_EQ(record.format, Format_Code::Pegasus);
    EXPECT_EQ(record.g2.storage_kind, Storage_Kind::JPEG_2000);
    EXPECT_EQ(record.x, 8);
    EXPECT_NE(record.g3.patient_ID, "");

    Expect_Refused({
        {Load(set), "Unable to read JPEG-2000 image"},
        {Headers(Replaced(set, 0, "not a code stream")), "Bad JPEG image"},
        {Headers(Replaced(set, 1, "?")), "ERROR"},
        {Load_From_Memory(set), "only be read from a file"},
    });
    set.files.pop_back();
    EXPECT_EQ(Headers(set).images.at(0).g3.patient_ID, "");
}

TEST(Pegasus, Never_Shows_The_Stream_As_The_Companions_Further_Frames) {
    DICOM_Builder companion = DICOM_Image(2, 1, 2).pixel_words({1, 2, 3, 4});
    companion.sequence(0x52009230, {DICOM_Frame_Groups(0, 1), DICOM_Frame_Groups(5, 2)});
    File_Set set = Pegasus_Files();
    set.files[1].content = companion.File().content();
    EXPECT_THAT(Pixels(Load(set).images.at(0)), ElementsAre(3, 4));
}

TEST(Lead, Reads_Its_Three_Tables_And_The_JPEG_Header) {
    const Loaded loaded = Headers(Lead_Files());
    EXPECT_EQ(loaded.messages, "");
    const Image_Header& record = loaded.images.at(0);
    EXPECT_EQ(Pelm_Name_To_DICOM(record.g3.patient_name), "DOE^JANE^Q");
    EXPECT_EQ(record.g3.patient_sex, 'F');
    EXPECT_EQ(record.g3.birth_date.year, 1960);
    EXPECT_EQ(record.g3.hospital_name, "General");
    EXPECT_EQ(record.g3.referring_physician.family, "WHO");
    EXPECT_EQ(record.g3.referring_physician_phone, "555-2");
    EXPECT_EQ(record.g1.study_date.day, 15);
    EXPECT_EQ(record.g1.image_num, 7);
    EXPECT_EQ(record.x, 8);
    EXPECT_EQ(record.g4.sc.software_version, "V2.3 build 7");
    EXPECT_THAT(Dump(Lead_Files()), HasSubstr("[04] priority:              0  (0=normal,1=stat)\n"));
}

TEST(Lead, Takes_Lines_That_End_In_CRLF) {
    std::string header;
    for (const char c : Lead_Header()) header += c == '\n' ? "\r\n" : std::string(1, c);
    EXPECT_EQ(Headers(Lead_Files(header)).images.at(0).g3.hospital_name, "General");
}

TEST(Lead, A_Later_Image_Table_Replaces_The_File) {
    EXPECT_EQ(Headers(Lead_Files(Lead_Header("gone.jpg") + "\n" + Lead_Header())).images.at(0).x, 8);
}

TEST(Lead, Says_Why_It_Refuses) {
    const std::string header = Lead_Header();
    Expect_Refused({
        {Load(Lead_Files()), "Unable to read JPEG image"},
        {Headers(Lead_Files(header.substr(0, header.rfind('^')))), "No \"Image\" information"},
        {Headers(Lead_Files(header + "\nTABLE:PATIENT\nP-17^DOE")), "No \"Patient\" information"},
        {Headers(Lead_Files(header + "\n" + std::string(256, 'x'))), "line too long"},
        {Headers(Lead_Files(Lead_Header("..\\exam\\scan02.jpg"))), "No data file"},
        {Headers(Lead_Files(Lead_Header("/scan02.jpg"))), "No data file"},
        {Headers(Lead_Files(Lead_Header("C:scan02.jpg"))), "No data file"},
        {Headers(Replaced(Lead_Files(), 1, "not JPEG")), "Bad JPEG image"},
        {Load_From_Memory(Lead_Files()), "needs its JPEG file"},
    });
}

TEST(Imatron, Opens_Each_Slice_At_Its_Place) {
    Imatron_Entries entries(40, {"IAFN", Words{1}});  // the keys that follow are in the table's second block
    entries.insert(entries.end(), {{"IPATID", " P-17 "}, {"IPATID", "other"}, {"ISTUDY", Words{5}}});
    const File_Builder file = Imatron_File(entries, {{"FVACT", 130.0}});
    const Loaded loaded = Open(file);
    EXPECT_EQ(loaded.messages, "");
    ASSERT_EQ(loaded.images.size(), 2U);
    const Image_Header& image = loaded.images[1];
    EXPECT_THAT(Pixels(image), ElementsAre(7, 8, 9, 10, 11, 12));
    EXPECT_THAT(XYZ(image.g1.voxel_size), ElementsAre(0.5, 0.5, 1.5));
    EXPECT_THAT(XYZ(loaded.images[0].g1.position), ElementsAre(2.5, 0, 12.5));
    EXPECT_THAT(XYZ(image.g1.position), ElementsAre(2.5, 0, 20.5));
    EXPECT_EQ(image.g2.intercept, -1000);
    EXPECT_EQ(image.g3.patient_ID, "P-17");
    EXPECT_EQ(image.g1.study_comment, "VOLUME STUDY");
    EXPECT_EQ(image.g4.kvp, 130);
}

TEST(Imatron, Reads_Bytes_And_Floats) {
    File_Builder bytes, floats;
    for (int i = 0; i < 12; ++i) {
        bytes.u8(File_Builder::End, 200 + i);
        floats.f32(File_Builder::End, 1.5 * i);
    }
    EXPECT_EQ(Pixels(Open(Imatron_File({{"IDATYP", Words{6}}}, {}, bytes)).images.at(1))[0], 206);
    const Image_Header real = Open(Imatron_File({{"IDATYP", Words{2}}}, {}, floats)).images.at(1);
    ASSERT_EQ(real.g2.pix_type, Pixel_Type::Float);
    EXPECT_EQ(real.data.samples<float>()[1], 10.5);
}

TEST(Imatron, Reads_Every_Form_Of_Date) {
    for (const char* text : {"12-JAN-95", "JAN-12-95", "12JAN1995", "01-12-95", "01/12/95"}) {
        const Pelm_Date date = Open(Imatron_File({{"IADATE", text}})).images.at(0).g1.series_date;
        EXPECT_THAT((Words{date.year, date.month, date.day}), ElementsAre(1995, 1, 12)) << text;
    }
}

TEST(Imatron, Reads_The_Patient_Position) {
    using enum Patient_Position;
    const std::tuple<int, Patient_Position, Patient_Entry, bool> cases[] = {
        {3, Decubitus_Right, Patient_Entry::Head_First, false},
        {5, Prone, Patient_Entry::Head_First, true},
        {-4, Decubitus_Left, Patient_Entry::Feet_First, false},
        {-5, Supine, Patient_Entry::Feet_First, true},
        {6, Unknown, Patient_Entry::Unknown, false},
    };
    for (const auto& [code, posture, entry, right] : cases) {
        const Image_Header record = Headers(Scanner_File(Imatron_File({}, {{"IPATOR", Words{code}}}))).images.at(0);
        EXPECT_EQ(record.g3.patient_position, posture) << code;
        EXPECT_EQ(record.g3.patient_entry, entry) << code;
        EXPECT_EQ(Has(record.image_flags, Image_Flag::SLICE_ORG_RIGHT), right) << code;
    }
}

TEST(Imatron, Goes_On_Past_Odd_Entries) {
    const File_Set set = Scanner_File(Imatron_File(
        {{"NLEVEL", Words{30000}}, {"NLEVEL", Words{}}, {"NLEVEL", 1.0}, {"PIXLEN", "9"}, {"IDEMAPS", Words(600, 7)}}));
    const Loaded loaded = Load(set);
    ASSERT_EQ(loaded.images.size(), 2U);
    EXPECT_EQ(loaded.images[0].g1.spacing.x, 0.5);
    EXPECT_THAT(loaded.messages, HasSubstr("Imatron file size(=600) > 512"));
    EXPECT_THAT(Dump(set), HasSubstr("IDEMAP: \t7, 7, 7, 7, 7, 7, 7, 7\n       \t7, "));
}

TEST(Imatron, Says_Why_It_Refuses) {
    Expect_Refused({
        {Open(Imatron_File().u8(512 + 12 + 7, 'X')), "bad data type (=X, tag=IPATNA) in File Header"},
        {Open(Imatron_File().u8(6 * 512 + 7, 'X')), "reading Imatron header"},
        {Open(Imatron_File().i16(512 + 8, 0)), "values of IFHLEN lie outside"},
        {Open(Imatron_File().i16(12, 600)), "entry 1 lies outside"},
        {Open(Imatron_File({{"NLEVEL", Words{300}}}).words(7 * 512, Words(256, 8))), "End of File"},
    });
}

constexpr int Blank = -2000;

Words Row(const Image_Header& image, int row) {
    const Words pixels = Pixels(image);
    return {pixels.begin() + row * image.x, pixels.begin() + (row + 1) * image.x};
}

TEST(Shimadzu_CT, Decodes_Its_Rows_From_The_Bottom) {
    const Loaded loaded = Open(Shimadzu_CT_File());
    EXPECT_EQ(loaded.messages, "");
    const Image_Header& image = loaded.images.at(0);
    EXPECT_THAT(Row(image, 7), ElementsAre(Blank, Blank, Blank, Blank, Blank, 256, 257, 259));
    EXPECT_THAT(Row(image, 6), ElementsAre(4096, 4095, 8192, 8193, 8194, Blank, Blank, Blank));
    EXPECT_THAT(Row(image, 0), Each(Blank));
    EXPECT_THAT(XYZ(image.g1.voxel_size), ElementsAre(2, 2, 5));
    EXPECT_THAT(XYZ(image.g1.position), ElementsAre(3, 13, -40));
    EXPECT_EQ(image.g3.patient_ID, "P-17");
    EXPECT_EQ(image.g3.patient_sex, 'F');
    EXPECT_EQ(image.g3.age_years, 45);
    EXPECT_EQ(image.g3.patient_position, Patient_Position::Decubitus_Right);
    EXPECT_EQ(image.g4.exposure, 150);
    EXPECT_THAT(Dump(Scanner_File(Shimadzu_CT_File())),
                HasSubstr(" posture 2:              Right lateral\n Scan date:              03/15/1998\n"));
}

TEST(Shimadzu_CT, Finds_A_Scanogram_Behind_Its_Cursor) {
    File_Builder file = Shimadzu_CT_File().i16(356, -1).i16(314, 2).i16(282, 7).i16(512, 0);
    const Loaded loaded = Open(file.words(1536, {0x8080, 0, 77, 0x8080, 0x8080}));
    EXPECT_THAT(loaded.messages, HasSubstr("WARNING: Bad \"patient posture 2\": (val=7)"));
    EXPECT_EQ(Row(loaded.images.at(0), 7)[0], 77);
    EXPECT_EQ(loaded.images[0].scan_type, Scan_Type::Scout | Scan_Type::Coronal);
}

TEST(Shimadzu_CT, Counts_The_Contrast_Delay_Back_From_The_Scan) {
    const std::pair<Words, const char*> cases[] = {
        {{1, 10, 0}, "095530"}, {{1, 0, 45}, "100445"}, {{1, 606, 0}, "235930"}};
    for (const auto& [delay, start] : cases) {
        const Image_Header image = Open(Shimadzu_CT_File().words(318, delay)).images.at(0);
        EXPECT_THAT(Pelm_Date_Time_To_DICOM({}, image.g4.contrast_start), HasSubstr(start));
    }
}

TEST(Shimadzu_CT, Keeps_Texts_And_Pixels_In_Their_Place) {
    const File_Set unended{{{"image", Shimadzu_CT_File().text(0, std::string(26, 'A'))}}, Format_Code::Shimadzu_CT};
    EXPECT_EQ(Pelm_Name_To_Str(Load(unended).images.at(0).g3.patient_name), std::string(26, 'A'));

    const auto full_then = [](const Words& more) {
        File_Builder file = Shimadzu_CT_File({});
        for (int row = 0; row < 8; ++row) file.words(File_Builder::End, {0, row, 0x8080});
        return Open(file.words(File_Builder::End, more));
    };
    EXPECT_EQ(Row(full_then(Words(16, 1)).images.at(0), 0)[0], 7);

    const auto one_row = [](const Words& row) {
        return Open(Shimadzu_CT_File(row).words(File_Builder::End, {0x8080, 0x8080}));
    };
    Expect_Refused({
        {one_row({-1, 5}), "Line 7 runs outside"},
        {one_row({9}), "Line 7 runs outside"},
        {one_row({8, 5}), "Line 7 runs outside"},
        {one_row({7, 5, 0x0180}), "Line 7 runs outside"},
        {one_row({6, 5, 0x0101}), "Line 7 runs outside"},
        {one_row(Words(16, 0)), "too long"},
        {full_then({0, 1, 0x8080, 0x8080}), "more than 8 lines"},
        {full_then({}), "End of File while reading: (0 /vs/ 2)"},
        {Open(Shimadzu_CT_File().i16(342, 30000)), "Too little data"},
        {Open(Shimadzu_CT_File().i16(356, -32768)), "Invalid image resolution"},
    });
}

TEST(Shimadzu_CT, A_Refused_Row_Leaves_No_Pixels_For_A_Second_Request) {
    const Message_Log log;
    Header_List records =
        Pelm_Image_Header_Read(nullptr, Shimadzu_CT_File({-1, 5}).words(File_Builder::End, {0x8080, 0x8080}).bytes());
    ASSERT_EQ(records.size(), 1U) << log.Text();
    Image_Header alone = records[0];
    EXPECT_FALSE(Format_Row_Of(alone.format).read_image(nullptr, alone));
    EXPECT_TRUE(alone.data.empty());
    for (int request = 0; request < 2; ++request) EXPECT_FALSE(Pelm_Image_Get_Image(nullptr, records[0]));
    EXPECT_THAT(log.Text(), HasSubstr("Line 7 runs outside"));
}

TEST(Shimadzu_MR, Opens_Each_Image_At_Its_Offset_And_Place) {
    for (const auto& [count, head_size] : {std::pair{1, 4096}, {8, 4096}, {9, 8192}}) {
        const Loaded loaded = Open(Shimadzu_MR_File(count, head_size));
        ASSERT_EQ(std::ssize(loaded.images), count) << loaded.messages;
        const Image_Header& last = loaded.images.back();
        EXPECT_EQ(Pixels(last)[5], 10 * (count - 1) + 6);
        EXPECT_THAT(XYZ(last.g1.position), ElementsAre(0, 0, -12.5 * (count - 1)));
        EXPECT_THAT(XYZ(last.g1.direction_v), ElementsAre(0, 1, 0));
        EXPECT_TRUE(Has(last.image_flags, Image_Flag::Directions_Given));
        EXPECT_EQ(last.g3.hospital_name, "General");
        EXPECT_EQ(last.g1.image_date.year, 1998);
    }
    EXPECT_THAT(Dump(Scanner_File(Shimadzu_MR_File(1))), HasSubstr("\n TE:                     TE=20   \n"));
}

TEST(Shimadzu_MR, Big_Endian_Pixels_Come_Out_Right) {
    Words ramp(64 * 64);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int>(i % 64 * 13 + i / 64 * 7);
    EXPECT_EQ(Pixels(Open(Shimadzu_MR_File(1).words(0x10A, {64, 64}).words(4096, ramp)).images.at(0)), ramp);
}

TEST(Shimadzu_MR, Says_Why_It_Refuses) {
    Expect_Refused({
        {Open(Shimadzu_MR_File(3).i16(2048, -9)), "Bad size (-512 bytes) for image #1"},
        {Open(Shimadzu_MR_File(3).i16(0x104, -1)), "Invalid image resolution"},
        {Open(Shimadzu_MR_File(3).i16(0x104, 30000)), "End of File"},
    });
}

}  // namespace
}  // namespace pelm::test
