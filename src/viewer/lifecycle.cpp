#include "viewer/lifecycle.h"

#include "convert/library.h"
#include "convert/load.h"
#include "dicom/library.h"
#include "dicom/module_tables.h"
#include "foundation/files.h"
#include "foundation/program.h"
#include "foundation/registry.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/system.h"
#include "rules/rules.h"
#include "toolkit/icons.h"
#include "viewer/sink.h"

namespace pelm {
namespace {

constexpr char Rules_File[] = "Conversion_rules.txt";
constexpr char Tables_Folder[] = "DICOM Tables/";

}  // namespace

void Viewer_Set_Identity() {
    Prog_Name = "Pelmarinth";
    Prog_Version = "2.1 Rev-9";
    Prog_Build_Code = "PELM 21008002";
    Prog_Date = "02/10/2018";
    Trace_File = "Pelmarinth_trace.dat";
    Trace_Level = 0;
    DICOM_Module_Set_Dir(Installation_Folder() + Tables_Folder);
    Library_Use_Viewer_Settings();
}

void Viewer_Start_Trace(Window_Handle context) {
    if (Trace_Level == 0) return;
    static_cast<void>(File_Remove(Trace_File_Path()));  // there may be none

    const System_Version system = System_Version_Get().value_or(System_Version());
    Error_Fct(context, Level::Trace_1, "%s %s (%s, %s)", Prog_Name.c_str(), Prog_Version.c_str(),
              Prog_Build_Code.c_str(), Prog_Date.c_str());
    Error_Fct(context, Level::Trace_1, "Started:  %s", Local_Time_Text(Clock_Now()).c_str());
    Error_Fct(context, Level::Trace_1, "Computer: %s (%s %s, %s)", Computer_Name().c_str(), system.name.c_str(),
              system.release.c_str(), system.machine.c_str());
    Error_Fct(context, Level::Trace_1, "Libraries:");
    for (const auto& banner : {Pelm_Util_Version(), DICOM_Version(), Pelm_Convert_Version(), Pelm_Tools_Version()}) {
        Error_Fct(context, Level::Trace_1, "    %s", banner.value_or("").c_str());
    }
}

void Viewer_Read_Configuration(Window_Handle context) {
    Inst_Path = Registry_Get_Path(Prog_Name).value_or(Installation_Folder());
    DICOM_Module_Set_Dir(Inst_Path + Tables_Folder);
    Pelm_Rules_Path(context, Inst_Path + Rules_File);
    Pelm_Rules_Read(context);

    Application_Path = User_Folder();
    if (const auto rules = File_Find(Application_Path + Rules_File)) Pelm_Rules_Path(context, *rules);
    if (Directory_Exists(Application_Path + Tables_Folder)) DICOM_Module_Set_Dir(Application_Path + Tables_Folder);
    Pelm_Rules_Read(context);
}

void Viewer_Shut_Down() {
    Pelm_Rules_Free(Main_Window, false);
    Util_Free(Inst_Path);
    Util_Free(Application_Path);
    Pelm_Convert_Cleanup();
    DICOM_Cleanup();
    Icon_Cleanup();
    Pelm_Util_Cleanup();
    Y_Lock.reset();
}

}  // namespace pelm
