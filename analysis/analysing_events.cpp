#include "analysis/analysing_events.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "analysis/ks_text_analysis.h"
#include "analysis/trip_analysis.h"
#include "base/error.h"
#include "base/utf8_path.h"
#include "ks/ks_file.h"
#include "ks/trip_read_again.h"

namespace vorn::analysis {

namespace {

// The text of a KS file the batch wrote. Throws IoError naming it when it
// cannot be read.
std::string readKsFile(const std::filesystem::path& ksOutputFolder, const std::string& resultFolder,
                       const std::string& ksFileName) {
  const std::optional<ks::ResultFolder> folder = ks::resultFolderNamed(resultFolder);
  const std::filesystem::path file =
      (folder ? ks::resultFolderPath(ksOutputFolder, *folder) : ksOutputFolder) / utf8Path(ksFileName);
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open())
    throw IoError(IoError::Kind::OpenInput, file, "cannot open", std::make_error_code(std::errc::no_such_file_or_directory));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw IoError(IoError::Kind::OpenInput, file, "cannot read", std::make_error_code(std::errc::io_error));
  return text;
}

}  // namespace

AnalysingEvents::AnalysingEvents(ConversionEvents& next, DrivingReport& report, const Clock& clock, bool ownThread)
    : RelayedEvents(next), report_(report), clock_(clock) {
  if (!ownThread) return;
  try {
    thread_ = std::thread([this] { work(); });
  } catch (const std::system_error&) {
    // no thread to be had: each trip is analysed as it is told
  }
}

AnalysingEvents::~AnalysingEvents() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void AnalysingEvents::fileStarted(std::size_t index, const std::filesystem::path& file) {
  inFile_ = false;
  // Its trips' seconds are read again from here for charts, as long as the
  // file stays as it is now.
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  if (ec) absolute = file;
  file_ = std::make_shared<RecordedFile>(RecordedFile{absolute, fileStampOf(file)});
  RelayedEvents::fileStarted(index, file);
}

void AnalysingEvents::conversionStarted(int tripCount) {
  // A file converted in pieces tells a start per piece; its year is that of its first.
  if (!inFile_) currentYear_ = clock_.now().year;
  inFile_ = true;
  RelayedEvents::conversionStarted(tripCount);
}

void AnalysingEvents::tripConverted(const Trip& trip, int index, const std::string& ksFileName,
                                    std::string_view resultFolder) {
  analyseLater(trip, ksFileName, resultFolder);
  RelayedEvents::tripConverted(trip, index, ksFileName, resultFolder);
}

void AnalysingEvents::tripAlreadyConverted(const Trip& trip, int index, const std::string& ksFileName,
                                           std::string_view resultFolder) {
  // The run's report tells every trip of the run that has its KS file, also
  // one an earlier run wrote; a trip met twice in the run counts once.
  analyseLater(trip, ksFileName, resultFolder);
  RelayedEvents::tripAlreadyConverted(trip, index, ksFileName, resultFolder);
}

void AnalysingEvents::analyseLater(const Trip& trip, const std::string& ksFileName, std::string_view resultFolder) {
  if (!analysedKsFiles_.insert(std::string(resultFolder) + '/' + ksFileName).second) return;
  Job job{&trip, {file_, trip.headerOffset, currentYear_}, ksFileName, std::string(resultFolder), std::nullopt};
  // Now, while its KS file is as the conversion wrote it.
  if (trip.samplesBefore > 0) job.done = analyseTripInParts(job);
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  } else {
    analyse(job);
  }
}

void AnalysingEvents::conversionEnded(int tripCount) {
  // A piece's trips are cleared as soon as its conversion returns.
  if (scanning_) catchUp();
  RelayedEvents::conversionEnded(tripCount);
}

void AnalysingEvents::releasingTrips(std::size_t count) {
  catchUp();
  RelayedEvents::releasingTrips(count);
}

void AnalysingEvents::batchFinished(bool stopped) {
  catchUp();
  RelayedEvents::batchFinished(stopped);
}

void AnalysingEvents::stepStarted(BatchStep step, std::int64_t maximum) {
  if (step == BatchStep::Scan) scanning_ = true;
  RelayedEvents::stepStarted(step, maximum);
}

void AnalysingEvents::stepEnded(BatchStep step) {
  if (step == BatchStep::Scan) scanning_ = false;
  RelayedEvents::stepEnded(step);
}

void AnalysingEvents::catchUp() {
  std::unique_lock lock(mutex_);
  caughtUp_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void AnalysingEvents::fileFinished(std::size_t index, const std::filesystem::path& file, std::size_t trips) {
  // Written while it was read: what is there now need not be what was converted.
  if (file_ && fileStampOf(file) != file_->stamp) file_->stamp.reset();
  RelayedEvents::fileFinished(index, file, trips);
}

void AnalysingEvents::fileConverted() {
  inFile_ = false;
  RelayedEvents::fileConverted();
}

void AnalysingEvents::finish() {
  catchUp();
  std::lock_guard lock(mutex_);
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

TripAnalysis AnalysingEvents::analyseTripInParts(const Job& job) {
  const AnalysisOptions& options = report_.options();
  if (!ksOutputFolder_) {
    std::optional<Trip> whole;
    if (file_) whole = ks::readConvertedTripAgain(file_->path, job.source.headerOffset);
    if (!whole)
      throw IoError(IoError::Kind::OpenInput, file_ ? file_->path : std::filesystem::path(),
                    "the trip is no longer in the file", std::make_error_code(std::errc::no_such_file_or_directory));
    AnalysisScratch room;
    return analyseTrip(*whole, job.source.currentYear, job.ksFileName, job.resultFolder, options, room);
  }
  // Who drove what comes from the trip's header, as for any trip; its
  // seconds from its KS file.
  Trip header;
  header.header = job.trip->header;
  AnalysisScratch headerRoom;
  TripAnalysis a =
      analyseTrip(header, job.source.currentYear, job.ksFileName, job.resultFolder, options, headerRoom);
  const std::string text = readKsFile(*ksOutputFolder_, job.resultFolder, job.ksFileName);
  KsTextScratch room;
  const TripAnalysis fromText =
      analyseKsText(text, job.ksFileName, job.resultFolder, options.thresholds, room).trip;
  if (fromText.seconds == 0) return a;
  a.day = fromText.day;
  a.start = fromText.start;
  a.end = fromText.end;
  a.seconds = fromText.seconds;
  a.movingSeconds = fromText.movingSeconds;
  a.speedSum = fromText.speedSum;
  a.distanceKm = fromText.distanceKm;
  a.maxSpeed = fromText.maxSpeed;
  a.events = fromText.events;
  return a;
}

void AnalysingEvents::analyse(const Job& job) {
  TripAnalysis a = job.done ? *job.done
                            : analyseTrip(*job.trip, job.source.currentYear, job.ksFileName, job.resultFolder,
                                          report_.options(), scratch_);
  if (job.source.headerOffset >= 0) a.source = job.source;
  report_.add(std::move(a));
}

void AnalysingEvents::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // quit_
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    try {
      if (!failure_) analyse(job);
    } catch (...) {
      failure_ = std::current_exception();
    }
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) caughtUp_.notify_all();
  }
}

}  // namespace vorn::analysis
