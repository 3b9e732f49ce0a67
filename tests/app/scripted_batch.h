#pragma once
// A batch for window tests: reports the events in the order the real batch,
// reader and converter do, one "file" per dropped item (or per file of the
// input folder), without reading anything. It can be held at the start of
// each file until the test lets it go on.
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/batch_job.h"
#include "base/error.h"

namespace vorn::app {

class ScriptedBatch {
 public:
  std::vector<BatchPlan> plans;  // every plan the window handed over
  int filesPerButtonBatch = 1;
  bool failOnSecondFile = false;
  int tripsPerFile = 2;
  int failedFiles = 0;                  // told in the outcome's counts
  std::filesystem::path ksOutputFolder;  // told in the outcome

  void reset() {
    plans.clear();
    filesPerButtonBatch = 1;
    failOnSecondFile = false;
    failedFiles = 0;
    ksOutputFolder.clear();
    filesDone_ = 0;
    release();
  }
  // hold(): every file waits; allow(n): n more files may start; release(): no more waiting.
  void hold() { std::lock_guard l(m_); permits_ = 0; }
  void allow(int files) {
    { std::lock_guard l(m_); if (permits_) *permits_ += files; }
    cv_.notify_all();
  }
  void release() {
    { std::lock_guard l(m_); permits_.reset(); }
    cv_.notify_all();
  }
  bool waitingAtFile() const { return waiting_.load(); }
  int filesDone() const { return filesDone_.load(); }

  BatchFunction function() {
    return [this](const BatchPlan& plan, TripList& trips, ActivityLogs logs, ConversionEvents& w, const Clock&) {
      run(plan, trips, logs, w);
      BatchOutcome outcome;
      outcome.counts.failedFiles = failedFiles;
      outcome.ksOutputFolder = ksOutputFolder;
      return outcome;
    };
  }

 private:
  void run(const BatchPlan& plan, TripList& trips, ActivityLogs logs, ConversionEvents& w) {
    { std::lock_guard l(m_); plans.push_back(plan); }
    int files = plan.source == BatchPlan::Source::Drop ? static_cast<int>(plan.droppedItems.size())
                                                       : (plan.inputFolder ? filesPerButtonBatch : 0);
    bool stopped = false;
    {
      StepProgress batchStep(w, BatchStep::Batch, files);
      for (int f = 0; f < files; ++f) {
        {
          std::unique_lock l(m_);
          waiting_ = true;
          cv_.wait(l, [this] { return !permits_ || *permits_ > 0; });
          if (permits_) --*permits_;
          waiting_ = false;
        }
        if (w.stopRequested()) {
          stopped = true;
          break;
        }
        const std::filesystem::path file = "in/" + std::to_string(f) + ".dtg";
        w.fileStarted(static_cast<std::size_t>(f), file);
        // The reader: release, reading.
        w.readingStarted(file);
        w.releasingTrips(trips.size());
        {
          StepProgress release(w, BatchStep::Release, 1);
          trips.clear();
          release.set(1);
        }
        w.scanningRecords(file);
        {
          StepProgress scan(w, BatchStep::Scan, 1000);
          for (int i = 0; i <= 1000; i += 100) scan.set(i);
          if (failOnSecondFile && f == 1)
            throw IoError(IoError::Kind::OpenInput, "in/b.dtg", "cannot open",
                          std::make_error_code(std::errc::permission_denied));
          trips.resize(tripsPerFile);
        }
        w.tripsRead(trips.size());
        logs.screen.append("file read");
        // The converter.
        w.conversionStarted(tripsPerFile);
        {
          StepProgress conv(w, BatchStep::Conversion, tripsPerFile);
          for (int t = 0; t < tripsPerFile; ++t) {
            if (t % 2)
              w.tripSkipped(trips[t], t, TripSkipReason::CarType);
            else
              w.tripConverted(trips[t], t, "trip.txt", "정상");
            conv.set(t + 1);
          }
          w.conversionEnded(tripsPerFile);
          w.fileConverted();
          logs.result.append("finding");
          logs.screen.append(" 전체 작업 완료");
        }
        batchStep.set(f + 1);
        w.fileFinished(static_cast<std::size_t>(f), file, trips.size());
        ++filesDone_;
      }
      if (!stopped) w.batchFinished(false);
    }
    if (stopped) w.batchFinished(true);
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::optional<int> permits_;  // nothing: files never wait
  std::atomic<bool> waiting_{false};
  std::atomic<int> filesDone_{0};
};

}  // namespace vorn::app
