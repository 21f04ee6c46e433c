#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pelm {

/// Why a call on a window, a drawing surface or the settings store failed. File operations use `errno` instead.
/// The low 16 bits are the reason; bits 16 to 27 may name the facility that passed it on.
enum class System_Error : uint32_t {
    None = 0,
    Not_Found = 2,
    Access_Denied = 5,
    Invalid_Handle = 6,
    Out_Of_Memory = 8,
    Invalid_Data = 13,
    General_Failure = 31,
    Invalid_Parameter = 87,
    Invalid_Window = 1400,
};

/// The calling thread's last failure.
System_Error Last_Error();
void Last_Error_Set(System_Error error);

struct System_Error_Description {
    std::string_view name;
    std::string_view sentence;  ///< with its line end
};

/// Nothing for a reason that this layer does not know.
std::optional<System_Error_Description> System_Error_Describe(System_Error error);

/// Why the last standard dialog failed; `None` also when the user cancelled it.
enum class Dialog_Error : uint32_t {
    None = 0,
    Structure_Size,
    Initialization,
    No_Template,
    No_Instance,
    Load_String,
    Find_Resource,
    Load_Resource,
    Lock_Resource,
    Allocate_Memory,
    Lock_Memory,
    No_Hook,
    Subclass = 0x3001,
    Invalid_File_Name,
    Buffer_Too_Small,
};

Dialog_Error Last_Dialog_Error();
void Last_Dialog_Error_Set(Dialog_Error error);

}  // namespace pelm
