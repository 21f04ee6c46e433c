#include <gmock/gmock.h>

#include <random>

#include "foundation/error_text.h"
#include "foundation/program.h"
#include "foundation/protected_region.h"
#include "foundation/random.h"
#include "foundation/registry.h"
#include "platform/lock.h"
#include "platform/settings.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

TEST(Error_Text, Names_Facility_And_Code) {
    EXPECT_THAT(Error_Text_Windows(System_Error{0x80070005}), StartsWith("(facility=Win32) [ERROR_ACCESS_DENIED] "));
    EXPECT_EQ(Error_Text_Windows(System_Error{9999}), "--- ? ---");
    Last_Error_Set(System_Error::Not_Found);
    EXPECT_THAT(Error_Text_Windows(), StartsWith("[ERROR_FILE_NOT_FOUND] "));

    EXPECT_THAT(Error_Text_OpenGL(1285), StartsWith("[GL_OUT_OF_MEMORY]"));
    EXPECT_EQ(Error_Text_OpenGL(1286), "Unknown OpenGL error (err_no=1286)");

    Last_Dialog_Error_Set(Dialog_Error{0x3003});
    EXPECT_EQ(Error_Text_Dialog(), "[WindowExtended] BUFFERTOOSMALL");
    Last_Dialog_Error_Set(Dialog_Error::None);
    EXPECT_EQ(Error_Text_Dialog(), std::nullopt);
}

TEST(Program, Banner_Is_Only_For_Its_Own_Version) {
    EXPECT_EQ(Pelm_Util_Version(), "Pelmarinth_Util (Static) 21.7 (rev-c)");
    EXPECT_EQ(Pelm_Util_Version("21.7"), Pelm_Util_Version());
    EXPECT_EQ(Pelm_Util_Version("21.6"), std::nullopt);
}

TEST(Random, Is_The_Minimal_Standard_Generator) {
    Util_Random_Seed(0);
    EXPECT_EQ(Util_Random(), 32767);
    Util_Random_Seed(1);
    std::minstd_rand0 reference;
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Util_Random(), static_cast<int>(reference() >> 16));
    Util_Random_Seed(1);
}

TEST(Mutex_Access, Guards_Only_Once_Created) {
    const auto other_process = Named_Lock::Open("Protected Region");
    const auto is_free = [&] {
        const bool acquired = other_process->Enter_Within(0) == Lock_Wait::Acquired;
        other_process->Leave();
        return acquired;
    };
    Mutex_Access_Start();
    EXPECT_TRUE(is_free());
    Mutex_Access_Stop();
    Mutex_Access_Create();
    Mutex_Access_Start();
    Mutex_Access_Start();
    Mutex_Access_Stop();
    EXPECT_FALSE(is_free());
    Mutex_Access_Stop();
    EXPECT_TRUE(is_free());
    Mutex_Access_Close();
}

TEST(Registry, Installation_Folder) {
    const std::string programs = "SOFTWARE/Microsoft/Windows/CurrentVersion/App Paths/";
    ASSERT_TRUE(Settings_Set(programs + "by_file.exe", "", "/opt/a, b/viewer"));
    ASSERT_TRUE(Settings_Set(programs + "by_path.exe", "", "/ignored/viewer"));
    ASSERT_TRUE(Settings_Set(programs + "by_path.exe", "Path", "/opt/viewer"));
    ASSERT_TRUE(Settings_Set(programs + "neither.exe", "Other", "1"));
    const Message_Log log;

    EXPECT_EQ(Registry_Get_Path("by_file"), "/opt/a, b/");
    EXPECT_EQ(Registry_Get_Path("by_path.exe"), "/opt/viewer/");
    EXPECT_EQ(Registry_Get_Path("by_path.EXE"), std::nullopt);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(Registry_Get_Path("neither"), std::nullopt);
    EXPECT_THAT(log.Text(), HasSubstr("Failed to get in Registry information"));
}

TEST(Registry, Values_Come_Back_And_Failures_Say_What_Is_Missing) {
    const Message_Log log;
    ASSERT_TRUE(Registry_Set_Value_Int("View", "zoom", INT32_MIN));
    ASSERT_TRUE(Registry_Set_Value_String("View", "title", "3 \"caf\xC3\xA9s\", \\"));
    ASSERT_TRUE(Registry_Set_Value_String("View", "empty", ""));
    EXPECT_EQ(Registry_Get_Value_Int("View", "zoom"), INT32_MIN);
    EXPECT_EQ(Registry_Get_Value_String("View", "title"), "3 \"caf\xC3\xA9s\", \\");
    EXPECT_EQ(Registry_Get_Value_String("View", "empty"), "");

    EXPECT_EQ(Registry_Get_Value_Int("Absent", "zoom"), std::nullopt);
    EXPECT_THAT(log.Text(), HasSubstr("Unable to access key: Absent\n\t [ERROR_FILE_NOT_FOUND]"));
    EXPECT_EQ(Registry_Get_Value_String("View", "absent"), std::nullopt);
    EXPECT_THAT(log.Text(), HasSubstr("Unable to read key: absent\n"));
    EXPECT_EQ(Registry_Get_Value_Int("View", "title"), std::nullopt);
    EXPECT_THAT(log.Text(), HasSubstr("Unable to read key value: title\n\t [ERROR_INVALID_DATA]"));
}

}  // namespace
}  // namespace pelm::test
