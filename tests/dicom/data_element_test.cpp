#include "dicom/data_element.h"

#include <gmock/gmock.h>

#include <random>

#include "foundation/numbers.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using enum NEMA_Transfer_Mode;
using Status = NEMA_Data_Element::Status;

constexpr int64_t Limit = 1000;

/// Bytes in hexadecimal, except that 'x' is followed by two letters to take as they are.
Input Stream(std::string_view text) {
    std::vector<uint8_t> bytes;
    while (!text.empty()) {
        const size_t used = text[0] == ' ' ? 1 : text[0] == 'x' ? 3 : 2;
        if (used == 3) bytes.insert(bytes.end(), text.begin() + 1, text.begin() + 3);
        if (used == 2) bytes.push_back(static_cast<uint8_t>(*Parse_Int(text.substr(0, 2), 16)));
        text.remove_prefix(used);
    }
    return {nullptr, Bytes(std::move(bytes))};
}

TEST(Data_Element, Layouts_And_Repairs) {
    const struct {
        const char* bytes;
        NEMA_Transfer_Mode mode;
        DICOM_Tag tag;
        VR vr;
        int32_t length;
        int64_t position;
        const char* warning = nullptr;
    } cases[] = {
        {"1000 2000 04000000", Implicit_Little, 0x00100020, VR::None, 4, 8},
        {"0010 0020 xLO 0004", Explicit_VR | Big_Endian, 0x00100020, VR::LO, 4, 8},
        {"0010 0020 00040000", Swapped_Bytes, 0x00100020, VR::None, 4, 8},
        {"0800 4011 xSQ 0000 FFFFFFFF", Explicit_VR, 0x00081140, VR::SQ, -1, 12},
        {"0800 1901 xUC 0000 06000000", Explicit_VR, 0x00080119, VR::UC, 6, 12},
        {"E07F 0100 xOV 0000 08000000", Explicit_VR, 0x7FE00001, VR::OV, 8, 12},
        {"1100 0110 x?? 0200", Explicit_VR, 0x00111001, Make_VR('?', '?'), 2, 8},
        {"0200 1000 xUI 1400", Big_Endian, 0x00020010, VR::UI, 20, 8},
        {"0200 1000 14000000", Explicit_VR | Big_Endian, 0x00020010, VR::None, 20, 8},
        {"FEFF 00E0 0A000000", Explicit_VR, Item_Tag, VR::None, 10, 8},
        {"1000 2000 04000000", Explicit_VR, 0x00100020, VR::None, 4, 8},
        {"FEFF DDE0", Explicit_VR, Sequence_Delimiter_Tag, VR::None, 0, 4, "End of File"},
        {"3F3F 003F 0A000000", Explicit_VR, Item_Tag, VR::None, 10, 8, "Fix Philips bug"},
        {"3F3F 0010 0A000000", Implicit_Little, 0x3F3F1000, VR::None, 10, 8},
        {"E07F 1000 xOB 0000 08000000", Implicit_Little, Pixel_Data_Tag, VR::OB, 8, 12, "Pixel data is \"Explicit"},
        {"4000 7502 xSQ 1400 0000", Explicit_VR, Invalid_Tag, VR::OB, 20, 8, "(0040,0275) is skipped"},
        {"0800 7000 0D000000", GE, 0x00080070, VR::None, 10, 8, "from 13 to 10"},
        {"0800 7000 0D000000", LIBIDO, 0x00080070, VR::None, 13, 8, "lenght is odd"},
        {"0800 7000 0F000000", GE, 0x00080070, VR::None, 15, 8, "Oups!"},
        {"0900 1311 xUL 0600 20202020", Explicit_VR, 0x00091113, VR::CS, 4, 8, "from 6 to 4"},
        {"0900 1311 xUL 0600 20202000", Explicit_VR, 0x00091113, VR::UL, 6, 8},
        {"E07F 1000 FFFFFFFF FFD8FFE0 00FF D900 FFD9 0000", Implicit_Little, Pixel_Data_Tag, VR::None, 10, 8,
         "-1 to 10"},
        {"7FE0 0010 FFFFFFFF FFD8FFE0 FFD9", Big_Endian, Pixel_Data_Tag, VR::None, 6, 8, "-1 to 6"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.bytes);
        Message_Log log;
        Input input = Stream(row.bytes);
        const auto header = NEMA_Get_Data_Element(input, row.mode, Limit);
        EXPECT_EQ(header.status, Status::Read);
        EXPECT_EQ(header.tag(), row.tag);
        EXPECT_EQ(header.vr, row.vr);
        EXPECT_EQ(header.length, row.length);
        EXPECT_EQ(input.Position(), row.position);
        EXPECT_TRUE(row.warning ? log.Count(row.warning) == 1 : log.Entries().empty()) << log.Text();
    }
}

TEST(Data_Element, Failures) {
    const struct {
        const char* bytes;
        NEMA_Transfer_Mode mode;
        Status status = Status::Failed;
    } cases[] = {
        {"10", Implicit_Little},
        {"1000 2000 4C", Explicit_VR},
        {"1000 2000 xOB 0000 0400", Explicit_VR},
        {"1000 2000 E8030000", Implicit_Little},  // the limit itself
        {"1000 2000 E8030000", Explicit_VR},
        {"1000 2000 FEFFFFFF", Implicit_Little},
        {"E07F 1000 FFFFFFFF FFD8FFE0 00FF D900", Implicit_Little},  // the end marker at an odd offset
        {"FFFE E000 0000000A", Implicit_Little, Status::Wrong_Byte_Order},
        {"FEFF 00E0 FFFFFFFF", Explicit_VR | Big_Endian, Status::Wrong_Byte_Order},
    };
    for (const auto& row : cases) {
        const Message_Log log;
        Input input = Stream(row.bytes);
        EXPECT_EQ(NEMA_Get_Data_Element(input, row.mode, Limit).status, row.status) << row.bytes;
    }
}

/// What every header read must hold, whatever the bytes: it ends within the input, moves on, and keeps to the limit.
void Expect_Sound(const NEMA_Data_Element& header, int64_t start, const Input& input, int64_t limit) {
    if (header.status != Status::Read) return;
    EXPECT_GT(input.Position(), start);
    EXPECT_LE(input.Position(), input.Size());
    EXPECT_GE(header.length, Undefined_Length);
    if (limit > 0) {
        EXPECT_LT(header.length, limit);
    }
}

TEST(Data_Element, Hostile_Bytes_End_In_Headers_Or_A_Failure) {
    const Scoped silent(Error_Fct_Off, true);
    constexpr NEMA_Transfer_Mode Modes[] = {Implicit_Little, Explicit_VR, Explicit_VR | Big_Endian, Swapped_Bytes, GE};

    // Every cut of a stream that holds each layout: a header cut short fails, except a delimiter's missing length.
    const std::string stream =
        "0800 1140 xSQ 0000 FFFFFFFF FEFF 00E0 FFFFFFFF 0800 0001 xUV 0000 08000000 0102030405060708 "
        "0900 1311 xUL 0600 20202020 2020 FEFF 0DE0 00000000 FEFF DDE0 00000000 "
        "E07F 1000 xOB 0000 FFFFFFFF FFD8FFE0 FFD9";
    Input whole = Stream(stream);
    const Bytes bytes = *whole.Read(whole.Size());
    for (int64_t size = 0; size <= bytes.size(); ++size) {
        Input input(nullptr, bytes.sub(0, size));
        for (int64_t start = 0; input.Position() < size; start = input.Position()) {
            const auto header = NEMA_Get_Data_Element(input, Explicit_VR, size);
            Expect_Sound(header, start, input, size);
            if (header.status != Status::Read) break;
            const bool is_delimiter = header.group == Delimiter_Group && header.element != 0xE000;
            if (header.vr != VR::SQ && header.length > 0 && !is_delimiter && !NEMA_Skip(input, header.length)) break;
        }
    }

    // Noise, read as any reader would: from one header to the next, with no limit and with one.
    std::minstd_rand random(7);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> noise(random() % 40);
        for (auto& byte : noise) byte = static_cast<uint8_t>(random() % 4 == 0 ? 0xFF : random());
        if (noise.size() >= 2 && random() % 2) noise[0] = noise[1] = 0xFE;
        for (const NEMA_Transfer_Mode mode : Modes) {
            for (const int64_t limit : {int64_t{0}, std::ssize(noise)}) {
                Input input(nullptr, Bytes(noise));
                Expect_Sound(NEMA_Get_Data_Element(input, mode, limit), 0, input, limit);
                Input fuji(nullptr, Bytes(noise));
                Expect_Sound(NEMA_Get_Data_Element_Fuji(fuji, mode, limit), 0, fuji, limit);
            }
        }
    }
}

TEST(Data_Element, Fuji_Has_Long_Lengths_And_One_Byte_Order) {
    Input input = Stream("1000 2000 xLO 04000000 FEFF 00E0 02000000");
    const auto first = NEMA_Get_Data_Element_Fuji(input, Big_Endian, Limit);
    EXPECT_TRUE(first && first.tag() == 0x00100020 && first.vr == VR::LO && first.length == 4);
    const auto second = NEMA_Get_Data_Element_Fuji(input, Big_Endian, Limit);
    EXPECT_TRUE(second && second.tag() == Item_Tag && second.length == 2);
}

TEST(Data_Element, Raw_Reads_Follow_The_Mode) {
    Message_Log log;
    Input input = Stream("xBA xDC FFFE 01020304");
    EXPECT_EQ(NEMA_Read_String(input, Swapped_Bytes, 4), "ABCD");
    EXPECT_EQ(NEMA_Read_String(input, Swapped_Bytes, 0), "");
    EXPECT_EQ(NEMA_Read_Short_To_Int(input, Big_Endian), -2);
    EXPECT_TRUE(NEMA_Skip(input, Undefined_Length));
    EXPECT_FALSE(NEMA_Skip(input, 5));
    EXPECT_EQ(NEMA_Read_Long(input, Big_Endian | GE), 0x01020304);
    EXPECT_FALSE(NEMA_Read_Buffer(input, Implicit_Little, 1));
    EXPECT_EQ(log.Count("End of File"), 2);
}

}  // namespace
}  // namespace pelm::test
