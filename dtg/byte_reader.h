#pragma once
// Little-endian field access over raw record bytes.
//
// Every multi-byte field of a DTG record is little-endian and many start at
// odd offsets, so fields are assembled byte by byte and never read through a
// cast pointer or a packed struct.
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vorn::le {

using Bytes = std::span<const std::uint8_t>;
using MutableBytes = std::span<std::uint8_t>;

inline std::uint8_t u8(Bytes b, std::size_t off) {
  assert(off < b.size());
  return b[off];
}

inline std::uint16_t u16(Bytes b, std::size_t off) {
  assert(off + 2 <= b.size());
  return static_cast<std::uint16_t>(b[off] | (b[off + 1] << 8));
}

inline std::uint32_t u32(Bytes b, std::size_t off) {
  assert(off + 4 <= b.size());
  return static_cast<std::uint32_t>(b[off]) | (static_cast<std::uint32_t>(b[off + 1]) << 8) |
         (static_cast<std::uint32_t>(b[off + 2]) << 16) | (static_cast<std::uint32_t>(b[off + 3]) << 24);
}

inline std::uint64_t u64(Bytes b, std::size_t off) {
  return static_cast<std::uint64_t>(u32(b, off)) | (static_cast<std::uint64_t>(u32(b, off + 4)) << 32);
}

inline std::int16_t i16(Bytes b, std::size_t off) { return std::bit_cast<std::int16_t>(u16(b, off)); }
inline std::int32_t i32(Bytes b, std::size_t off) { return std::bit_cast<std::int32_t>(u32(b, off)); }
inline float f32(Bytes b, std::size_t off) { return std::bit_cast<float>(u32(b, off)); }
inline double f64(Bytes b, std::size_t off) { return std::bit_cast<double>(u64(b, off)); }

// The same reads with the offset fixed at compile time, over a record of
// fixed size: a field that does not lie wholly inside its record does not
// compile. These serve every named field of the records; the forms above
// are for scanning at offsets found at run time.
template <std::size_t Offset, std::size_t Size, std::size_t RecordSize>
inline constexpr bool kFieldFits = RecordSize != std::dynamic_extent && Offset + Size <= RecordSize;

template <std::size_t Offset, std::size_t N>
  requires kFieldFits<Offset, 1, N>
inline std::uint8_t u8(std::span<const std::uint8_t, N> b) {
  return b[Offset];
}

template <std::size_t Offset, std::size_t N>
  requires kFieldFits<Offset, 2, N>
inline std::uint16_t u16(std::span<const std::uint8_t, N> b) {
  return static_cast<std::uint16_t>(b[Offset] | (b[Offset + 1] << 8));
}

template <std::size_t Offset, std::size_t N>
  requires kFieldFits<Offset, 4, N>
inline std::uint32_t u32(std::span<const std::uint8_t, N> b) {
  return static_cast<std::uint32_t>(b[Offset]) | (static_cast<std::uint32_t>(b[Offset + 1]) << 8) |
         (static_cast<std::uint32_t>(b[Offset + 2]) << 16) | (static_cast<std::uint32_t>(b[Offset + 3]) << 24);
}

template <std::size_t Offset, std::size_t N>
  requires kFieldFits<Offset, 8, N>
inline std::uint64_t u64(std::span<const std::uint8_t, N> b) {
  return static_cast<std::uint64_t>(u32<Offset>(b)) | (static_cast<std::uint64_t>(u32<Offset + 4>(b)) << 32);
}

template <std::size_t Offset, std::size_t N>
  requires kFieldFits<Offset, 2, N>
inline std::int16_t i16(std::span<const std::uint8_t, N> b) { return std::bit_cast<std::int16_t>(u16<Offset>(b)); }
template <std::size_t Offset, std::size_t N>
  requires kFieldFits<Offset, 4, N>
inline std::int32_t i32(std::span<const std::uint8_t, N> b) { return std::bit_cast<std::int32_t>(u32<Offset>(b)); }
template <std::size_t Offset, std::size_t N>
  requires kFieldFits<Offset, 4, N>
inline float f32(std::span<const std::uint8_t, N> b) { return std::bit_cast<float>(u32<Offset>(b)); }
template <std::size_t Offset, std::size_t N>
  requires kFieldFits<Offset, 8, N>
inline double f64(std::span<const std::uint8_t, N> b) { return std::bit_cast<double>(u64<Offset>(b)); }

// The same over a record held as an array.
template <std::size_t Offset, std::size_t N>
  requires kFieldFits<Offset, 1, N>
inline std::uint8_t u8(const std::array<std::uint8_t, N>& b) { return u8<Offset>(std::span<const std::uint8_t, N>(b)); }
template <std::size_t Offset, std::size_t N>
  requires kFieldFits<Offset, 2, N>
inline std::uint16_t u16(const std::array<std::uint8_t, N>& b) { return u16<Offset>(std::span<const std::uint8_t, N>(b)); }
template <std::size_t Offset, std::size_t N>
  requires kFieldFits<Offset, 4, N>
inline std::uint32_t u32(const std::array<std::uint8_t, N>& b) { return u32<Offset>(std::span<const std::uint8_t, N>(b)); }
template <std::size_t Offset, std::size_t N>
  requires kFieldFits<Offset, 8, N>
inline std::uint64_t u64(const std::array<std::uint8_t, N>& b) { return u64<Offset>(std::span<const std::uint8_t, N>(b)); }
template <std::size_t Offset, std::size_t N>
  requires kFieldFits<Offset, 2, N>
inline std::int16_t i16(const std::array<std::uint8_t, N>& b) { return i16<Offset>(std::span<const std::uint8_t, N>(b)); }
template <std::size_t Offset, std::size_t N>
  requires kFieldFits<Offset, 4, N>
inline std::int32_t i32(const std::array<std::uint8_t, N>& b) { return i32<Offset>(std::span<const std::uint8_t, N>(b)); }
template <std::size_t Offset, std::size_t N>
  requires kFieldFits<Offset, 4, N>
inline float f32(const std::array<std::uint8_t, N>& b) { return f32<Offset>(std::span<const std::uint8_t, N>(b)); }
template <std::size_t Offset, std::size_t N>
  requires kFieldFits<Offset, 8, N>
inline double f64(const std::array<std::uint8_t, N>& b) { return f64<Offset>(std::span<const std::uint8_t, N>(b)); }

// The bytes of a field of fixed size at a fixed offset.
template <std::size_t Offset, std::size_t Size, std::size_t N>
  requires kFieldFits<Offset, Size, N>
inline std::span<const std::uint8_t, Size> field(const std::array<std::uint8_t, N>& b) {
  return std::span<const std::uint8_t, N>(b).template subspan<Offset, Size>();
}
template <std::size_t Offset, std::size_t Size, std::size_t N>
  requires kFieldFits<Offset, Size, N>
inline std::span<std::uint8_t, Size> field(std::array<std::uint8_t, N>& b) {
  return std::span<std::uint8_t, N>(b).template subspan<Offset, Size>();
}

inline void put_u16(MutableBytes b, std::size_t off, std::uint16_t v) {
  assert(off + 2 <= b.size());
  b[off] = static_cast<std::uint8_t>(v);
  b[off + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void put_u32(MutableBytes b, std::size_t off, std::uint32_t v) {
  assert(off + 4 <= b.size());
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void put_u64(MutableBytes b, std::size_t off, std::uint64_t v) {
  put_u32(b, off, static_cast<std::uint32_t>(v));
  put_u32(b, off + 4, static_cast<std::uint32_t>(v >> 32));
}

inline void put_i16(MutableBytes b, std::size_t off, std::int16_t v) { put_u16(b, off, std::bit_cast<std::uint16_t>(v)); }
inline void put_i32(MutableBytes b, std::size_t off, std::int32_t v) { put_u32(b, off, std::bit_cast<std::uint32_t>(v)); }
inline void put_f32(MutableBytes b, std::size_t off, float v) { put_u32(b, off, std::bit_cast<std::uint32_t>(v)); }
inline void put_f64(MutableBytes b, std::size_t off, double v) { put_u64(b, off, std::bit_cast<std::uint64_t>(v)); }

}  // namespace vorn::le
