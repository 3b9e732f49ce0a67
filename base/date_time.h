#pragma once
// Calendar date-times as exact integers.
//
// A DateTime counts hundredths of a second since 1899-12-30 00:00:00, the
// zero date of the recorder tools this program replaces. Integer arithmetic
// keeps differences in whole seconds exact, which the continuity test of the
// trip converter depends on.
#include <cstdint>
#include <string>

namespace vorn {

struct CivilTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

struct DateTime {
  std::int64_t centis = 0;  // hundredths of a second since 1899-12-30 00:00
  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

inline constexpr std::int64_t kCentisPerSecond = 100;
inline constexpr std::int64_t kCentisPerDay = 86400 * kCentisPerSecond;

// Days since 1899-12-30 for a proleptic Gregorian date (any year, also <= 0).
std::int64_t daysFromCivil(int year, int month, int day);
// The inverse of daysFromCivil.
void civilFromDays(std::int64_t days, int& year, int& month, int& day);

bool isValidDate(int year, int month, int day);
int daysInMonth(int year, int month);

// Builds a date-time; the caller has checked the fields.
DateTime makeDateTime(int year, int month, int day, int hour, int minute, int second, int centis);
CivilTime toCivil(DateTime t);

// Day number of a date-time (floor division, so times before the epoch work too).
std::int64_t dayNumber(DateTime t);
inline bool sameDate(DateTime a, DateTime b) { return dayNumber(a) == dayNumber(b); }
// |a - b| in whole seconds, truncated toward zero.
std::int64_t wholeSecondsBetween(DateTime a, DateTime b);

// "yyyymmdd" (four-digit year; years beyond 9999 or before 0 print as many digits as they need).
std::string formatYyyymmdd(DateTime t);
// "yymmddhhnnss": year within its century, month, day, hour, minute, second.
std::string formatYymmddhhnnss(DateTime t);

}  // namespace vorn
