#pragma once
// Turns one ".dtg" file into the trip list and hands the list to the
// conversion step, while the file is still open.
#include <filesystem>
#include <functional>
#include <optional>

#include "base/activity_log.h"
#include "dtg/records.h"
#include "dtg/conversion_events.h"

namespace vorn {

// Run on the filled trip list with the KS output folder as received.
using ConversionStep = std::function<void(TripList& trips, const std::filesystem::path& ksOutputFolder)>;

// Frees every trip of the list (told as releasingTrips and the Release
// step) and leaves the list empty.
void releaseTrips(TripList& trips, ConversionEvents& events);

// How the read of one file went.
struct FileReadOutcome {
  // A stop was asked for before the end of the data: the trips read
  // whole until then were handed on, the trip in hand was dropped.
  bool stopped = false;
  // The file's size or modification time changed while it was read: the
  // trips are those of the bytes as they were read.
  bool changedWhileRead = false;
};

// Run on a full trip list while the file is read on, with the KS output
// folder as received; the reader then empties the list. Returns false to end
// the reading there (a stop), the conversion step then running on the empty list.
using PieceStep = std::function<bool(TripList& trips, const std::filesystem::path& ksOutputFolder)>;

// Converting a file's trips while it is read, in pieces of at most `trips`
// trips and about `sampleBytes` of samples (without it the list holds every
// trip of the file at once): a file can hold a trip per 256 bytes, a trip in
// memory takes more than that, and one trip can claim the whole file.
struct ConversionPieces {
  static constexpr std::size_t kTripsPerPiece = 65536;  // about 30 MB of trips without samples
  // Samples held at once: a longer trip is converted in parts (Trip::continues).
  static constexpr std::size_t kSampleBytesPerPiece = std::size_t{16} << 20;
  std::size_t trips = kTripsPerPiece;
  std::size_t sampleBytes = kSampleBytesPerPiece;
  PieceStep convertPiece;
};

// Releases the previous trips, reads `file` into `trips` and runs `convert`
// on them. Throws IoError (OpenInput, path and reason) when the file cannot
// be opened; errors of the conversion step pass through. Damaged data never
// throws. The sync search and the scan look at the stop request at
// least once per 64 KiB of input.
//
// With `pieces`, a list that is full when another trip comes is handed to
// the piece step first; `convert` then gets the trips after the last full
// list, never an empty list when the file had trips.
FileReadOutcome readDtgFile(const std::filesystem::path& file, const std::filesystem::path& ksOutputFolder,
                            TripList& trips, ConversionEvents& events, ScreenLog& screenLog,
                            const ConversionStep& convert, const ConversionPieces& pieces = {});

// The reader's steps from opening the file on (sync, scan, conversion), for
// a batch that did the steps before them itself.
FileReadOutcome scanAndConvertDtgFile(const std::filesystem::path& file, const std::filesystem::path& ksOutputFolder,
                                      TripList& trips, ConversionEvents& events, const ConversionStep& convert,
                                      const ConversionPieces& pieces = {});

// The trip whose header begins at `headerOffset` of `file` (Trip::headerOffset
// of a trip read from it), read as the reader read it, and nothing else of
// the file; nothing when the file holds no such trip there (any more).
// Throws IoError (OpenInput) when the file cannot be opened.
std::optional<Trip> readTripAt(const std::filesystem::path& file, std::int64_t headerOffset);

}  // namespace vorn
