// The thresholds settings file: what it overrides, and every kind of wrong
// line told with the file and the line.
#include <gtest/gtest.h>

#include <fstream>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <string>

#include "analysis/thresholds.h"
#include "support/temp_dir.h"

namespace vorn::analysis {
namespace {

TEST(Thresholds, TheDefaultsDifferPerVehicleClassWhereThePublishedFiguresDo) {
  const ThresholdTable t = defaultThresholds();
  EXPECT_EQ(t[VehicleClass::Truck].accelerationStepAt(8), 7);
  EXPECT_EQ(t[VehicleClass::Bus].accelerationStepAt(15), 7);
  EXPECT_EQ(t[VehicleClass::TaxiOther].accelerationStepAt(40), 8);
  EXPECT_EQ(t[VehicleClass::Bus].decelerationStepAt(60), 12);
  EXPECT_EQ(t[VehicleClass::TaxiOther].laneChangeRate, 10);
  EXPECT_EQ(t[VehicleClass::TaxiOther].turnSeconds, 3);
  EXPECT_EQ(t[VehicleClass::Truck].speedLimit, 80);
  for (VehicleClass c : kVehicleClasses) EXPECT_EQ(t[c].speedingMargin, 20);
}

TEST(Thresholds, ASettingsFileOverridesTheKeysItNamesAndLeavesTheRest) {
  ThresholdTable t = defaultThresholds();
  applyThresholdSettings("\xEF\xBB\xBF# limits of our roads\n"
                         "truck.speed_limit = 90\r\n"
                         "\n"
                         "   bus.turn_min_angle=55.5   \n"
                         "taxi.long_speeding_seconds = 120\n",
                         "t.conf", t);
  EXPECT_EQ(t[VehicleClass::Truck].speedLimit, 90);
  EXPECT_EQ(t[VehicleClass::Bus].turnMinAngle, 55.5);
  EXPECT_EQ(t[VehicleClass::TaxiOther].longSpeedingSeconds, 120);
  EXPECT_EQ(t[VehicleClass::Bus].speedLimit, 100);
  EXPECT_EQ(t[VehicleClass::Truck].turnMinAngle, 60);
}

TEST(Thresholds, EveryKeyOfTheTableCanBeSet) {
  for (const ThresholdKey& key : thresholdKeys()) {
    ThresholdTable t = defaultThresholds();
    // Half a unit below the default: in range, and every pair stays in order.
    const double value = t[VehicleClass::Bus].*(key.field) - 0.5;
    applyThresholdSettings("bus." + std::string(key.name) + " = " + std::to_string(value), "t.conf", t);
    EXPECT_EQ(t[VehicleClass::Bus].*(key.field), value) << key.name;
  }
}

TEST(Thresholds, AWrongLineNamesTheFileTheLineAndWhatIsWrong) {
  const struct {
    const char* text;
    int line;
    const char* reason;
  } cases[] = {
      {"truck.speed_limit 90", 1, "expected \"key = value\", found \"truck.speed_limit 90\""},
      {"# ok\n= 5", 2, "a value without a key"},
      {"\n\nlorry.speed_limit = 5", 3, "unknown key \"lorry.speed_limit\""},
      {"truck.speed_limt = 5", 1, "unknown key \"truck.speed_limt\""},
      {"speed_limit = 5", 1, "unknown key \"speed_limit\""},
      {"truck.speed_limit =", 1, "no value for \"truck.speed_limit\""},
      {"truck.speed_limit = fast", 1, "is not a number from 0 to 255: \"fast\""},
      {"truck.speed_limit = 80 km/h", 1, "is not a number from 0 to 255: \"80 km/h\""},
      {"truck.speed_limit = -1", 1, "is not a number from 0 to 255: \"-1\""},
      {"truck.speed_limit = inf", 1, "is not a number from 0 to 255: \"inf\""},
      {"truck.turn_max_angle = 181", 1, "is not a number from 0 to 180: \"181\""},
      {"truck.u_turn_seconds = 0", 1, "is not a number from 1 to 60: \"0\""},
      {"truck.lane_change_seconds = 61", 1, "is not a number from 1 to 60: \"61\""},
      {"truck.speed_limit = 90\n\ntruck.speed_limit = 80", 3, "\"truck.speed_limit\" is given twice (first on line 1)"},
      {"bus.turn_max_angle = 50", 1, "\"bus.turn_min_angle\" (60) must be below \"bus.turn_max_angle\" (50)"},
      {"taxi.u_turn_min_angle = 170\ntaxi.u_turn_max_angle = 170", 2, "must be below"},
      {"truck.lane_change_min_angle = 15", 1,
       "the key \"truck.lane_change_min_angle\" is no longer read: the rule is now set by \"truck.lane_change_rate\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ThresholdTable t = defaultThresholds();
    try {
      applyThresholdSettings(c.text, "conf/limits.conf", t);
      ADD_FAILURE() << "accepted";
    } catch (const ThresholdsFileError& e) {
      EXPECT_EQ(e.line(), c.line);
      const std::string what = e.what();
      EXPECT_EQ(what.rfind("conf/limits.conf:" + std::to_string(c.line) + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
  }
}

TEST(Thresholds, AFileThatCannotBeReadIsToldAsSuch) {
  TempDir dir;
  try {
    loadThresholds(dir.path() / "missing.conf");
    ADD_FAILURE() << "accepted";
  } catch (const ThresholdsFileError& e) {
    EXPECT_EQ(e.line(), 0);
    EXPECT_NE(std::string(e.what()).find("missing.conf:0: cannot read the thresholds file"), std::string::npos);
  }
  std::ofstream(dir.path() / "ok.conf") << "taxi.speed_limit = 60\n";
  EXPECT_EQ(loadThresholds(dir.path() / "ok.conf")[VehicleClass::TaxiOther].speedLimit, 60);

  // Only a regular file of up to 64 KiB: a folder, or a file of a thousand
  // comment lines too many, is refused before it is read.
  std::ofstream(dir.path() / "big.conf") << std::string(kThresholdsFileMaxBytes + 1, '#');
  const struct {
    std::string name;
    const char* reason;
  } refused[] = {{"big.conf", "larger than 64 KiB"},
                 {".", "not a regular file"},
#ifndef _WIN32
                 {"fifo.conf", "not a regular file"},  // would block a read for ever
#endif
  };
#ifndef _WIN32
  ASSERT_EQ(mkfifo((dir.path() / "fifo.conf").c_str(), 0600), 0);
#endif
  for (const auto& r : refused) {
    try {
      loadThresholds(dir.path() / r.name);
      ADD_FAILURE() << r.name << " accepted";
    } catch (const ThresholdsFileError& e) {
      EXPECT_EQ(e.line(), 0);
      EXPECT_NE(std::string(e.what()).find(r.reason), std::string::npos) << e.what();
    }
  }
}

// Files written for the earlier keys still work where the rule kept its
// shape: one acceleration or deceleration figure sets every speed band.
TEST(Thresholds, TheFormerSingleStepKeysSetEverySpeedBand) {
  ThresholdTable t = defaultThresholds();
  applyThresholdSettings("bus.acceleration_step = 7\nbus.deceleration_step = 11\n", "t.conf", t);
  const Thresholds& bus = t[VehicleClass::Bus];
  for (double speed : {8.0, 15.0, 60.0}) {
    EXPECT_EQ(bus.accelerationStepAt(speed), 7);
    EXPECT_EQ(bus.decelerationStepAt(speed), 11);
  }
  EXPECT_EQ(bus.stopStep, 11);
}

}  // namespace
}  // namespace vorn::analysis
