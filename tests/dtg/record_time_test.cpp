#include "dtg/record_time.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

RecordTime rt(std::uint8_t y, std::uint8_t mo, std::uint8_t d, std::uint8_t h, std::uint8_t mi, std::uint8_t s,
              std::uint8_t c) {
  return RecordTime{{y, mo, d, h, mi, s, c}};
}

TEST(RecordTimeText, PrintsEachByteWithTwoDigitsAtLeast) {
  EXPECT_EQ(recordTimeText(rt(14, 3, 25, 9, 30, 0, 0)), "14-03-25 09:30:00.00");
  EXPECT_EQ(recordTimeText(rt(0, 0, 0, 0, 0, 0, 0)), "00-00-00 00:00:00.00");
  EXPECT_EQ(recordTimeText(rt(255, 12, 31, 23, 59, 59, 199)), "255-12-31 23:59:59.199");
}

struct YearCase {
  int currentYear;
  std::uint8_t yy;
  int expectedYear;
};

class TwoDigitYearWindow : public ::testing::TestWithParam<YearCase> {};

TEST_P(TwoDigitYearWindow, PlacesYearInTheHundredYearsFromFiftyBefore) {
  const auto& c = GetParam();
  const auto t = parseRecordTime(rt(c.yy, 6, 15, 12, 0, 0, 0), c.currentYear);
  ASSERT_TRUE(t);
  EXPECT_EQ(toCivil(*t).year, c.expectedYear);
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoDigitYearWindow,
                         ::testing::Values(YearCase{2025, 75, 1975}, YearCase{2025, 99, 1999}, YearCase{2025, 0, 2000},
                                           YearCase{2025, 74, 2074}, YearCase{2026, 76, 1976},
                                           YearCase{2026, 75, 2075}, YearCase{2050, 0, 2000},
                                           YearCase{2049, 99, 1999}, YearCase{2051, 0, 2100}));

TEST(ParseRecordTime, RefusesInvalidCalendarDatesAndTimes) {
  const struct {
    RecordTime t;
    bool valid;
  } cases[] = {
      {rt(14, 3, 25, 9, 30, 0, 0), true},   {rt(14, 0, 1, 0, 0, 0, 0), false},  {rt(14, 13, 1, 0, 0, 0, 0), false},
      {rt(14, 2, 29, 0, 0, 0, 0), false},   {rt(16, 2, 29, 0, 0, 0, 0), true},  {rt(0, 2, 29, 0, 0, 0, 0), true},
      {rt(14, 4, 31, 0, 0, 0, 0), false},   {rt(14, 1, 0, 0, 0, 0, 0), false},  {rt(14, 1, 1, 24, 0, 0, 0), false},
      {rt(14, 1, 1, 23, 60, 0, 0), false},  {rt(14, 1, 1, 23, 59, 60, 0), false}, {rt(14, 1, 1, 23, 59, 59, 99), true},
      {rt(0, 0, 0, 0, 0, 0, 0), false},     {rt(14, 1, 1, 23, 59, 59, 100), false}, {rt(14, 1, 1, 9, 5, 0, 255), false},
  };
  for (const auto& c : cases) EXPECT_EQ(parseRecordTime(c.t, 2026).has_value(), c.valid) << recordTimeText(c.t);
}

TEST(ParseRecordTime, KeepsHundredthsSoWholeSecondDifferencesTruncate) {
  const auto a = parseRecordTime(rt(14, 3, 25, 9, 30, 0, 50), 2026);
  const auto b = parseRecordTime(rt(14, 3, 25, 9, 30, 1, 40), 2026);
  const auto c = parseRecordTime(rt(14, 3, 25, 9, 30, 1, 50), 2026);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(wholeSecondsBetween(*a, *b), 0);
  EXPECT_EQ(wholeSecondsBetween(*a, *c), 1);
  EXPECT_EQ(wholeSecondsBetween(*c, *a), 1);
}

TEST(DateTime, ZeroIsTheEpochAndDatesCompareByDay) {
  EXPECT_EQ(toCivil(DateTime{}), (CivilTime{1899, 12, 30, 0, 0, 0, 0}));
  const auto midnight = *parseRecordTime(rt(14, 3, 26, 0, 0, 0, 0), 2026);
  const DateTime before{midnight.centis - kCentisPerSecond};
  EXPECT_FALSE(sameDate(before, midnight));
  EXPECT_EQ(toCivil(before), (CivilTime{2014, 3, 25, 23, 59, 59, 0}));
  EXPECT_EQ(formatYymmddhhnnss(before), "140325235959");
  EXPECT_EQ(formatYyyymmdd(midnight), "20140326");
}

}  // namespace
}  // namespace vorn
