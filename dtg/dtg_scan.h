#pragma once
// The reader's scan without any front end: from the bytes of a ".dtg" file to
// its trip list.
//
// Records begin at the first run of four 0xDD bytes. From there every record
// is recognised by the little-endian word at its start: DD.. opens a trip,
// CC.. closes it with its trailer, EE.. ends the data (the open trip is
// dropped), FF.. is filler, anything else is a sample of the open trip.
// Unexpected words are skipped by fixed lengths, records cut short by the end
// of the file are zero-filled and kept, and no byte sequence stops the scan.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "dtg/buffered_input.h"
#include "dtg/records.h"
#include "dtg/conversion_events.h"

namespace vorn {

// Asks whether the operator wants to stop, at most once per
// kEvery bytes of input read, and keeps a yes: a long read then ends within
// that much input (and what one step takes from memory at once) of the
// request, at the cost of one comparison per step.
class StopCheck {
 public:
  static constexpr std::int64_t kEvery = 65536;
  StopCheck() = default;  // never stops
  explicit StopCheck(const ConversionEvents& events) : events_(&events) {}

  // True once a stop was asked for; `position` is where the read stands.
  bool operator()(std::int64_t position) {
    if (position >= next_) {
      next_ = position + kEvery;
      stopped_ = stopped_ || (events_ && events_->stopRequested());
    }
    return stopped_;
  }
  bool stopped() const { return stopped_; }

 private:
  const ConversionEvents* events_ = nullptr;
  std::int64_t next_ = 0;
  bool stopped_ = false;
};

// Stands the input on the first byte of the first run of four 0xDD bytes and
// returns true; without such a run it stays at the end and returns false.
// A stop seen by `stop` ends the search where it stands (false, stop.stopped()).
bool syncOnFirstHeader(BufferedInput& in);
bool syncOnFirstHeader(BufferedInput& in, StopCheck& stop);

// Reads one word at the position and moves back over it: true when the read
// delivered any byte, that is when there is something to scan.
bool hasWordAhead(BufferedInput& in);

// Told the read position after every marker word read, the final one that
// finds the end of the file included.
using WordReadListener = std::function<void(std::int64_t position)>;

// The scan's progress as a step: moved to the read position after every
// word read.
//
// A run of samples taken from memory at once reports fewer positions: the
// step then moves at every multiple of kMoveEvery the run reaches, at least
// once in every kMoveEvery bytes, and to the run's last word. Every position
// given is one the scan has read.
class ScanProgress {
 public:
  static constexpr std::int64_t kMoveEvery = 65536;
  explicit ScanProgress(ConversionEvents& events, std::int64_t fileSize)
      : step_(events, BatchStep::Scan, fileSize), stop_(events) {}
  void operator()(std::int64_t position) {
    step_.set(position);
    stop_(position);
  }
  // Words read at first, first + step, ..., last (last >= first).
  void wordsRead(std::int64_t first, std::int64_t last, std::int64_t step);

  // True once a stop was asked for; looked at as the step moves, at
  // least once per StopCheck::kEvery bytes.
  bool stopRequested() const { return stop_.stopped(); }

 private:
  StepProgress step_;
  StopCheck stop_;
};

// Told that the trip list is full: it hands the trips on and empties the
// list, and returns true to go on scanning, or false to end the scan there
// (the trip in hand is dropped). A file can hold a trip per 256 bytes, each
// taking more memory than its bytes, and a trip can claim gigabytes, so a
// reader that converts as it goes keeps no more than `trips` trips and
// about `sampleBytes` of samples: the list is full when another trip would
// pass either, and a trip in hand whose samples reach `sampleBytes` is
// handed on in parts (Trip::continues), each part as the last trip of a
// full list.
struct TripListFull {
  static constexpr std::size_t kNoBound = static_cast<std::size_t>(-1);
  std::size_t trips = 0;
  std::size_t sampleBytes = kNoBound;
  std::function<bool(TripList& trips)> handOn;
};

// Reads records from the position on (normally right after a successful
// sync) and appends the trips to `trips` in file order. Returns true when
// the data ended; false when a stop was asked for before (or the step
// that takes a full list ended the scan): the trips read whole until then are
// in the list, the trip in hand is dropped, since a trip cut short by a stop
// would be converted as if it had ended there.
bool scanRecords(BufferedInput& in, TripList& trips, const WordReadListener& onWordRead = {});
bool scanRecords(BufferedInput& in, TripList& trips, ScanProgress& progress, const TripListFull& full = {});

// The trip whose header begins at `headerOffset` (Trip::headerOffset), read
// exactly as the scan of the whole input reads it: from its header to the
// record that ends it. Nothing when no header begins there, or when the data
// end before the trip does (an end-of-data word: the whole scan drops it).
std::optional<Trip> scanTripAt(BufferedInput& in, std::int64_t headerOffset);

// Sync and scan of a whole input, as the reader does them, reporting nothing.
void scanDtg(BufferedInput& in, TripList& trips, const WordReadListener& onWordRead = {});
TripList scanDtgBytes(std::span<const std::uint8_t> bytes);

}  // namespace vorn
