#include "formats/common/companion.h"

#include <optional>
#include <set>

#include "foundation/files.h"
#include "foundation/message.h"
#include "image/reader.h"

namespace pelm {

bool Require_File_Input(Window_Handle context, const Image_Header& ima, std::source_location where) {
    if (ima.input_kind == Input_Kind::File) return true;

    static std::set<std::string_view> explained;
    if (explained.insert(where.file_name()).second) {
        Report_Warning(context, "Multi-part file format!");
        for (const char* line :
             {"All the files should first be saved", "in \"Native\" format, then converted", "to DICOM."}) {
            Error_Fct(context, Warning_Level, "    " MARK_BOLD " %s", line);
        }
    }
    return false;
}

std::string Companion_Path(const Image_Header& ima, std::string_view file_name) {
    const std::string path = ima.path + std::string(file_name);
    return File_Find(path).value_or(path);
}

void Image_Set_Data_File(Image_Header& ima, std::string path) {
    ima.file_data = std::move(path);
    ima.data_file_named = true;
    Image_List_File_Add(ima, ima.file_data);
}

namespace {

/// A name is held to the header's folder by its text. One that leads there, even as an absolute name or through "..",
/// is used as it stands. A header written on another machine names its data file as that machine saw it:
/// "/data/scans/ct.i33", "C:\scans\ct.i33", "..\data\ct.img". Such a name is looked up by its last component beside
/// the header, so that no name from the file leads out of its folder.
std::optional<std::string> Find_Named_File(Window_Handle context, const Image_Header& ima, std::string_view name) {
    if (ima.input_kind != Input_Kind::File) return std::nullopt;
    if (const auto below = Name_Below_Folder(ima.path, name)) return File_Find_Below(ima.path, *below);

    auto path = File_Find_Below(ima.path, Name_Last_Component(name));
    if (path) {
        Error_Fct(context, Warning_Level,
                  WARNING_HEADING " The header names its data file " MARK_BLUE "%s" MARK_BLACK
                                  " outside its folder; reading " MARK_BLUE "%s" MARK_BLACK " beside it",
                  std::string(name).c_str(), path->c_str());
    }
    return path;
}

}  // namespace

bool Image_Set_Named_Data_File(Window_Handle context, Image_Header& ima, std::string_view name) {
    auto path = Find_Named_File(context, ima, name);
    if (!path) {
        return Report_Error(context, "No data file (" MARK_BLUE "%s" MARK_BLACK ") in or below the header's folder",
                            std::string(name).c_str());
    }
    Image_Set_Data_File(ima, std::move(*path));
    return true;
}

bool Report_Missing_Files(Window_Handle context, const std::string& what) {
    Report_Error(context, "missing %s", what.c_str());
    Error_Fct(context, Error_Level, "    " MARK_BOLD "\t\t All files must be in the same directory");
    return false;
}

void Image_Copy_Input(Image_Header& target, const Image_Header& source) {
    target.input_kind = source.input_kind;
    target.input = source.input;
    target.input_buffer = source.input_buffer;
    target.file_size = source.file_size;
    target.file_data = source.file_data;
    target.data_file_named = source.data_file_named;
}

}  // namespace pelm
