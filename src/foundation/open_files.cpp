#include "foundation/open_files.h"

#include <cerrno>

#include "foundation/message.h"

namespace pelm {

std::shared_ptr<const File> Open_Files::Open(Window_Handle context, const std::string& path) {
    if (&Owner() != this) return Owner().Open(context, path);

    const auto found = seen_.find(path);
    if (found != seen_.end() && found->second.file) {
        // Kept open, it cannot be replaced, but it can be written to.
        if (found->second.file->Identity_Now() == found->second.identity) return found->second.file;
        return Refuse(context, path);
    }

    auto opened = File::Open(path, File::Mode::Read);
    if (!opened) return nullptr;
    auto file = std::make_shared<const File>(std::move(*opened));
    if (found == seen_.end()) {
        const bool keep = kept_count_ < kept_;
        kept_count_ += keep ? 1 : 0;
        seen_.emplace(path, Seen{file->Identity(), keep ? file : nullptr});
        return file;
    }
    return file->Identity() == found->second.identity ? file : Refuse(context, path);
}

std::shared_ptr<const File> Open_Files::Refuse(Window_Handle context, const std::string& path) {
    changed_ = true;
    Report_Error(context, "The file changed while it was read (" MARK_BLUE "%s" MARK_BLACK ")", path.c_str());
    errno = ESTALE;
    return nullptr;
}

}  // namespace pelm
