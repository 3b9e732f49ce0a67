#pragma once
// The recorder's 7-byte time stamp: year within the century, month, day,
// hour, minute, second, hundredths, each a plain unsigned byte (not BCD).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/date_time.h"
#include "dtg/byte_reader.h"

namespace vorn {

inline constexpr std::size_t kRecordTimeSize = 7;

struct RecordTime {
  std::array<std::uint8_t, kRecordTimeSize> bytes{};
  std::uint8_t year() const { return bytes[0]; }
  std::uint8_t month() const { return bytes[1]; }
  std::uint8_t day() const { return bytes[2]; }
  std::uint8_t hour() const { return bytes[3]; }
  std::uint8_t minute() const { return bytes[4]; }
  std::uint8_t second() const { return bytes[5]; }
  std::uint8_t hundredths() const { return bytes[6]; }
  friend bool operator==(const RecordTime&, const RecordTime&) = default;
};

// The time stamp in a record's bytes.
RecordTime readRecordTime(std::span<const std::uint8_t, kRecordTimeSize> bytes);

// "%02u-%02u-%02u %02u:%02u:%02u.%02u" over the seven bytes.
std::string recordTimeText(const RecordTime& t);

// The first year of the hundred years into which two-digit years fall: the
// window begins 50 years before the current year.
inline int twoDigitYearWindowStart(int currentYear) { return currentYear - 50; }

// Parses a record time as its text form would be read on a Korean system:
// two-digit years are placed in the hundred years that begin 50 years before
// `currentYear`; a year byte of 100 or more is a literal year. Hundredths are
// kept. Returns nothing for a month outside 1..12, a day the month does not
// have, an hour above 23, a minute or second above 59 or hundredths above
// 99: ".100" is no time of day, and carrying it into the next second would
// date a record to a second that is not in the recording.
std::optional<DateTime> parseRecordTime(const RecordTime& t, int currentYear);

}  // namespace vorn
