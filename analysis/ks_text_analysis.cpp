/*
 * Turns the fixed-width text of one KS file into a trip's figures and its risky-driving events.
 * The header gives vehicle type, plate and driver; one pass over the records then sums speeds,
 * counts status codes and fills the scratch room with two lists that share an index: the seconds
 * detectEvents reads and the records they came from. Events come back as indexes into those lists,
 * which lead to their times and positions. A record enters the lists only if RecordTimes accepts
 * its time, and the later time parsing relies on that.
 */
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
  // For the nine-digit positions the largest value, 999,999,999, still fits 32 bits.
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < width; ++i) {
    // A character below '0' wraps to a large unsigned number, so the one comparison with 10
    // catches both sides: "1x3" reads as 103.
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
  // True when the field is a time: its date is a date, its time of day one.
  bool valid(const char* field) {
    // Needed besides the range checks below: digitsAt reads a stray character as 0, which would
    // let a damaged time pass as a real one.
    if (!allDigits(field, 12)) return false;
    // The cache starts as x characters, which no field that passed allDigits can equal, so the
    // first such record fills it. The answer for an impossible date is kept too.
    if (!std::equal(field, field + 6, validDate_.begin())) {
      std::copy(field, field + 6, validDate_.begin());
      dateValid_ = dayStartOf(field).has_value();
    }
    return dateValid_ && digitsAt(field + 6, 2) <= 23 && digitsAt(field + 8, 2) <= 59 && digitsAt(field + 10, 2) <= 59;
  }
  // Has a date cache of its own, so it does not depend on valid() having been called.
  // "240315083005" gives the start of 2024-03-15 plus 8 * 3600 + 30 * 60 + 5 = 30,605 seconds.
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
  std::array<char, 6> validDate_{'x', 'x', 'x', 'x', 'x', 'x'};
  bool dateValid_ = false;
  std::optional<std::int64_t> dayStart_;
};

std::string trimmed(std::string_view s) {
  // Spaces and '#' go from both ends but stay inside the text; a field of nothing else gives an
  // empty string.
  const auto first = s.find_first_not_of(" #");
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(" #") - first + 1));
}

// The index in kStatusCodes of the two characters, -1 for another code.
int statusSlot(char a, char b) {
  if (a == '0') return b == '0' ? 0 : -1;
  if (a == '9') return b == '9' ? 10 : -1;
  // Characters below '1' wrap to large numbers and fail the range test before the table is
  // indexed. "32" gives row 2, column 1 and so slot 8, the place of "32" in kStatusCodes; the two
  // must change together.
  const unsigned first = static_cast<unsigned char>(a) - '1', second = static_cast<unsigned char>(b) - '1';
  // "11" "12" "13" "14" "21" "22" "31" "32" "41"
  constexpr int kSlot[4][4] = {{1, 2, 3, 4}, {5, 6, -1, -1}, {7, 8, -1, -1}, {9, -1, -1, -1}};
  return first < 4 && second < 4 ? kSlot[first][second] : -1;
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

  // One pass over the records: what the rules read of each second, and
  // where each second's record is; times and positions are read for the
  // events' seconds alone.
  room.seconds.clear();
  std::vector<const char*>& records = room.records;
  records.clear();
  RecordTimes times;
  // Rounding down drops a closing CR LF: two records make 79 + 136 + 2 = 217 bytes, and 138 / 68
  // is 2. The size test comes first because the unsigned subtraction would wrap for a text shorter
  // than the header.
  const std::size_t count = ksText.size() < ks::kHeaderSize ? 0 : (ksText.size() - ks::kHeaderSize) / ks::kRecordSize;
  const char* const firstRecord = ksText.data() + ks::kHeaderSize;
  for (std::size_t r = 0; r < count; ++r) {
    const char* rec = firstRecord + r * ks::kRecordSize;
    if (!times.valid(rec + ks::krec::Time.offset)) continue;
    // Capped before the cast, which would otherwise turn 300 into 44.
    const auto speed = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, digitsAt(rec + ks::krec::Speed.offset, 3)));
    const bool brake = rec[ks::krec::Brake.offset] == '1';
    const auto azimuth = static_cast<std::uint16_t>(digitsAt(rec + ks::krec::Azimuth.offset, 3));
    room.seconds.add(speed, brake, azimuth);
    // Goes in step with seconds.add, so that index k means the same second in both lists.
    records.push_back(rec);
    a.speedSum += speed;
    // One second at a speed in km/h: 72 km/h adds 0.02 km.
    a.distanceKm += speed / 3600.0;
    a.movingSeconds += speed > 0;
    a.maxSpeed = std::max<int>(a.maxSpeed, speed);
    const char* status = rec + ks::krec::Status.offset;
    const int code = statusSlot(status[0], status[1]);
    if (code >= 0) ++out.statusSeconds[static_cast<std::size_t>(code)];
  }
  // The optional is read unchecked because valid() has passed each record in the list by the same
  // tests.
  const auto timeOf = [&](const char* rec) { return *times.parse(rec + ks::krec::Time.offset); };
  if (!records.empty()) {
    a.start = timeOf(records.front());
    a.end = timeOf(records.back());
    out.firstTotalKm = digitsAt(records.front() + ks::krec::TotalKm.offset, ks::krec::TotalKm.width);
    out.lastTotalKm = digitsAt(records.back() + ks::krec::TotalKm.offset, ks::krec::TotalKm.width);
  }
  a.day = midnightOf(a.start);
  a.seconds = static_cast<long long>(room.seconds.size());
  a.events = detectEvents(room.seconds, thresholds[a.vehicleClass]);
  for (DrivingEvent& e : a.events) {
    const char* rec = records[e.firstPoint];
    e.start = timeOf(rec);
    e.end = timeOf(records[e.lastPoint]);
    e.latitude = digitsAt(rec + ks::krec::Latitude.offset, 9);
    e.longitude = digitsAt(rec + ks::krec::Longitude.offset, 9);
  }
  return out;
}

}  // namespace vorn::analysis
