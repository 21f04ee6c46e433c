#include "platform/system_error.h"

#include <utility>

namespace pelm {
namespace {

constexpr std::pair<System_Error, System_Error_Description> Descriptions[] = {
    {System_Error::None, {"ERROR_SUCCESS", "No error was recorded.\n"}},
    {System_Error::Not_Found, {"ERROR_FILE_NOT_FOUND", "There is no such file or entry.\n"}},
    {System_Error::Access_Denied, {"ERROR_ACCESS_DENIED", "Permission was denied.\n"}},
    {System_Error::Invalid_Handle, {"ERROR_INVALID_HANDLE", "The object does not exist.\n"}},
    {System_Error::Out_Of_Memory, {"ERROR_NOT_ENOUGH_MEMORY", "Memory has run out.\n"}},
    {System_Error::Invalid_Data, {"ERROR_INVALID_DATA", "The data is not of the expected form.\n"}},
    {System_Error::General_Failure, {"ERROR_GEN_FAILURE", "The system could not carry out the request.\n"}},
    {System_Error::Invalid_Parameter, {"ERROR_INVALID_PARAMETER", "An argument is out of range.\n"}},
    {System_Error::Invalid_Window, {"ERROR_INVALID_WINDOW_HANDLE", "The window does not exist.\n"}},
};

// Like `errno`, the result of the last call on each thread, not state that reaches code: no part of any load.
thread_local System_Error last_error = System_Error::None;
thread_local Dialog_Error last_dialog_error = Dialog_Error::None;

}  // namespace

System_Error Last_Error() { return last_error; }
void Last_Error_Set(System_Error error) { last_error = error; }

std::optional<System_Error_Description> System_Error_Describe(System_Error error) {
    const auto reason = static_cast<System_Error>(static_cast<uint16_t>(error));
    for (const auto& [code, description] : Descriptions) {
        if (code == reason) return description;
    }
    return std::nullopt;
}

Dialog_Error Last_Dialog_Error() { return last_dialog_error; }
void Last_Dialog_Error_Set(Dialog_Error error) { last_dialog_error = error; }

}  // namespace pelm
