#pragma once
// Puts the driving analysis into a batch's chain of events: every trip the
// conversion writes as a KS file is analysed, and the events go on
// unchanged to the next in the chain. The KS output is not touched.
//
//   DrivingReport report(options);
//   AnalysingEvents analysing(frontEndEvents, report, clock);
//   BatchRunner runner(trips, logs, analysing, clock);
//   ... runner.run(...) ...
//   analysing.finish();  // the report is whole from here on
//
// The trips are analysed on a thread of their own while the batch goes on:
// a trip stays as it is once it is told converted until its trip list is
// released. The analysis catches up before that: when the trips are
// released (releasingTrips), when a piece of a file converted while it is
// read ends (its trips are cleared right after), and when the batch ends.
// A front end that keeps the trip list past the batch needs nothing more;
// one that frees it earlier calls finish() first.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "analysis/driving_report.h"
#include "analysis/trip_analysis.h"
#include "base/clock.h"
#include "dtg/conversion_events.h"

namespace vorn::analysis {

class AnalysingEvents final : public RelayedEvents {
 public:
  // `clock` must be the one the batch converts with: two-digit years are
  // placed as the conversion places them. `ownThread` false analyses each
  // trip as it is told, on the batch's thread.
  AnalysingEvents(ConversionEvents& next, DrivingReport& report, const Clock& clock, bool ownThread = true);
  ~AnalysingEvents() override;
  AnalysingEvents(const AnalysingEvents&) = delete;
  AnalysingEvents& operator=(const AnalysingEvents&) = delete;

  void fileStarted(std::size_t index, const std::filesystem::path& file) override;
  void conversionStarted(int tripCount) override;
  void tripConverted(const Trip& trip, int index, const std::string& ksFileName,
                     std::string_view resultFolder) override;
  void tripAlreadyConverted(const Trip& trip, int index, const std::string& ksFileName,
                            std::string_view resultFolder) override;
  void conversionEnded(int tripCount) override;
  void fileConverted() override;
  void fileFinished(std::size_t index, const std::filesystem::path& file, std::size_t trips) override;
  void releasingTrips(std::size_t count) override;
  void batchFinished(bool stopped) override;
  void stepStarted(BatchStep step, std::int64_t maximum) override;
  void stepEnded(BatchStep step) override;

  // Waits until every trip told so far is in the report; rethrows what
  // the analysis threw (std::bad_alloc, say).
  void finish();

  // The batch's KS output folder. A trip too long to be held whole comes
  // in parts (Trip::continues) and is told with its last part: it is then
  // analysed from the KS file written for it. Without the folder such a
  // trip is read again whole from its DTG file.
  void setKsOutputFolder(std::filesystem::path folder) { ksOutputFolder_ = std::move(folder); }

 private:
  struct Job {
    const Trip* trip;
    SeriesSource source;
    std::string ksFileName;
    std::string resultFolder;
    std::optional<TripAnalysis> done;  // a trip in parts, analysed when told
  };
  TripAnalysis analyseTripInParts(const Job& job);
  // Queues the trip's analysis, once for each KS file of the run.
  void analyseLater(const Trip& trip, const std::string& ksFileName, std::string_view resultFolder);
  void analyse(const Job& job);
  void work();
  void catchUp();

  DrivingReport& report_;
  const Clock& clock_;
  int currentYear_ = 0;  // read when a file's conversion starts, as the conversion reads it
  std::shared_ptr<RecordedFile> file_;  // the file in hand, for its trips' sources
  bool inFile_ = false;
  bool scanning_ = false;  // a file's records are being read: a conversion now is of a piece
  AnalysisScratch scratch_;
  std::unordered_set<std::string> analysedKsFiles_;  // result folder + "/" + name
  std::optional<std::filesystem::path> ksOutputFolder_;

  std::mutex mutex_;
  std::condition_variable wake_, caughtUp_;
  std::deque<Job> jobs_;
  bool busy_ = false, quit_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // none: analysed in turn
};

}  // namespace vorn::analysis
