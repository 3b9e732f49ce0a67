#pragma once
// Finds the risky-driving events in the seconds of one KS file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/behaviour.h"
#include "analysis/thresholds.h"
#include "analysis/trip_series.h"
#include "base/date_time.h"

namespace vorn::analysis {

struct DrivingEvent {
  Behaviour behaviour = Behaviour::Speeding;
  std::size_t firstPoint = 0;    // index of its first second in the trip's series
  std::size_t lastPoint = 0;     // and of its last
  DateTime start;                // time of its first second
  DateTime end;                  // time of its last second
  int durationSeconds = 0;       // from the first to the last second of the event
  int speedBefore = 0;           // km/h at its first second
  int speedAfter = 0;            // km/h at its last second
  // Degrees turned over the event, clockwise positive; for a lane change or
  // overtaking, the swing: how far the heading went out to its side.
  double headingChange = 0;
  std::uint32_t latitude = 0;    // position at its first second (recorder form)
  std::uint32_t longitude = 0;
  bool braked = false;           // the brake was applied during the event
};

// The heading change from one reading to the next, -180..180 degrees,
// clockwise positive; 0 when either reading is no heading (360 or more).
inline std::int32_t headingStepOf(std::uint16_t from, std::uint16_t to) {
  if (from >= 360 || to >= 360) return 0;
  std::int32_t d = static_cast<std::int32_t>(to) - static_cast<std::int32_t>(from);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// A KS file's seconds as the rules read them: speed, brake and the heading
// (its steps summed from the first second, so that it never wraps), one
// entry a second, added in order. A second that does not follow the one
// before by exactly one whole second (a step of two or more, a second
// repeated or gone back) starts a new run of seconds: no rule looks across
// it. Kept from trip to trip, its room is taken once per batch.
class DetectionSeconds {
 public:
  void clear();
  // `followsOn`: this second is one whole second after the one added before.
  void add(std::uint8_t speed, bool brake, std::uint16_t azimuth, bool followsOn = true) {
    std::int32_t heading = 0;
    if (!speed_.empty()) heading = heading_.back() + headingStepOf(lastAzimuth_, azimuth);
    if (!speed_.empty() && !followsOn) runStarts_.push_back(speed_.size());
    speed_.push_back(speed);
    brake_.push_back(brake ? 1 : 0);
    heading_.push_back(heading);
    if (azimuth < 360) lastAzimuth_ = azimuth;  // a reading without heading keeps the last one
  }
  std::size_t size() const { return speed_.size(); }
  int speed(std::size_t k) const { return speed_[k]; }
  bool brake(std::size_t k) const { return brake_[k] != 0; }
  // The heading at second k, in degrees from the first second's, clockwise
  // positive, not wrapped (a day of seconds turning 180 degrees each stays
  // far inside 32 bits).
  std::int32_t heading(std::size_t k) const { return heading_[k]; }
  // The first seconds of the runs after the first (ascending).
  const std::vector<std::size_t>& runStarts() const { return runStarts_; }

 private:
  std::vector<std::uint8_t> speed_, brake_;
  std::vector<std::int32_t> heading_;
  std::vector<std::size_t> runStarts_;
  std::uint16_t lastAzimuth_ = 360;
};

// Whether the second at `current` follows the one at `previous` for the
// rules: exactly one whole second later.
inline bool followsOn(DateTime previous, DateTime current) {
  const auto second = [](DateTime t) {
    const std::int64_t q = t.centis / kCentisPerSecond;
    return q * kCentisPerSecond > t.centis ? q - 1 : q;
  };
  return second(current) - second(previous) == 1;
}

// The events of every behaviour, ordered by their first second. Each
// second-to-second step counts as one second. A run of steps or windows
// that qualify one after another is one event (a hard start that goes on
// speeding up stays one 급출발, a roundabout one turn); 장기과속 is counted
// besides the 과속 it lengthens; the seconds of a turn or U-turn hold no
// lane change. The heading rules read the heading with each second replaced
// by the middle one of it and its neighbours: a heading that jumps for one
// second and comes back (a satellite fix under a bridge) turns nothing,
// and a swing must be held for two seconds to count.
// Where and when (start, end, latitude, longitude) are left for the caller,
// who knows the seconds' times and positions (firstPoint and lastPoint
// index them).
std::vector<DrivingEvent> detectEvents(const DetectionSeconds& seconds, const Thresholds& t);

// The same over a series, where and when filled in.
std::vector<DrivingEvent> detectEvents(std::span<const SeriesPoint> points, const Thresholds& t);

// The same as a double, for tests and charts.
inline double headingStep(std::uint16_t from, std::uint16_t to) { return headingStepOf(from, to); }

}  // namespace vorn::analysis
