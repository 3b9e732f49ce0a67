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

// Reads records from the position on (normally right after a successful
// sync) and appends the trips to `trips` in file order.
void scanRecords(BufferedInput& in, TripList& trips, const WordReadListener& onWordRead = {});

// Sync and scan of a whole input, as the reader does them, without windows.
void scanDtg(BufferedInput& in, TripList& trips, const WordReadListener& onWordRead = {});
TripList scanDtgBytes(std::span<const std::uint8_t> bytes);

}  // namespace vorn
