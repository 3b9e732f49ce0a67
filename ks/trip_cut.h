#pragma once
// The rules that end a trip's KS records early: each sample is tested
// against the parsed sample before it, and the first that breaks a rule
// ends the records (it and every later sample write nothing).
#include <cstdint>

#include "base/date_time.h"

namespace vorn::ks {

enum class TripCut {
  None,               // the sample follows on
  TimeNotContinuous,  // not one whole second away (either way): the result log gets " 시간이상"
  DateChanged,        // one second away but on another date: the records end without a line
};

namespace detail {
// The day of a date-time (floor division); dayNumber, inline for the
// conversion loop.
inline std::int64_t dayOf(DateTime t) {
  const std::int64_t q = t.centis / kCentisPerDay;
  return q * kCentisPerDay > t.centis ? q - 1 : q;
}
}  // namespace detail

// Why the records end before a sample at `current` whose parsed
// predecessor was at `previous`, continuity first: the absolute difference,
// truncated to whole seconds, must be exactly 1, and both must share a date.
inline TripCut tripCutBefore(DateTime previous, DateTime current) {
  const std::int64_t diff = current.centis - previous.centis;
  const std::int64_t distance = diff < 0 ? -diff : diff;
  if (distance < kCentisPerSecond || distance >= 2 * kCentisPerSecond) return TripCut::TimeNotContinuous;
  if (detail::dayOf(previous) != detail::dayOf(current)) return TripCut::DateChanged;
  return TripCut::None;
}

}  // namespace vorn::ks
