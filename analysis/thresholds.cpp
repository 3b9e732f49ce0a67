#include "analysis/thresholds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <system_error>

#include "base/utf8_path.h"

namespace vorn::analysis {

// Sources of the defaults.
//
// [T] The authority's definitions of the eleven behaviours (한국교통안전공단,
//     위험운전행동 기준) as published for trucks: 과속 20 km/h over the limit;
//     장기과속 that for 3 minutes; 급출발 from 5 km/h or less, +6 within a
//     second; 급감속 -8 within a second ending at 6 km/h or more; 급정지 the
//     same ending at 5 or less; 급진로변경 at 30 km/h or more, a heading rate
//     of 6°/s or more to one side, the heading's change over 5 s summing to
//     within ±2°, speed within ±2 km/h a second; 급앞지르기 the same swing
//     speeding up by 3 km/h a second or more; 급좌·우회전 at 20 km/h or more,
//     60°..120° within 4 s; 급U턴 at 15 km/h or more, 160°..180° within 8 s.
// [C] The criteria per vehicle class of the authority's 2016 study with the
//     automotive research institute, as a public data-analysis project that
//     computes the eleven indicators from recorder data implements them
//     (class ElevenMajorDrivingMetrics, "11대 위험운전 지표 ... 판단 기준"):
//     급가속 by the speed band 6–10 / 10–20 / over 20 km/h, truck 7/6/5, bus
//     8/7/6, taxi 12/10/8 km/h within a second; 급출발 truck 6, bus 8, taxi
//     10; 급감속 truck 8 at any speed, bus 9/10/12 up to 30 / 30–50 / over
//     50 km/h, taxi 14/15/15 on the same bands; 급정지 truck 8, bus 9, taxi
//     14; heading rate of a lane change or overtaking 6 / 8 / 10 °/s;
//     turns at 20 / 25 / 30 km/h, the taxi's window a second shorter than
//     the others'; U-turns at 15 / 20 / 25 km/h, the taxi's window two
//     seconds shorter than the others'.
//     Slips of that code, and what is done here instead:
//     - it bands the speed after the step; a taxi's 12 km/h gained in a
//       second can then never end at 10 km/h or less, so its lowest band
//       could never count. The bands here are of the speed the step starts
//       from, as [T] words the rule ("at 6 km/h or more, speeding up").
//     - its middle band of 급감속 reads "6 to 50 km/h" where its neighbours
//       read "6 to 30" and "over 50": taken as 30–50, as the study gives it.
//     - it looks at single one-second heading steps of 60°..160° for turns
//       and U-turns alike; the study's rule is the heading turned within the
//       window, with 160°..180° for U-turns ([T]), which is kept.
//     - its windows are shorter than [T]'s (3 steps for the 4-second turn,
//       6 for the 8-second U-turn): the windows here are [T]'s, 4 s and 8 s,
//       and the taxi's are shorter by as much as that code shortens them,
//       3 s and 6 s.
// [L] The speed limits stand for the road's: the expressway limits of the
//     road traffic rules (도로교통법 시행규칙 제19조): 80 km/h for trucks
//     over 1.5 t, 100 km/h for buses and for cars (taxis and the others).
//     Recordings do not hold the road's limit, so this is an assumption the
//     report states.
ThresholdTable defaultThresholds() {
  // Every class starts from the truck's figures, set here one by one with
  // their source; buses and taxis then differ where [C] says they do.
  Thresholds truck;
  truck.speedLimit = 80;                // [L]
  truck.speedingMargin = 20;            // [T]
  truck.longSpeedingSeconds = 180;      // [T]
  truck.accelerationMinSpeed = 6;       // [T]
  truck.accelerationLowUpTo = 10;       // [C] bands 6–10, 10–20, over 20 km/h
  truck.accelerationMidUpTo = 20;       // [C]
  truck.accelerationStepLow = 7;        // [C]
  truck.accelerationStepMid = 6;        // [C]
  truck.accelerationStepHigh = 5;       // [T], [C]
  truck.startMaxSpeed = 5;              // [T]
  truck.startStep = 6;                  // [T], [C]
  truck.decelerationLowUpTo = 30;       // [C] bands up to 30, 30–50, over 50 km/h
  truck.decelerationMidUpTo = 50;       // [C]
  truck.decelerationStepLow = 8;        // [T], [C]: the truck's figure holds in every band
  truck.decelerationStepMid = 8;
  truck.decelerationStepHigh = 8;
  truck.decelerationMinEndSpeed = 6;    // [T]
  truck.stopStep = 8;                   // [T], [C]
  truck.stopMaxEndSpeed = 5;            // [T]
  truck.turnMinSpeed = 20;              // [T], [C]
  truck.turnMinAngle = 60;              // [T]
  truck.turnMaxAngle = 120;             // [T]
  truck.turnSeconds = 4;                // [T]
  truck.uTurnMinSpeed = 15;             // [T], [C]
  truck.uTurnMinAngle = 160;            // [T]
  truck.uTurnMaxAngle = 180;            // [T]
  truck.uTurnSeconds = 8;               // [T]
  truck.laneChangeMinSpeed = 30;        // [T]
  truck.laneChangeRate = 6;             // [T], [C]
  truck.laneChangeSeconds = 5;          // [T]
  truck.laneChangeReturnAngle = 2;      // [T]
  truck.laneChangeSteadySpeed = 2;      // [T]
  truck.overtakingStep = 3;             // [T]
  ThresholdTable t;
  for (VehicleClass c : kVehicleClasses) t[c] = truck;

  Thresholds& bus = t[VehicleClass::Bus];
  bus.speedLimit = 100;  // [L]
  bus.accelerationStepLow = 8;  // [C]
  bus.accelerationStepMid = 7;
  bus.accelerationStepHigh = 6;
  bus.startStep = 8;  // [C]
  bus.decelerationStepLow = 9;  // [C]
  bus.decelerationStepMid = 10;
  bus.decelerationStepHigh = 12;
  bus.stopStep = 9;  // [C]
  bus.laneChangeRate = 8;  // [C]
  bus.turnMinSpeed = 25;  // [C]
  bus.uTurnMinSpeed = 20;  // [C]

  Thresholds& taxi = t[VehicleClass::TaxiOther];
  taxi.speedLimit = 100;  // [L]
  taxi.accelerationStepLow = 12;  // [C]
  taxi.accelerationStepMid = 10;
  taxi.accelerationStepHigh = 8;
  taxi.startStep = 10;  // [C]
  taxi.decelerationStepLow = 14;  // [C]
  taxi.decelerationStepMid = 15;
  taxi.decelerationStepHigh = 15;
  taxi.stopStep = 14;  // [C]
  taxi.laneChangeRate = 10;  // [C]
  taxi.turnMinSpeed = 30;  // [C]
  taxi.turnSeconds = 3;
  taxi.uTurnMinSpeed = 25;  // [C]
  taxi.uTurnSeconds = 6;
  return t;
}

const std::vector<ThresholdKey>& thresholdKeys() {
  using U = ThresholdUnit;
  using T = Thresholds;
  static const std::vector<ThresholdKey> keys = {
      {"speed_limit", &T::speedLimit, "the road's speed limit assumed for the class, km/h", U::Speed},
      {"speeding_margin", &T::speedingMargin, "과속: faster than the limit by more than this, km/h", U::Speed},
      {"long_speeding_seconds", &T::longSpeedingSeconds, "장기과속: 과속 for this many seconds or more", U::Duration},
      {"acceleration_min_speed", &T::accelerationMinSpeed, "급가속: at this speed or more, km/h", U::Speed},
      {"acceleration_low_up_to", &T::accelerationLowUpTo, "급가속: the low speed band ends at this speed (included), km/h", U::Speed},
      {"acceleration_mid_up_to", &T::accelerationMidUpTo, "급가속: the middle speed band ends at this speed (included), km/h", U::Speed},
      {"acceleration_step_low", &T::accelerationStepLow, "급가속: in the low band, speeding up by this much within a second, km/h", U::Speed},
      {"acceleration_step_mid", &T::accelerationStepMid, "급가속: in the middle band, speeding up by this much within a second, km/h", U::Speed},
      {"acceleration_step_high", &T::accelerationStepHigh, "급가속: above the middle band, speeding up by this much within a second, km/h", U::Speed},
      {"start_max_speed", &T::startMaxSpeed, "급출발: from this speed or less, km/h", U::Speed},
      {"start_step", &T::startStep, "급출발: speeding up by this much within a second, km/h", U::Speed},
      {"deceleration_low_up_to", &T::decelerationLowUpTo, "급감속: the low speed band ends at this speed (included), km/h", U::Speed},
      {"deceleration_mid_up_to", &T::decelerationMidUpTo, "급감속: the middle speed band ends at this speed (included), km/h", U::Speed},
      {"deceleration_step_low", &T::decelerationStepLow, "급감속: in the low band, slowing by this much within a second, km/h", U::Speed},
      {"deceleration_step_mid", &T::decelerationStepMid, "급감속: in the middle band, slowing by this much within a second, km/h", U::Speed},
      {"deceleration_step_high", &T::decelerationStepHigh, "급감속: above the middle band, slowing by this much within a second, km/h", U::Speed},
      {"deceleration_min_end_speed", &T::decelerationMinEndSpeed, "급감속: ending at this speed or more, km/h", U::Speed},
      {"stop_step", &T::stopStep, "급정지: slowing by this much within a second, km/h", U::Speed},
      {"stop_max_end_speed", &T::stopMaxEndSpeed, "급정지: ending at this speed or less, km/h", U::Speed},
      {"turn_min_speed", &T::turnMinSpeed, "급좌회전/급우회전: at this speed or more, km/h", U::Speed},
      {"turn_min_angle", &T::turnMinAngle, "급좌회전/급우회전: turning by at least this, degrees", U::Angle},
      {"turn_max_angle", &T::turnMaxAngle, "급좌회전/급우회전: and at most this, degrees", U::Angle},
      {"turn_seconds", &T::turnSeconds, "급좌회전/급우회전: within this many seconds", U::Seconds},
      {"u_turn_min_speed", &T::uTurnMinSpeed, "급U턴: at this speed or more, km/h", U::Speed},
      {"u_turn_min_angle", &T::uTurnMinAngle, "급U턴: turning by at least this, degrees", U::Angle},
      {"u_turn_max_angle", &T::uTurnMaxAngle, "급U턴: and at most this, degrees", U::Angle},
      {"u_turn_seconds", &T::uTurnSeconds, "급U턴: within this many seconds", U::Seconds},
      {"lane_change_min_speed", &T::laneChangeMinSpeed, "급진로변경/급앞지르기: at this speed or more, km/h", U::Speed},
      {"lane_change_rate", &T::laneChangeRate, "급진로변경/급앞지르기: the heading swings to one side by this much within a second, degrees", U::Angle},
      {"lane_change_seconds", &T::laneChangeSeconds, "급진로변경/급앞지르기: over this many seconds from the swing's start", U::Seconds},
      {"lane_change_return_angle", &T::laneChangeReturnAngle, "급진로변경/급앞지르기: the heading ends within this of where it was, degrees", U::Angle},
      {"lane_change_steady_speed", &T::laneChangeSteadySpeed, "급진로변경: no step of the speed larger than this, km/h a second", U::Speed},
      {"overtaking_step", &T::overtakingStep, "급앞지르기: speeding up by this much within a second at the swing, km/h", U::Speed},
  };
  return keys;
}

const std::vector<FormerThresholdKey>& formerThresholdKeys() {
  using T = Thresholds;
  static const std::vector<FormerThresholdKey> keys = {
      // One figure for every speed band, as the key meant before the bands.
      {"acceleration_step", {&T::accelerationStepLow, &T::accelerationStepMid, &T::accelerationStepHigh}, {}},
      {"deceleration_step",
       {&T::decelerationStepLow, &T::decelerationStepMid, &T::decelerationStepHigh, &T::stopStep}, {}},
      // The lane change was an angle swung out within a window; it is now a
      // heading rate, which no angle converts to.
      {"lane_change_min_angle", {}, "lane_change_rate"},
      {"lane_change_max_angle", {}, "lane_change_rate"},
  };
  return keys;
}

ThresholdsFileError::ThresholdsFileError(std::filesystem::path path, int line, const std::string& reason)
    : std::runtime_error(pathUtf8(path) + ":" + std::to_string(line) + ": " + reason),
      path_(std::move(path)), line_(line) {}

namespace {

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

}  // namespace

namespace {

struct Range {
  double low, high;
};

Range rangeOf(ThresholdUnit unit) {
  switch (unit) {
    case ThresholdUnit::Speed: return {0, 255};
    case ThresholdUnit::Angle: return {0, 180};
    case ThresholdUnit::Seconds: return {1, 60};
    case ThresholdUnit::Duration: return {1, 86400};
  }
  return {0, 0};
}

// Pairs whose first figure must stay below the second.
struct OrderedPair {
  std::string_view lowName, highName;
  double Thresholds::*low;
  double Thresholds::*high;
};
constexpr OrderedPair kOrderedPairs[] = {
    {"turn_min_angle", "turn_max_angle", &Thresholds::turnMinAngle, &Thresholds::turnMaxAngle},
    {"u_turn_min_angle", "u_turn_max_angle", &Thresholds::uTurnMinAngle, &Thresholds::uTurnMaxAngle},
    {"acceleration_low_up_to", "acceleration_mid_up_to", &Thresholds::accelerationLowUpTo,
     &Thresholds::accelerationMidUpTo},
    {"deceleration_low_up_to", "deceleration_mid_up_to", &Thresholds::decelerationLowUpTo,
     &Thresholds::decelerationMidUpTo},
};

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace

void applyThresholdSettings(std::string_view text, const std::filesystem::path& path, ThresholdTable& table) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark some editors write
  std::map<std::string, int, std::less<>> seen;  // key -> line
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const auto end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;

    const auto fail = [&](const std::string& reason) { throw ThresholdsFileError(path, lineNumber, reason); };
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) fail("expected \"key = value\", found \"" + std::string(line) + "\"");
    const std::string_view key = trimmed(line.substr(0, eq));
    const std::string_view value = trimmed(line.substr(eq + 1));
    if (key.empty()) fail("a value without a key");

    const auto dot = key.find('.');
    const auto vehicleClass = vehicleClassFromKey(key.substr(0, dot == std::string_view::npos ? 0 : dot));
    const std::string_view name = vehicleClass ? key.substr(dot + 1) : std::string_view{};
    const ThresholdKey* known = nullptr;
    const FormerThresholdKey* former = nullptr;
    if (vehicleClass) {
      for (const ThresholdKey& k : thresholdKeys())
        if (k.name == name) known = &k;
      for (const FormerThresholdKey& k : formerThresholdKeys())
        if (k.name == name) former = &k;
    }
    if (former && former->fields.empty())
      fail("the key \"" + std::string(key) + "\" is no longer read: the rule is now set by \"" +
           std::string(key.substr(0, dot + 1)) + std::string(former->replacedBy) + "\"");
    if (!known && !former)
      fail("unknown key \"" + std::string(key) + "\" (keys are truck.NAME, bus.NAME or taxi.NAME, e.g. truck.speed_limit)");
    if (const auto [at, added] = seen.emplace(std::string(key), lineNumber); !added) {
      // Built by appending: "\"" + text trips GCC 12's false -Wrestrict warning.
      std::string reason(1, '"');
      reason += key;
      reason += "\" is given twice (first on line " + std::to_string(at->second) + ")";
      fail(reason);
    }
    if (value.empty()) fail("no value for \"" + std::string(key) + "\"");

    const Range range = known ? rangeOf(known->unit) : rangeOf(ThresholdUnit::Speed);
    double v = 0;
    const auto [rest, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (ec != std::errc() || rest != value.data() + value.size() || !std::isfinite(v) || v < range.low ||
        v > range.high)
      fail("the value of \"" + std::string(key) + "\" is not a number from " + number(range.low) + " to " +
           number(range.high) + ": \"" + std::string(value) + "\"");
    if (known) table[*vehicleClass].*(known->field) = v;
    else
      for (double Thresholds::*field : former->fields) table[*vehicleClass].*field = v;
  }

  for (VehicleClass c : kVehicleClasses)
    for (const OrderedPair& pair : kOrderedPairs)
      if (table[c].*(pair.low) >= table[c].*(pair.high)) {
        const std::string prefix = std::string(vehicleClassKey(c)) + ".";
        const auto lineOf = [&](std::string_view name) {
          const auto at = seen.find(prefix + std::string(name));
          return at == seen.end() ? 0 : at->second;
        };
        throw ThresholdsFileError(path, std::max(lineOf(pair.lowName), lineOf(pair.highName)),
                                  "\"" + prefix + std::string(pair.lowName) + "\" (" + number(table[c].*(pair.low)) +
                                      ") must be below \"" + prefix + std::string(pair.highName) + "\" (" +
                                      number(table[c].*(pair.high)) + ")");
      }
}

ThresholdTable loadThresholds(const std::filesystem::path& path) {
  // Only a regular file of a sensible size: a FIFO or a device would block
  // or never end, a folder cannot be read.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) throw ThresholdsFileError(path, 0, "cannot read the thresholds file");
  if (!std::filesystem::is_regular_file(status))
    throw ThresholdsFileError(path, 0, "the thresholds file is not a regular file");
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) throw ThresholdsFileError(path, 0, "cannot read the thresholds file");
  if (size > kThresholdsFileMaxBytes)
    throw ThresholdsFileError(path, 0, "the thresholds file is larger than 64 KiB");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ThresholdsFileError(path, 0, "cannot read the thresholds file");
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.gcount() != static_cast<std::streamsize>(text.size()) || in.bad())
    throw ThresholdsFileError(path, 0, "cannot read the thresholds file");
  ThresholdTable table = defaultThresholds();
  applyThresholdSettings(text, path, table);
  return table;
}

}  // namespace vorn::analysis
