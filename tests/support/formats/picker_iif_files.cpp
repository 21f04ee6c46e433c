#include "support/formats/picker_iif_files.h"

namespace pelm::test {
namespace {

constexpr size_t End = File_Builder::End;
constexpr std::string_view Study = "12345678ABCDEFGH";
constexpr int Pixels_At = 24;

const Seed Two_Images{"picker_iif", [] {
                          return File_Set{{{"MR0012.IIF", IIF_File({IIF_Full_Image(), IIF_Image(1)})}}};
                      }};
const Seed Pixels_In_Name{"picker_iif_pixels_in_name",
                          [] {
                              return File_Set{{{"MR0012.IIF", IIF_Pixels_In_Name()}}};
                          },
                          Seed::Kind::Refused};

}  // namespace

IIF_Block& IIF_Block::number(int code, int value) {
    entries.push_back({code, 3, File_Builder().i16(0, value).content()});
    return *this;
}

IIF_Block& IIF_Block::numbers(int code, const std::vector<int>& values) {
    File_Builder array;
    for (const int value : values) array.i32(End, value);
    entries.push_back({code, 4, array.content()});
    return *this;
}

IIF_Block& IIF_Block::text(int code, std::string_view value) {
    entries.push_back({code, 2, {value.begin(), value.end()}});
    return *this;
}

IIF_Block IIF_Image(int index) {
    return IIF_Block().number(12363, 0).number(12544, 2).number(12576, 2).numbers(24576, {Pixels_At + 4 * index});
}

IIF_Block IIF_Full_Image() {
    IIF_Block block = IIF_Image(0);
    block.text(14, "Jane").text(15, "Doe-Smith").text(191, "Female").text(12316, "COR OBL").text(12314, "Head");
    block.number(395, 1960).number(396, 12).number(397, 24).number(5, 9).number(6, 45).number(51, 125);
    block.number(12608, 400).number(12640, 600).number(12300, 100).number(12301, 200).number(12302, -300);
    return block.numbers(12299, {0, INT32_MAX, 0, 0, 0, 0, INT32_MIN, 0, 0});
}

File_Builder IIF_File(std::vector<IIF_Block> blocks, int pixels) {
    File_Builder file = File_Builder().text(0, "If").text(8, Study);
    for (int pixel = 1; pixel <= pixels; ++pixel) file.u8(End, pixel);

    File_Builder tail;
    for (const IIF_Block& block : blocks) {
        const int count = static_cast<int>(block.entries.size());
        if (&block == &blocks.front()) {
            tail.words(End, {count + 1, 143, 2, Study.size(), 0, 8, 0});
        } else {
            tail.words(End, {1, 1, count});
        }
        for (const auto& [code, type, value] : block.entries) {
            tail.words(End, {code, type, static_cast<int>(value.size()), 0});
            if (value.size() <= 4) {
                tail.raw(End, File_Builder().raw(0, value).resize(4).content());
            } else {
                tail.i32(End, static_cast<int64_t>(file.size()));
                file.raw(End, value);
            }
        }
    }
    return file.i32(4, static_cast<int64_t>(file.size())).raw(End, tail.i16(End, 0).content());
}

File_Builder IIF_Pixels_In_Name() {
    constexpr int Name_At = Pixels_At + 64;  // the first value that is too long for its entry
    return IIF_File({IIF_Image(0).text(15, "Doe-Smith").numbers(24576, {Name_At})});
}

}  // namespace pelm::test
