#include "ks/sample_time_parser.h"

namespace vorn::ks {

std::optional<DateTime> SampleTimeParser::parse(const RecordTime& t) {
  const std::uint32_t date = t.year() | (t.month() << 8) | (t.day() << 16);
  if (date != cachedDate_) {
    const RecordTime midnight{{t.year(), t.month(), t.day(), 0, 0, 0, 0}};
    const std::optional<DateTime> d = parseRecordTime(midnight, currentYear_);
    dayStart_ = d ? std::optional<std::int64_t>(d->centis) : std::nullopt;
    cachedDate_ = date;
  }
  if (!dayStart_ || t.hour() > 23 || t.minute() > 59 || t.second() > 59) return std::nullopt;
  const std::int64_t secondOfDay = t.hour() * 3600 + t.minute() * 60 + t.second();
  return DateTime{*dayStart_ + secondOfDay * kCentisPerSecond + t.hundredths()};
}

}  // namespace vorn::ks
