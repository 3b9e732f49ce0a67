#include "dtg/byte_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>

namespace vorn {
namespace {

// Fields of DTG records start at odd offsets; every width is read there from
// bytes in little-endian order, and each writer gives back what it was given.
TEST(ByteReader, ReadsLittleEndianFieldsAtOddOffsets) {
  const std::array<std::uint8_t, 12> b = {0xAA, 0x34, 0x12, 0x78, 0x56, 0xFE, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0xBB};
  EXPECT_EQ(le::u8(b, 0), 0xAA);
  EXPECT_EQ(le::u16(b, 1), 0x1234);
  EXPECT_EQ(le::u32(b, 1), 0x56781234u);
  EXPECT_EQ(le::i16(b, 5), -2);
  EXPECT_EQ(le::i32(b, 5), 0x0000FFFE);
  EXPECT_EQ(le::f32(b, 7), 1.0f);  // 00 00 80 3F
  EXPECT_EQ(le::u64(b, 1), 0x0000FFFE56781234ull);
}

TEST(ByteReader, WritersAndReadersRoundTripAtOddOffsets) {
  std::array<std::uint8_t, 24> b{};
  le::put_u16(b, 1, 0xBEEF);
  le::put_i16(b, 3, -23);
  le::put_u32(b, 5, 600002500u);
  le::put_i32(b, 9, -35);
  le::put_f64(b, 13, 120035.52);
  EXPECT_EQ(le::u16(b, 1), 0xBEEF);
  EXPECT_EQ(le::i16(b, 3), -23);
  EXPECT_EQ(le::u32(b, 5), 600002500u);
  EXPECT_EQ(le::i32(b, 9), -35);
  EXPECT_EQ(le::f64(b, 13), 120035.52);
  EXPECT_EQ(b[1], 0xEF);  // low byte first
  EXPECT_EQ(b[2], 0xBE);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[21], 0);
}

// Whether a field of `Size` bytes at `Offset` can be read from a `Record`.
template <typename Record, std::size_t Offset, std::size_t Size>
constexpr bool canRead = requires(const Record& r) {
  requires Size != 1 || requires { le::u8<Offset>(r); };
  requires Size != 2 || requires { le::u16<Offset>(r); };
  requires Size != 4 || requires { le::u32<Offset>(r); };
  requires Size != 8 || requires { le::f64<Offset>(r); };
  requires Size != 3 || requires { le::field<Offset, Size>(r); };
};

// The forms with the offset fixed at compile time read the same bytes, and
// a field reaching past its record's end is no call at all.
TEST(ByteReader, FixedOffsetsReadTheSameAndStayInsideTheRecord) {
  const std::array<std::uint8_t, 12> b = {0xAA, 0x34, 0x12, 0x78, 0x56, 0xFE, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0xBB};
  EXPECT_EQ(le::u8<11>(b), 0xBB);
  EXPECT_EQ(le::u16<1>(b), 0x1234);
  EXPECT_EQ(le::u32<1>(b), 0x56781234u);
  EXPECT_EQ(le::i16<5>(b), -2);
  EXPECT_EQ(le::i32<5>(b), 0x0000FFFE);
  EXPECT_EQ(le::f32<7>(b), 1.0f);
  EXPECT_EQ(le::u64<1>(b), 0x0000FFFE56781234ull);
  EXPECT_EQ(le::u16<10>(std::span<const std::uint8_t, 12>(b)), 0xBB3F);
  EXPECT_EQ((le::field<9, 3>(b)[2]), 0xBB);

  using Record = std::array<std::uint8_t, 12>;
  static_assert(canRead<Record, 10, 2> && !canRead<Record, 11, 2>);
  static_assert(canRead<Record, 11, 1> && !canRead<Record, 12, 1>);
  static_assert(canRead<Record, 8, 4> && !canRead<Record, 9, 4>);
  static_assert(canRead<Record, 4, 8> && !canRead<Record, 5, 8>);
  static_assert(canRead<Record, 9, 3> && !canRead<Record, 9, 4>);
  // A span of unknown size gives no fixed-offset read.
  static_assert(!canRead<std::span<const std::uint8_t>, 0, 1>);
}

}  // namespace
}  // namespace vorn
