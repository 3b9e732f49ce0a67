// The batch loop on two threads: while the trips of one file are converted,
// the next file is read into a trip list of its own. Conversion, and with it
// every KS file, the result log and the on-screen log, stays on the calling
// thread in file order, so the output is the same as the one-thread loop's.
#include <algorithm>
#include <future>
#include <optional>
#include <system_error>

#include "base/error.h"
#include "base/utf8_path.h"
#include "dtg/dtg_reader.h"
#include "ks/records_ahead.h"
#include "ks/trip_records.h"
#include "run/batch.h"
#include "run/worker_thread.h"

namespace vorn {

namespace {

namespace fs = std::filesystem;

// The reader's events on the second thread: it tells nothing, but passes
// on the batch's stop request, so that a stop ends a read ahead too.
class StopRequestOnly final : public ConversionEvents {
 public:
  explicit StopRequestOnly(const ConversionEvents& batchEvents) : batchEvents_(batchEvents) {}
  bool stopRequested() const override { return batchEvents_.stopRequested(); }

 private:
  const ConversionEvents& batchEvents_;
};

std::int64_t sizeOf(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  return ec ? 0 : static_cast<std::int64_t>(size);
}

// A file read ahead: its trips and, where their text is small enough to be
// kept beside them, their records formatted for the year it was read in
// (larger files have theirs formatted ahead during their conversion).
struct FileRead {
  TripList trips;
  std::optional<ks::FormattedFile> formatted;
  // More trips than a piece: left to be read again while it is converted.
  bool tooManyTrips = false;
  FileReadOutcome outcome;
};

// The KS output folder's files are written by the conversion of the files
// before: an input that lies in that folder is read only in its turn, as the
// one-thread loop reads it. Paths are compared as given, made absolute and
// normal, and also by their real folders where they exist (a link, "..").
fs::path normalFolder(fs::path p) {
  p = p.lexically_normal();
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return p;
}

bool liesIn(const fs::path& file, const fs::path& folder) {
  const fs::path rel = file.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

class InKsOutputFolder {
 public:
  explicit InKsOutputFolder(const fs::path& ksOutputFolder) {
    std::error_code ec;
    folder_ = normalFolder(fs::absolute(ksOutputFolder, ec));
    realFolder_ = normalFolder(fs::weakly_canonical(folder_, ec));
    if (ec) realFolder_ = folder_;
  }

  bool operator()(const fs::path& file) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec).lexically_normal();
    if (liesIn(absolute, folder_)) return true;
    if (fs::is_symlink(fs::symlink_status(absolute, ec))) {
      const fs::path real = fs::weakly_canonical(absolute, ec);
      return !ec && liesIn(real, realFolder_);
    }
    // The files of a folder come one after another: its real path is looked up once.
    const fs::path parent = absolute.parent_path();
    if (parent != parent_) {
      parent_ = parent;
      realParent_ = fs::weakly_canonical(parent, ec);
      if (ec) realParent_ = parent;
    }
    return liesIn(realParent_ / absolute.filename(), realFolder_);
  }

 private:
  fs::path folder_, realFolder_;
  fs::path parent_, realParent_;  // the last file's folder and its real path
};

// Reads one file into a trip list of its own, on the worker where there is
// one; an error (the file cannot be opened) waits in the future until the
// batch reaches that file.
std::future<FileRead> readAhead(std::optional<WorkerThread>& worker, const std::filesystem::path& file,
                                const std::filesystem::path& ksOutputFolder, const Clock& clock,
                                std::size_t tripsPerPiece, const ConversionEvents& batchEvents) {
  const int currentYear = clock.now().year;
  auto read = [file, ksOutputFolder, &clock, currentYear, tripsPerPiece, &batchEvents] {
    StopRequestOnly events(batchEvents);
    ScreenLog screenLog(clock);  // the batch writes the reading line itself, in order
    screenLog.setKeepLines(false);
    FileRead result;
    // Pieces are converted in order on the batch's thread: a file of more
    // trips than a piece is not read ahead beyond its first piece.
    ConversionPieces pieces;
    pieces.trips = tripsPerPiece;
    pieces.convertPiece = [&result](TripList&, const std::filesystem::path&) {
      result.tooManyTrips = true;
      return false;
    };
    result.outcome = readDtgFile(file, ksOutputFolder, result.trips, events, screenLog,
                                 [](TripList&, const std::filesystem::path&) {}, pieces);
    if (result.tooManyTrips || result.outcome.stopped) return result;
    if (ks::ksTextSize(result.trips) <= ks::RecordsAhead::kMemoryBound)
      result.formatted = ks::formatTrips(result.trips, currentYear);
    return result;
  };
  if (worker) return worker->run(std::move(read));
  return std::async(std::launch::deferred, std::move(read));
}

}  // namespace

void BatchRunner::convertFilesReadingAhead(const std::vector<std::filesystem::path>& files,
                                           const std::filesystem::path& ksOutputFolder, StepProgress& progress) {
  std::vector<std::int64_t> sizes;
  for (const auto& f : files) sizes.push_back(sizeOf(f));
  const std::int64_t largest = sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
  // Two files' trips may be in memory together only when they fit beside the largest.
  const auto fitTogether = [&](std::size_t a, std::size_t b) { return sizes[a] + sizes[b] <= largest + kReadAheadRoom; };
  InKsOutputFolder inKsOutputFolder(ksOutputFolder);
  std::vector<bool> readInTurn;
  for (const auto& f : files) readInTurn.push_back(inKsOutputFolder(f));

  std::optional<WorkerThread> worker;
  try {
    if (files.size() > 1) worker.emplace();
  } catch (const std::system_error&) {
    // no second thread to be had: each file is read in its turn
  }
  std::future<FileRead> next;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!startFile(i, files[i], ksOutputFolder)) return;

    // What the reader does for a file before its scan, on this thread.
    events_.readingStarted(files[i]);
    releaseTrips(trips_, events_);
    events_.scanningRecords(files[i]);
    logs_.screen.append(pathUtf8(files[i]) + "파일 읽는중...");
    // Not read ahead: read it now.
    if (!next.valid()) next = readAhead(worker, files[i], ksOutputFolder, clock_, tripsPerPiece_, events_);
    FileRead read;
    try {
      read = next.get();  // an open error of this file surfaces here, in order
    } catch (const IoError& e) {
      if (!skipUnreadable(e, i, ksOutputFolder, progress)) throw;
      continue;
    }
    trips_.swap(read.trips);

    // A file of more trips than a piece ended its read ahead at its first
    // piece: that end is no stop.
    const bool stoppedWhileRead = read.outcome.stopped && !read.tooManyTrips;
    const bool overlap =
        !stoppedWhileRead && i + 1 < files.size() && fitTogether(i, i + 1) && !readInTurn[i + 1];
    if (overlap) next = readAhead(worker, files[i + 1], ksOutputFolder, clock_, tripsPerPiece_, events_);
    if (read.tooManyTrips) {
      // Read again here, each piece converted as it is full.
      TripList().swap(trips_);
      read.outcome = scanAndConvertDtgFile(
          files[i], ksOutputFolder, trips_, events_,
          [this](TripList& trips, const std::filesystem::path& folder) { converter_->convert(trips, folder); },
          conversionPieces());
    } else {
      events_.tripsRead(trips_.size());
      converter_->convert(trips_, ksOutputFolder, read.formatted ? &*read.formatted : nullptr);
    }
    resultLogWritten_ = true;
    if (read.outcome.stopped) {
      stopped_ = true;
      return;
    }
    if (read.outcome.changedWhileRead)
      reportProblem({files[i], FileProblem::Kind::ChangedWhileRead, {}}, ksOutputFolder);
    fileDone(i, files[i], progress);
  }
}

}  // namespace vorn
