#pragma once
// The figures that decide each risky-driving behaviour, one table per
// vehicle class, with shipped defaults and a plain settings file that
// overrides any of them.
//
// Speeds are km/h as the recorder gives them (whole numbers, one value a
// second); a "step" is the change of speed from one second to the next;
// angles are degrees of the recorder's heading (Azimuth), turning clockwise
// (to the right) counted positive.
#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/vehicle_class.h"

namespace vorn::analysis {

// The initial values are the truck's defaults; thresholds.cpp sets each
// class's defaults with their sources.
struct Thresholds {
  // 과속: faster than speedLimit + speedingMargin; 장기과속: the same for
  // longSpeedingSeconds or more without a break. Recordings do not hold the
  // road's limit, so one limit per class stands for it.
  double speedLimit = 100;
  double speedingMargin = 20;
  double longSpeedingSeconds = 180;
  // 급가속: at accelerationMinSpeed or more, a step of the speed band's
  // figure or more. The band is that of the speed the step starts from: up
  // to accelerationLowUpTo km/h (included) the low figure, up to
  // accelerationMidUpTo the middle one, above it the high one.
  double accelerationMinSpeed = 6;
  double accelerationLowUpTo = 10;
  double accelerationMidUpTo = 20;
  double accelerationStepLow = 7;
  double accelerationStepMid = 6;
  double accelerationStepHigh = 5;
  // 급출발: from startMaxSpeed or less, a step of startStep or more.
  double startMaxSpeed = 5;
  double startStep = 6;
  // 급감속: a step of minus the speed band's figure or less (bands as for
  // 급가속, of the speed the step starts from), ending at
  // decelerationMinEndSpeed or more. 급정지: a step of -stopStep or less
  // ending at stopMaxEndSpeed or less.
  double decelerationLowUpTo = 30;
  double decelerationMidUpTo = 50;
  double decelerationStepLow = 8;
  double decelerationStepMid = 8;
  double decelerationStepHigh = 8;
  double decelerationMinEndSpeed = 6;
  double stopStep = 8;
  double stopMaxEndSpeed = 5;
  // 급좌회전 / 급우회전: at turnMinSpeed or more, the heading turns by
  // turnMinAngle..turnMaxAngle within turnSeconds (left / right).
  double turnMinSpeed = 20;
  double turnMinAngle = 60;
  double turnMaxAngle = 120;
  double turnSeconds = 4;
  // 급U턴: at uTurnMinSpeed or more, uTurnMinAngle..uTurnMaxAngle within uTurnSeconds.
  double uTurnMinSpeed = 15;
  double uTurnMinAngle = 160;
  double uTurnMaxAngle = 180;
  double uTurnSeconds = 8;
  // 급진로변경 / 급앞지르기: at laneChangeMinSpeed or more the heading
  // swings to one side by laneChangeRate degrees or more within a second,
  // and over laneChangeSeconds from the swing's start the heading's change
  // sums to within laneChangeReturnAngle (it came back: a bend of the road
  // does not). With every step of the speed within laneChangeSteadySpeed
  // it is 급진로변경; with a step of overtakingStep or more at the swing it
  // is 급앞지르기.
  double laneChangeMinSpeed = 30;
  double laneChangeRate = 6;
  double laneChangeSeconds = 5;
  double laneChangeReturnAngle = 2;
  double laneChangeSteadySpeed = 2;
  double overtakingStep = 3;

  // The figure of the speed band of `speed` (km/h, the speed a step starts from).
  double accelerationStepAt(double speed) const {
    return speed <= accelerationLowUpTo ? accelerationStepLow
           : speed <= accelerationMidUpTo ? accelerationStepMid
                                          : accelerationStepHigh;
  }
  double decelerationStepAt(double speed) const {
    return speed <= decelerationLowUpTo ? decelerationStepLow
           : speed <= decelerationMidUpTo ? decelerationStepMid
                                          : decelerationStepHigh;
  }
};

// One table per vehicle class, indexed by VehicleClass.
struct ThresholdTable {
  std::array<Thresholds, kVehicleClassCount> classes;
  const Thresholds& operator[](VehicleClass c) const { return classes[static_cast<std::size_t>(c)]; }
  Thresholds& operator[](VehicleClass c) { return classes[static_cast<std::size_t>(c)]; }
};

// The shipped defaults; thresholds.cpp gives the source of every figure.
ThresholdTable defaultThresholds();

// What a figure measures, which bounds the values a settings file may give it.
enum class ThresholdUnit {
  Speed,    // km/h or km/h within a second: 0..255 (the recorder's speeds)
  Angle,    // degrees, or degrees within a second: 0..180
  Seconds,  // a window of the rules: 1..60 (60 keeps detection linear in the seconds)
  Duration, // 장기과속's length: 1..86400
};

// A key of the settings file: "<class>.<name>", e.g. "truck.speed_limit".
struct ThresholdKey {
  std::string_view name;  // "speed_limit"
  double Thresholds::*field;
  std::string_view meaning;  // one line for the README and --help
  ThresholdUnit unit;
};
const std::vector<ThresholdKey>& thresholdKeys();

// A key of earlier settings files: one that still sets the figures it set
// (`fields`, every one to its value), or one whose rule changed shape and is
// refused with the keys that replace it (`fields` empty, `replacedBy` set).
struct FormerThresholdKey {
  std::string_view name;
  std::vector<double Thresholds::*> fields;
  std::string_view replacedBy;
};
const std::vector<FormerThresholdKey>& formerThresholdKeys();

// A settings file that cannot be read or holds a line that is not a known
// key with a number: what() is "<path>:<line>: <reason>" (line 0 when the
// file itself cannot be read).
class ThresholdsFileError : public std::runtime_error {
 public:
  ThresholdsFileError(std::filesystem::path path, int line, const std::string& reason);
  const std::filesystem::path& path() const { return path_; }
  int line() const { return line_; }

 private:
  std::filesystem::path path_;
  int line_;
};

// Applies the settings text over `table`. One "key = value" a line; blank
// lines and lines starting with '#' are skipped; the value is a number in
// the range of its unit; a key given twice, or a lower bound of a pair
// (turn_min_angle, ...) set at or above its upper bound, is an error.
// `path` only names the source in errors.
void applyThresholdSettings(std::string_view text, const std::filesystem::path& path, ThresholdTable& table);

// The largest settings file read: a thresholds file is a few dozen lines.
inline constexpr std::uintmax_t kThresholdsFileMaxBytes = 64 * 1024;

// The defaults with the settings file at `path` applied. The file must be a
// regular file of at most kThresholdsFileMaxBytes (line 0 errors otherwise).
ThresholdTable loadThresholds(const std::filesystem::path& path);

}  // namespace vorn::analysis
