#include "image/format_entry.h"

#include <utility>

#include "foundation/strings.h"

namespace pelm {

bool Development_Warning_Given = false;

bool Matches(const Detect_Subject& subject, const Signature& signature) {
    if (subject.input.Size() < signature.least_size) return false;
    const bool found = signature.at == Anywhere ? Head_Contains(subject.head, signature.text)
                                                : subject.head.matches(signature.at, signature.text);
    return found && (!signature.also || signature.also(subject));
}

bool Head_Contains(const Bytes& head, std::string_view text) {
    const std::string_view all = head.chars();
    return Contains(all.substr(0, all.find('\0')), text);
}

bool Is_One_Of(const Bytes& head, int64_t at, std::string_view letters) {
    return Contains(letters, static_cast<char>(head.u8(at)));
}

void Warn_In_Development(Window_Handle context, const char* format_name) {
    if (std::exchange(Development_Warning_Given, true)) return;
    Report_Warning(context, "%s format is still in development.", format_name);
    Error_Fct(context, Warning_Level,
              "    " MARK_BOLD MARK_BLACK "\t\t\t If you notice any problems please contact Pelmarinth.");
}

bool Header_Reader::operator()(Window_Handle context, Header_List& list) const {
    if (read_record_) return read_record_(context, list.front());
    return read_list_(context, list) && (!list.empty() || Report_Error(context, "The file holds no image"));
}

bool Nothing_To_Prepare(Window_Handle, Image_Header&) { return true; }

bool Refuse_Compressed(Window_Handle context, const Image_Header& ima, const char* family) {
    Report_Error(context, "No compression supported for %s images!", family);
    return Report_Compression(context, ima);
}

bool Report_Compression(Window_Handle context, const Image_Header& ima) {
    if (ima.name.empty()) return false;
    Error_Fct(context, Error_Level,
              "\t\t  " MARK_BOLD " File:" MARK_BLUE "%s" MARK_BLACK " compression:" MARK_BLUE "%d", ima.name.c_str(),
              To_Number(ima.g2.storage_kind));
    return false;
}

}  // namespace pelm
