#include "foundation/protected_region.h"

#include "foundation/error_text.h"
#include "foundation/message.h"
#include "platform/lock.h"

namespace pelm {
namespace {

constexpr const char* Region_Name = "Protected Region";
constexpr int Longest_Wait_Ms = 10'000;

std::unique_ptr<Named_Lock> Mutex_Region;

}  // namespace

void Mutex_Access_Create() {
    if (Mutex_Region) return;
    Mutex_Region = Named_Lock::Open(Region_Name);
    if (!Mutex_Region) {
        Error_Fct(Main_Window, Level::Warning, "Unable to create exclusive region \"%s\" (%s)", Region_Name,
                  Error_Text().c_str());
    }
}

void Mutex_Access_Close() { Mutex_Region.reset(); }

void Mutex_Access_Start() {
    if (!Mutex_Region) return;
    switch (Mutex_Region->Enter_Within(Longest_Wait_Ms)) {
        case Lock_Wait::Acquired: break;
        case Lock_Wait::Failed:
            Error_Fct(Main_Window, Level::Warning, "Failed in WaitForSingleObject \"%s\" (%s)", Region_Name,
                      Error_Text().c_str());
            break;
        case Lock_Wait::Timed_Out:
            Error_Fct(Main_Window, Level::Error_Log, "Critical Region Deadlock in Mutex_Access_Start!");
            Error_Fct(Main_Window, Level::Warning, "+**********Critical Section access deadlock ****** ");
            break;
    }
}

void Mutex_Access_Stop() {
    if (Mutex_Region) Mutex_Region->Leave();
}

}  // namespace pelm
