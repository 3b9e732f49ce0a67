/*
 * Checks which result folder a trip's figures lead to, and the reason text that belongs to each
 * folder. The tests on the figures have an order: text size first, then speed, then the distances,
 * and the first that holds decides. Each case therefore starts from figures that pass them all,
 * apart from the record count, and changes only what it is about.
 */
#include "ks/classification.h"

#include <gtest/gtest.h>

namespace vorn::ks {
namespace {

// Only the text size depends on the record count; speedSum stays at 43200 even for no records, so
// cases without speed must clear it themselves. Both distances rise by 12 km.
TripFigures moving(std::size_t records) {
  TripFigures f;
  f.ksTextSize = kHeaderSize + records * kRecordSize;
  f.speedSum = 43200;
  f.firstDailyKm = 12;
  f.lastDailyKm = 24;
  f.firstTotalKm = 120035;
  f.lastTotalKm = 120047;
  return f;
}

TEST(KsClassification, FirstTestThatHoldsDecides) {
  struct Case {
    const char* what;
    TripFigures figures;
    ResultFolder folder;
  };
  // Takes the figures by value, so a change made for one case cannot reach another.
  auto with = [](TripFigures f, auto change) {
    change(f);
    return f;
  };
  // The size limit is that of 600 records: 79 header bytes + 600 * 68 = 40879, and 40878 is
  // already too short. For distances the last minus the first counts: 0 is zero, -1 still passes
  // as normal, -2 is negative. In the 64-bit case 4294967295 - (-1) is 2^32, which cut to 32 bits
  // would be 0.
  const Case cases[] = {
      {"599 records, 40811 bytes", moving(599), ResultFolder::ShorterThanTenMinutes},
      {"600 records, 40879 bytes", moving(600), ResultFolder::Normal},
      {"one byte short", with(moving(600), [](auto& f) { f.ksTextSize = 40878; }), ResultFolder::ShorterThanTenMinutes},
      {"no records", with(moving(0), [](auto& f) { f.speedSum = 0; }), ResultFolder::ShorterThanTenMinutes},
      {"short and still", with(moving(10), [](auto& f) { f.speedSum = 0; }), ResultFolder::ShorterThanTenMinutes},
      {"no speed", with(moving(600), [](auto& f) { f.speedSum = 0; }), ResultFolder::NoSpeed},
      {"daily unchanged", with(moving(600), [](auto& f) { f.lastDailyKm = 12; }), ResultFolder::DailyDistanceZero},
      {"daily -1", with(moving(600), [](auto& f) { f.lastDailyKm = 11; }), ResultFolder::Normal},
      {"daily -2", with(moving(600), [](auto& f) { f.lastDailyKm = 10; }), ResultFolder::DailyDistanceNegative},
      {"total unchanged", with(moving(600), [](auto& f) { f.lastTotalKm = 120035; }), ResultFolder::TotalDistanceZero},
      {"total -1", with(moving(600), [](auto& f) { f.lastTotalKm = 120034; }), ResultFolder::Normal},
      {"total -2", with(moving(600), [](auto& f) { f.lastTotalKm = 120033; }), ResultFolder::TotalDistanceNegative},
      {"daily zero before total zero", with(moving(600), [](auto& f) { f.lastDailyKm = 12; f.lastTotalKm = 120035; }),
       ResultFolder::DailyDistanceZero},
      // Distances beyond 32 bits compare as 64-bit numbers: 2^32 km apart is not "unchanged".
      {"64-bit totals", with(moving(600), [](auto& f) { f.firstTotalKm = -1; f.lastTotalKm = 4294967295; }),
       ResultFolder::Normal},
      {"negative totals rising", with(moving(600), [](auto& f) { f.firstTotalKm = -5; f.lastTotalKm = -1; }),
       ResultFolder::Normal},
  };
  for (const Case& c : cases) EXPECT_EQ(classify(c.figures), c.folder) << c.what;
}

// The comparison is exact, including the leading blank of the two texts that have one. Daily and
// total distance share their texts, so a reason alone does not tell which of the two folders was
// chosen.
TEST(KsClassification, ReasonTexts) {
  EXPECT_EQ(reasonText(ResultFolder::Normal), "");
  EXPECT_EQ(reasonText(ResultFolder::ShorterThanTenMinutes), " 10분 미만");
  EXPECT_EQ(reasonText(ResultFolder::NoSpeed), " 속도없음");
  EXPECT_EQ(reasonText(ResultFolder::DailyDistanceZero), "운행거리 0");
  EXPECT_EQ(reasonText(ResultFolder::TotalDistanceZero), "운행거리 0");
  EXPECT_EQ(reasonText(ResultFolder::DailyDistanceNegative), "운행거리 음수");
  EXPECT_EQ(reasonText(ResultFolder::TotalDistanceNegative), "운행거리 음수");
}

}  // namespace
}  // namespace vorn::ks
