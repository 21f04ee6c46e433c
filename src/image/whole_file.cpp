#include "image/whole_file.h"

#include <cerrno>
#include <memory>

#include "foundation/allocate.h"
#include "foundation/error_text.h"
#include "foundation/files.h"
#include "foundation/message.h"
#include "foundation/open_files.h"
#include "platform/file.h"

namespace pelm {

std::optional<Bytes> (*Get_File_Hook)(Window_Handle context, const std::string& path) = nullptr;
void (*Free_File_Hook)(Bytes& content) = nullptr;

namespace {

std::nullopt_t Report_Failure(Window_Handle context, const char* what, const std::string& path, int reason) {
    Error_Fct(context, Error_Level, WARNING_HEADING " %s " MARK_BLUE "%s", what, path.c_str());
    Error_Fct(context, Error_Level, "%s", Error_Text(reason).c_str());
    return std::nullopt;
}

}  // namespace

std::optional<Bytes> Conv_Get_File(Window_Handle context, const std::string& path) {
    if (Get_File_Hook) return Get_File_Hook(context, path);

    const std::string found = File_Find(path).value_or(path);
    Open_Files* const load = Open_Files::Innermost();
    std::shared_ptr<const File> file = load ? load->Open(context, found) : nullptr;
    if (!load) {
        if (auto opened = File::Open(found, File::Mode::Read)) file = std::make_shared<const File>(std::move(*opened));
    }
    if (!file && (errno == ENOENT || errno == ENOTDIR)) return std::nullopt;
    if (!file && load && load->Changed()) return std::nullopt;  // said so
    if (!file) return Report_Failure(context, "Unable to open file", found, errno);

    auto buffer = Allocate_Buffer(context, "buf", {file->Size() + 1}, Buffer::Fill::None);
    if (!buffer) return std::nullopt;
    const size_t size = buffer->size() - 1;
    const auto got = file->Read_At(0, buffer->writable().first(size));
    if (!got) return Report_Failure(context, "Error reading file", found, errno);
    if (*got < size) {
        Error_Fct(context, Error_Level, WARNING_HEADING " End of File while reading: (%zu /vs/ %zu) (%s)", *got, size,
                  found.c_str());
        return std::nullopt;
    }
    buffer->writable().back() = 0;
    return buffer->slice(0, size).bytes();
}

void Conv_Free_File(Bytes& content) {
    if (Free_File_Hook) Free_File_Hook(content);
    content = {};
}

}  // namespace pelm
