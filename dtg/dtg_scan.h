#pragma once
// The reader's scan without any window: from the bytes of a ".dtg" file to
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
#include <span>

#include "dtg/buffered_input.h"
#include "dtg/records.h"
#include "dtg/window_services.h"

namespace vorn {

// Asks the window whether the operator wants to stop, at most once per
// kEvery bytes of input read, and keeps a yes: a long read then ends within
// that much input (and what one step takes from memory at once) of the
// request, at the cost of one comparison per step.
class StopCheck {
 public:
  static constexpr std::int64_t kEvery = 65536;
  StopCheck() = default;  // never stops
  explicit StopCheck(const WindowServices& window) : window_(&window) {}

  // True once a stop was asked for; `position` is where the read stands.
  bool operator()(std::int64_t position) {
    if (position >= next_) {
      next_ = position + kEvery;
      stopped_ = stopped_ || (window_ && window_->stopRequested());
    }
    return stopped_;
  }
  bool stopped() const { return stopped_; }

 private:
  const WindowServices* window_ = nullptr;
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

// A step progress bar that follows the scan: moved to the read position
// after every word read, with pending window events let run wherever that
// position is an exact multiple of 65536.
//
// A run of samples taken from memory at once reports fewer positions: the
// bar then moves at every multiple of 65536 the run reaches (with events
// run there), at least once in every 65536 bytes, and to the run's last
// word. Every position given is one the scan has read, and the events run
// exactly where they would word by word.
class ScanProgressBar {
 public:
  static constexpr std::int64_t kEventsEvery = 65536;
  explicit ScanProgressBar(WindowServices& window, std::int64_t fileSize)
      : window_(window), bar_(window, ProgressStep::Scan, fileSize), stop_(window) {}
  void operator()(std::int64_t position) {
    bar_.set(position);
    if (position % kEventsEvery == 0) window_.processEvents();
    stop_(position);
  }
  // Words read at first, first + step, ..., last (last >= first).
  void wordsRead(std::int64_t first, std::int64_t last, std::int64_t step);

  // True once the window asked to stop; looked at as the bar moves, at
  // least once per StopCheck::kEvery bytes.
  bool stopRequested() const { return stop_.stopped(); }

 private:
  WindowServices& window_;
  ScopedProgress bar_;
  StopCheck stop_;
};

// Told that the trip list holds `trips` trips and another one is to be
// appended: it hands them on and empties the list, and returns true to go
// on scanning, or false to end the scan there (the trip in hand is dropped).
// A file can hold a trip per 256 bytes, each taking more memory than its
// bytes, so a reader that converts as it goes keeps no more than this many.
struct TripListFull {
  std::size_t trips = 0;
  std::function<bool(TripList& trips)> handOn;
};

// Reads records from the position on (normally right after a successful
// sync) and appends the trips to `trips` in file order. Returns true when
// the data ended; false when the window asked to stop before (or the step
// that takes a full list ended the scan): the trips read whole until then are
// in the list, the trip in hand is dropped, since a trip cut short by a stop
// would be converted as if it had ended there.
bool scanRecords(BufferedInput& in, TripList& trips, const WordReadListener& onWordRead = {});
bool scanRecords(BufferedInput& in, TripList& trips, ScanProgressBar& progress, const TripListFull& full = {});

// Sync and scan of a whole input, as the reader does them, without windows.
void scanDtg(BufferedInput& in, TripList& trips, const WordReadListener& onWordRead = {});
TripList scanDtgBytes(std::span<const std::uint8_t> bytes);

}  // namespace vorn
