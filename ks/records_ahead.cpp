#include "ks/records_ahead.h"

namespace vorn::ks {

RecordsAhead::RecordsAhead(const TripList& trips, int currentYear)
    : trips_(trips), currentYear_(currentYear), formatted_(trips.size()),
      thread_([this](std::stop_token stop) { formatAll(stop); }) {}

RecordsAhead::~RecordsAhead() = default;

void RecordsAhead::formatAll(std::stop_token stop) {
  for (std::size_t j = 0; j < trips_.size() && !stop.stop_requested(); ++j) {
    const std::size_t need = kHeaderSize + kRecordSize * trips_[j].samples.size();
    {
      std::unique_lock lock(mutex_);
      // With nothing else in memory a trip goes ahead whatever its size.
      if (!room_.wait(lock, stop, [&] { return bytesInUse_ == 0 || bytesInUse_ + need <= kMemoryBound; })) return;
      bytesInUse_ += need;
    }
    Trip& trip = formatted_[j];
    trip.text.start(trips_[j].samples.size());
    trip.records = convertSamples(trips_[j], currentYear_, trip.text);
    {
      std::lock_guard lock(mutex_);
      formattedCount_ = j + 1;
    }
    ready_.notify_one();
  }
}

RecordsAhead::Trip& RecordsAhead::take(std::size_t i) {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [&] { return formattedCount_ > i; });
  return formatted_[i];
}

void RecordsAhead::handBack(std::size_t i) {
  take(i).text = KsText();
  {
    std::lock_guard lock(mutex_);
    bytesInUse_ -= kHeaderSize + kRecordSize * trips_[i].samples.size();
  }
  room_.notify_one();
}

}  // namespace vorn::ks
