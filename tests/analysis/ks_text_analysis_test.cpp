// A KS text analysed on its own: who and what from its header, the seconds
// of each status code, the total distance at the first and last record,
// records whose time is no time passed over, and the events' times and
// positions read from their records.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "analysis/ks_text_analysis.h"

namespace vorn::analysis {
namespace {

std::string header() {
  std::string h(79, '#');
  h.replace(11, 9, "QMX-720VR");
  h.replace(20, 17, "KMHJN81BP7U123456");
  h.replace(37, 2, "31");
  h.replace(39, 12, "AB1234######");
  h.replace(51, 10, "1234567890");
  h.replace(61, 18, "123456789012345678");
  return h;
}

// One record: total km, time "yymmddhhnnss", speed, brake, azimuth, status.
std::string record(int totalKm, const char* time, int speed, int brake, int azimuth, const char* status) {
  char r[80];
  std::snprintf(r, sizeof r, "%04d%07d%s00%03d1000%d%09d%09d%03d+000.0+000.0%s", 0, totalKm, time, speed, brake,
                127000000 + speed, 37000000 + azimuth, azimuth, status);
  return std::string(r, 68);
}

TEST(KsTextAnalysisUnit, HeaderStatusSecondsTotalsAndEventsComeFromTheText) {
  std::string text = header();
  text += record(1000, "250301235958", 0, 0, 90, "00");
  text += record(1000, "251301235959", 0, 0, 90, "11");  // month 13: no time, passed over
  text += record(1000, "250301235959", 0, 0, 90, "11");
  text += record(1001, "250302000000", 20, 0, 90, "13");  // 급출발: 0 -> 20 km/h
  text += record(1001, "250302000001", 25, 1, 90, "99");
  text += record(1002, "250302000002", 25, 0, 90, "77");  // not a status code: counted nowhere
  text += "\r\n";
  KsTextScratch room;
  const KsTextAnalysis k = analyseKsText(text, "f.txt", "정상", defaultThresholds(), room);
  const TripAnalysis& a = k.trip;
  EXPECT_EQ(a.plate, "AB1234");
  EXPECT_EQ(a.vehicleTypeCode, "31");
  EXPECT_EQ(a.vehicleClass, VehicleClass::Truck);
  EXPECT_EQ(a.driverCode, "123456789012345678");
  EXPECT_EQ(a.seconds, 5);
  EXPECT_EQ(a.movingSeconds, 3);
  EXPECT_EQ(a.maxSpeed, 25);
  EXPECT_EQ(a.start, makeDateTime(2025, 3, 1, 23, 59, 58, 0));
  EXPECT_EQ(a.end, makeDateTime(2025, 3, 2, 0, 0, 2, 0));
  EXPECT_EQ(a.day, makeDateTime(2025, 3, 1, 0, 0, 0, 0));
  EXPECT_EQ(k.firstTotalKm, 1000);
  EXPECT_EQ(k.lastTotalKm, 1002);
  StatusSeconds expected{};
  expected[*statusCodeIndex("00")] = 1;
  expected[*statusCodeIndex("11")] = 1;
  expected[*statusCodeIndex("13")] = 1;
  expected[*statusCodeIndex("99")] = 1;
  EXPECT_EQ(k.statusSeconds, expected);
  ASSERT_EQ(a.events.size(), 1u);
  EXPECT_EQ(a.events[0].behaviour, Behaviour::HardStart);
  EXPECT_EQ(a.events[0].firstPoint, 1u);
  EXPECT_EQ(a.events[0].start, makeDateTime(2025, 3, 1, 23, 59, 59, 0));
  EXPECT_EQ(a.events[0].longitude, 127000000u);
  EXPECT_EQ(a.events[0].latitude, 37000090u);
}

TEST(KsTextAnalysisUnit, AHeaderAloneOrLessGivesNoSeconds) {
  KsTextScratch room;
  for (const std::string& text : {std::string(), header(), header() + "\r\n", header() + std::string(67, '0')}) {
    const KsTextAnalysis k = analyseKsText(text, "f.txt", "정상", defaultThresholds(), room);
    EXPECT_EQ(k.trip.seconds, 0);
    EXPECT_TRUE(k.trip.events.empty());
    EXPECT_FALSE(k.firstTotalKm);
  }
}

}  // namespace
}  // namespace vorn::analysis
