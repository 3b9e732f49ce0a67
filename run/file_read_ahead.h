#pragma once
// Reading a batch's next file on a second thread while the current one is
// converted: the file's trips go into a trip list of their own, and where
// their text is small enough, their records are formatted as well.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>

#include "base/clock.h"
#include "dtg/conversion_events.h"
#include "dtg/dtg_reader.h"
#include "dtg/records.h"
#include "ks/trip_records.h"
#include "run/worker_thread.h"

namespace vorn {

// A file read ahead: its trips and, where their text is small enough to be
// kept beside them, their records formatted for the year it was read in
// (larger files have theirs formatted ahead during their conversion).
struct FileReadAhead {
  TripList trips;
  std::optional<ks::FormattedFile> formatted;
  // More trips or samples than a piece: left to be read again while it is converted.
  bool tooManyTrips = false;
  FileReadOutcome outcome;
};

// Reads `file` on the worker, in one piece of at most the trips and
// samples of `bounds` (its step aside); an error (the file cannot be opened) waits in
// the future until the batch reaches that file. The read tells no events;
// it only looks at the batch's stop request.
std::future<FileReadAhead> readFileAhead(WorkerThread& worker, const std::filesystem::path& file,
                                         const std::filesystem::path& ksOutputFolder, const Clock& clock,
                                         const ConversionPieces& bounds, const ConversionEvents& batchEvents);

// Tells whether an input file lies in the KS output folder. That folder's
// files are written by the conversion of the files before, so such an input
// is read only in its turn. Paths are compared as given, made absolute and
// normal, and also by their real folders where they exist (a link, "..").
class InKsOutputFolder {
 public:
  explicit InKsOutputFolder(const std::filesystem::path& ksOutputFolder);
  bool operator()(const std::filesystem::path& file);

 private:
  std::filesystem::path folder_, realFolder_;
  std::filesystem::path parent_, realParent_;  // the last file's folder and its real path
};

}  // namespace vorn
