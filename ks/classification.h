#pragma once
// The plausibility tests that choose a converted trip's result folder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ks/ks_file.h"

namespace vorn::ks {

// 79 + 600 x 68: a KS text shorter than this holds less than ten minutes.
inline constexpr std::size_t kTenMinutesKsTextSize = kHeaderSize + 600 * kRecordSize;
static_assert(kTenMinutesKsTextSize == 40879);

// What the tests look at once the last record is written. The distances are
// the truncated running distances (whole km) at the first and the last
// record; they mean something only when a record was written.
struct TripFigures {
  std::size_t ksTextSize = kHeaderSize;  // header and records, in bytes
  std::int64_t speedSum = 0;
  std::int64_t firstDailyKm = 0, lastDailyKm = 0;
  std::int64_t firstTotalKm = 0, lastTotalKm = 0;
};

// The first test that holds, in order: shorter than ten minutes, no speed,
// daily distance unchanged, daily distance down by 2 km or more, the same two
// for the total distance; otherwise Normal. A drop of exactly 1 km does not
// count as going down.
ResultFolder classify(const TripFigures& trip);

// The text that follows the file name in the result-log line of a fault:
// " 10분 미만", " 속도없음", "운행거리 0" or "운행거리 음수"; empty for Normal.
std::string_view reasonText(ResultFolder folder);

}  // namespace vorn::ks
