#include "ks/trip_records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>


namespace vorn::ks {

void KsText::start(std::size_t records) {
  const std::size_t need = ksTextSize(std::min(records, kRecordsPerDay));
  if (need > capacity_) {
    data_.reset(new char[need]);
    capacity_ = need;
  }
  size_ = kHeaderSize;
}

void KsText::grow() {
  const std::size_t capacity = std::max(2 * capacity_, ksTextSize(64));
  std::unique_ptr<char[]> data(new char[capacity]);
  std::copy(data_.get(), data_.get() + size_, data.get());
  data_ = std::move(data);
  capacity_ = capacity;
}

void KsText::putHeader(const HeaderBuffer& header) { std::copy(header.begin(), header.end(), data_.get()); }

namespace {

// Pulses per km when the header's K_Factor is 0.
constexpr double kDefaultPulsesPerKm = 5096.0;

// Speed / 3600 for every speed byte, the same doubles the division gives.
constexpr std::array<double, 256> makeIncrements() {
  std::array<double, 256> t{};
  for (int v = 0; v < 256; ++v) t[v] = v / 3600.0;
  return t;
}
constexpr std::array<double, 256> kKmPerSecondAt = makeIncrements();

}  // namespace

TripRecordsInProgress::TripRecordsInProgress(const Trip& firstPart, int currentYear) : walk_(currentYear) {
  const double pulsesPerKm = firstPart.K_Factor() == 0 ? kDefaultPulsesPerKm : firstPart.K_Factor();
  dailyKm_ = firstPart.DTrip_Pulse_Cnt() / pulsesPerKm;
  totalKm_ = firstPart.ODO_Pulse_Cnt() / pulsesPerKm + firstPart.ODO_Offeset();
}

void TripRecordsInProgress::add(const Trip& part, KsText& ksText) {
  // Locals in the loop: the compiler keeps them in registers, where members
  // would be stored back after every record written through `ksText`.
  TripFigures f = figures_;
  double dailyKm = dailyKm_, totalKm = totalKm_;
  bool anyRecord = anyRecord_;
  RecordFormatter& formatter = formatter_;
  walk_.feed(std::span<const Sample>(part.samples.data(), part.samples.size()),
             [&](const Sample& sample, DateTime current) {
               f.speedSum += sample.Speed();
               const double increment = kKmPerSecondAt[sample.Speed()];
               dailyKm += increment;
               totalKm += increment;
               // The record's many narrow stores go to memory in the cache; the text,
               // mostly not in it yet, then takes the record in a few wide ones.
               char record[kRecordSize];
               formatter.format(record, sample, current, dailyKm, totalKm);
               std::memcpy(ksText.nextRecord(), record, kRecordSize);

               f.lastDailyKm = truncatedKm(dailyKm);
               f.lastTotalKm = truncatedKm(totalKm);
               if (!anyRecord) {
                 f.firstDailyKm = f.lastDailyKm;
                 f.firstTotalKm = f.lastTotalKm;
                 anyRecord = true;
               }
             });
  figures_ = f;
  dailyKm_ = dailyKm;
  totalKm_ = totalKm;
  anyRecord_ = anyRecord;
}

TripRecords TripRecordsInProgress::finish(const KsText& ksText) const {
  TripRecords out;
  out.figures = figures_;
  out.figures.ksTextSize = ksText.size();
  out.cut = walk_.cut();
  return out;
}

TripRecords convertSamples(const Trip& trip, int currentYear, KsText& ksText) {
  TripRecordsInProgress records(trip, currentYear);
  records.add(trip, ksText);
  return records.finish(ksText);
}

std::size_t ksTextSize(const TripList& trips) {
  std::size_t bytes = 0;
  for (const Trip& t : trips) bytes += ksTextSize(t.samples.size());
  return bytes;
}

FormattedFile formatTrips(const TripList& trips, int currentYear) {
  FormattedFile file;
  file.currentYear = currentYear;
  file.trips.resize(trips.size());
  for (std::size_t i = 0; i < trips.size(); ++i) {
    file.trips[i].text.start(trips[i].samples.size());
    file.trips[i].records = convertSamples(trips[i], currentYear, file.trips[i].text);
  }
  return file;
}

}  // namespace vorn::ks
