/*
 * Sorts a trip into a result folder by the first test that matches, and supplies the log text for
 * each fault.
 */
#include "ks/classification.h"

namespace vorn::ks {

ResultFolder classify(const TripFigures& t) {
  // Must come first: a trip without records has only the header's size and leaves here, before its
  // meaningless distances are compared.
  if (t.ksTextSize < kTenMinutesKsTextSize) return ResultFolder::ShorterThanTenMinutes;
  if (t.speedSum == 0) return ResultFolder::NoSpeed;
  if (t.firstDailyKm == t.lastDailyKm) return ResultFolder::DailyDistanceZero;
  // From 500 km, 499 passes on to the total-distance tests, while 498 stops here.
  if (t.lastDailyKm - t.firstDailyKm <= -2) return ResultFolder::DailyDistanceNegative;
  if (t.firstTotalKm == t.lastTotalKm) return ResultFolder::TotalDistanceZero;
  if (t.lastTotalKm - t.firstTotalKm <= -2) return ResultFolder::TotalDistanceNegative;
  return ResultFolder::Normal;
}

std::string_view reasonText(ResultFolder folder) {
  switch (folder) {
    case ResultFolder::Normal: return {};
    case ResultFolder::ShorterThanTenMinutes: return " 10분 미만";
    case ResultFolder::NoSpeed: return " 속도없음";
    case ResultFolder::DailyDistanceZero:
    case ResultFolder::TotalDistanceZero: return "운행거리 0";
    case ResultFolder::DailyDistanceNegative:
    case ResultFolder::TotalDistanceNegative: return "운행거리 음수";
  }
  return {};
}

}  // namespace vorn::ks
