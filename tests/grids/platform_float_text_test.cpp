/*
 * Pins down the text form of floating-point numbers: at most 15 significant digits, fixed notation
 * in a middle range and scientific notation outside it. Tables of value and expected text cover
 * both forms and their bounds, and single checks cover the separator, NaN and the infinities.
 */
#include "grids/platform_float_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorn::grids {
namespace {

struct FloatCase {
  double value;
  const char* text;
};

// The 15 digits count from the first nonzero one: 12.3f has 2 before the point and 13 after, while
// 0.1f has all 15 after it. Negative zero loses its sign.
TEST(PlatformFloatText, FifteenSignificantDigitsWithoutTrailingZeros) {
  const FloatCase cases[] = {
      {static_cast<double>(12.3f), "12.3000001907349"},  // float32 widened: the stored binary value
      {static_cast<double>(0.1f), "0.100000001490116"},
      {static_cast<double>(1.5f), "1.5"},
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {100.0, "100"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},  // rounded, not cut
      {123456.789, "123456.789"},
      {999999999999999.0, "999999999999999"},  // 15 integer digits: still fixed
      {0.0001, "0.0001"},                      // smallest fixed magnitude
      {-0.00012345, "-0.00012345"},
  };
  for (const auto& c : cases) EXPECT_EQ(platformFloatText(c.value), c.text) << c.text;
}

// The form is chosen after rounding: 999999999999999.9 needs 16 digits, becomes 1000000000000000
// at 15 and so prints as 1E15. Exponents carry no plus sign and no padding zeros.
TEST(PlatformFloatText, ScientificForVerySmallOrLargeMagnitudes) {
  const FloatCase cases[] = {
      {1e15, "1E15"},
      {1e20, "1E20"},
      {123456789012345678.0, "1.23456789012346E17"},
      {999999999999999.9, "1E15"},  // rounds up into the next decade
      {0.00001, "1E-5"},
      {1.5e-7, "1.5E-7"},
      {-2.5e-300, "-2.5E-300"},
      {static_cast<double>(std::numeric_limits<float>::max()), "3.40282346638529E38"},
  };
  for (const auto& c : cases) EXPECT_EQ(platformFloatText(c.value), c.text) << c.text;
}

TEST(PlatformFloatText, DecimalSeparatorAndSpecialValues) {
  // The separator replaces the point in both notations; the digits stay the same.
  EXPECT_EQ(platformFloatText(12.3f, ','), "12,3000001907349");
  EXPECT_EQ(platformFloatText(1.5e-7, ','), "1,5E-7");
  EXPECT_EQ(platformFloatText(std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(platformFloatText(std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(platformFloatText(-std::numeric_limits<double>::infinity()), "-INF");
}

}  // namespace
}  // namespace vorn::grids
