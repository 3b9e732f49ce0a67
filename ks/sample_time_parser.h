#pragma once
// Parses the record times of a trip's samples, one after another.
//
// Consecutive samples nearly always share their date, so the date part is
// checked and turned into a day number once per date; the result is exactly
// that of parseRecordTime.
#include <cstdint>
#include <optional>
#include <span>

#include "base/date_time.h"
#include "dtg/record_time.h"

namespace vorn::ks {

class SampleTimeParser {
 public:
  explicit SampleTimeParser(int currentYear) : currentYear_(currentYear) {}

  // The seven record-time bytes, read in place.
  std::optional<DateTime> parse(std::span<const std::uint8_t, kRecordTimeSize> t) {
    const std::uint32_t date = t[0] | (t[1] << 8) | (t[2] << 16);
    if (date != cachedDate_) refreshDate(t[0], t[1], t[2]);
    if (!dateValid_ || t[3] > 23 || t[4] > 59 || t[5] > 59 || t[6] > 99) return std::nullopt;
    const std::int64_t secondOfDay = t[3] * 3600 + t[4] * 60 + t[5];
    return DateTime{dayStart_ + secondOfDay * kCentisPerSecond + t[6]};
  }
  std::optional<DateTime> parse(const RecordTime& t) { return parse(std::span<const std::uint8_t, kRecordTimeSize>(t.bytes)); }

 private:
  void refreshDate(std::uint8_t year, std::uint8_t month, std::uint8_t day);

  int currentYear_;
  std::uint32_t cachedDate_ = 0xFFFFFFFFu;  // year, month, day bytes of the cached date
  bool dateValid_ = false;
  std::int64_t dayStart_ = 0;  // its midnight in hundredths
};

}  // namespace vorn::ks
