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
#include "run/window_services.h"

namespace vorn {

// Stands the input on the first byte of the first run of four 0xDD bytes and
// returns true; without such a run it stays at the end and returns false.
bool syncOnFirstHeader(BufferedInput& in);

// Reads one word at the position and moves back over it: true when the read
// delivered any byte, that is when there is something to scan.
bool hasWordAhead(BufferedInput& in);

// Told the read position after every marker word read, the final one that
// finds the end of the file included.
using WordReadListener = std::function<void(std::int64_t position)>;

// A step progress bar that follows the scan: moved to the read position
// after every word read, with pending window events let run wherever that
// position is an exact multiple of 65536.
class ScanProgressBar {
 public:
  static constexpr std::int64_t kEventsEvery = 65536;
  explicit ScanProgressBar(WindowServices& window, std::int64_t fileSize)
      : window_(window), bar_(window, ProgressStep::Scan, fileSize) {}
  void operator()(std::int64_t position) {
    bar_.set(position);
    if (position % kEventsEvery == 0) window_.processEvents();
  }

 private:
  WindowServices& window_;
  ScopedProgress bar_;
};

// Reads records from the position on (normally right after a successful
// sync) and appends the trips to `trips` in file order.
void scanRecords(BufferedInput& in, TripList& trips, const WordReadListener& onWordRead = {});
void scanRecords(BufferedInput& in, TripList& trips, ScanProgressBar& progress);

// Sync and scan of a whole input, as the reader does them, without windows.
void scanDtg(BufferedInput& in, TripList& trips, const WordReadListener& onWordRead = {});
TripList scanDtgBytes(std::span<const std::uint8_t> bytes);

}  // namespace vorn
