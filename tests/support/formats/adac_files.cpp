#include "support/formats/adac_files.h"

namespace pelm::test {
namespace {

constexpr size_t End = File_Builder::End;

File_Builder Block(const ADAC_Entries& entries, int count, size_t size) {
    File_Builder block(Byte_Order::Big, 10 + 6 * count + 2);
    block.text(0, "adac01").i16(6, count);
    size_t at = 10;
    for (const auto& [key, value] : entries) {
        block.i16(at, key).i16(at + 4, static_cast<int>(block.size()));
        if (const auto* text = std::get_if<const char*>(&value)) block.text(End, *text).u8(End, 0);
        if (const auto* real = std::get_if<double>(&value)) block.u8(at + 2, 3).f32(End, *real);
        if (const auto* integer = std::get_if<int>(&value)) {
            *integer > INT16_MAX ? block.u8(at + 2, 2).i32(End, *integer) : block.u8(at + 2, 1).i16(End, *integer);
        }
        at += 6;
    }
    for (; at < 10 + size_t{6} * count; at += 6) block.i16(at + 4, 8);  // empty texts
    return block.resize(size);
}

}  // namespace

File_Builder ADAC_File(const ADAC_Entries& more, const std::vector<ADAC_Entries>& further, int frames,
                       int bytes_per_pixel) {
    const int further_count = further.empty() ? 1 : static_cast<int>(further.size());
    ADAC_Entries entries = {{1, "DOE,JANE"}, {2, "ID-42"}, {13, "NM"}, {39, 3}, {40, 2}, {41, 2}, {86, further_count}};
    entries.insert(entries.end(), more.begin(), more.end());

    File_Builder file = Block(entries, 65, 1664);
    for (const ADAC_Entries& block : further) file.raw(End, Block(block, 10, 128).content());
    for (int value = 1; value <= 6 * frames; ++value) bytes_per_pixel == 1 ? file.u8(End, value) : file.i16(End, value);
    return file;
}

namespace {

File_Set Named(const File_Builder& file) { return {{{"scan.img", file}}}; }

// Half of a 16-bit file, or a little less, is a whole 8-bit one.
const Seed Seeds[] = {
    {"adac_words",
     [] {
         return Named(ADAC_File({{57, 180}, {23, "Tc-99m"}}));
     },
     Seed::Kind::Unchecked},
    {"adac_bytes", [] { return Named(ADAC_File({}, {}, 2, 1)); }},
    {"adac_tomo_bytes",
     [] {
         return Named(ADAC_File({}, {{{41, 3}}, {}}, 6, 1));
     }},
    {"adac_gated",
     [] {
         return Named(ADAC_File({{41, 1}, {112, 700}}, {{{41, 3}}, {{41, 3}}}, 6));
     },
     Seed::Kind::Unchecked},
};

}  // namespace
}  // namespace pelm::test
