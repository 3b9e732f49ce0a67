#include "ks/odo_divisor.h"

#include <bit>
#include <cmath>
#include <limits>

namespace vorn::ks {

namespace {

constexpr std::uint16_t kDefaultDistPercent = 1000;

// An extended value: significand with its top bit set (or 0), times 2^exponent.
struct Extended {
  std::uint64_t significand = 0;
  int exponent = 0;
};

// The extended constant nearest one tenth: 0xCCCCCCCCCCCCCCCD x 2^-67,
// about 1.4E-21 above 0.1.
constexpr Extended kTenth{0xCCCCCCCCCCCCCCCDull, -67};

using u128 = unsigned __int128;

int bitLength(u128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  if (high != 0) return 64 + std::bit_width(high);
  return std::bit_width(static_cast<std::uint64_t>(v));
}

// Rounds a value of up to 128 bits, times 2^exponent, to a 64-bit
// significand, ties to even. `sticky` says whether nonzero bits were already
// dropped below `value`.
Extended roundToExtended(u128 value, int exponent, bool sticky) {
  if (value == 0) return {};
  const int length = bitLength(value);
  if (length <= 64) {
    // Exact; sticky bits below would only matter for a longer value.
    const int shift = 64 - length;
    return {static_cast<std::uint64_t>(value << shift), exponent - shift};
  }
  const int drop = length - 64;
  const u128 kept = value >> drop;
  const u128 rest = value - (kept << drop);
  const u128 half = u128{1} << (drop - 1);
  auto significand = static_cast<std::uint64_t>(kept);
  const bool roundUp = rest > half || (rest == half && (sticky || (significand & 1)));
  int resultExponent = exponent + drop;
  if (roundUp) {
    ++significand;
    if (significand == 0) {  // carried out of the top bit
      significand = 0x8000000000000000ull;
      ++resultExponent;
    }
  }
  return {significand, resultExponent};
}

Extended multiply(std::uint64_t integer, Extended x) {
  return roundToExtended(u128{integer} * x.significand, x.exponent, false);
}

// integer / x, correctly rounded to nearest (x nonzero).
Extended divide(std::uint64_t integer, Extended x) {
  if (integer == 0) return {};
  // Long division, one quotient bit at a time, until the quotient has 66
  // bits: 64 for the significand and two to round with; the remainder
  // tells whether anything lies below them.
  u128 remainder = integer;
  u128 quotient = 0;
  int fractionBits = 0;
  const u128 divisor = x.significand;
  // Integer part first: a 64-bit integer over a normalised significand
  // gives 0 or 1.
  quotient = remainder / divisor;
  remainder %= divisor;
  while (bitLength(quotient) < 66) {
    remainder <<= 1;
    quotient <<= 1;
    if (remainder >= divisor) {
      remainder -= divisor;
      quotient |= 1;
    }
    ++fractionBits;
  }
  return roundToExtended(quotient, -fractionBits - x.exponent, remainder != 0);
}

// Truncation toward zero, keeping the low 16 bits.
std::uint16_t truncateLow16(Extended x) {
  if (x.significand == 0) return 0;
  if (x.exponent >= 16) return 0;  // a multiple of 2^16
  if (x.exponent >= 0) return static_cast<std::uint16_t>(x.significand << x.exponent);
  if (x.exponent <= -64) return 0;
  return static_cast<std::uint16_t>(x.significand >> -x.exponent);
}

std::uint16_t effectiveDistPercent(std::uint16_t distPercent) {
  return distPercent == 0 ? kDefaultDistPercent : distPercent;
}

}  // namespace

bool nativeExtendedAvailable() { return std::numeric_limits<long double>::digits == 64; }

std::uint16_t odoDivisorEmulated(std::uint16_t kFactor, std::uint16_t distPercent) {
  const Extended product = multiply(effectiveDistPercent(distPercent), kTenth);
  return truncateLow16(divide(std::uint64_t{kFactor} * 100u, product));
}

std::uint16_t odoDivisorNative(std::uint16_t kFactor, std::uint16_t distPercent) {
  if constexpr (std::numeric_limits<long double>::digits == 64) {
    // 0.1L is the extended constant nearest one tenth; each step rounds to
    // the 64-bit significand.
    volatile long double tenth = 0.1L;
    volatile long double product = static_cast<long double>(effectiveDistPercent(distPercent)) * tenth;
    volatile long double quotient = static_cast<long double>(std::uint32_t{kFactor} * 100u) / product;
    const auto whole = static_cast<std::uint64_t>(std::trunc(static_cast<long double>(quotient)));
    return static_cast<std::uint16_t>(whole & 0xFFFFu);
  } else {
    return odoDivisorEmulated(kFactor, distPercent);
  }
}

std::uint16_t odoDivisor(std::uint16_t kFactor, std::uint16_t distPercent) {
  return nativeExtendedAvailable() ? odoDivisorNative(kFactor, distPercent) : odoDivisorEmulated(kFactor, distPercent);
}

std::optional<std::uint32_t> tripEndOdometer(const Trip& trip) {
  const std::uint16_t divisor = odoDivisor(trip.K_Factor(), trip.Dist_Percent());
  if (divisor == 0) return std::nullopt;
  const std::uint32_t km = trip.trailerU32<trl::ODO_Pulse_Cnt>() / divisor;
  return km + static_cast<std::uint32_t>(trip.ODO_Offeset());
}

}  // namespace vorn::ks
