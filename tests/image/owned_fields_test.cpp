#include "image/owned_fields.h"

#include <gmock/gmock.h>

#include <cstring>
#include <memory>
#include <string>

namespace pelm::test {
namespace {

struct Byte_Span {
    size_t at;
    size_t size;
};

template <class Part>
std::vector<Byte_Span> Listed_Fields(const Part& part) {
    std::vector<Byte_Span> spans;
    std::apply(
        [&](auto... fields) {
            (spans.push_back({static_cast<size_t>(reinterpret_cast<const char*>(&(part.*fields)) -
                                                  reinterpret_cast<const char*>(&part)),
                              sizeof(part.*fields)}),
             ...);
        },
        Owned_Fields(part));
    return spans;
}

/// Where the texts of a fresh `Part` begin. An empty text of this library points at its own inner buffer, which is
/// the word after its length; no other field of a fresh record holds its own address.
template <class Part>
std::vector<size_t> Text_Offsets(const Part& part) {
    std::vector<size_t> offsets;
    const auto* bytes = reinterpret_cast<const char*>(&part);
    for (size_t at = 0; at + sizeof(std::string) <= sizeof(Part); at += alignof(std::string)) {
        uintptr_t word = 0;
        std::memcpy(&word, bytes + at, sizeof word);
        if (word == reinterpret_cast<uintptr_t>(bytes + at) + 2 * sizeof(void*)) offsets.push_back(at);
    }
    return offsets;
}

/// The texts of `Part` outside its listed fields: a text added to the record and not listed would be lost from a
/// copy whose source lacks it.
template <class Part>
size_t Unlisted_Texts() {
    const auto part = std::make_unique<Part>();
    const std::vector<Byte_Span> listed = Listed_Fields(*part);
    return std::ranges::count_if(Text_Offsets(*part), [&](size_t at) {
        return std::ranges::none_of(listed, [at](Byte_Span span) { return at >= span.at && at < span.at + span.size; });
    });
}

struct Part_Case {
    const char* name;
    size_t (*unlisted_texts)();
    size_t expected;  ///< those of dates and times, which are copied whole, and those that the copy handles apart
    size_t size;
};

constexpr Part_Case Parts[] = {
    {"Coded_Entry", Unlisted_Texts<Coded_Entry>, 0, 128},
    {"Image_US_Info", Unlisted_Texts<Image_US_Info>, 0, 88},
    {"Image_CR_Info", Unlisted_Texts<Image_CR_Info>, 0, 280},
    {"Image_MR_Info", Unlisted_Texts<Image_MR_Info>, 0, 328},
    {"Image_NM_Info", Unlisted_Texts<Image_NM_Info>, 4, 1784},  // two dates or times
    {"Image_SC_Info", Unlisted_Texts<Image_SC_Info>, 4, 312},
    {"Spectro_Data", Unlisted_Texts<Spectro_Data>, 0, 272},
    {"Image_Spectro_Info", Unlisted_Texts<Image_Spectro_Info>, 0, 240},
    {"Image_Group_Study", Unlisted_Texts<Image_Group_Study>, 16, 1312},
    {"Image_Group_Pixel", Unlisted_Texts<Image_Group_Pixel>, 0, 336},
    {"Image_Group_Patient", Unlisted_Texts<Image_Group_Patient>, 2, 1448},
    {"Image_Group_Equipment", Unlisted_Texts<Image_Group_Equipment>, 4, 976},
    {"Image_Header", Unlisted_Texts<Image_Header>, 2, 3328},  // `DICOM_type`, not copied, and `input`, merged apart
};

TEST(Owned_Fields, Every_Text_And_Array_Of_Every_Part_Of_A_Record_Is_Listed) {
    const std::string probe;
    uintptr_t first_word = 0;
    std::memcpy(&first_word, static_cast<const void*>(&probe), sizeof first_word);
    if (first_word != reinterpret_cast<uintptr_t>(&probe) + 2 * sizeof(void*))
        GTEST_SKIP() << "texts of another layout";

    for (const Part_Case& part : Parts) {
        EXPECT_EQ(part.unlisted_texts(), part.expected) << "a text of " << part.name << " is not in its Owned_Fields";
    }
    // Arrays cannot be told from other fields of a fresh record, so a new field of any kind is noticed by its size.
    const size_t sizes[] = {sizeof(Coded_Entry),       sizeof(Image_US_Info),       sizeof(Image_CR_Info),
                            sizeof(Image_MR_Info),     sizeof(Image_NM_Info),       sizeof(Image_SC_Info),
                            sizeof(Spectro_Data),      sizeof(Image_Spectro_Info),  sizeof(Image_Group_Study),
                            sizeof(Image_Group_Pixel), sizeof(Image_Group_Patient), sizeof(Image_Group_Equipment),
                            sizeof(Image_Header)};
    for (size_t index = 0; index < std::size(Parts); ++index) {
        EXPECT_EQ(sizes[index], Parts[index].size)
            << Parts[index].name << " has a new field: list it in Owned_Fields if it owns memory, then update its size";
    }
}

}  // namespace
}  // namespace pelm::test
