#include <gmock/gmock.h>

#include "convert/file_records.h"
#include "dicom/trees.h"
#include "dicom_reader/functional_groups.h"
#include "image/header_copy.h"
#include "image/load_scope.h"
#include "support/formats/dicom_files.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

std::array<float, 3> XYZ(const Vect& v) { return {v.x, v.y, v.z}; }

Header_List Records(const DICOM_Builder& image, std::string_view syntax = Syntax::Explicit_Little) {
    return Pelm_Image_Header_Read(nullptr, image.File(syntax).bytes());
}

DICOM_Builder Item(uint32_t tag, VR vr, const std::vector<double>& values) {
    return DICOM_Builder().numbers(tag, vr, values);
}

TEST(DICOM_Fields, Are_The_Same_In_Every_Encoding) {
    const DICOM_Builder image = DICOM_Grey()
                                    .text(0x00080008, VR::CS, "ORIGINAL\\PRIMARY\\AXIAL")
                                    .text(0x0008002A, VR::DT, "20190306111213.5+0100")
                                    .text(0x00080064, VR::CS, "WSD")
                                    .text(0x00081030, VR::LO, "Chest")
                                    .text(0x00081070, VR::PN, "FIRST^ONE\\SECOND^ONE")
                                    .text(0x00100010, VR::PN, "YAMADA^TARO=X^Y")
                                    .text(0x00100030, VR::DA, "19470203")
                                    .text(0x00100040, VR::CS, "M")
                                    .text(0x00101010, VR::AS, "072Y")
                                    .text(0x00180010, VR::LO, "Iodine")
                                    .numbers(0x00180050, VR::DS, {2.5})
                                    .numbers(0x00180088, VR::DS, {0})
                                    .text(0x00181040, VR::LO, "Oral & IV")
                                    .numbers(0x00181063, VR::DS, {40})
                                    .numbers(0x00181310, VR::US, {0, 256, 192, 0})
                                    .text(0x00185100, VR::CS, "FFDL")
                                    .numbers(0x00189073, VR::FD, {12.5})
                                    .numbers(0x00200037, VR::DS, {0, 1, 0, 0, 0, -1})
                                    .numbers(0x00280034, VR::IS, {3, 2})
                                    .numbers(0x00280120, VR::SS, {-2000})
                                    .numbers(0x00281050, VR::DS, {-39.6, 300})
                                    .numbers(0x00281052, VR::DS, {-1024})
                                    .numbers(0x00281053, VR::DS, {0})
                                    .text(0x00282110, VR::CS, "01");
    for (const auto syntax : {Syntax::Implicit_Little, Syntax::Explicit_Little, Syntax::Explicit_Big}) {
        const Image_Header ima = Records(image, syntax).at(0);
        EXPECT_EQ(ima.DICOM_type, "ORIGINAL\\PRIMARY\\AXIAL");
        EXPECT_EQ(Pelm_Date_Time_To_Str(ima.g1.study_date, ima.g1.study_time), "05 Mar 2019  10:20:05");
        EXPECT_EQ(Pelm_Date_Time_To_DICOM(ima.g1.acquisition_date, ima.g1.acquisition_time), "20190306111213.500000");
        EXPECT_EQ(ima.g4.sc->conversion_type, Conversion_Type::WSD);
        EXPECT_EQ(ima.g1.study_comment + ima.g3->comments[0], "ChestChest");
        EXPECT_EQ(Pelm_Name_To_DICOM(ima.g3->operator_name), "FIRST^ONE");
        EXPECT_EQ(Pelm_Name_To_DICOM(ima.g3->patient_name), "YAMADA^TARO");
        EXPECT_EQ(ima.g3->birth_date.year, 1947);
        EXPECT_EQ(ima.g3->patient_sex, 'M');
        EXPECT_EQ(ima.g3->age_years, 72);
        EXPECT_EQ(ima.g3->patient_entry, Patient_Entry::Feet_First);
        EXPECT_EQ(ima.g3->patient_position, Patient_Position::Decubitus_Left);
        EXPECT_EQ(ima.g4.contrast_route, Contrast_Route::Given | Contrast_Route::Intravenous | Contrast_Route::Oral);
        EXPECT_THAT(ima.g4.mr->acquisition_matrix, ElementsAre(0, 256, 192, 0));
        EXPECT_EQ(ima.g4.scan_time, 12.5);
        EXPECT_TRUE(ima.g4.lossy_compression);

        EXPECT_THAT(XYZ(ima.g1.spacing), ElementsAre(0.5, 0.75, 2.5));
        EXPECT_EQ(ima.g1.spacing.t, 0.04F);
        EXPECT_EQ(ima.g4.pixel_aspect, 1.5);
        EXPECT_THAT(XYZ(ima.g1.position), ElementsAre(-10, -20, 30));
        EXPECT_THAT(XYZ(ima.g1.direction_v), ElementsAre(0, 0, -1));
        EXPECT_EQ(ima.image_flags & Image_Flag::Directions_Given, Image_Flag::Directions_Given);

        EXPECT_EQ(ima.g2.pix_fill, -2000);
        EXPECT_FLOAT_EQ(ima.g2.window_center, -39.6F);
        EXPECT_EQ(ima.g2.intercept, -1024);
        EXPECT_EQ(ima.g2.slope, 1);
    }
}

TEST(DICOM_Fields, Decimal_Commas_Are_Read_As_Points_With_A_Warning) {
    const Loaded loaded = Load(DICOM_Files(DICOM_Decimal_Commas().File()));
    ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
    const Image_Header& ima = loaded.images[0];
    EXPECT_FLOAT_EQ(ima.g1.spacing.x, 0.7F);
    EXPECT_FLOAT_EQ(ima.g1.spacing.y, 0.7F);
    EXPECT_THAT(XYZ(ima.g1.position), ElementsAre(-125.5, -125.5, 40));
    EXPECT_FLOAT_EQ(ima.g1.voxel_size.z, 2.5F);
    EXPECT_FLOAT_EQ(ima.g2.slope, 1.5F);
    EXPECT_THAT(loaded.messages, HasSubstr("(0028,0030) VR=DS Decimal comma in \"0,7\\0,7\" read as a decimal point"));
    EXPECT_THAT(loaded.messages, HasSubstr("Decimal comma in \"-125,5\\-125,5\\40,0\""));
}

// A decimal string that is no number states nothing: read as 0, it would place or scale the image.
TEST(DICOM_Fields, A_Decimal_String_That_Is_No_Number_Leaves_Its_Field_Unset) {
    for (const char* text :
         {"NaN\\0\\0", "0\\nan\\5", "Inf\\0\\0", "-inf\\1\\2", "abc\\1\\2", "\\1\\2", "1e999\\0\\0"}) {
        SCOPED_TRACE(text);
        const Message_Log log;
        const Header_List images = Records(DICOM_Grey().text(0x00200032, VR::DS, text).text(0x00280030, VR::DS, text));
        ASSERT_EQ(images.size(), 1U);
        EXPECT_FALSE(Has_Any_Coordinate(images[0].g1.position));
        EXPECT_FALSE(Is_Set(images[0].g1.spacing.x));
        EXPECT_FALSE(Is_Set(images[0].g1.spacing.y));
        EXPECT_EQ(log.Count("The image position is not three finite numbers: it is ignored"), 1);
    }
    const Header_List stated = Records(DICOM_Grey().text(0x00200032, VR::DS, "0\\-0.0\\+5e0 "));
    EXPECT_THAT(XYZ(stated.at(0).g1.position), ElementsAre(0, 0, 5));
    // A stray delimiter at the end leaves the values before it.
    const Header_List trailing =
        Records(DICOM_Grey().text(0x00200032, VR::DS, "1\\2\\3\\").text(0x00280030, VR::DS, "0.5\\0.25\\"));
    EXPECT_THAT(XYZ(trailing.at(0).g1.position), ElementsAre(1, 2, 3));
    EXPECT_FLOAT_EQ(trailing.at(0).g1.spacing.x, 0.25F);
}

// In the sequences of an enhanced image, in an implicit syntax, and in the window and rescale fields alike.
TEST(DICOM_Fields, Every_DS_Field_Reads_A_Decimal_Comma) {
    const auto measures = DICOM_Builder().text(0x00280030, VR::DS, "0,5\\0,25").text(0x00180050, VR::DS, "1,5");
    const auto window = DICOM_Builder().text(0x00281050, VR::DS, "40,4").text(0x00281051, VR::DS, "400,6");
    const auto rescale = DICOM_Builder().text(0x00281052, VR::DS, "-1024,0").text(0x00281053, VR::DS, "0,5");
    const auto frame = [](const char* position) {
        return DICOM_Builder().sequence(0x00209113, {DICOM_Builder().text(0x00200032, VR::DS, position)});
    };
    DICOM_Builder image = DICOM_Header(1, 1, 2).pixel_words({1, 2});
    image.sequence(0x52009229, {DICOM_Builder()
                                    .sequence(0x00289110, {measures})
                                    .sequence(0x00289132, {window})
                                    .sequence(0x00289145, {rescale})});
    image.sequence(0x52009230, {frame("1,5\\-2,5\\3,0"), frame("1,5\\-2,5\\4,5")});
    for (const std::string_view syntax : {Syntax::Explicit_Little, Syntax::Implicit_Little}) {
        SCOPED_TRACE(syntax);
        const Loaded loaded = Load(DICOM_Files(image.File(syntax)));
        ASSERT_EQ(loaded.images.size(), 2U) << loaded.messages;
        for (const auto& [ima, z] : {std::pair{&loaded.images[0], 3.0F}, {&loaded.images[1], 4.5F}}) {
            EXPECT_THAT(XYZ(ima->g1.position), ElementsAre(1.5, -2.5, z));
            EXPECT_THAT(XYZ(ima->g1.spacing), ElementsAre(0.25, 0.5, 1.5));
            EXPECT_FLOAT_EQ(ima->g2.window_center, 40.4F);
            EXPECT_FLOAT_EQ(ima->g2.window_width, 400.6F);
            EXPECT_FLOAT_EQ(ima->g2.intercept, -1024);
            EXPECT_FLOAT_EQ(ima->g2.slope, 0.5F);
        }
    }
}

TEST(DICOM_Fields, The_Window_Keeps_Its_Fractions) {
    const struct {
        const char *center, *width;
        float low, high;
    } cases[] = {
        {"0.25", "0.5", 0, 0.5F},
        {"-0.5", "0.4", -0.7F, -0.3F},
        {"2047.5", "4095", 0, 4095},
        {"40\\50", "400.5", -160.25F, 240.25F},
    };
    for (const auto& [center, width, low, high] : cases) {
        for (const auto syntax : {Syntax::Implicit_Little, Syntax::Explicit_Big}) {
            SCOPED_TRACE(center + (" " + std::string(syntax)));
            const Image_Header ima =
                Records(DICOM_Grey().text(0x00281050, VR::DS, center).text(0x00281051, VR::DS, width), syntax).at(0);
            EXPECT_FLOAT_EQ(ima.g2.window_center - ima.g2.window_width / 2, low);
            EXPECT_FLOAT_EQ(ima.g2.window_center + ima.g2.window_width / 2, high);
        }
    }
}

TEST(DICOM_Fields, Texts_Are_Read_In_The_Declared_Character_Set) {
    const struct {
        const char* declared;
        std::string name, description;
        const char *family, *given, *shown;
    } cases[] = {
        {"ISO_IR 144", "\xBB\xEE\xDA^\xB0\xDD\xDD\xD0", "\xBC\xC0\xC2", "Люк", "Анна", "МРТ"},
        {"ISO_IR 101", "Dvo\xF8\xE1k^Anton\xEDn", "\xAE", "Dvořák", "Antonín", "Ž"},
        {"ISO_IR 100", "M\xC3\xBCller^Ann", "\xC3\xA9", "MÃ¼ller", "Ann", "Ã©"},
        {"GB18030", "\x95\x5C^\xCD\xF5", "\xCD\xF5\\\x95\x5C", "昞", "王", "王\\昞"},
        {"\\ISO 2022 IR 87", "\x1B$B$d$^$@\x1B(B^\x1B$B$?$m$&\x1B(B", "\x1B$B;3ED\x1B(B", "やまだ", "たろう", "山田"},
        {"ISO_IR 999", "M\xFCller^Ann", "\xE9", "Müller", "Ann", "é"},
    };
    for (const auto& c : cases) {
        for (const auto syntax : {Syntax::Implicit_Little, Syntax::Explicit_Little, Syntax::Explicit_Big}) {
            SCOPED_TRACE(c.declared + (" " + std::string(syntax)));
            const Message_Log log;
            const Image_Header ima = Records(DICOM_Grey()
                                                 .text(0x00080005, VR::CS, c.declared)
                                                 .text(0x00081030, VR::LO, c.description)
                                                 .text(0x00100010, VR::PN, c.name),
                                             syntax)
                                         .at(0);
            EXPECT_EQ(ima.g3->patient_name.family, c.family);
            EXPECT_EQ(ima.g3->patient_name.given, c.given);
            EXPECT_EQ(ima.g1.study_comment, c.shown);
            EXPECT_EQ(log.Text().find("Unknown Specific Character Set") != std::string::npos,
                      std::string_view(c.declared) == "ISO_IR 999");
        }
    }
}

TEST(DICOM_Fields, A_Projection_Takes_Its_Geometry_From_The_Detector_And_From_Letters) {
    DICOM_Builder image = DICOM_Grey().erase(0x00200037).erase(0x00280030).numbers(0x00181164, VR::DS, {0.25, 0.125});
    EXPECT_FALSE(Has(Records(image).at(0).image_flags, Image_Flag::Directions_Given));

    const Image_Header ima = Records(image.text(0x00200020, VR::CS, "A\\FR")).at(0);
    EXPECT_TRUE(Has(ima.image_flags, Image_Flag::Directions_Given));
    EXPECT_THAT(XYZ(ima.g1.direction_h), ElementsAre(0, -1, 0));
    EXPECT_THAT(XYZ(ima.g1.direction_v), ElementsAre(0, 0, -1));
    EXPECT_EQ(ima.g1.spacing.x, 0.125);
}

TEST(DICOM_Fields, Codes_Written_In_Lower_Case_Keep_Their_Meaning) {
    for (const auto syntax : {Syntax::Implicit_Little, Syntax::Explicit_Big}) {
        Message_Log log;
        const auto image = DICOM_Grey().text(0x00080060, VR::CS, "mr").text(0x00280004, VR::CS, "Monochrome1");
        const Image_Header ima = Records(image, syntax).at(0);
        EXPECT_EQ(ima.modality, Modality::MR);
        EXPECT_EQ(ima.g2.pix_photometric, "MONOCHROME1");
        EXPECT_EQ(log.Count("lower-case char in"), 2) << log.Text();
    }
}

TEST(DICOM_Fields, Ultrasound_Is_Calibrated_By_Its_Anatomical_Region) {
    const auto region = [](int format, int units_x, double delta) {
        auto item = Item(0x0018602C, VR::FD, {delta}).numbers(0x0018602E, VR::FD, {-2 * delta});
        return item.us(0x00186012, format).us(0x00186024, units_x).us(0x00186026, 3).numbers(0x0018601C, VR::UL, {639});
    };
    const auto image = DICOM_Grey().erase(0x00280030).sequence(0x00186011, {region(2, 4, 1), region(1, 3, 0.025)});
    const Image_Header ima = Records(image).at(0);
    ASSERT_EQ(ima.g4.us->region_count(), 2U);
    EXPECT_EQ(ima.g4.us->region[1].max_x1, 639U);
    EXPECT_FLOAT_EQ(ima.g1.spacing.x, 0.25);
    EXPECT_FLOAT_EQ(ima.g1.spacing.y, 0.5);
}

TEST(DICOM_Fields, Nuclear_Medicine_Fills_Its_Vectors_And_Is_Placed_By_Its_Detector) {
    const auto window = [](double lower) {
        return DICOM_Builder().sequence(0x00540013, {Item(0x00540014, VR::DS, {lower})});
    };
    const auto nuclide = DICOM_Builder().sequence(0x00540300, {DICOM_Builder().text(0x00080104, VR::LO, "Tc-99m")});
    const auto slots = Item(0x00181081, VR::IS, {700}).sequence(0x00540072, {Item(0x00540073, VR::DS, {50})});
    const DICOM_Builder image =
        DICOM_Header(1, 1, 2)
            .text(0x00080008, VR::CS, "ORIGINAL\\PRIMARY\\RECON TOMO\\EMISSION")
            .text(0x00080060, VR::CS, "NM")
            .numbers(0x00180088, VR::DS, {-4})
            .erase(0x00200032)
            .sequence(0x00540012, {window(126), {}, window(108)})
            .sequence(0x00540016, {nuclide})
            .sequence(0x00540022, {Item(0x00200032, VR::DS, {1, 2, 3})})
            .sequence(0x00540052, {Item(0x00181144, VR::DS, {6}).text(0x00181140, VR::CS, "CC")})
            .sequence(0x00540062, {DICOM_Builder().sequence(0x00540063, {slots})})
            .numbers(0x00540080, VR::US, {8, 9})
            .pixel_words({1, 2});
    const Loaded loaded = Load(DICOM_Files(image.File()));
    ASSERT_EQ(loaded.images.size(), 2U) << loaded.messages;
    const Image_NM_Info& nm = *loaded.images[1].g4.nm;
    EXPECT_EQ(nm.image_type_4, "EMISSION");
    EXPECT_THAT(nm.slice_vector, ElementsAre(9));
    EXPECT_THAT(nm.energy_window_lower_limit, ElementsAre(126, 0, 108));
    EXPECT_EQ(nm.radionuclide.code_meaning, "Tc-99m");
    EXPECT_THAT(nm.angular_step, ElementsAre(6));
    EXPECT_THAT(nm.low_RR_value, ElementsAre(700));
    EXPECT_THAT(nm.time_slot_time, ElementsAre(50));
    EXPECT_EQ(loaded.images[1].g4.rotation_direction, Rotation_Direction::Counter_Clockwise);
    EXPECT_THAT(XYZ(loaded.images[1].g1.position), ElementsAre(1, 2, -1));
}

DICOM_Builder Enhanced(std::vector<DICOM_Builder> frames) {
    const auto shared = DICOM_Builder()
                            .sequence(0x00289110, {Item(0x00280030, VR::DS, {2, 3})})
                            .sequence(0x00289145, {Item(0x00281053, VR::DS, {9})});
    return DICOM_Header(1, 1, 3)
        .sequence(0x00209222, {Item(0x00209165, VR::AT, {0x00200032})})
        .sequence(0x52009229, {shared})
        .sequence(0x52009230, std::move(frames))
        .pixel_words({10, 20, 30});
}

TEST(DICOM_Functional_Groups, Frames_Share_A_Record_Unless_They_Differ_By_More_Than_Position) {
    const struct {
        std::array<double, 3> slopes;  // 0 leaves it to the shared groups
        size_t records;
    } cases[] = {{{0, 0, 0}, 1}, {{2, 2, 2}, 1}, {{2, 2, 4}, 3}, {{0, 2, 2}, 3}, {{2, 0, 2}, 3}};
    for (const auto& [slopes, records] : cases) {
        const DICOM_Builder image = Enhanced(
            {DICOM_Frame_Groups(0, slopes[0]), DICOM_Frame_Groups(-5, slopes[1]), DICOM_Frame_Groups(-10, slopes[2])});
        EXPECT_EQ(Records(image).size(), records);

        const Loaded loaded = Load(DICOM_Files(image.File()));
        EXPECT_EQ(loaded.messages, "");
        ASSERT_EQ(loaded.images.size(), 3U);
        for (int frame = 0; frame < 3; ++frame) {
            const Image_Header& ima = loaded.images[frame];
            EXPECT_THAT(Pixels(ima), ElementsAre(10 * (frame + 1)));
            EXPECT_THAT(XYZ(ima.g1.position), ElementsAre(1, 2, -5 * frame));
            EXPECT_EQ(ima.g2.slope, slopes[frame] != 0 ? slopes[frame] : 9);
            EXPECT_EQ(ima.g1.spacing.x, 3);
            EXPECT_EQ(ima.g1.image_num, frame + 1);
            EXPECT_THAT(ima.g1.dimension_index_pt, ElementsAre(0x00200032));
            EXPECT_NE(DICOM_Attribute_Find(ima.DICOM_attributes.list(), 0x00100020), nullptr);
        }
    }
}

// The frames' items are looked through side by side: one frame decides, wherever among many it lies.
TEST(DICOM_Functional_Groups, One_Frame_Among_Many_Decides) {
    constexpr int Frames = 600;
    const auto image = [](int odd_one, bool differs) {
        std::vector<DICOM_Builder> groups;
        for (int frame = 0; frame < Frames; ++frame) {
            groups.push_back(DICOM_Frame_Groups(-frame, frame == odd_one && differs ? 4 : 2));
        }
        if (!differs && odd_one >= 0) {
            // Long enough to stay in the file until it is read.
            const auto position = DICOM_Builder().text(0x00200032, VR::DS, "1\\2\\7" + std::string(1100, ' '));
            groups[odd_one] = DICOM_Frame_Groups(0, 2).sequence(0x00209113, {position});
        }
        return DICOM_Header(1, 1, Frames).sequence(0x52009230, groups).pixel_words(std::vector<int>(Frames));
    };
    for (const int odd_one : {-1, 0, 1, 256, Frames - 1}) {
        SCOPED_TRACE(odd_one);
        EXPECT_EQ(Records(image(odd_one, true)).size(), odd_one < 0 ? 1U : Frames);

        const Header_List alike = Records(image(odd_one, false));
        ASSERT_EQ(alike.size(), 1U);
        ASSERT_EQ(alike[0].g1.org_vect.size(), Frames);
        for (int frame = 0; frame < Frames; ++frame) {
            EXPECT_EQ(alike[0].g1.org_vect[frame].z, frame == odd_one ? 7 : -frame) << frame;
        }
    }
}

// Each frame's item is walked once; a group's sequence that it holds twice still counts as each copy does: every copy
// of a setting is held against the other frame's first, a first copy without an item is a setting missing, and every
// copy of a position places the frame in turn.
TEST(DICOM_Functional_Groups, A_Group_Held_Twice_Counts_As_Each_Copy_Does) {
    constexpr int Frames = 300;
    const auto group = [](DICOM_Tag sequence, DICOM_Tag tag, std::string value) {
        return Sequence(sequence, {{Record(tag, VR::DS, std::move(value))}});
    };
    const auto slope = [&](std::string value) { return group(0x00289145, 0x00281053, std::move(value)); };
    const auto place = [&](int z) { return group(0x00209113, 0x00200032, "1\\2\\" + std::to_string(z)); };
    const auto frame = [&](int index) {
        return Attribute_List{place(-index), group(0x00209116, 0x00200037, "1\\0\\0\\0\\1\\0"), slope("2")};
    };
    const struct {
        std::vector<DICOM_Attribute> added;  // to the odd frame's item
        bool drop_orientation;
        bool differs;
        int z;  // of the odd frame, where none differs
    } cases[] = {
        {{slope("2")}, false, false, 0},
        {{slope("4")}, false, true, 0},
        {{}, true, true, 0},
        {{place(7)}, false, false, 7},
        {{place(3), place(4), place(5), place(7)}, false, false, 7},
    };
    for (const int odd_one : {0, 63, 64, 255, 256, Frames - 1}) {
        for (const auto& [added, drop_orientation, differs, z] : cases) {
            SCOPED_TRACE(testing::Message() << odd_one << ": " << added.size() << " added");
            std::vector<Attribute_List> items;
            for (int index = 0; index < Frames; ++index) items.push_back(frame(index));
            Attribute_List& odd = items[odd_one];
            if (drop_orientation) odd.erase(std::next(odd.begin()));
            odd.insert(odd.end(), added.begin(), added.end());
            const Attribute_List tree{Sequence(Per_Frame_Groups_Tag, std::move(items))};

            // Walked by the survey, or by the cleanup as it cleans them side by side.
            for (const bool cleaned : {false, true}) {
                Attribute_List list = tree;
                Frame_Prewalk walked;
                DICOM_Sequence_Cursor cursor;
                if (cleaned) {
                    EXPECT_EQ(DICOM_Attribute_Cleanup_And_Complement(nullptr, cursor, list, &walked), 0);
                }
                Image_Header ima;
                ima.z = Frames;
                const Frame_Survey survey = Survey_Frames(list, ima, &walked);
                EXPECT_EQ(survey.differing != nullptr, differs) << cleaned;
                if (differs) continue;
                Map_Alike_Frames(nullptr, list, survey, ima);
                ASSERT_EQ(ima.g1.org_vect.size(), Frames);
                for (int index = 0; index < Frames; ++index) {
                    EXPECT_EQ(ima.g1.org_vect[index].z, index == odd_one && z != 0 ? z : -index) << index;
                }
            }
        }
    }
    // A first copy without an item is no setting, so that frame has none where the next one has it.
    std::vector<Attribute_List> items{frame(0), frame(1)};
    items[0].push_front(Sequence(0x00289145, {}));
    const Attribute_List list{Sequence(Per_Frame_Groups_Tag, std::move(items))};
    Image_Header ima;
    ima.z = 2;
    EXPECT_NE(Survey_Frames(list, ima).differing, nullptr);
}

TEST(DICOM_Functional_Groups, A_Fault_Of_Every_Frame_Does_Not_Flood_The_Console) {
    constexpr int Frames = 100;
    std::vector<DICOM_Builder> groups;
    for (int frame = 1; frame <= Frames; ++frame) {
        const auto position =
            DICOM_Builder().text(0x00200032, VR::DS, "0\\0\\1.0000000000000001" + std::to_string(frame));
        groups.push_back(DICOM_Frame_Groups(0, frame).sequence(0x00209113, {position}));
    }
    DICOM_Builder image = DICOM_Header(1, 1, Frames).pixel_words(std::vector<int>(Frames));
    image.text(0x00100030, VR::DA, "11111111")
        .text(0x7FDF0010, VR::LO, std::string(70, 'x'))
        .sequence(0x52009230, groups);

    const Loaded loaded = Load(DICOM_Files(image.File()));
    EXPECT_EQ(loaded.images.size(), Frames);
    EXPECT_LT(std::ranges::count(loaded.messages, '\n'), 25) << loaded.messages;
    EXPECT_THAT(loaded.messages, HasSubstr("90 more messages"));
    EXPECT_THAT(loaded.messages, HasSubstr("(7fdf,0010)")) << "another fault is still told";
}

// A frame whose item gives no position of its own is stepped from the first, whatever else its item holds, and takes
// nothing from the frame before it.
TEST(DICOM_Functional_Groups, A_Frame_Without_A_Position_Is_Stepped) {
    const auto no_position = DICOM_Builder().sequence(0x00209113, {DICOM_Builder().text(0x00204000, VR::LT, "x")});
    std::vector<DICOM_Builder> images;
    for (const double slope : {0, 2}) {  // alike frames, and frames that become records of their own
        images.push_back(DICOM_Enhanced_Timed_Middle(slope));
        images.push_back(DICOM_Enhanced_Few_Items().sequence(
            0x52009230, {DICOM_Frame_Groups(5, slope), no_position, DICOM_Frame_Groups(12)}));
    }
    for (const DICOM_Builder& image : images) {
        const Loaded loaded = Load(DICOM_Files(image.File()));
        ASSERT_EQ(loaded.images.size(), 3U) << loaded.messages;
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            EXPECT_THAT(XYZ(loaded.images[frame].g1.position), ElementsAre(1, 2, std::array{5, 7, 12}[frame]));
            EXPECT_THAT(Pixels(loaded.images[frame]), ElementsAre(10 * (frame + 1)));
        }
    }
    const Loaded timed = Load(DICOM_Files(DICOM_Enhanced_Timed_Middle().File()));
    ASSERT_EQ(timed.images.size(), 3U);
    EXPECT_EQ(timed.images[1].g1.position.t, 3) << "its own time offset";
}

TEST(DICOM_Functional_Groups, Frames_Beyond_What_The_Viewer_Holds_Leave_The_First_Shown) {
    // Each frame differs by its slope, so that each takes a record of its own.
    constexpr int Frames = Most_Images + 1;
    std::vector<DICOM_Builder> groups;
    for (int frame = 0; frame < Frames; ++frame) groups.push_back(DICOM_Frame_Groups(frame, 1 + frame % 2));
    DICOM_Builder image = DICOM_Header(1, 1, Frames).pixel_words(std::vector<int>(Frames, 7));
    image.sequence(0x52009230, groups);

    const Loaded loaded = Load(DICOM_Files(image.File()));
    EXPECT_EQ(loaded.images.size(), static_cast<size_t>(Most_Images));
    EXPECT_THAT(loaded.messages, HasSubstr("WARNING: Too many images (8001): no more than 8000 can be shown"));
}

TEST(DICOM_Functional_Groups, Too_Few_Items_Still_Show_All_Frames) {
    const Loaded loaded = Load(DICOM_Files(Enhanced({DICOM_Frame_Groups(0, 2), DICOM_Frame_Groups(1, 3)}).File()));
    EXPECT_EQ(loaded.images.size(), 3U);
    EXPECT_THAT(loaded.messages, HasSubstr("Only 2 of 3 frames are described"));

    // The frames that are placed keep their place, and only the others are stepped from the first by the spacing.
    DICOM_Builder unplaced = DICOM_Enhanced_Few_Items();
    unplaced.sequence(0x52009230, {DICOM_Frame_Groups(5), DICOM_Builder(), DICOM_Frame_Groups(12)});
    const struct {
        DICOM_Builder image;
        std::array<int, 3> z;
    } cases[] = {{DICOM_Enhanced_Few_Items(), {5, 12, 9}}, {unplaced, {5, 7, 12}}};
    for (const auto& [image, z] : cases) {
        const Loaded few = Load(DICOM_Files(image.File()));
        ASSERT_EQ(few.images.size(), 3U) << few.messages;
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_THAT(XYZ(few.images[frame].g1.position), ElementsAre(1, 2, z[frame]));
            EXPECT_THAT(Pixels(few.images[frame]), ElementsAre(10 * (frame + 1)));
        }
    }
}

// A cine or a time series at one place, whose thickness or spacing would make slices of it: the shared position is
// each frame's, whatever else the items hold, and frames that become records of their own keep it too.
TEST(DICOM_Functional_Groups, A_Position_In_The_Shared_Groups_Places_Every_Frame) {
    const auto timed = [](double offset, double slope) {
        return DICOM_Frame_Groups(0, slope)
            .erase(0x00209113)
            .sequence(0x00209310, {Item(0x0020930D, VR::FD, {offset})});
    };
    const auto content = DICOM_Builder().sequence(0x00209111, {Item(0x00209128, VR::UL, {1})});
    const std::vector<DICOM_Builder> per_frame[] = {
        {DICOM_Builder(), DICOM_Builder(), DICOM_Builder()},
        {content, content, content},
        {timed(0, 0), timed(2, 0), timed(4, 0)},
        {timed(0, 1), timed(2, 3), timed(4, 1)},
    };
    for (const uint32_t measure : {0x00180050U, 0x00180088U}) {  // a thickness, a spacing
        for (const auto& frames : per_frame) {
            const auto shared = DICOM_Builder()
                                    .sequence(0x00289110, {Item(measure, VR::DS, {7.5})})
                                    .sequence(0x00209113, {Item(0x00200032, VR::DS, {4, 5, 6})});
            DICOM_Builder image = DICOM_Header(1, 1, 3).pixel_words({10, 20, 30});
            image.sequence(0x52009229, {shared}).sequence(0x52009230, frames);
            const Loaded loaded = Load(DICOM_Files(image.File()));
            ASSERT_EQ(loaded.images.size(), 3U) << loaded.messages;
            for (int frame = 0; frame < 3; ++frame) {
                SCOPED_TRACE(testing::Message() << std::hex << measure << " frame " << frame);
                EXPECT_THAT(XYZ(loaded.images[frame].g1.position), ElementsAre(4, 5, 6));
                EXPECT_THAT(Pixels(loaded.images[frame]), ElementsAre(10 * (frame + 1)));
            }
            if (&frames >= &per_frame[2]) {
                EXPECT_EQ(loaded.images[2].g1.position.t, 4) << "its own time offset";
            }
        }
    }
    // So does one beside the groups, where no frame has one of its own.
    DICOM_Builder beside = DICOM_Header(1, 1, 3).pixel_words({10, 20, 30});
    beside.sequence(0x52009229, {DICOM_Builder().sequence(0x00289110, {Item(0x00180050, VR::DS, {7.5})})})
        .sequence(0x52009230, per_frame[1]);
    const Loaded loaded = Load(DICOM_Files(beside.File()));
    ASSERT_EQ(loaded.images.size(), 3U) << loaded.messages;
    for (const Image_Header& ima : loaded.images) EXPECT_THAT(XYZ(ima.g1.position), ElementsAre(-10, -20, 30));
}

}  // namespace
}  // namespace pelm::test

namespace pelm::test {
namespace {

/// A cine of four frames: one position, 8 mm thick, a frame every 8 ms, and the pointer at `pointed` (group, element).
DICOM_Builder Cine(const std::vector<std::pair<int, int>>& pointed) {
    DICOM_Builder image = DICOM_Image(2, 1, 4).pixel_words(std::vector(8, 7));
    image.numbers(0x00200032, VR::DS, {-10, -20, 15}).text(0x00180050, VR::DS, "8").text(0x00181063, VR::DS, "8");
    DICOM_Builder::Byte_Run tags;
    for (const auto& [group, element] : pointed) {
        for (const int word : {group, element}) tags.insert(tags.end(), {uint8_t(word), uint8_t(word >> 8)});
    }
    if (!tags.empty()) image.raw(0x00280009, VR::AT, tags);
    return image;
}

// Frames whose pointer names only times share the one position and count as time points; grid frame offsets place
// each frame; any other steps in space.
TEST(DICOM_Frames, Are_Time_Points_Where_The_Increment_Pointer_Names_Only_Times) {
    constexpr std::pair Frame_Time{0x0018, 0x1063}, Time_Vector{0x0018, 0x1065}, Trigger{0x0018, 0x1060};
    constexpr std::pair Slice_Location{0x0020, 0x1041}, Detector{0x0054, 0x0020}, Grid_Frame_Offsets{0x3004, 0x000C};
    const std::array<float, 4> Stepped = {15, 23, 31, 39}, Fixed = {15, 15, 15, 15};
    const std::array<float, 4> Every_8 = {0, 8, 16, 24}, Vector = {0, 10, 30, 35};
    const struct {
        DICOM_Builder image;
        std::array<float, 4> z;
        std::optional<std::array<float, 4>> times;  ///< in ms, and none for slices
    } cases[] = {
        {Cine({Frame_Time}), Fixed, Every_8},
        {Cine({Trigger, Frame_Time}), Fixed, Every_8},
        {Cine({Time_Vector}).text(0x00181065, VR::DS, "0\\10\\20\\5"), Fixed, Vector},
        {Cine({Time_Vector}).text(0x00181065, VR::DS, "0\\10"), Fixed, Every_8},  // too short: the frame time
        {Cine({Slice_Location}), Stepped, std::nullopt},
        {Cine({Detector, Frame_Time}), Stepped, std::nullopt},
        {Cine({}), Stepped, std::nullopt},
        // Each frame at its own offset along the normal, from the position or, where the first is not 0, as is.
        {Cine({Grid_Frame_Offsets}).numbers(0x3004000C, VR::DS, {0, 3, 7, 12}), {15, 18, 22, 27}, std::nullopt},
        {Cine({Grid_Frame_Offsets}).numbers(0x3004000C, VR::DS, {-6, 9, 0, 3}), {-6, 9, 0, 3}, std::nullopt},
        {Cine({Grid_Frame_Offsets}).numbers(0x3004000C, VR::DS, {0, 3}), Stepped, std::nullopt},
    };
    for (const auto& [image, z, times] : cases) {
        const Loaded loaded = Load(DICOM_Files(image.File()));
        ASSERT_EQ(loaded.images.size(), 4U) << loaded.messages;
        for (size_t frame = 0; frame < 4; ++frame) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << " of " << z[0] << ", " << z[1]);
            const Image_Header& ima = loaded.images[frame];
            EXPECT_THAT(XYZ(ima.g1.position), ElementsAre(-10, -20, z[frame]));
            EXPECT_EQ(ima.slice_num, times ? 0 : frame + 1);
            EXPECT_EQ(ima.time_num, times ? frame + 1 : 0);
            if (times) {
                EXPECT_THAT(ima.g1.frame_time_vector, ElementsAre((*times)[frame]));
                EXPECT_FLOAT_EQ(ima.g1.position.t, static_cast<float>(frame) * 0.008F);
            }
        }
    }
}

}  // namespace
}  // namespace pelm::test

namespace pelm::test {
namespace {

Vect Pixel_At(const Image_Header& ima, float column, float row) {
    return Vect(column, row, 0).Transform(ima.g1.orient_matrix);
}

// Pixel (1, 0) lies one column spacing (0.5 mm) from the first along the unit row direction, and pixel (0, 1) one row
// spacing (0.75 mm) along the unit column direction, however long the cosines were written.
TEST(DICOM_Fields, Direction_Cosines_Are_Normalised_And_A_Degenerate_Pair_Is_Dropped) {
    const Vect Position = {10, 20, 30};
    const struct {
        Vect h, v;
    } pairs[] = {{{1, 0, 0}, {0, 1, 0}}, {{0.6F, 0.8F, 0}, {0, 0, -1}}, {{0, 0.28F, -0.96F}, {1, 0, 0}}};
    for (const auto& [h, v] : pairs) {
        for (const float scale : {1.0F, 1.0005F, 0.5F, 2.0F, 100.0F}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", row " << h.x << " " << h.y << " " << h.z);
            DICOM_Builder image = DICOM_Image(2, 2).pixel_words({1, 2, 3, 4});
            image.numbers(0x00200032, VR::DS, {Position.x, Position.y, Position.z});
            image.numbers(0x00200037, VR::DS,
                          {h.x * scale, h.y * scale, h.z * scale, v.x * scale, v.y * scale, v.z * scale});
            const Loaded loaded = Load(DICOM_Files(image.File()));
            ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
            const Image_Header& ima = loaded.images.front();
            const bool off = std::abs(scale - 1) > 1e-3F;
            EXPECT_EQ(loaded.messages.find("not of unit length") != std::string::npos, off) << loaded.messages;
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(Pixel_At(ima, 1, 0)[axis], Position[axis] + 0.5F * h[axis], 1e-3);
                EXPECT_NEAR(Pixel_At(ima, 0, 1)[axis], Position[axis] + 0.75F * v[axis], 1e-3);
            }
            EXPECT_TRUE(Has(ima.image_flags, Image_Flag::Directions_Given));
        }
    }

    // An enhanced frame without a position of its own is stepped from the first along the unit normal.
    const Loaded stepped =
        Load(DICOM_Files(DICOM_Enhanced_Few_Items().numbers(0x00200037, VR::DS, {2, 0, 0, 0, 2, 0}).File()));
    ASSERT_EQ(stepped.images.size(), 3U) << stepped.messages;
    EXPECT_EQ(stepped.images[2].g1.position.z, 9);

    // Those span no plane: the directions are then derived, as if the file gave none.
    const std::vector<double> degenerate[] = {
        {1, 0, 0, 1, 0, 0}, {1, 0, 0, -2, 0, 0}, {1e-6, 0, 0, 0, 1, 0}, {0.6, 0.8, 0, 0.6, 0.8, 0.0005}};
    for (const std::vector<double>& cosines : degenerate) {
        SCOPED_TRACE(testing::Message() << cosines[0] << " " << cosines[3]);
        const Loaded loaded =
            Load(DICOM_Files(DICOM_Image(2, 2).pixel_words({1, 2, 3, 4}).numbers(0x00200037, VR::DS, cosines).File()));
        ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
        EXPECT_THAT(loaded.messages, HasSubstr("span no plane"));
        EXPECT_FALSE(Has(loaded.images.front().image_flags, Image_Flag::Direction_H_Given));
        EXPECT_THAT(XYZ(Pixel_At(loaded.images.front(), 1, 0)), ElementsAre(-9.5F, -20, 30));  // axial, head first
    }
}

}  // namespace
}  // namespace pelm::test
