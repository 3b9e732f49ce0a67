#pragma once
// The KS text of one trip: its samples turned into records after the room
// for the header, with what the classification looks at.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "dtg/records.h"
#include "ks/classification.h"
#include "ks/ks_record.h"
#include "ks/ks_samples.h"
#include "ks/trip_cut.h"

namespace vorn::ks {

// Bytes of the text of a KS file of `records` records, header included (the
// line end after the last record aside).
constexpr std::size_t ksTextSize(std::size_t records) { return kHeaderSize + kRecordSize * records; }

// A trip's records follow each other second by second within one date, so
// a day of seconds is the most a KS file holds, unless its times step back
// and forth within the day; a trip of more samples (a damaged file of
// gigabytes) gets no more room than that to begin with.
inline constexpr std::size_t kRecordsPerDay = 86400;

// The text of one KS file, built in a buffer that is never filled twice and
// can be kept from trip to trip.
class KsText {
 public:
  // Room for the header and `records` records (at most a day of them); the
  // text then holds the header's room, to be filled by putHeader before or
  // after the records.
  void start(std::size_t records);
  void putHeader(const HeaderBuffer& header);
  // The place for the next record, which the caller then fills; the text
  // grows past the room it was started with where needed.
  char* nextRecord() {
    if (capacity_ - size_ < kRecordSize) grow();
    char* p = data_.get() + size_;
    size_ += kRecordSize;
    return p;
  }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  void grow();

  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

struct TripRecords {
  TripFigures figures;
  TripCut cut = TripCut::None;  // why the records ended before the trip's last sample, if they did
};

// Appends the trip's records to `text`, started for at least as many records
// as the trip has samples. The records end at the first sample that breaks
// a rule of tripCutBefore; samples whose time does not parse are passed
// over.
TripRecords convertSamples(const Trip& trip, int currentYear, KsText& text);

// The same for a trip that comes in parts (Trip::continues): fed its parts
// in order, all into one text, it ends with what convertSamples gives for
// the whole trip. The distances start from the first part's header, which
// every part repeats.
class TripRecordsInProgress {
 public:
  TripRecordsInProgress(const Trip& firstPart, int currentYear);
  void add(const Trip& part, KsText& text);
  TripRecords finish(const KsText& text) const;

 private:
  KsSampleWalk walk_;
  double dailyKm_ = 0, totalKm_ = 0;
  RecordFormatter formatter_;
  bool anyRecord_ = false;
  TripFigures figures_;
};

// A trip's records formatted before its conversion; the header's room is
// left for the conversion to fill.
struct FormattedTrip {
  KsText text;
  TripRecords records;
};

// The records of every trip of a file, formatted for the given current year
// (which places two-digit years) before the file's conversion: a batch has
// the next file's records formatted while it converts the one in hand.
struct FormattedFile {
  int currentYear = 0;
  std::vector<FormattedTrip> trips;
};

// Bytes of the texts of the KS files of `trips` at most (every sample a record).
std::size_t ksTextSize(const TripList& trips);

FormattedFile formatTrips(const TripList& trips, int currentYear);

}  // namespace vorn::ks
