#include "foundation/error_text.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "foundation/flags.h"
#include "foundation/format.h"

namespace pelm {
namespace {

constexpr int Facility_Shift = 16;
constexpr uint32_t Facility_Mask = 0xFFF;

constexpr std::pair<uint32_t, const char*> Facilities[] = {
    {1, "RPC"},     {2, "Dispatch"}, {3, "Storage"},  {4, "ITF"},   {7, "Win32"},
    {8, "Windows"}, {9, "SSPI"},     {10, "Control"}, {11, "CERT"}, {12, "Internet"},
};

constexpr std::pair<int, const char*> OpenGL_Errors[] = {
    {1280, "[GL_INVALID_ENUM] GLenum argument out of range"},
    {1281, "[GL_INVALID_VALUE] Numeric argument out of range"},
    {1282, "[GL_INVALID_OPERATION] Operation illegal in current state"},
    {1283, "[GL_STACK_OVERFLOW] Command would cause a stack overflow"},
    {1284, "[GL_STACK_UNDERFLOW] Command would cause a stack underflow"},
    {1285, "[GL_OUT_OF_MEMORY] Not enough memory left to execute command"},
};

constexpr std::pair<Dialog_Error, const char*> Dialog_Errors[] = {
    {Dialog_Error::Structure_Size, "STRUCTSIZE"},
    {Dialog_Error::Initialization, "INITIALIZATION"},
    {Dialog_Error::No_Template, "NOTEMPLATE"},
    {Dialog_Error::No_Instance, "NOHINSTANCE"},
    {Dialog_Error::Load_String, "LOADSTRFAILURE"},
    {Dialog_Error::Find_Resource, "FINDRESFAILURE"},
    {Dialog_Error::Load_Resource, "LOADRESFAILURE"},
    {Dialog_Error::Lock_Resource, "LOCKRESFAILURE"},
    {Dialog_Error::Allocate_Memory, "MEMALLOCFAILURE"},
    {Dialog_Error::Lock_Memory, "MEMLOCKFAILURE"},
    {Dialog_Error::No_Hook, "NOHOOK"},
    {Dialog_Error::Subclass, "SUBCLASSFAILURE"},
    {Dialog_Error::Invalid_File_Name, "INVALIDFILENAME"},
    {Dialog_Error::Buffer_Too_Small, "BUFFERTOOSMALL"},
};

const char* Look_Up(const auto& table, auto wanted) {
    for (const auto& [code, text] : table) {
        if (code == wanted) return text;
    }
    return nullptr;
}

}  // namespace

std::string Error_Text(int number) { return std::strerror(number != 0 ? number : errno); }

std::string Error_Text_Windows(System_Error code) {
    if (code == System_Error::None) code = Last_Error();
    const auto description = System_Error_Describe(code);
    if (!description) return "--- ? ---";

    const char* facility = Look_Up(Facilities, To_Number(code) >> Facility_Shift & Facility_Mask);
    std::string text = facility ? String_Format("(facility=%s) ", facility) : "";
    return text.append("[").append(description->name).append("] ").append(description->sentence);
}

std::string Error_Text_OpenGL(int code) {
    const char* text = Look_Up(OpenGL_Errors, code);
    return text ? text : String_Format("Unknown OpenGL error (err_no=%d)", code);
}

std::optional<std::string> Error_Text_Dialog() {
    const char* name = Look_Up(Dialog_Errors, Last_Dialog_Error());
    if (!name) return std::nullopt;
    return String_Format("[WindowExtended] %s", name);
}

}  // namespace pelm
