#include "run/file_read_ahead.h"

#include <system_error>

#include "base/activity_log.h"
#include "ks/records_ahead.h"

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

fs::path normalFolder(fs::path p) {
  p = p.lexically_normal();
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return p;
}

bool liesIn(const fs::path& file, const fs::path& folder) {
  const fs::path rel = file.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

}  // namespace

std::future<FileReadAhead> readFileAhead(WorkerThread& worker, const fs::path& file, const fs::path& ksOutputFolder,
                                         const Clock& clock, const ConversionPieces& bounds,
                                         const ConversionEvents& batchEvents) {
  const int currentYear = clock.now().year;
  return worker.run([file, ksOutputFolder, &clock, currentYear, trips = bounds.trips,
                     sampleBytes = bounds.sampleBytes, &batchEvents] {
    StopRequestOnly events(batchEvents);
    ScreenLog screenLog(clock);  // the batch writes the reading line itself, in order
    screenLog.setKeepLines(false);
    FileReadAhead result;
    // Pieces are converted in order on the batch's thread: a file of more
    // trips than a piece is not read ahead beyond its first piece.
    ConversionPieces pieces;
    pieces.trips = trips;
    pieces.sampleBytes = sampleBytes;
    pieces.convertPiece = [&result](TripList&, const fs::path&) {
      result.tooManyTrips = true;
      return false;
    };
    result.outcome = readDtgFile(file, ksOutputFolder, result.trips, events, screenLog,
                                 [](TripList&, const fs::path&) {}, pieces);
    if (result.tooManyTrips || result.outcome.stopped) return result;
    if (ks::ksTextSize(result.trips) <= ks::RecordsAhead::kMemoryBound)
      result.formatted = ks::formatTrips(result.trips, currentYear);
    return result;
  });
}

InKsOutputFolder::InKsOutputFolder(const fs::path& ksOutputFolder) {
  std::error_code ec;
  folder_ = normalFolder(fs::absolute(ksOutputFolder, ec));
  realFolder_ = normalFolder(fs::weakly_canonical(folder_, ec));
  if (ec) realFolder_ = folder_;
}

bool InKsOutputFolder::operator()(const fs::path& file) {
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

}  // namespace vorn
