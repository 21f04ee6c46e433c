#include "formats/ge/signa_names.h"

#include "foundation/format.h"

namespace pelm {
namespace {

constexpr Named_Code Sfov_Types[] = {
    {1, "Ped Head"}, {2, "Adult Head"}, {4, "Small"}, {8, "Medium"}, {16, "Large"}, {32, "No SfovType"},
};
constexpr Named_Code Planes[] = {
    {1, "Scout"},     {2, "Axial"},          {4, "Sagittal"},          {8, "Coronal"},
    {16, "Oblique"},  {18, "Oblique Axial"}, {20, "Oblique Sagittal"}, {24, "Oblique Coronal"},
    {32, "ParAxial"}, {64, "Reformated"},    {128, "Projected"},       {256, "Mixed"},
};
constexpr Named_Code Recon_Algos[] = {
    {1, "Smooth"}, {2, "Soft"},  {4, "Stand"},  {8, "Detail"},
    {16, "Bone"},  {32, "Edge"}, {64, "Sharp"}, {128, "Experimental"},
};
constexpr Named_Code Scan_Modes[] = {
    {1, "Axial mode"},        {2, "Dynamic mode"},       {4, "Scout mode"},        {8, "Axial Xron mode"},
    {16, "Axial Xroff mode"}, {32, "Static Xroff mode"}, {64, "Static Xron mode"}, {128, "Tube Heat mode"},
    {256, "Das mode"},        {512, "Tube Cal mode"},    {1024, "Biopsy mode"},    {2048, "Cine mode"},
    {4096, "Helical mode"},   {8192, "Rotgencal mode"},
};
constexpr const char* Age_Units[] = {"Years", "Months", "Days", "Weeks"};

const char* Name_In(std::span<const Named_Code> table, int code) { return Code_Name(table, code, "Unknow"); }

std::string Name_Or_Invalid(Code_Names names, int code) {
    const char* name = Code_Name(names, code, nullptr);
    return name ? name : String_Format("(invalid!) %d", code);
}

}  // namespace

const char* GE_SIGNA_Sfov_Type_Name(int code) { return Name_In(Sfov_Types, code); }
const char* GE_SIGNA_Plane_Name(int code) { return Name_In(Planes, code); }
const char* GE_SIGNA_Recon_Algo_Name(int code) { return Name_In(Recon_Algos, code); }
const char* GE_SIGNA_Scan_Mode_Name(int code) { return Name_In(Scan_Modes, code); }

namespace signa {

std::optional<std::string> Code_Text(const Bytes& block, const Dump_Field& field) {
    return Name_Or_Invalid(field.names, Code_At(block, field));
}

std::optional<std::string> Age_Text(const Bytes& block, const Dump_Field& field) {
    return std::to_string(block.i16(field.offset)) + ' ' + Name_Or_Invalid(Age_Units, block.u16(field.offset + 2));
}

}  // namespace signa
}  // namespace pelm
