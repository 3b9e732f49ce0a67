#include "analysis/trip_analysis.h"

#include <algorithm>
#include <optional>

#include "base/cp949.h"
#include "ks/ks_header.h"
#include "ks/ks_samples.h"

namespace vorn::analysis {

namespace {

// A text field of the header up to its first NUL, blanks at both ends cut, as UTF-8.
std::string headerText(const Trip& trip, std::size_t offset, std::size_t size) {
  const auto bytes = trip.headerBytes(offset, size);
  std::string text(bytes.begin(), std::find(bytes.begin(), bytes.end(), std::uint8_t{0}));
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  return cp949::toUtf8(text);
}

DateTime midnightOf(DateTime t) { return DateTime{dayNumber(t) * kCentisPerDay}; }

}  // namespace

TripAnalysis analyseTrip(const Trip& trip, int currentYear, const std::string& ksFileName,
                         std::string_view resultFolder, const AnalysisOptions& options,
                         AnalysisScratch& room) {
  TripAnalysis a;
  a.ksFileName = ksFileName;
  a.resultFolder = std::string(resultFolder);
  const std::uint8_t typeIndex = trip.headerU8<hdr::Car_Reg_No>();
  a.vehicleTypeCode = std::string(ks::vehicleTypeCode(typeIndex).value_or(""));
  a.vehicleClass = vehicleClassOf(a.vehicleTypeCode);
  const auto plate = ks::registrationText(trip.headerBytes<hdr::Car_Reg_Code, hdr::Car_Reg_Code_Size>());
  if (plate) a.plate = cp949::toUtf8(*plate);
  const auto code = trip.headerBytes<hdr::Drv_Code, hdr::Drv_Code_Size>();
  a.driverCode.assign(code.begin(), code.end());
  a.driverName = headerText(trip, hdr::Drv_Name, hdr::Drv_Name_Size);

  // One pass over the seconds of the KS file, as the conversion cut them.
  room.seconds.clear();
  room.samples.clear();
  bool first = true;
  ks::forEachKsSample(trip, currentYear, [&](const Sample& s, DateTime time) {
    // The samples were formatted a while ago, on another thread: ask for
    // the ones ahead while this one is looked at.
    __builtin_prefetch(&s + 16);
    const std::uint8_t speed = s.Speed();
    const bool brake = (s.Signal() & 1u) != 0;
    const std::uint16_t azimuth = s.Azimuth();
    room.seconds.add(speed, brake, azimuth, first || followsOn(a.end, time));
    room.samples.push_back(&s);
    if (first) a.start = time;
    first = false;
    a.end = time;
    a.speedSum += speed;
    a.distanceKm += speed / 3600.0;
    if (speed > 0) ++a.movingSeconds;
    a.maxSpeed = std::max<int>(a.maxSpeed, speed);
  });
  if (first) a.start = a.end = parseRecordTime(trip.startTime(), currentYear).value_or(DateTime{});
  a.day = midnightOf(a.start);
  a.seconds = static_cast<long long>(room.seconds.size());

  a.events = detectEvents(room.seconds, options.thresholds[a.vehicleClass]);
  ks::SampleTimeParser times(currentYear);
  for (DrivingEvent& e : a.events) {
    const Sample& s = *room.samples[e.firstPoint];
    e.start = times.parse(le::field<smp::Time, kRecordTimeSize>(s.bytes)).value_or(DateTime{});
    const Sample& last = *room.samples[e.lastPoint];
    e.end = times.parse(le::field<smp::Time, kRecordTimeSize>(last.bytes)).value_or(DateTime{});
    e.latitude = s.Latitude();
    e.longitude = s.Longitude();
  }
  return a;
}

}  // namespace vorn::analysis
