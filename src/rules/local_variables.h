#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The rules' own variables. They keep their values from one file to the next; the Varian reader fills some of them.

namespace pelm {

inline constexpr size_t Local_Var_Count = 10;
inline constexpr size_t User_Var_Count = 16;

inline std::array<int32_t, Local_Var_Count> Local_Var_Int{};    ///< INT_0 to INT_9
inline std::array<float, Local_Var_Count> Local_Var_Float{};    ///< FLOAT_0 to FLOAT_9
inline std::array<std::string, Local_Var_Count> Local_Var_Str;  ///< STRING_0 to STRING_9

// These start as empty texts, which a condition can tell from no text at all.
extern std::array<std::optional<std::string>, Local_Var_Count> Local_Var_Path;  ///< PATH_0 to PATH_9
extern std::array<std::optional<std::string>, User_Var_Count> Local_Var_User;   ///< USER_0 to USER_F

}  // namespace pelm
