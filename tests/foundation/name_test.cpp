#include "foundation/name.h"

#include <gtest/gtest.h>

#include "support/message_log.h"

namespace pelm::test {
namespace {

Pelm_Name Parsed(std::string_view text, Name_Order order = Name_Order::Family_First) {
    Pelm_Name name;
    Make_Pelm_Name_From_Str(name, text, order);
    return name;
}

TEST(Name, Parses_Free_Text) {
    const struct {
        const char* text;
        const char* parts;
        Name_Order order = Name_Order::Family_First;
    } cases[] = {
        {"SMITH^JOHN^A^DR^JR", "SMITH^JOHN^A^DR^JR"},
        {"SMITH^JOHN", "SMITH^JOHN", Name_Order::Given_First},
        {"SMITH,JOHN^X", "SMITH,JOHN^X"},
        {"SMITH^JOHN A", "SMITH^JOHN^A"},
        {"SMITH^MARY J^ANN", "SMITH^MARY J^ANN"},
        {"DR. SMITH^JOHN", "SMITH^JOHN^^DR"},
        {"SMITH, JOHN A.", "SMITH^JOHN A."},
        {"SMITH, J.R.", "SMITH^J.^R."},
        {"  SMITH  JOHN  ", "SMITH^JOHN"},
        {"JOHN A SMITH", "SMITH^JOHN^A", Name_Order::Given_First},
        {"Dr JOHN SMITH", "SMITH^JOHN^^Dr", Name_Order::Given_First},
        {"DR.SMITH JOHN", "SMITH^JOHN^^DR."},
        {"J. SMITH PAUL", "SMITH^J. PAUL"},
        {"ANNE DE VRIES", "ANNE^DE VRIES"},
        {"ONE TWO THREE FOUR FIVE", "ONE^TWO THREE FOUR FIVE"},
        {"J.SMITH", "J.SMITH"},
        {"SMITH", "^SMITH", Name_Order::Given_First},
        {"^^^DR", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Pelm_Name_To_DICOM(Parsed(c.text, c.order)), c.parts) << c.text;
}

TEST(Name, Warns_Of_A_Sixth_Part) {
    Message_Log log;
    Parsed("A^B^C^D^E");
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(Pelm_Name_To_DICOM(Parsed("A^B^C^D^E^%s")), "A^B^C^D^E");
    EXPECT_EQ(log.Count("WARING: Invalid name string (A^B^C^D^E^%s)"), 1);
}

TEST(Name, A_Field_Ends_At_Its_Width_Or_Nul_And_The_First_Name_Wins) {
    Pelm_Name name;
    Make_Pelm_Name_From_Field(name, 8, std::string_view("\0GARBAGE", 8));
    EXPECT_EQ(name.defined, 0);
    Make_Pelm_Name_From_Field(name, 8, "DOE JANE12345");
    Make_Pelm_Name_From_Str(name, "OTHER^NAME");
    EXPECT_EQ(Pelm_Name_To_DICOM(name), "DOE^JANE");
    EXPECT_EQ(name.defined, 2);
}

TEST(Name, Setting_And_Copying_Keep_The_Parts_Not_Given) {
    Pelm_Name name = Parsed("SMITH^JOHN^A");
    Make_Pelm_Name(name, "   ", " MARY   ANN ", {}, {}, std::string(70, 'x'));
    EXPECT_EQ(Pelm_Name_To_DICOM(name), "SMITH^MARY ANN^A^^" + std::string(64, 'x'));
    for (const std::string character : {"é", "€", "𝄞"}) {
        for (size_t plain = 60; plain <= 64; ++plain) {
            std::string text(plain, 'x'), expected(plain, 'x');
            for (size_t i = plain; i < 70; ++i) text += character;
            for (size_t i = plain; i < 64; ++i) expected += character;
            Pelm_Name long_name;
            Make_Pelm_Name(long_name, text);
            EXPECT_EQ(long_name.family, expected) << character << plain;
        }
    }
    Pelm_Name_Copy(name, Parsed("DOE^JANE^^^JR"));
    EXPECT_EQ(Pelm_Name_To_DICOM(name), "DOE^JANE^A^^JR");
}

TEST(Name, Display_Forms) {
    const Pelm_Name full = Parsed("SMITH^JOHN^A^DR^JR"), family = Parsed("SMITH");
    EXPECT_EQ(Pelm_Name_To_Str(full), "DR SMITH, JOHN A JR");
    EXPECT_EQ(Pelm_Name_To_Str_Given_First(full), "DR JOHN A SMITH JR");
    EXPECT_EQ(Pelm_Name_To_Str(family), "SMITH");
    EXPECT_EQ(Pelm_Name_To_Str_Comma(family), "SMITH,");
    EXPECT_EQ(Pelm_Name_To_Str_Comma({}), "");
}

TEST(Name, Compares) {
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {{"smith^john^A", "SMITH^JOHN^B", 0},
                 {"", "", 0},
                 {"", "A", -1000},
                 {"^JOHN", "A", -100},
                 {"A", "A^B", -10},
                 {"a^Z", "B^A", -1},
                 {"A^b", "A^C", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Pelm_Name_Compare(Parsed(c.a), Parsed(c.b)), c.order) << c.a;
        EXPECT_EQ(Pelm_Name_Compare(Parsed(c.b), Parsed(c.a)), -c.order) << c.a;
    }
}

}  // namespace
}  // namespace pelm::test
