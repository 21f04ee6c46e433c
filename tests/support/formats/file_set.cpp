#include "support/formats/file_set.h"

#include "convert/load.h"
#include "image/pixels.h"
#include "image/reader.h"
#include "support/message_log.h"
#include "support/viewer_settings.h"

namespace pelm::test {
namespace {

template <class Function>
Loaded With_Messages(Function load) {
    const Message_Log log;
    const Viewer_Settings settings;
    Load_Result result = load();
    Loaded loaded{result.format, std::move(result.images), log.Text()};
    for (const auto& entry : log.Entries()) loaded.complaints += entry.level <= Level::Report;
    return loaded;
}

std::vector<const Seed*>& Seeds() {
    static std::vector<const Seed*> seeds;
    return seeds;
}

}  // namespace

std::string File_Set::Write(const Temp_Dir& folder) const {
    for (const Named_File& file : files) folder.Write(file.name, file.content);
    return folder.Path(files.front().name);
}

Loaded Load(const File_Set& set) {
    const Temp_Dir folder;
    return With_Messages([&] { return Image_Load_File(nullptr, set.Write(folder), {set.forced}); });
}

Loaded Load_File(const std::string& path, Format_Code forced) {
    return With_Messages([&] { return Image_Load_File(nullptr, path, {forced}); });
}

Loaded Load_From_Memory(const File_Set& set) {
    return With_Messages([&] { return Image_Load_Memory(nullptr, Bytes(set.files.front().content), {set.forced}); });
}

std::string Dump(const File_Set& set) {
    const Scoped dump(Header_Dump_Level, Level::Report);
    return Load(set).messages;
}

std::vector<int> Pixels(const Image_Header& image) {
    std::vector<int> values(static_cast<size_t>(Image_Frame_Pixels(image)));
    Image_Get_Pixels(image, 0, values);
    return values;
}

Seed::Seed(const char* seed_name, File_Set (*maker)(), Kind seed_kind) : name(seed_name), make(maker), kind(seed_kind) {
    Seeds().push_back(this);
}

const std::vector<const Seed*>& Seed::All() { return Seeds(); }

}  // namespace pelm::test
