// The fleet's answers over a period: missing recordings between trips
// (above and below the allowance, the total distance wrapping at its
// width, a replaced recorder), the monthly ranking of drivers (minimum
// distance, ties, a driver on two vehicles, the month before), the 3-of-7
// rule for recorders to check, and trips counted in the period of their start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/period_report.h"

namespace vorn::analysis {
namespace {

DateTime at(int y, int m, int d, int h = 8) { return makeDateTime(y, m, d, h, 0, 0, 0); }

PeriodTrip trip(const std::string& plate, const std::string& driver, DateTime start, double km,
                std::int64_t firstTotal = 0, std::int64_t lastTotal = 0, long long speeding = 0) {
  PeriodTrip t;
  t.ksFileName = plate + "-" + std::to_string(start.centis);
  t.resultFolder = "정상";
  t.plate = plate;
  t.driverCode = driver;
  t.start = start;
  t.seconds = 3600;
  t.distanceKm = km;
  t.firstTotalKm = firstTotal;
  t.lastTotalKm = lastTotal;
  t.counts[index(Behaviour::Speeding)] = speeding;
  t.analysed = true;
  return t;
}

TEST(PeriodReport, GapsBeyondTheAllowanceAreMissingRecordingsAndATotalStartingOverIsANewRecorder) {
  const struct {
    const char* what;
    std::int64_t endKm, startKm;
    double tripKm;
    std::optional<GapKind> gap;
    double km;
  } cases[] = {
      {"on from the end", 1000, 1000, 40, {}, 0},
      {"within 2 km + 5 % of 40 km", 1000, 1004, 40, {}, 0},
      {"just beyond it", 1000, 1005, 40, GapKind::Missing, 5},
      {"a long way beyond", 1000, 1250, 40, GapKind::Missing, 250},
      {"back a little (drift)", 1000, 997, 40, {}, 0},
      {"across the field's wrap", 9'999'998, 7, 40, GapKind::Missing, 9},
      {"within the allowance across the wrap", 9'999'999, 1, 40, {}, 0},
      {"starting over", 125'000, 12, 40, GapKind::RecorderReplaced, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PeriodReport r = buildPeriodReport(
        {trip("A", "d", at(2025, 3, 2), 40, c.endKm - 40, c.endKm), trip("A", "d", at(2025, 3, 3), 10, c.startKm, c.startKm + 10)},
        PeriodSettings{});
    if (!c.gap) {
      EXPECT_TRUE(r.gaps.empty());
      continue;
    }
    ASSERT_EQ(r.gaps.size(), 1u);
    EXPECT_EQ(r.gaps[0].kind, *c.gap);
    EXPECT_EQ(r.gaps[0].km, c.km);
    EXPECT_EQ(r.gaps[0].endKm, c.endKm);
    EXPECT_EQ(r.gaps[0].startKm, c.startKm);
  }
}

TEST(PeriodReport, GapsAreOnlyBetweenTripsOfOneVehicleInTimeOrderAndDaysWithoutTripAreListed) {
  const PeriodReport r = buildPeriodReport({trip("B", "d", at(2025, 3, 5), 10, 510, 520),
                                            trip("A", "d", at(2025, 3, 1), 10, 100, 110),
                                            trip("B", "d", at(2025, 3, 2), 10, 500, 510),
                                            trip("A", "d", at(2025, 3, 1, 12), 10, 110, 120)},
                                           PeriodSettings{});
  EXPECT_TRUE(r.gaps.empty());
  ASSERT_EQ(r.daysWithoutTrip.size(), 2u);
  EXPECT_EQ(r.daysWithoutTrip[0].plate, "B");
  EXPECT_EQ(r.daysWithoutTrip[0].day, makeDateTime(2025, 3, 3, 0, 0, 0, 0));
  EXPECT_EQ(r.daysWithoutTrip[1].day, makeDateTime(2025, 3, 4, 0, 0, 0, 0));
}

TEST(PeriodReport, DriversAreRankedPerMonthAboveTheMinimumDistanceWithTheirRankOfTheMonthBefore) {
  std::vector<PeriodTrip> trips = {
      // February: x ahead of y.
      trip("A", "x", at(2025, 2, 10), 200, 0, 0, 10),
      trip("B", "y", at(2025, 2, 11), 200, 0, 0, 2),
      // March: y on two vehicles (120 km, 6 events: 5 per 100 km), x and z tied at 2 per 100 km,
      // w far ahead but 60 km only.
      trip("A", "y", at(2025, 3, 1), 60, 0, 0, 3),
      trip("B", "y", at(2025, 3, 2), 60, 0, 0, 3),
      trip("A", "x", at(2025, 3, 3), 150, 0, 0, 3),
      trip("C", "z", at(2025, 3, 4), 100, 0, 0, 2),
      trip("C", "w", at(2025, 3, 5), 60, 0, 0, 30),
  };
  trips.back().counts[index(Behaviour::HardStop)] = 31;
  const PeriodReport r = buildPeriodReport(trips, PeriodSettings{}, at(2025, 3, 1, 0), at(2025, 3, 31, 0));
  ASSERT_EQ(r.training.size(), 3u);  // February only gave ranks to compare with
  EXPECT_EQ(r.training[0].driverCode, "y");
  EXPECT_EQ(r.training[0].rank, 1);
  EXPECT_DOUBLE_EQ(*r.training[0].figures.per100km(), 5.0);
  EXPECT_EQ(r.training[0].previousMonthRank, 2);
  EXPECT_EQ(r.training[0].leading, Behaviour::Speeding);
  EXPECT_EQ(r.training[1].driverCode, "x");
  EXPECT_EQ(r.training[1].rank, 2);
  EXPECT_EQ(r.training[1].previousMonthRank, 1);
  EXPECT_EQ(r.training[2].driverCode, "z");
  EXPECT_EQ(r.training[2].rank, 2);  // tied with x
  EXPECT_EQ(r.training[2].previousMonthRank, std::nullopt);
  // The period's figures hold March alone.
  EXPECT_EQ(r.total.trips, 5);

  PeriodSettings lower;
  lower.minimumTrainingKm = 50;
  const PeriodReport all = buildPeriodReport(trips, lower, at(2025, 3, 1, 0));
  ASSERT_EQ(all.training.size(), 4u);
  EXPECT_EQ(all.training[0].driverCode, "w");
  EXPECT_EQ(all.training[0].leading, Behaviour::HardStop);
}

TEST(PeriodReport, ARecorderWithFaultsOnThreeOfItsLastSevenDrivingDaysIsToBeChecked) {
  // Days 1..9; faults on the days given.
  const auto reportWith = [](std::vector<int> faultDays) {
    std::vector<PeriodTrip> trips;
    for (int d = 1; d <= 9; ++d) {
      PeriodTrip t = trip("A", "x", at(2025, 3, d), 10);
      if (std::find(faultDays.begin(), faultDays.end(), d) != faultDays.end())
        t.statusSeconds[*statusCodeIndex("11")] = 30;
      trips.push_back(t);
    }
    return buildPeriodReport(trips, PeriodSettings{});
  };
  EXPECT_EQ(reportWith({3, 5, 9}).toCheck.size(), 1u);      // 3 of days 3..9
  EXPECT_EQ(reportWith({1, 2, 9}).toCheck.size(), 0u);      // days 1 and 2 are not of the last 7
  EXPECT_EQ(reportWith({3, 9}).toCheck.size(), 0u);
  const PeriodReport r = reportWith({3, 5, 9});
  EXPECT_EQ(r.toCheck[0].faultDays, 3);
  EXPECT_EQ(r.toCheck[0].drivingDays, 7);
  EXPECT_EQ(r.faultDays.size(), 3u);

  // A short trip's KS file is listed but is no fault of the recorder; no speed is.
  std::vector<PeriodTrip> trips;
  for (int d = 1; d <= 3; ++d) {
    trips.push_back(trip("A", "x", at(2025, 3, d), 1));
    trips.back().resultFolder = "Error\\이상_10분미만";
  }
  const PeriodReport shortTrips = buildPeriodReport(trips, PeriodSettings{});
  EXPECT_EQ(shortTrips.faultDays.size(), 3u);
  EXPECT_FALSE(shortTrips.faultDays[0].recorderFault);
  EXPECT_EQ(shortTrips.faultDays[0].faultFiles.at(0).reason, "10분 미만");
  EXPECT_TRUE(shortTrips.toCheck.empty());
  for (PeriodTrip& t : trips) t.resultFolder = "Error\\이상_속도없음";
  EXPECT_EQ(buildPeriodReport(trips, PeriodSettings{}).toCheck.size(), 1u);
}

TEST(PeriodReport, ATripAcrossMidnightOrAMonthsEndCountsOnTheDayAndInTheMonthOfItsStart) {
  PeriodTrip late = trip("A", "x", makeDateTime(2025, 3, 31, 23, 50, 0, 0), 150, 0, 0, 3);
  late.seconds = 7200;  // ends on April 1st
  const PeriodReport march = buildPeriodReport({late}, PeriodSettings{}, at(2025, 3, 1, 0), at(2025, 3, 31, 0));
  ASSERT_EQ(march.training.size(), 1u);
  EXPECT_EQ(march.training[0].month, 3);
  const PeriodReport april = buildPeriodReport({late}, PeriodSettings{}, at(2025, 4, 1, 0));
  EXPECT_EQ(april.total.trips, 0);
  EXPECT_TRUE(april.training.empty());
}

}  // namespace
}  // namespace vorn::analysis
