/*
 * Copies a seven-byte stamp out of a record, prints it unchecked, or turns it into a DateTime once
 * the parts are in range. A stamp that parsing refuses therefore still has a text form.
 */
#include "dtg/record_time.h"

#include <algorithm>
#include <charconv>

namespace vorn {

RecordTime readRecordTime(std::span<const std::uint8_t, kRecordTimeSize> bytes) {
  RecordTime t;
  std::copy(bytes.begin(), bytes.end(), t.bytes.begin());
  return t;
}

std::string recordTimeText(const RecordTime& t) {
  // Each byte prints with at least two digits; bytes above 99 take three.
  static constexpr char kSeparators[] = {'-', '-', ' ', ':', ':', '.'};
  std::string out;
  out.reserve(21);
  for (std::size_t i = 0; i < kRecordTimeSize; ++i) {
    const unsigned v = t.bytes[i];
    if (v < 10) out.push_back('0');
    char buf[4];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
    if (i < sizeof kSeparators) out.push_back(kSeparators[i]);
  }
  return out;
}

std::optional<DateTime> parseRecordTime(const RecordTime& t, int currentYear) {
  int year = t.year();
  if (year < 100) {
    const int windowStart = twoDigitYearWindowStart(currentYear);
    // Rounds the window start down to its century, also for a negative start. With currentYear
    // 2024 the window starts at 1974 and century is 1900: byte 80 gives 1980, while byte 24 gives
    // 1924, before the window, and moves to 2024.
    const int century = windowStart - ((windowStart % 100) + 100) % 100;
    year += century;
    if (year < windowStart) year += 100;
  }
  if (!isValidDate(year, t.month(), t.day())) return std::nullopt;
  if (t.hour() > 23 || t.minute() > 59 || t.second() > 59 || t.hundredths() > 99) return std::nullopt;
  return makeDateTime(year, t.month(), t.day(), t.hour(), t.minute(), t.second(), t.hundredths());
}

}  // namespace vorn
