#pragma once
// The corrected pulses per km by which the trip's odometer pulses at its end
// are turned into km: K_Factor x 100 / (Dist_Percent x 0.1), both steps in
// x87 extended precision (64-bit significand, round to nearest) with the
// extended constant nearest one tenth, truncated toward zero, low 16 bits
// kept.
//
// The extended arithmetic is what makes exact quotients fall just below the
// whole number (K_Factor 3, Dist_Percent 3 gives 999), so the result must
// not depend on the platform's long double: where long double has a 64-bit
// significand it is used, everywhere else an exact emulation is.
#include <cstdint>
#include <optional>

#include "dtg/records.h"

namespace vorn::ks {

// True where long double is the x87 extended format.
bool nativeExtendedAvailable();

// The divisor as computed by the native long double; only meaningful where
// nativeExtendedAvailable(), otherwise it returns the emulated value.
std::uint16_t odoDivisorNative(std::uint16_t kFactor, std::uint16_t distPercent);

// The divisor as computed by the integer emulation of the extended steps.
std::uint16_t odoDivisorEmulated(std::uint16_t kFactor, std::uint16_t distPercent);

// The divisor by whichever path is exact on this platform. A Dist_Percent of
// 0 counts as 1000. 0 means there is nothing to divide by.
std::uint16_t odoDivisor(std::uint16_t kFactor, std::uint16_t distPercent);

// Odometer at trip end in km: trailer ODO_Pulse_Cnt / divisor + header
// ODO_Offeset, added in 32 bits with wrap-around; nothing when the divisor
// is 0.
std::optional<std::uint32_t> tripEndOdometer(const Trip& trip);

}  // namespace vorn::ks
