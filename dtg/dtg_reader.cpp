#include "dtg/dtg_reader.h"

#include <algorithm>
#include <optional>

#include "base/utf8_path.h"
#include "dtg/buffered_input.h"
#include "dtg/dtg_scan.h"

namespace vorn {

void releaseTrips(TripList& trips, ConversionEvents& events) {
  events.releasingTrips(trips.size());
  StepProgress progress(events, BatchStep::Release, static_cast<std::int64_t>(trips.size()));
  // Trips are freed front to back. Each one gives its samples back at once;
  // the emptied entries leave the list together at the end, which spares
  // moving the rest of a long list for every trip taken off its front.
  for (std::size_t freed = 0; freed < trips.size();) {
    SampleVector().swap(trips[freed].samples);
    ++freed;
    progress.set(static_cast<std::int64_t>(freed));
  }
  TripList().swap(trips);
}

FileReadOutcome readDtgFile(const std::filesystem::path& file, const std::filesystem::path& ksOutputFolder,
                            TripList& trips, ConversionEvents& events, ScreenLog& screenLog,
                            const ConversionStep& convert, const ConversionPieces& pieces) {
  events.readingStarted(file);
  releaseTrips(trips, events);
  events.scanningRecords(file);
  screenLog.append(pathUtf8(file) + "파일 읽는중...");
  return scanAndConvertDtgFile(file, ksOutputFolder, trips, events, convert, pieces);
}

FileReadOutcome scanAndConvertDtgFile(const std::filesystem::path& file, const std::filesystem::path& ksOutputFolder,
                                      TripList& trips, ConversionEvents& events, const ConversionStep& convert,
                                      const ConversionPieces& pieces) {
  BufferedInput in(file);  // stays open until the conversion step has returned
  FileReadOutcome outcome;
  StopCheck syncStop(events);
  syncOnFirstHeader(in, syncStop);
  outcome.stopped = syncStop.stopped();
  const bool anythingToScan = !outcome.stopped && hasWordAhead(in);
  TripListFull full;
  if (pieces.convertPiece) {
    full.trips = std::max<std::size_t>(pieces.trips, 1);
    full.sampleBytes = std::max<std::size_t>(pieces.sampleBytes, kSampleSize);
    full.handOn = [&](TripList& piece) {
      const bool goOn = pieces.convertPiece(piece, ksOutputFolder);
      piece.clear();  // the list keeps its room for the next piece
      events.scanningRecords(file);
      return goOn;
    };
  }
  {
    ScanProgress progress(events, in.size());
    if (anythingToScan) outcome.stopped = !scanRecords(in, trips, progress, full);
  }
  outcome.changedWhileRead = in.changedSinceOpened();
  events.tripsRead(trips.size());
  // Also after a stop: the conversion step then writes what the stop leaves
  // to write (the trip converter converts no trip, but saves the result log).
  convert(trips, ksOutputFolder);
  return outcome;
}

std::optional<Trip> readTripAt(const std::filesystem::path& file, std::int64_t headerOffset) {
  // One trip takes a few reads: blocks of 4 MiB rather than the whole-file
  // reader's 16, which still hold a ten-hour trip's samples as one run.
  constexpr std::size_t kReadSize = std::size_t{1} << 16;
  BufferedInput in(file, kReadSize);
  return scanTripAt(in, headerOffset);
}

}  // namespace vorn
