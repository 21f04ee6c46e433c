#include "rules_fixture.h"
#include "support/temp_dir.h"

namespace pelm::test {
namespace {

using testing::HasSubstr;
using Rules_Reader = Rules_Fixture;

std::string Repeated(const std::string& text, int count) {
    std::string result;
    while (count-- > 0) result += text;
    return result;
}

TEST_F(Rules_Reader, Lists_What_It_Understood_Among_The_Comments) {
    const float version = Rules_Read_Text(Main_Window,
                                          "\xEF\xBB\xBFVERSION=2.5\r\n"
                                          "\r\n"
                                          "if a==1&&b==2 { ; why\r\n"
                                          "\tSWAPPED a (0010,0010) c\n"
                                          "  if ((a<1e-3) || (0x1e-3))\n"
                                          "    if x\n"
                                          "      X=-1\n"
                                          "  ERROR_CODE = \"a+b  c\" (1+2)\n"
                                          "}\n"
                                          "if y\n"
                                          "  DEL x y\n"
                                          "# end\n"
                                          "oops\n"
                                          "# never shown\n");
    EXPECT_EQ(version, 2.5F);
    log.Clear();
    Pelm_Rules_Print(Main_Window, Level::Report);
    EXPECT_EQ(log.Text(),
              "1  \tVERSION=2.5\n"
              "2  \t \n"
              "3  \tif (a == (1 && (b == 2)))\n"
              "   \t{\n"
              "3  \tif a==1&&b==2 { ; why\n"
              "4  \t\tSWAP a (0010,0010)\n"
              "5  \t\tif ((a < 1e-3) || (0x1e - 3))\n"
              "6  \t\t\tif (x)\n"
              "7  \t\t\t\tX = - 1\n"
              "8  \t\tERROR_CODE = \"a+b  c\" (1 + 2)\n"
              "   \t}\n"
              "10 \tif (y)\n"
              "11 \t\tDELETE x\n"
              "12 \t# end\n"
              "\t\t*****************************************\n"
              "\t\tERROR: Parsing rule file at line 13\n"
              "\t\t*****************************************\n");
}

TEST_F(Rules_Reader, Stops_At_The_First_Bad_Line_And_Keeps_The_Rules_Above) {
    const struct {
        std::string text;
        int line;
        const char* problem = "Parsing error";
    } cases[] = {
        {"INT_0 = 1\nif 1\nINT_0 = 2", 3, "Expecting \"if\" line but got INT_0  =  1"},
        {"version: 2.5", 3, "Expecting \"if\" line"},
        {"if\nINT_0 = 1", 3},
        {"if a ==\nINT_0 = 1", 3},
        {"if a = 1\nINT_0 = 1", 3},
        {"if (a b) && c\nINT_0 = 1", 3},
        {"if 1", 3},
        {"if 1 {\nINT_0 = 1\n", 3},
        {"if 1 {\nif 2 {\nINT_0\n}\n}", 5},
        {"if 1\nSWAP a", 4},
        {"if 1\nDELETE", 4},
        {"if " + Repeated("(", 5000) + "\nINT_0 = 1", 3},
        {Repeated("if 1\n", 5000), 3 + Deepest_Rule},
    };
    for (const auto& [text, line, problem] : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(Apply("if 1\nINT_1 = 1\n" + text), 1);
        EXPECT_EQ(log.Entries().size(), 1U);
        EXPECT_THAT(log.Text(), HasSubstr("WARNING: Rules file line " + std::to_string(line) + ": " + problem));
        EXPECT_EQ(Rule_Error_Line, line);
    }
}

TEST_F(Rules_Reader, Reads_Long_Lines_Whole) {
    Do("#" + Repeated("x", 5000) + "\nHOSPITAL = \"" + Repeated("y", 600) + "\"\nMODEL = \"cut;here\"");
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(ima.g3->hospital_name, Repeated("y", 600));
    EXPECT_EQ(ima.g4.model, "cut");
}

TEST_F(Rules_Reader, Only_A_File_That_Opens_Replaces_The_Rules) {
    const Temp_Dir folder;
    const auto read = [](const std::string& path) {
        Pelm_Rules_Path(Main_Window, path);
        return Pelm_Rules_Read(Main_Window);
    };
    EXPECT_EQ(read(folder.Write("two", "version = 3\nif 1\nINT_0 = 1\nif 1\nINT_0 = 2")), 3);
    for (const std::string& path : {folder.Path("absent"), folder.Path(), std::string()}) EXPECT_EQ(read(path), 0);
    EXPECT_EQ(log.Count("Unable to open rules file"), 3);
    EXPECT_EQ(Pelm_Rules_Apply(Main_Window, ima), 2);

    EXPECT_EQ(read(folder.Write("one", "if 1\nINT_0 = 1")), 0);
    EXPECT_EQ(Pelm_Rules_Apply(Main_Window, ima), 1);
    EXPECT_EQ(Pelm_Rules_Path(Main_Window), folder.Path("one"));
}

}  // namespace
}  // namespace pelm::test
