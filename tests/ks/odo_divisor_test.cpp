#include "ks/odo_divisor.h"

#include <gtest/gtest.h>

#include <random>

#include "dtg/byte_reader.h"

namespace vorn::ks {
namespace {

struct DivisorCase {
  std::uint16_t kFactor;
  std::uint16_t distPercent;
  std::uint16_t divisor;
};

// Exact quotients that the extended arithmetic puts just below the whole
// number, the 16-bit wrap, and the worked example.
constexpr DivisorCase kDivisorCases[] = {
    {5096, 1000, 5096}, {3, 3, 999},    {5096, 728, 6999}, {5096, 50, 36384}, {5000, 1010, 4950},
    {5000, 1000, 5000}, {5000, 0, 5000},  // 0 counts as 1000
    {0, 1000, 0},                         // K_Factor 0: nothing to divide by
    {8192, 125, 0},                       // 65536: low 16 bits all zero
    {65535, 1, 65535000u & 0xFFFFu},      // the largest quotient
};

TEST(OdoDivisor, TableOnBothPaths) {
  ASSERT_TRUE(nativeExtendedAvailable()) << "this machine is expected to have the x87 long double";
  for (const auto& c : kDivisorCases) {
    const std::uint16_t want = c.divisor;
    EXPECT_EQ(odoDivisorEmulated(c.kFactor, c.distPercent), want) << c.kFactor << "/" << c.distPercent;
    EXPECT_EQ(odoDivisorNative(c.kFactor, c.distPercent), want) << c.kFactor << "/" << c.distPercent;
    EXPECT_EQ(odoDivisor(c.kFactor, c.distPercent), want) << c.kFactor << "/" << c.distPercent;
  }
}

TEST(OdoDivisor, EmulationMatchesTheExtendedArithmetic) {
  // Every Dist_Percent against a spread of K_Factors, and a random sample of
  // the whole input space: the emulation must agree bit for bit.
  for (std::uint32_t d = 0; d <= 65535; ++d)
    for (const std::uint16_t k : {1, 3, 4950, 5000, 5096, 65535})
      ASSERT_EQ(odoDivisorEmulated(k, static_cast<std::uint16_t>(d)), odoDivisorNative(k, static_cast<std::uint16_t>(d)))
          << k << "/" << d;
  std::mt19937 rng(20140325);
  std::uniform_int_distribution<int> any(0, 65535);
  for (int i = 0; i < 300000; ++i) {
    const auto k = static_cast<std::uint16_t>(any(rng));
    const auto d = static_cast<std::uint16_t>(any(rng));
    ASSERT_EQ(odoDivisorEmulated(k, d), odoDivisorNative(k, d)) << k << "/" << d;
  }
}

TEST(OdoDivisor, DoublePrecisionWouldDiffer) {
  // Why the extended steps matter: K_Factor 5096 with Dist_Percent 13 is
  // 392000 in double precision but 391999 in extended precision.
  volatile double product = 13 * 0.1;
  EXPECT_EQ(static_cast<int>(509600 / product), 392000);
  EXPECT_EQ(odoDivisorEmulated(5096, 13), 391999u & 0xFFFFu);
  EXPECT_EQ(odoDivisorNative(5096, 13), 391999u & 0xFFFFu);
}

Trip tripWith(std::uint16_t kFactor, std::uint16_t distPercent, std::uint32_t endPulses, std::int32_t offset) {
  Trip t;
  le::put_u16(t.header, hdr::K_Factor, kFactor);
  le::put_u16(t.header, hdr::Dist_Percent, distPercent);
  le::put_i32(t.header, hdr::ODO_Offeset, offset);
  le::put_u32(t.trailer, trl::ODO_Pulse_Cnt, endPulses);
  return t;
}

TEST(TripEndOdometer, WorkedExampleWrapAroundAndNoDivisor) {
  EXPECT_EQ(tripEndOdometer(tripWith(5000, 1000, 600062500, 35)), 120047u);
  EXPECT_EQ(tripEndOdometer(tripWith(5000, 1010, 600062500, 35)), 121259u);
  EXPECT_EQ(tripEndOdometer(tripWith(5000, 1000, 0, -1)), 4294967295u);
  EXPECT_EQ(tripEndOdometer(tripWith(0, 1000, 600062500, 35)), std::nullopt);
  EXPECT_EQ(tripEndOdometer(tripWith(8192, 125, 600062500, 35)), std::nullopt);
}

}  // namespace
}  // namespace vorn::ks
