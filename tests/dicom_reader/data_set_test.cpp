#include <gmock/gmock.h>

#include "convert/file_records.h"
#include "dicom/module_tables.h"
#include "dicom_reader/nema.h"
#include "dicom_reader/value.h"
#include "foundation/node_blocks.h"
#include "foundation/parallel.h"
#include "image/header_copy.h"
#include "image/load_scope.h"
#include "support/formats/dicom_files.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using Mode = NEMA_Transfer_Mode;
using Length = DICOM_Builder::Length;
using enum Format_Code;

constexpr size_t End = File_Builder::End;

Loaded Open(const File_Builder& file) { return Load(DICOM_Files(file)); }

size_t Offset_Of(const File_Builder& file, std::string_view bytes) { return file.bytes().chars().find(bytes); }

File_Builder Joined(File_Builder first, const File_Builder& second) { return first.raw(End, second.content()); }

/// A data set behind meta information that may lie about it.
File_Builder Labelled(std::string_view syntax, const File_Builder& data_set) {
    return Joined(DICOM_Builder().File(syntax), data_set);
}

File_Builder With_Swapped_Bytes(const File_Builder& file) {
    std::vector<uint8_t> bytes = file.content();
    Reorder_Fields(bytes, 2, Byte_Order::Big);
    return File_Builder().raw(0, bytes);
}

void Expect_Grey_Image(const Loaded& loaded) {
    ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
    EXPECT_EQ(Pixels(loaded.images[0]), DICOM_Grey_Pixels);
    EXPECT_EQ(loaded.images[0].g3->patient_ID, "ID-42");
    EXPECT_EQ(loaded.images[0].g1.spacing.x, 0.5);
}

TEST(DICOM_Encodings, All_Give_The_Same_Image_From_File_And_Memory) {
    const DICOM_Builder grey = DICOM_Grey();
    const File_Builder marked = grey.File(Syntax::Implicit_Little);
    const File_Builder NEMA = ACR_NEMA_Grey().Data_Set(Mode::Implicit_Little);
    const File_Builder command = DICOM_Builder().numbers(0, VR::UL, {10}).us(0x0100, 1).Data_Set(Mode::Implicit_Little);
    const File_Builder SIENET_file = Joined(File_Builder().text(100, "SIENET").resize(400), NEMA);
    const struct {
        const char* name;
        File_Builder file;
        Format_Code format;
        bool states_syntax;
    } cases[] = {
        {"explicit", grey.File(), DICOM_File, true},
        {"implicit", marked, DICOM_File, true},
        {"big", grey.File(Syntax::Explicit_Big), DICOM_File, true},
        {"deflated", grey.File(Syntax::Deflated), DICOM_File, true},
        {"long preamble", grey.File(Syntax::Explicit_Little, 256), DICOM_File, true},
        {"meta without preamble", File_Builder().raw(0, marked.bytes().from(132).span()), DICOM, true},
        {"preamble without meta", Joined(File_Builder().text(128, "DICM"), NEMA), DICOM_File, false},
        {"implicit after all", Labelled(Syntax::Explicit_Little, NEMA), DICOM_File, true},
        {"explicit after all", Labelled(Syntax::Implicit_Little, grey.Data_Set(Mode::Explicit_VR)), DICOM_File, true},
        {"stored command", Labelled(Syntax::Explicit_Little, Joined(command, grey.Data_Set(Mode::Explicit_VR))),
         DICOM_File, true},
        {"native after all", grey.File(Syntax::JPEG_Lossless), DICOM_File, true},
        {"zeros at the end", grey.File().resize(2001), DICOM_File, true},
        {"bare implicit", grey.Data_Set(Mode::Implicit_Little), DICOM, false},
        {"bare explicit big", grey.Data_Set(Mode::Explicit_VR | Mode::Big_Endian), DICOM, false},
        {"version 1", ACR_NEMA_Grey("ACR-NEMA 1.0").Data_Set(Mode::Big_Endian), NEMA_1, false},
        {"version 2", NEMA, NEMA_2, false},
        {"swapped bytes", With_Swapped_Bytes(NEMA), NEMA_2, false},
        {"SPI", ACR_NEMA_Grey().text(0x00090010, VR::LO, "SPI RELEASE 1").Data_Set(Mode::Big_Endian), SPI, false},
        {"SIENET", SIENET_file, SIENET, false},
        {"swapped SIENET", With_Swapped_Bytes(SIENET_file), SIENET_Swapped, false},
    };
    for (const auto& [name, file, format, states_syntax] : cases) {
        SCOPED_TRACE(name);
        for (const Loaded& loaded : {Open(file), Load_From_Memory(DICOM_Files(file))}) {
            ASSERT_NO_FATAL_FAILURE(Expect_Grey_Image(loaded));
            EXPECT_EQ(loaded.format, format);
            EXPECT_EQ(Has(loaded.images[0].image_flags, Image_Flag::Trusted_Pixels), states_syntax);
            EXPECT_THAT(loaded.messages, Not(HasSubstr("WARNING")));
        }
    }
}

TEST(DICOM_Encodings, Other_Files_Are_Not_Taken_For_Data_Sets) {
    const File_Builder small_numbers = File_Builder().words(0, {8, 0, 4, 0, 1, 2, 3, 4, 5, 6}).resize(600);
    for (const File_Builder& file : {File_Builder().resize(600), File_Builder().resize(3), small_numbers}) {
        Input input(nullptr, file.bytes());
        EXPECT_EQ(NEMA_Get_Format(input), None);
    }
}

TEST(DICOM_Sequences, Of_Every_Kind_Keep_Their_Contents_From_The_Image) {
    const auto other = DICOM_Builder().text(0x00100020, VR::LO, "other").size(2, 1).pixel_bytes({7, 7});
    const auto outer = DICOM_Builder().sequence(0x00081115, {other, {}}).sequence(0x00081140, {});
    for (const auto syntax : {Syntax::Implicit_Little, Syntax::Explicit_Little, Syntax::Explicit_Big}) {
        for (const Length length : {Length::Defined, Length::Undefined}) {
            const DICOM_Builder image =
                DICOM_Grey()
                    .sequence(0x00081110, {outer, outer}, length)
                    .text(0x00090010, VR::LO, "ACME")
                    .sequence(0x00091001, {other}, length, VR::UN)
                    .sequence(0x00540016, {DICOM_Builder().numbers(0x00181075, VR::DS, {6586})}, length, VR::UN)
                    .sequence(0x00880200, {other}, length);
            const Loaded loaded = Open(image.File(syntax));
            ASSERT_NO_FATAL_FAILURE(Expect_Grey_Image(loaded));
            EXPECT_EQ(loaded.messages, "");
            EXPECT_EQ(loaded.images[0].g4.nm->half_life, 6586);

            const Attribute_List* item = First_Item(loaded.images[0].DICOM_attributes.list(), 0x00081110);
            ASSERT_TRUE(item && (item = First_Item(*item, 0x00081115)));
            EXPECT_EQ(item->front().data, "other ");
        }
    }
}

TEST(DICOM_Sequences, Survive_The_Faults_Of_Their_Writers) {
    const auto item = DICOM_Builder().text(0x00091002, VR::LO, "odd one");
    const auto with_private = [](const File_Builder& items, VR vr) {
        return DICOM_Grey().text(0x00090010, VR::LO, "ACME").raw(0x00091001, vr, items.content());
    };

    // A private value that only begins like a sequence.
    const auto no_items = File_Builder().words(0, {0xFFFE, 0xE000, 12, 0, 9, 0x1002, 0x7777, 0x7777, 1, 2});
    const Loaded passed_over = Open(with_private(no_items, VR::OB).File(Syntax::Implicit_Little));
    Expect_Grey_Image(passed_over);
    EXPECT_THAT(passed_over.messages, HasSubstr("Unable to read the items of tag (0009,1001)"));

    // An item in the other byte order.
    const File_Builder big = item.Data_Set(Mode::Explicit_VR | Mode::Big_Endian);
    const auto big_item = File_Builder(Byte_Order::Big).words(0, {0xFFFE, 0xE000, 0, 16}).raw(End, big.content());
    Expect_Grey_Image(Open(with_private(big_item, VR::SQ).File()));

    // Explicit items in a sequence of VR UN.
    File_Builder explicit_items = DICOM_Grey().sequence(0x00091001, {item}).File();
    Expect_Grey_Image(Open(explicit_items.text(Offset_Of(explicit_items, "SQ"), "UN")));
}

TEST(DICOM_Sequences, One_Without_Its_Delimiter_Ends_At_The_Next_Element_That_Is_Not_An_Item) {
    const auto code = DICOM_Builder().text(0x00080100, VR::SH, "C-1");
    const auto nested = DICOM_Builder().sequence(0x00081115, {code}).text(0x00081150, VR::UI, "1.2");
    const struct {
        const char* name;
        DICOM_Builder image;
        DICOM_Tag sequence;  ///< whose first item holds `kept` and not (0010,0020)
        DICOM_Tag kept;
    } cases[] = {
        {"delimited items", DICOM_Grey().sequence(0x00081110, {code, code}), 0x00081110, 0x00080100},
        {"implicit items of VR UN",
         DICOM_Grey().text(0x00090010, VR::LO, "ACME").sequence(0x00091001, {code}, Length::Undefined, VR::UN),
         0x00091001, 0x00080100},
        {"nested", DICOM_Grey().sequence(0x00081110, {nested}), 0x00081110, 0x00081150},
        {"just before the pixels", DICOM_Grey().sequence(0x7FD01000, {code}), 0x7FD01000, 0x00080100},
    };
    for (const auto& [name, image, sequence, kept] : cases) {
        for (const auto syntax : {Syntax::Implicit_Little, Syntax::Explicit_Little, Syntax::Explicit_Big}) {
            SCOPED_TRACE(std::string(name) + " in " + std::string(syntax));
            const File_Builder file = Without_First_Sequence_Delimiter(image.File(syntax));
            ASSERT_LT(file.content().size(), image.File(syntax).content().size());
            const Loaded loaded = Open(file);
            ASSERT_NO_FATAL_FAILURE(Expect_Grey_Image(loaded));
            EXPECT_THAT(loaded.messages, HasSubstr("missing end of sequence tag!"));

            const Attribute_List* item = First_Item(loaded.images[0].DICOM_attributes.list(), sequence);
            ASSERT_TRUE(item);
            EXPECT_TRUE(DICOM_Attribute_Find(*item, kept));
            EXPECT_FALSE(DICOM_Attribute_Find(*item, 0x00100020));
        }
    }
}

TEST(DICOM_Sequences, Endless_JPEG_Streams_Do_Not_Each_Cost_A_Search_Of_The_File) {
    const auto item = File_Builder().words(0, {0xFFFE, 0xE000, 12, 0, 0x7FE0, 0x0010, 0xFFFF, 0xFFFF, 0xD8FF, 0xE0FF});
    const auto with_icons = [&](int count) {
        DICOM_Builder image = DICOM_Grey();
        for (int index = 0; index < count; ++index) image.raw(0x00091000 + index, VR::OB, item.content());
        return Open(image.File(Syntax::Implicit_Little));
    };
    Expect_Grey_Image(with_icons(2));
    EXPECT_THAT(with_icons(100).messages, HasSubstr("damaged in tag (7fe0,0010)"));
}

TEST(DICOM_Elements, Standard_Tags_Of_Unknown_VR_Are_Little_Endian_In_Any_Syntax) {
    const auto image = DICOM_Grey().raw(0x00280011, VR::UN, {3, 0}).text(0x00280030, VR::UN, "0.75\\0.5");
    Expect_Grey_Image(Open(image.File(Syntax::Explicit_Big)));
}

TEST(DICOM_Elements, GE_Length_Of_13_Is_Repaired_Only_Where_It_Is_Wrong) {
    const auto image = DICOM_Grey().text(0x00080070, VR::LO, "GE MEDICAL").text(0x00081010, VR::SH, "STATION-10");
    File_Builder wrong = image.File(Syntax::Implicit_Little);
    const size_t value_at = Offset_Of(wrong, "STATION-10");
    wrong.i32(value_at - 4, 13);
    const auto odd = File_Builder(wrong).resize(value_at).text(End, "STATION-13-ok");

    const Loaded repaired = Open(wrong);
    const Loaded kept = Open(File_Builder(odd).raw(End, wrong.bytes().from(value_at + 10).span()));
    ASSERT_NO_FATAL_FAILURE(Expect_Grey_Image(repaired));
    ASSERT_NO_FATAL_FAILURE(Expect_Grey_Image(kept));
    EXPECT_EQ(repaired.images[0].g4.station, "STATION-10");
    EXPECT_EQ(kept.images[0].g4.station, "STATION-13-ok");
}

TEST(DICOM_Elements, Long_Values_Are_Fetched_From_Their_Own_Source) {
    const std::string history(3000, 'h');
    for (const auto syntax : {Syntax::Explicit_Big, Syntax::Deflated}) {
        const auto image = DICOM_Grey().text(0x001021B0, VR::LT, history).text(0x00324000, VR::LT, history);
        const Loaded loaded = Load_From_Memory(DICOM_Files(image.File(syntax)));
        Open(DICOM_Grey().File());
        ASSERT_EQ(loaded.images.size(), 1U);
        EXPECT_EQ(loaded.images[0].g3->patient_history, history);

        std::string later;
        Store_From(nullptr, loaded.images[0].DICOM_attributes.list(), 0x00324000, later);
        EXPECT_EQ(later, history);
    }
}

TEST(DICOM_File, Several_Data_Sets_And_Papyrus_Items_Give_An_Image_Each) {
    const auto numbered = [](const char* number) { return DICOM_Grey().text(0x00200013, VR::IS, number); };
    const File_Builder both =
        Joined(numbered("1").File(Syntax::Explicit_Big), numbered("2").File(Syntax::Implicit_Little));
    EXPECT_THAT(Open(both).messages, HasSubstr("WARNING: Multiple \"part 10\" images in one file"));
    EXPECT_EQ(Open(Papyrus_File()).format, Papyrus_3_0);

    for (const Loaded& loaded : {Open(both), Open(Papyrus_File())}) {
        ASSERT_EQ(loaded.images.size(), 2U) << loaded.messages;
        EXPECT_EQ(loaded.images[0].g1.image_num, 1);
        EXPECT_EQ(loaded.images[1].g1.image_num, 2);
        EXPECT_EQ(Pixels(loaded.images[1]), DICOM_Grey_Pixels);
    }
}

TEST(DICOM_File, Counts_The_Images_Beyond_The_Room_And_Makes_No_Records_Of_Them) {
    const File_Builder image = DICOM_Grey().File();
    const std::pair<File_Builder, const char*> cases[] = {
        {Joined(Joined(image, image), image), "Too many images (3), there is room for 1"},
        {Papyrus_File(), "Too many images (2), there is room for 1"},
    };
    for (const auto& [file, warning] : cases) {
        const Message_Log log;
        const Load_Scope room(1);
        EXPECT_EQ(Pelm_Image_Header_Read(nullptr, file.bytes()).size(), 1U);
        EXPECT_EQ(log.Count(warning), 1) << log.Text();
    }
}

TEST(DICOM_File, Keeps_Of_The_Frames_Past_The_Room_Only_Their_Count_And_Settings_And_Of_The_Others_What_Differs) {
    constexpr int Frames = 4, Room = 2;
    const auto frame = [](int z, std::optional<double> window) {
        DICOM_Builder item;
        item.sequence(0x00209113, {DICOM_Builder().numbers(0x00200032, VR::DS, {0, 0, double(z)})});
        if (window) item.sequence(0x00289132, {DICOM_Builder().numbers(0x00281050, VR::DS, {*window})});
        return item;
    };
    // The settings of a frame past the room still decide whether each frame makes a record of its own.
    const struct {
        std::optional<double> last_window;
        size_t records;
    } cases[] = {{std::nullopt, 1}, {40, 1}, {50, Room}};
    for (const auto& [last_window, records] : cases) {
        for (const auto syntax : {Syntax::Implicit_Little, Syntax::Explicit_Big}) {
            for (const Length length : {Length::Defined, Length::Undefined}) {
                const std::optional<double> window = last_window ? std::optional(40.0) : std::nullopt;
                std::vector<DICOM_Builder> items = {frame(0, window), frame(1, window), frame(2, window),
                                                    frame(3, last_window)};
                const File_Builder file = DICOM_Header(1, 1, Frames)
                                              .pixel_words(std::vector<int>(Frames))
                                              .sequence(0x52009230, std::move(items), length)
                                              .File(syntax);
                const Message_Log log;
                const Load_Scope room(Room);
                const Header_List read = Pelm_Image_Header_Read(nullptr, file.bytes());
                ASSERT_EQ(read.size(), records) << log.Text();
                EXPECT_EQ(log.Count("Too many images (4), there is room for 2"), records == 1 ? 0 : 1) << log.Text();
                EXPECT_EQ(log.Entries().size(), records == 1 ? 0U : 1U) << log.Text();

                // A record of all the frames keeps what differs between them, and not the items.
                const DICOM_Attribute* per_frame = DICOM_Attribute_Find(read[0].DICOM_attributes.list(), 0x52009230);
                if (records == 1) {
                    EXPECT_FALSE(per_frame);
                    EXPECT_EQ(read[0].g1.org_vect.size(), Frames);
                    continue;
                }
                ASSERT_TRUE(per_frame);
                ASSERT_EQ(per_frame->items.size(), Frames);
                for (size_t index = 0; index < Frames; ++index) {
                    const Attribute_List& item = per_frame->items[index];
                    EXPECT_EQ(First_Item(item, 0x00209113) != nullptr, index < Room) << index;
                    EXPECT_TRUE(First_Item(item, 0x00289132)) << index;
                }
            }
        }
    }
}

/// The elements are read into large blocks, which go back once the load is done: the records keep their trees
/// elsewhere, whole.
TEST(DICOM_File, Records_Keep_Their_Trees_But_None_Of_The_Blocks_That_The_Elements_Were_Read_Into) {
    const auto frame = [](int z, double window) {
        return DICOM_Builder()
            .sequence(0x00209113, {DICOM_Builder().numbers(0x00200032, VR::DS, {0, 0, double(z)})})
            .sequence(0x00289132, {DICOM_Builder().numbers(0x00281050, VR::DS, {window})});
    };
    const auto frames = [&](double last_window) {
        std::vector<DICOM_Builder> items = {frame(0, 40), frame(1, 40), frame(2, 40), frame(3, last_window)};
        return DICOM_Header(1, 1, 4).pixel_words(std::vector<int>(4)).sequence(0x52009230, std::move(items)).File();
    };
    const auto nested = DICOM_Builder().sequence(0x00081115, {DICOM_Builder().text(0x00100020, VR::LO, "inner")});
    const File_Builder one_frame = DICOM_Grey().sequence(0x00081110, {nested, nested}).File();
    const std::vector<uint8_t> whole = one_frame.content();
    const struct {
        const char* name;
        File_Builder file;
        size_t records;
    } cases[] = {
        {"one frame, nested items", one_frame, 1},
        {"frames whose items are dropped", frames(40), 1},
        {"frames that keep their items", frames(50), 2},
        {"refused, cut short", File_Builder().raw(0, std::vector<uint8_t>(whole.begin(), whole.end() - 9)), 0},
    };
    for (const auto& [name, file, records] : cases) {
        SCOPED_TRACE(name);
        const int64_t before = node_blocks::Blocks_Held();
        const Message_Log log;
        const Load_Scope room(2);
        const Header_List read = Pelm_Image_Header_Read(nullptr, file.bytes());
        EXPECT_EQ(node_blocks::Blocks_Held(), before);
        ASSERT_EQ(read.size(), records) << log.Text();
        if (records == 0) continue;
        const Attribute_List& tree = read[0].DICOM_attributes.list();
        if (const Attribute_List* item = First_Item(tree, 0x00081110)) {
            ASSERT_TRUE(item = First_Item(*item, 0x00081115));
            EXPECT_EQ(item->front().data, "inner ");
        } else if (const DICOM_Attribute* per_frame = DICOM_Attribute_Find(tree, 0x52009230)) {
            ASSERT_EQ(per_frame->items.size(), 4U);
            const Attribute_List* item = First_Item(per_frame->items[3], 0x00289132);
            ASSERT_TRUE(item);
            EXPECT_EQ(item->front().data, "50");
        } else {
            EXPECT_EQ(read[0].g1.org_vect.size(), 4U);
        }
    }
}

/// Frames are placed in runs on the pool's threads; each takes the position that its own item states, and a position
/// that is no three numbers warns once for each frame that has it, whatever the threads.
TEST(DICOM_File, Places_Many_Alike_Frames_By_Their_Own_Items_On_Any_Number_Of_Threads) {
    constexpr int Frames = 700;
    constexpr int Bad[] = {5, 300, 699};
    std::vector<DICOM_Builder> items(Frames);
    for (int z = 0; z < Frames; ++z) {
        const bool bad = std::ranges::count(Bad, z) != 0;
        const std::vector<double> position = bad ? std::vector<double>{1, 2} : std::vector<double>{-3, 4, z * 0.5};
        items[z].sequence(0x00209113, {DICOM_Builder().numbers(0x00200032, VR::DS, position)});
    }
    const File_Builder file =
        DICOM_Header(1, 1, Frames).pixel_words(std::vector<int>(Frames)).sequence(0x52009230, std::move(items)).File();
    std::vector<Vect> on_one_thread;
    for (const size_t threads : {1, 2, 16}) {
        SCOPED_TRACE(threads);
        Set_Pool_Threads(threads);
        const Message_Log log;
        const Header_List read = Pelm_Image_Header_Read(nullptr, file.bytes());
        Set_Pool_Threads(0);
        ASSERT_EQ(read.size(), 1U);
        const std::vector<Vect>& positions = read[0].g1.org_vect;
        ASSERT_EQ(positions.size(), size_t{Frames});
        for (int z = 0; z < Frames; ++z) {
            const Vect& at = positions[z];
            if (std::ranges::count(Bad, z) == 0) {
                ASSERT_TRUE(at.x == -3 && at.y == 4 && at.z == z * 0.5F) << z;
            }
        }
        if (on_one_thread.empty()) on_one_thread = positions;
        for (int z = 0; z < Frames; ++z) {
            const Vect& at = positions[z];
            const Vect& alone = on_one_thread[z];
            ASSERT_TRUE(at.x == alone.x && at.y == alone.y && at.z == alone.z) << z;
        }
        EXPECT_EQ(log.Count("The image position is not three finite numbers"), std::ssize(Bad)) << log.Text();
    }
}

TEST(DICOM_File, A_Second_Bare_Data_Set_Is_Mentioned) {
    const File_Builder one = ACR_NEMA_Grey().Data_Set(Mode::Implicit_Little);
    const Loaded loaded = Open(Joined(one, one));
    Expect_Grey_Image(loaded);
    EXPECT_THAT(loaded.messages, HasSubstr("Only the first data set"));
}

TEST(DICOM_File, Refusals_Say_Why) {
    const File_Builder whole = DICOM_Grey().File();
    const auto cut_at = [&](size_t size) { return File_Builder(whole).resize(size); };
    const auto no_pixels = DICOM_Header(3, 2);
    const auto implicit = [](const DICOM_Builder& image) { return image.Data_Set(Mode::Implicit_Little); };
    const std::pair<File_Builder, const char*> cases[] = {
        {cut_at(whole.size() - 2), "cut off in tag (7fe0,0010)"},
        {cut_at(600), "cut off in tag (0020,4000)"},
        {no_pixels.File(), "holds no pixel data"},
        {DICOM_Builder(no_pixels).erase(0x00280010).erase(0x00280011).File(), "holds no pixel data"},
        {DICOM_Grey().File("1.2.840.10008.1.2.4.102"), "MPEG-4 AVC/H.264 video (1.2.840.10008.1.2.4.102) is not"},
        {DICOM_Grey().File("1.2.840.10008.1.2.4.99"), "Unknown transfer syntax (1.2.840.10008.1.2.4.99)"},
        {DICOM_Grey().size(3, 2, 2).raw(0xFFFCFFFC, VR::OB, Stream(40)).File(), "too short for the image (12 /vs/ 24"},
        {DICOM_Grey().size(65535, 65535, 65535).File(), "too short for the image"},
        {DICOM_Grey().size(3, 2, 65537).File(), "Invalid image resolution"},
        {DICOM_Colour("HSV", 2, 1).pixel_bytes({1, 2, 3, 4, 5, 6}).File(), "HSV is not supported"},
        {implicit(ACR_NEMA_Grey().text(0x00280060, VR::CS, "10")), "ACR-NEMA compression"},
        {implicit(ACR_NEMA_Grey().erase(0x7FE00010).raw(0x7F000010, VR::OB, Stream(8))), "ACR-NEMA compression"},
        {DICOM_Elscint("LOSSLESS RICE").File(), "Rice compression is not supported"},
    };
    for (const auto& [file, reason] : cases) {
        const Loaded loaded = Open(file);
        EXPECT_THAT(loaded.messages, HasSubstr(reason));
        EXPECT_EQ(loaded.images.size(), 0U) << reason;
    }
}

TEST(DICOM_File, Pixels_May_Lie_In_A_Companion_Or_Behind_A_Directory_Block) {
    const File_Builder header = ACR_NEMA_Grey().erase(0x7FE00010).Data_Set(Mode::Implicit_Little);
    Expect_Grey_Image(Load({{{"a.INF", header}, {"a.IMG", File_Builder().words(0, DICOM_Grey_Pixels)}}}));

    const File_Builder block = File_Builder().i16(4, 1).i16(16, 1).resize(64);
    const Loaded loaded =
        Open(Joined(block, header).words(End, {0x7FE0, 0x0010, 0, 1}).words(1024, {1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
    EXPECT_THAT(Pixels(loaded.images[0]), ElementsAre(1, 2, 3, 4, 5, 6));
}

TEST(DICOM_File, Module_Tables_And_The_Dump_Are_Used_When_There) {
    const Temp_Dir tables;
    tables.Write("DICOM_Module_CT_Image.txt", "Patient\n");
    tables.Write("DICOM_Attributes_Patient.txt", "(0010,0020) type=2\n");
    const Scoped folder(DICOM_Module_Dir, tables.Path("absent/"));
    EXPECT_EQ(Open(DICOM_Grey().File()).messages, "");

    DICOM_Module_Dir = tables.Path();
    const Image_Header ima = Open(DICOM_Grey().File()).images.at(0);
    EXPECT_NE(ima.DICOM_module_tree, nullptr);
    EXPECT_EQ(DICOM_Attribute_Find(ima.DICOM_attributes.list(), 0x00100020)->type, Attribute_Type::Type_2);
    EXPECT_THAT(Dump(DICOM_Files(DICOM_Grey().File())), HasSubstr("ID-42"));
    DICOM_Module_Cleanup();
}

TEST(DICOM_Embedded, Toshiba_Blocks_Replace_What_An_Earlier_One_Left) {
    const auto block = [](const DICOM_Builder& header) {
        // The pixel element announces data that lies outside the block.
        const auto directory = File_Builder(Byte_Order::Big).i16(4, 1).resize(64);
        return Joined(directory, header.Data_Set(Mode::Big_Endian)).words(End, {0x7FE0, 0x0010, 0, 4096}).resize(1024);
    };
    const File_Builder first = block(ACR_NEMA_Grey().erase(0x7FE00010).size(3, 2, 4).us(0x00280102, 32));
    Input input(nullptr, first.bytes());
    EXPECT_EQ(NEMA_Get_Format(input), Toshiba_NM);

    Header_List list = {Image_Header_For(nullptr, first.bytes()).value()};
    Image_Header& ima = list.front();
    ima.format = Toshiba_NM;
    ima.data_set_offset = 64;
    ima.NEMA_transfert = Mode::Big_Endian;
    const Message_Log log;
    ASSERT_TRUE(NEMA_Read_Header(nullptr, list));
    ima.input_buffer = block(DICOM_Builder().text(0x00100010, VR::PN, "ROE").size(5, 6, 7)).bytes();
    ASSERT_TRUE(NEMA_Read_Header(nullptr, list));

    ASSERT_EQ(list.size(), 1U);
    EXPECT_THAT((std::array{ima.x, ima.y, ima.z}), ElementsAre(5, 6, 7));
    EXPECT_EQ(Pelm_Name_To_DICOM(ima.g3->patient_name), "ROE");
    EXPECT_EQ(ima.g3->patient_ID, "ID-42");
    EXPECT_EQ(ima.format, Toshiba_NM);
    EXPECT_EQ(ima.g2.storage_kind, Storage_Kind::Plain);
    EXPECT_EQ(ima.g2.pix_swap, Byte_Order::Big);
    EXPECT_EQ(ima.g2.high_bit, 32);
    EXPECT_EQ(log.Count("WARNING") + log.Count("ERROR"), 0) << log.Text();
}

TEST(DICOM_Embedded, A_Data_Set_Without_An_Image_Ends_At_The_Records_File_Size) {
    const File_Builder patient = DICOM_Builder().text(0x00100020, VR::LO, "ID-42").Data_Set(Mode::Big_Endian);
    const File_Builder beyond = DICOM_Builder().text(0x00100040, VR::CS, "F").Data_Set(Mode::Big_Endian);
    Header_List list = {Image_Header_For(nullptr, Joined(patient, beyond).bytes()).value()};
    list[0].format = NEMA_2;
    list[0].NEMA_transfert = Mode::Big_Endian;
    list[0].file_size = static_cast<int32_t>(patient.size());
    ASSERT_TRUE(NEMA_Read_Header(nullptr, list));
    EXPECT_EQ(list[0].format, NEMA_2);
    EXPECT_EQ(list[0].g3->patient_ID, "ID-42");
    EXPECT_EQ(list[0].g3->patient_sex, 0);
}

/// Each leaves its name and the first bytes it was given in the record.
const NEMA_Vendor_Parsers Parsers = {
    [](Window_Handle, const Bytes& header, Image_Header& ima) {
        ima.g4.filter = "Somatom " + std::string(header.chars());
        return false;
    },
    [](Window_Handle, const Bytes& header, Image_Header& ima) {
        ima.g4.filter = "NUMARIS " + std::string(header.chars());
        return false;
    },
    [](Window_Handle, Input& input, int64_t base, Image_Header& ima) {
        ima.g4.filter = input.Read(4)->chars();
        ima.ima_offset = static_cast<int32_t>(base);
        ima.x = ima.y = ima.z = 2;
        return ima.g4.filter == "good";
    },
};

Header_List Read_With_Parsers(const DICOM_Builder& image) {
    Header_List list = {Image_Header_For(nullptr, image.File(Syntax::Implicit_Little).bytes()).value()};
    EXPECT_TRUE(NEMA_Read_File_Header(nullptr, list, Parsers));
    return list;
}

TEST(DICOM_Private, Siemens_Headers_Go_To_The_Parser_Of_Their_Scanner) {
    const struct {
        const char *model, *station, *value, *result;
    } cases[] = {
        {"SOMATOM PLUS", "MAGNETOM", "head", "Somatom head"},
        {"", "SOMATOM HIQ", "head", "Somatom head"},
        {"", "MAGNETOM", "head", "NUMARIS head"},
        {"", "MAGNETOM", "\x08!", ""},
        {"SOMATOM PLUS 4", "", "head", ""},
    };
    for (const auto& [model, station, value, result] : cases) {
        auto image = DICOM_Header(3, 2).text(0x00081010, VR::SH, station).text(0x00081090, VR::LO, model);
        const Header_List list =
            Read_With_Parsers(image.text(0x70030010, VR::LO, "SIEMENS MED").text(0x70031010, VR::OB, value));
        EXPECT_EQ(list[0].g4.filter, result);
        EXPECT_EQ(list[0].ima_offset == 8192 && Is_Plain(list[0].g2.storage_kind), *result == 'N');
    }
}

TEST(DICOM_Private, A_Kretz_Volume_Is_A_Second_Record) {
    const Message_Log log;
    const auto with_volume = [](DICOM_Builder image, const char* value) {
        return Read_With_Parsers(image.text(0x7FE10011, VR::LO, "KRETZ_US").text(0x7FE11101, VR::OB, value));
    };
    const Header_List list = with_volume(DICOM_Grey(), "good");
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[0].x, 3);
    EXPECT_EQ(list[1].g3->patient_ID, "ID-42");
    EXPECT_EQ(list[1].g2.pix_store, 8);
    EXPECT_EQ(list[1].ima_offset, list[1].file_size - 4);

    EXPECT_EQ(with_volume(DICOM_Header(3, 2), "good").front().z, 2);
    EXPECT_EQ(with_volume(DICOM_Grey(), "evil").size(), 1U);
}

}  // namespace
}  // namespace pelm::test
