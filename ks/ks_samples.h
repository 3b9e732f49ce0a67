#pragma once
// Which samples of a trip become the records of its KS file: in list order,
// samples whose time does not parse passed over, up to the first sample that
// breaks a rule of tripCutBefore. The conversion writes these samples, and
// the driving analysis looks at exactly these, so that no analysis crosses
// a cut.
#include <optional>
#include <span>

#include "dtg/records.h"
#include "ks/sample_time_parser.h"
#include "ks/trip_cut.h"

namespace vorn::ks {

// The same walk over the samples of a trip that comes in parts (a trip
// too long to be held whole is handed on as it is read): fed the parts in
// order, it calls `onSample` for exactly the samples forEachKsSample calls it
// for on the whole trip.
class KsSampleWalk {
 public:
  explicit KsSampleWalk(int currentYear) : times_(currentYear) {}

  template <typename OnSample>
  void feed(std::span<const Sample> samples, OnSample&& onSample) {
    if (cut_ != TripCut::None) return;  // the records ended in an earlier part
    for (const Sample& sample : samples) {
      const std::optional<DateTime> current = times_.parse(le::field<smp::Time, kRecordTimeSize>(sample.bytes));
      if (!current) continue;  // skipped; the next parsed sample is compared with the last parsed one
      if (first_) {
        // The first sample follows a made-up second before it and is not
        // tested for a change of date, so a trip starting at 00:00:00 keeps
        // its records.
        first_ = false;
      } else if (const TripCut cut = tripCutBefore(previous_, *current); cut != TripCut::None) {
        cut_ = cut;
        return;
      }
      onSample(sample, *current);
      previous_ = *current;
    }
  }
  // Why the samples ended before the trip's last one, if they did.
  TripCut cut() const { return cut_; }

 private:
  SampleTimeParser times_;
  bool first_ = true;
  DateTime previous_{};
  TripCut cut_ = TripCut::None;
};

// Calls `onSample(const Sample&, DateTime)` for each sample of the KS file
// in order; returns why the samples ended before the trip's last one, if
// they did.
template <typename OnSample>
TripCut forEachKsSample(const Trip& trip, int currentYear, OnSample&& onSample) {
  KsSampleWalk walk(currentYear);
  walk.feed(std::span<const Sample>(trip.samples.data(), trip.samples.size()), onSample);
  return walk.cut();
}

}  // namespace vorn::ks
