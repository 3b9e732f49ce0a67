#include "base/date_time.h"

#include <cstdio>

namespace vorn {
namespace {

// Days from 1970-01-01 for the proleptic Gregorian calendar (H. Hinnant's algorithm).
std::int64_t daysFromUnixCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr std::int64_t kUnixDayOfEpoch = -25569;  // 1899-12-30 counted from 1970-01-01

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

std::int64_t daysFromCivil(int year, int month, int day) {
  return daysFromUnixCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kUnixDayOfEpoch;
}

void civilFromDays(std::int64_t days, int& year, int& month, int& day) {
  std::int64_t z = days + kUnixDayOfEpoch + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(y + (m <= 2));
  month = static_cast<int>(m);
  day = static_cast<int>(d);
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[month - 1];
}

bool isValidDate(int year, int month, int day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

DateTime makeDateTime(int year, int month, int day, int hour, int minute, int second, int centis) {
  const std::int64_t secs = static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second;
  return DateTime{daysFromCivil(year, month, day) * kCentisPerDay + secs * kCentisPerSecond + centis};
}

std::int64_t dayNumber(DateTime t) { return floorDiv(t.centis, kCentisPerDay); }

CivilTime toCivil(DateTime t) {
  CivilTime c;
  const std::int64_t days = dayNumber(t);
  civilFromDays(days, c.year, c.month, c.day);
  std::int64_t rest = t.centis - days * kCentisPerDay;
  c.hour = static_cast<int>(rest / (3600 * kCentisPerSecond));
  rest %= 3600 * kCentisPerSecond;
  c.minute = static_cast<int>(rest / (60 * kCentisPerSecond));
  rest %= 60 * kCentisPerSecond;
  c.second = static_cast<int>(rest / kCentisPerSecond);
  c.millisecond = static_cast<int>(rest % kCentisPerSecond) * 10;
  return c;
}

std::int64_t wholeSecondsBetween(DateTime a, DateTime b) {
  const std::int64_t diff = a.centis > b.centis ? a.centis - b.centis : b.centis - a.centis;
  return diff / kCentisPerSecond;
}

std::string formatYyyymmdd(DateTime t) {
  const CivilTime c = toCivil(t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", c.year, c.month, c.day);
  return buf;
}

std::string formatYymmddhhnnss(DateTime t) {
  const CivilTime c = toCivil(t);
  const int yy = ((c.year % 100) + 100) % 100;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d%02d%02d", yy, c.month, c.day, c.hour, c.minute, c.second);
  return buf;
}

}  // namespace vorn
