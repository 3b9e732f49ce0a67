#include "analysis/ks_text_analysis.h"

#include <algorithm>

#include "base/cp949.h"
#include "ks/ks_file_facts.h"
#include "ks/ks_record.h"

namespace vorn::analysis {

namespace {

// A field of decimal digits; a character that is not a digit counts as 0,
// so a damaged field reads as some number and the second is still counted.
inline std::uint32_t digitsAt(const char* p, std::size_t width) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const unsigned d = static_cast<unsigned char>(p[i]) - '0';
    v = v * 10 + (d < 10 ? d : 0);
  }
  return v;
}

inline bool allDigits(const char* p, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i)
    if (static_cast<unsigned>(static_cast<unsigned char>(p[i]) - '0') >= 10) return false;
  return true;
}

// Record times, the date part parsed once per day: consecutive records
// mostly share it.
class RecordTimes {
 public:
  std::optional<DateTime> parse(const char* field) {
    if (!allDigits(field, 12)) return std::nullopt;
    if (!std::equal(field, field + 6, date_.begin())) {
      std::copy(field, field + 6, date_.begin());
      dayStart_ = dayStartOf(field);
    }
    if (!dayStart_) return std::nullopt;
    const std::uint32_t h = digitsAt(field + 6, 2), n = digitsAt(field + 8, 2), s = digitsAt(field + 10, 2);
    if (h > 23 || n > 59 || s > 59) return std::nullopt;
    return DateTime{*dayStart_ + (h * 3600 + n * 60 + s) * kCentisPerSecond};
  }

 private:
  static std::optional<std::int64_t> dayStartOf(const char* field) {
    const int year = 2000 + static_cast<int>(digitsAt(field, 2));
    const int month = static_cast<int>(digitsAt(field + 2, 2)), day = static_cast<int>(digitsAt(field + 4, 2));
    if (!isValidDate(year, month, day)) return std::nullopt;
    return daysFromCivil(year, month, day) * kCentisPerDay;
  }
  std::array<char, 6> date_{'x', 'x', 'x', 'x', 'x', 'x'};
  std::optional<std::int64_t> dayStart_;
};

std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" #");
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(" #") - first + 1));
}

DateTime midnightOf(DateTime t) { return DateTime{dayNumber(t) * kCentisPerDay}; }

}  // namespace

std::optional<std::size_t> statusCodeIndex(std::string_view code) {
  const auto at = std::find(kStatusCodes.begin(), kStatusCodes.end(), code);
  if (at == kStatusCodes.end()) return std::nullopt;
  return static_cast<std::size_t>(at - kStatusCodes.begin());
}

KsTextAnalysis analyseKsText(std::string_view ksText, const std::string& ksFileName, std::string_view resultFolder,
                             const ThresholdTable& thresholds, KsTextScratch& room) {
  KsTextAnalysis out;
  TripAnalysis& a = out.trip;
  a.ksFileName = ksFileName;
  a.resultFolder = std::string(resultFolder);
  if (ksText.size() >= ks::kHeaderSize) {
    const std::string_view header = ksText.substr(0, ks::kHeaderSize);
    a.vehicleTypeCode = trimmed(header.substr(ks::khdr::CarType, 2));
    a.plate = cp949::toUtf8(trimmed(header.substr(ks::khdr::Registration, ks::khdr::RegistrationSize)));
    a.driverCode = std::string(header.substr(ks::khdr::Drv_Code, ks::kHeaderSize - ks::khdr::Drv_Code));
  }
  a.vehicleClass = vehicleClassOf(a.vehicleTypeCode);

  // The seconds, with each record's position and time kept for the events.
  room.seconds.clear();
  std::vector<KsTextScratch::Where>& where = room.where;
  where.clear();
  RecordTimes times;
  const std::size_t count = ksText.size() < ks::kHeaderSize ? 0 : (ksText.size() - ks::kHeaderSize) / ks::kRecordSize;
  for (std::size_t r = 0; r < count; ++r) {
    const char* rec = ksText.data() + ks::kHeaderSize + r * ks::kRecordSize;
    const std::optional<DateTime> time = times.parse(rec + ks::krec::Time.offset);
    if (!time) continue;
    const auto speed = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, digitsAt(rec + ks::krec::Speed.offset, 3)));
    const bool brake = rec[ks::krec::Brake.offset] == '1';
    const auto azimuth = static_cast<std::uint16_t>(digitsAt(rec + ks::krec::Azimuth.offset, 3));
    room.seconds.add(speed, brake, azimuth);
    where.push_back({*time, digitsAt(rec + ks::krec::Latitude.offset, 9), digitsAt(rec + ks::krec::Longitude.offset, 9)});
    if (where.size() == 1) a.start = *time;
    a.end = *time;
    a.speedSum += speed;
    a.distanceKm += speed / 3600.0;
    if (speed > 0) ++a.movingSeconds;
    a.maxSpeed = std::max<int>(a.maxSpeed, speed);
    const char* status = rec + ks::krec::Status.offset;
    if (const auto code = statusCodeIndex(std::string_view(status, 2))) ++out.statusSeconds[*code];
    const std::int64_t total = digitsAt(rec + ks::krec::TotalKm.offset, ks::krec::TotalKm.width);
    if (!out.firstTotalKm) out.firstTotalKm = total;
    out.lastTotalKm = total;
  }
  a.day = midnightOf(a.start);
  a.seconds = static_cast<long long>(room.seconds.size());
  a.events = detectEvents(room.seconds, thresholds[a.vehicleClass]);
  for (DrivingEvent& e : a.events) {
    e.start = where[e.firstPoint].time;
    e.latitude = where[e.firstPoint].latitude;
    e.longitude = where[e.firstPoint].longitude;
  }
  return out;
}

}  // namespace vorn::analysis
