#include "foundation/bytes.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>

#include "foundation/allocate.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(Bytes, Reads_Every_Byte_Order) {
    const struct {
        Byte_Order order;
        uint16_t u16;
        uint32_t u32;
        int64_t i64;
    } cases[] = {
        {Byte_Order::Little, 0x0201, 0x04030201, 0x0807060504030201},
        {Byte_Order::Big, 0x0102, 0x01020304, 0x0102030405060708},
        {Byte_Order::Swapped_Bytes, 0x0102, 0x03040102, 0x0708050603040102},
        {Byte_Order::Reversed_Words, 0x0201, 0x02010403, 0x0201040306050807},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> stored = {1, 2, 3, 4, 5, 6, 7, 8};
        const Bytes bytes(stored, c.order);
        EXPECT_EQ(bytes.u16(0), c.u16);
        EXPECT_EQ(bytes.u32(0), c.u32);
        EXPECT_EQ(bytes.i64(0), c.i64);
        Reorder_Fields(stored, 4, c.order);
        EXPECT_EQ(Bytes(stored).u32(0), c.u32);
    }
    EXPECT_THAT(Util_Write_Int32(Byte_Order::Big, 0x01020304), ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(Util_Write_Int32(Byte_Order::Swapped_Bytes, 0x01020304), ElementsAre(4, 3, 2, 1));
}

TEST(Bytes, Converts_Ibm_And_Vax_Floats) {
    EXPECT_EQ(Bytes({0xC2, 0x64, 0, 0}, Byte_Order::Big).f32_ibm(0), -100.0F);
    EXPECT_EQ(Bytes({0x80, 0x40, 0, 0}).f32_vax(0), 1.0F);
    EXPECT_EQ(Bytes({0x49, 0xC1, 0xDB, 0x0F}).f32_vax(0), -3.14159274F);
    EXPECT_EQ(Bytes({0x80, 0x00, 0, 0}).f32_vax(0), std::ldexp(1.0F, -128));
    EXPECT_EQ(std::bit_cast<uint32_t>(Bytes({0x01, 0x80, 0x02, 0}).f32_vax(0)), 0x80010002);
}

TEST(Bytes, Read_Outside_Yields_Zero_And_Trips_Only_The_Innermost_Watch) {
    const Bytes bytes({'a', 'b', ' ', 0, 'c'});
    const Overrun_Watch outer;
    EXPECT_EQ(bytes.text(0, 5), "ab ");
    EXPECT_EQ(bytes.trimmed(0, 5), "ab");
    EXPECT_FALSE(bytes.matches(4, "cd"));
    EXPECT_TRUE(bytes.from(5).empty());

    for (const int64_t at : {int64_t{-1}, int64_t{4}, INT64_MAX, INT64_MIN}) {
        const Overrun_Watch inner;
        EXPECT_EQ(bytes.u16(at), 0);
        EXPECT_TRUE(inner.Tripped());
        EXPECT_EQ(bytes.text(at, 2), "");
    }
    EXPECT_FALSE(outer.Tripped());
    EXPECT_EQ(bytes.sub(0, 2).u8(2), 0);
    EXPECT_TRUE(outer.Tripped());
}

TEST(Bytes, Cursor_Never_Goes_Back) {
    auto cursor = Bytes({1, 2, 3, 4}, Byte_Order::Big).cursor(1);
    const Overrun_Watch watch;
    EXPECT_EQ(cursor.u16(), 0x0203);
    EXPECT_EQ(cursor.left(), 1);
    EXPECT_FALSE(watch.Tripped());
    cursor.skip(-2);
    EXPECT_TRUE(cursor.at_end() && cursor.overrun() && watch.Tripped());
}

TEST(Buffer, Slices_Share_Until_Written) {
    Buffer whole(8);
    whole.writable<uint16_t>()[2] = 7;
    Buffer part = whole.slice(4, 4);
    EXPECT_EQ(part.samples().data(), whole.samples().data() + 4);

    part.writable<uint16_t>()[1] = 9;
    EXPECT_THAT(std::vector(part.samples().begin(), part.samples().end()), ElementsAre(7, 0, 9, 0));
    EXPECT_EQ(whole.samples<uint16_t>()[3], 0);
    EXPECT_TRUE(whole.slice(6, 4).empty());
}

// Large buffers are advised for large pages before they are cleared: the whole of each must still be zero.
TEST(Buffer, Asked_For_Zeros_Holds_Zeros_At_Every_Size) {
    constexpr size_t Large = size_t{2} << 20;
    for (const size_t size : {size_t{1}, size_t{4095}, size_t{4097}, 2 * Large - 1, 2 * Large + 17, 5 * Large}) {
        const Buffer buffer(size, Buffer::Fill::Zero);
        ASSERT_EQ(buffer.size(), size);
        const std::vector<uint8_t> zeros(size);
        EXPECT_EQ(std::memcmp(buffer.samples().data(), zeros.data(), size), 0) << size;
    }
}

TEST(Allocate, Refuses_Impossible_Sizes_By_Name) {
    const Message_Log log;
    EXPECT_EQ(Allocate<float>(nullptr, "table", {2, 3})->size(), 6U);
    EXPECT_FALSE(Allocate<float>(nullptr, "table", {-2, -3}));
    EXPECT_FALSE(Allocate<float>(nullptr, "table", {1 << 29}));
    EXPECT_FALSE(Allocate_Buffer(nullptr, "ima->data", {1 << 16, 1 << 16, 1 << 16, 1 << 16}));
    EXPECT_EQ(log.Entries().size(), 3U);
    EXPECT_THAT(log.Text(), HasSubstr("of bytes_test.cpp \nmemory error in malloc (var=table, dim=536870912x4)"));
}

TEST(Numbers, Convert_And_Parse_Every_Value) {
    EXPECT_EQ(Saturate<int32_t>(3e9F), INT32_MAX);
    EXPECT_EQ(Saturate<int16_t>(-1e21), INT16_MIN);
    EXPECT_EQ(Saturate<int32_t>(NAN), 0);
    EXPECT_EQ(Saturate<uint8_t>(-5), 0);
    EXPECT_EQ(Narrow<uint16_t>(65535.9), 65535);
    EXPECT_FALSE(Narrow<uint16_t>(65536.0) || Narrow<int32_t>(NAN) || Narrow<uint16_t>(-1));

    std::string_view text = " +12 -1.5e2x";
    EXPECT_EQ(Scan_Int(text), 12);
    EXPECT_EQ(Scan_Real(text), -150);
    EXPECT_FALSE(Scan_Real(text));
    EXPECT_EQ(text, "x");
    EXPECT_EQ(To_Int("99999999999999999999999"), INT32_MAX);
    EXPECT_EQ(To_Double("1e-999"), 0);
    EXPECT_FALSE(Parse_Real("nan") || Parse_Int("--1"));
}

}  // namespace
}  // namespace pelm::test
