#include "fuzz_case.h"

#include <string_view>

namespace pelm::test {
namespace {

constexpr std::string_view Marker = "@@@@file:";
constexpr size_t Most_Files = 24;
constexpr size_t Longest_Name = 100;
enum Option { From_Memory = 1, With_Dump = 2 };

bool Is_Safe(std::string_view name) {
    return !name.empty() && name.size() <= Longest_Name && !name.starts_with('/') && name.find("..") == name.npos &&
           name.find('\0') == name.npos;
}

}  // namespace

Fuzz_Case Fuzz_Case::Unpack(std::span<const uint8_t> bytes) {
    const Bytes head = Bytes::Borrow(bytes);
    Fuzz_Case unpacked{.from_memory = (head.u8(2) & From_Memory) != 0, .with_dump = (head.u8(2) & With_Dump) != 0};
    unpacked.set.forced = static_cast<Format_Code>(head.u16(0));

    const std::string_view text = head.chars();
    for (size_t at = text.find(Marker); at != text.npos && unpacked.set.files.size() < Most_Files;) {
        const size_t start = at + Marker.size();
        at = text.find(Marker, start);
        const std::string_view file = text.substr(start, at - start);
        const size_t name_end = file.find('\n');
        if (name_end != file.npos && Is_Safe(file.substr(0, name_end))) {
            unpacked.set.files.emplace_back(std::string(file.substr(0, name_end)), file.substr(name_end + 1));
        }
    }
    return unpacked;
}

std::vector<uint8_t> Fuzz_Case::Pack() const {
    constexpr size_t End = File_Builder::End;
    File_Builder packed;
    packed.i16(0, To_Number(set.forced)).u8(2, (from_memory ? From_Memory : 0) | (with_dump ? With_Dump : 0));
    for (const Named_File& file : set.files) {
        packed.text(End, Marker).text(End, file.name + '\n').raw(End, file.content);
    }
    return packed.content();
}

}  // namespace pelm::test
