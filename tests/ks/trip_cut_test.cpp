#include "ks/trip_cut.h"

#include <gtest/gtest.h>

namespace vorn::ks {
namespace {

DateTime at(int day, int hour, int minute, int second, int centis = 0) {
  return makeDateTime(2014, 3, day, hour, minute, second, centis);
}

TEST(TripCut, ContinuityFirstThenTheDate) {
  const struct {
    const char* what;
    DateTime previous, current;
    TripCut cut;
  } cases[] = {
      {"one second on", at(25, 9, 30, 0), at(25, 9, 30, 1), TripCut::None},
      {"one second back", at(25, 9, 30, 1), at(25, 9, 30, 0), TripCut::None},
      {"1.99 s truncates to 1", at(25, 9, 30, 0, 0), at(25, 9, 30, 1, 99), TripCut::None},
      {"0.9 s truncates to 0", at(25, 9, 30, 0, 50), at(25, 9, 30, 1, 40), TripCut::TimeNotContinuous},
      {"the same second", at(25, 9, 30, 0), at(25, 9, 30, 0), TripCut::TimeNotContinuous},
      {"a gap of two seconds", at(25, 9, 30, 0), at(25, 9, 30, 2), TripCut::TimeNotContinuous},
      {"two seconds back", at(25, 9, 30, 2), at(25, 9, 30, 0), TripCut::TimeNotContinuous},
      {"over midnight", at(25, 23, 59, 59), at(26, 0, 0, 0), TripCut::DateChanged},
      {"back over midnight", at(26, 0, 0, 0), at(25, 23, 59, 59), TripCut::DateChanged},
      {"a gap over midnight is a gap", at(25, 23, 59, 58), at(26, 0, 0, 0), TripCut::TimeNotContinuous},
      {"the last second of a day", at(25, 23, 59, 58, 99), at(25, 23, 59, 59, 99), TripCut::None},
      {"before the zero date", DateTime{-kCentisPerDay - 100}, DateTime{-kCentisPerDay}, TripCut::DateChanged},
  };
  for (const auto& c : cases) EXPECT_EQ(tripCutBefore(c.previous, c.current), c.cut) << c.what;
}

}  // namespace
}  // namespace vorn::ks
