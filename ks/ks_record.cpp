#include "ks/ks_record.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace vorn::ks {
namespace {

// "00" "01" ... "99", so that two digits are written at a time.
constexpr std::array<char, 200> makeDigitPairs() {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[2 * i] = static_cast<char>('0' + i / 10);
    t[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}
constexpr std::array<char, 200> kDigitPairs = makeDigitPairs();

inline void put2(char* p, unsigned v) { std::memcpy(p, &kDigitPairs[2 * v], 2); }

// Writes the lowest `width` decimal digits of v, zero-padded, at p.
inline void putDigits(char* p, std::uint64_t v, int width) {
  char* q = p + width;
  while (width >= 2) {
    q -= 2;
    put2(q, static_cast<unsigned>(v % 100));
    v /= 100;
    width -= 2;
  }
  if (width == 1) *--q = static_cast<char>('0' + v % 10);
}

}  // namespace

HeaderBuffer prepareHeaderBuffer() {
  HeaderBuffer b;
  b.fill('#');
  constexpr std::string_view kModel = "QMX-720VR";
  static_assert(khdr::ModelName + 9 == khdr::Car_VIN);
  std::memcpy(b.data() + khdr::ModelName, kModel.data(), kModel.size());
  return b;
}

std::string_view statusCode(std::uint16_t status) {
  static constexpr std::string_view kCodes[10] = {"11", "12", "13", "14", "21", "22", "31", "32", "41", "99"};
  for (int bit = 0; bit < 10; ++bit)
    if (status & (1u << bit)) return kCodes[bit];
  return "00";
}

void formatAcceleration(std::int16_t raw, char* out) {
  // The printed value is (raw x 0.1) x 1.08 rounded to tenths, that is
  // raw x 108 / 100 rounded. raw x 108 is a multiple of 4, so its last two
  // digits are never 50: no value lies on or within 0.02 tenths of a tie,
  // far more than the error of the double product, and rounding the exact
  // quotient gives what printf gives for the double.
  const std::int32_t scaled = static_cast<std::int32_t>(raw) * 108;
  const bool negative = raw < 0;
  std::int32_t tenths = ((negative ? -scaled : scaled) + 50) / 100;
  if (tenths > 9999) tenths = 9999;  // wider than "+999.9": held at the edge
  out[0] = negative ? '-' : '+';
  putDigits(out + 1, static_cast<std::uint64_t>(tenths / 10), 3);
  out[4] = '.';
  out[5] = static_cast<char>('0' + tenths % 10);
}

std::int64_t truncatedKm(double km) {
  if (std::isnan(km)) return 0;
  // 2^63 as a double; anything at or beyond it does not fit.
  constexpr double kLimit = 9223372036854775808.0;
  if (km >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (km <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(km);  // truncation toward zero
}

void RecordFormatter::append(std::string& out, const tst_DATA& s, DateTime time, double dailyKm, double totalKm) {
  const std::size_t start = out.size();
  out.resize(start + kRecordSize);
  char* p = out.data() + start;

  putDigits(p + 0, fieldModulo(truncatedKm(dailyKm), 10000), 4);
  putDigits(p + 4, fieldModulo(truncatedKm(totalKm), 10000000), 7);

  const std::int64_t day = dayNumber(time);
  if (day != cachedDay_) {
    int y, m, d;
    civilFromDays(day, y, m, d);
    put2(dateText_.data(), static_cast<unsigned>(((y % 100) + 100) % 100));
    put2(dateText_.data() + 2, static_cast<unsigned>(m));
    put2(dateText_.data() + 4, static_cast<unsigned>(d));
    cachedDay_ = day;
  }
  std::memcpy(p + 11, dateText_.data(), 6);
  const auto secondOfDay = static_cast<unsigned>((time.centis - day * kCentisPerDay) / kCentisPerSecond);
  put2(p + 17, secondOfDay / 3600);
  put2(p + 19, secondOfDay / 60 % 60);
  put2(p + 21, secondOfDay % 60);
  p[23] = '0';
  p[24] = '0';

  putDigits(p + 25, s.Speed(), 3);
  putDigits(p + 28, s.RPM() % 10000u, 4);
  p[32] = static_cast<char>('0' + (s.Signal() & 1u));
  putDigits(p + 33, s.Longitude() % 1000000000u, 9);
  putDigits(p + 42, s.Latitude() % 1000000000u, 9);
  putDigits(p + 51, s.Azimuth() % 1000u, 3);
  formatAcceleration(s.G_X(), p + 54);
  formatAcceleration(s.G_Y(), p + 60);
  std::memcpy(p + 66, statusCode(s.Status()).data(), 2);
}

std::string formatRecord(const tst_DATA& sample, DateTime time, double dailyKm, double totalKm) {
  std::string out;
  RecordFormatter().append(out, sample, time, dailyKm, totalKm);
  return out;
}

}  // namespace vorn::ks
