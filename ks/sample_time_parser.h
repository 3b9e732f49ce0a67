#pragma once
// Parses the record times of a trip's samples, one after another.
//
// Consecutive samples nearly always share their date, so the date part is
// checked and turned into a day number once per date; the result is exactly
// that of parseRecordTime.
#include <cstdint>
#include <optional>

#include "dtg/date_time.h"
#include "dtg/record_time.h"

namespace vorn::ks {

class SampleTimeParser {
 public:
  explicit SampleTimeParser(int currentYear) : currentYear_(currentYear) {}

  std::optional<DateTime> parse(const RecordTime& t);

 private:
  int currentYear_;
  std::uint32_t cachedDate_ = 0xFFFFFFFFu;  // year, month, day bytes of the cached date
  std::optional<std::int64_t> dayStart_;    // its midnight in hundredths, or nothing if it is no date
};

}  // namespace vorn::ks
