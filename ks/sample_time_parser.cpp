#include "ks/sample_time_parser.h"

namespace vorn::ks {

void SampleTimeParser::refreshDate(std::uint8_t year, std::uint8_t month, std::uint8_t day) {
  const std::optional<DateTime> midnight = parseRecordTime(RecordTime{{year, month, day, 0, 0, 0, 0}}, currentYear_);
  dateValid_ = midnight.has_value();
  dayStart_ = midnight ? midnight->centis : 0;
  cachedDate_ = year | (month << 8) | (day << 16);
}

}  // namespace vorn::ks
