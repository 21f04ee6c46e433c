#pragma once

#include "image/reader.h"

namespace pelm {

/// Fills in the patient and study of the VF file that `ima` names, from the console's database in the byte order
/// `pix_swap`. False when the file's name gives no key, and after a warning when the database has no such study.
bool Toshiba_VF_Read_db_A(Window_Handle context, Input& database, Image_Header& ima);

}  // namespace pelm
