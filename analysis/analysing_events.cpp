#include "analysis/analysing_events.h"

#include <system_error>

#include "analysis/trip_analysis.h"

namespace vorn::analysis {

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
  Job job{&trip, {file_, trip.headerOffset, currentYear_}, ksFileName, std::string(resultFolder)};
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

void AnalysingEvents::analyse(const Job& job) {
  TripAnalysis a =
      analyseTrip(*job.trip, job.source.currentYear, job.ksFileName, job.resultFolder, report_.options(), scratch_);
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
