#pragma once
// What a batch reports while it runs: what happens to the batch, to each
// file's reading and to each trip's conversion, in the order it happens, and
// the stop request it looks at. Front ends decide what to make of it (the
// window its captions, layouts, progress bars and trip grid; the command
// line its progress line); the core says nothing about what is drawn.
//
// Events come on the thread that runs the batch. stopRequested() is asked
// also from the thread that reads the next file ahead.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "dtg/records.h"

namespace vorn {

// The long steps whose progress is told.
enum class BatchStep { Batch, Release, Scan, Conversion };

// Why a trip gave no KS file.
enum class TripSkipReason {
  StartTime,           // its start time did not parse
  CarType,             // "Car Type error"
  RegistrationNumber,  // "Car Regist No error"
};

class ConversionEvents {
 public:
  virtual ~ConversionEvents() = default;

  // --- The batch ---
  // Another batch writes into the KS output folder; this one waits for it to
  // end before its first file.
  virtual void waitingForOutputFolder(const std::filesystem::path& /*ksOutputFolder*/) {}
  // The same, with who holds the folder as its lock file tells ("<user> on
  // <host>, process <id>, since ... UTC"; empty when unknown); by default
  // told as waitingForOutputFolder.
  virtual void waitingForOutputFolderHeldBy(const std::filesystem::path& ksOutputFolder, const std::string& /*holder*/) {
    waitingForOutputFolder(ksOutputFolder);
  }
  // The wait reached its limit: true waits as long again, false gives up
  // (the batch then throws OutputFolderBusy). A window asks the operator,
  // showing the holder; this thread waits for the answer.
  virtual bool keepWaitingForOutputFolder(const std::filesystem::path& /*ksOutputFolder*/,
                                          const std::string& /*holder*/) {
    return false;
  }
  virtual void fileStarted(std::size_t /*index*/, const std::filesystem::path& /*file*/) {}
  // The file's trips are converted; `trips` is how many its (last) trip list held.
  virtual void fileFinished(std::size_t /*index*/, const std::filesystem::path& /*file*/, std::size_t /*trips*/) {}
  // The batch ran to its end (`stopped` false), or a stop request ended it.
  // An error that ends a batch is thrown to the caller instead.
  virtual void batchFinished(bool /*stopped*/) {}

  // --- Reading a file ---
  // The reading of a file begins; the previous file's trips are released next.
  virtual void readingStarted(const std::filesystem::path& /*file*/) {}
  // The previous file's trips are being freed; what was shown of them goes.
  virtual void releasingTrips(std::size_t /*count*/) {}
  // The reader goes through the file's records (again after a piece of its
  // trips was converted while it reads on).
  virtual void scanningRecords(const std::filesystem::path& /*file*/) {}
  // The file's records are read: `count` trips are handed to the conversion.
  virtual void tripsRead(std::size_t /*count*/) {}

  // --- Converting a trip list ---
  // A file converted while it is read tells a start and an end for each
  // piece of its trip list; `index` below numbers a trip within its file
  // from 0, running on across the pieces (a trip read in parts is told once,
  // with its last part, whose samples are only that part's).
  virtual void conversionStarted(int /*tripCount*/) {}
  // The trip at `index` was written as `ksFileName` into the
  // result folder `resultFolder` ("정상" or a fault folder below "Error").
  virtual void tripConverted(const Trip& /*trip*/, int /*index*/, const std::string& /*ksFileName*/,
                             std::string_view /*resultFolder*/) {}
  // A trip that the KS output folder already holds, the same bytes under
  // `ksFileName` in `resultFolder`: no KS file was written for it.
  virtual void tripAlreadyConverted(const Trip& /*trip*/, int /*index*/, const std::string& /*ksFileName*/,
                                    std::string_view /*resultFolder*/) {}
  virtual void tripSkipped(const Trip& /*trip*/, int /*index*/, TripSkipReason) {}
  // The conversion of the list ended, also when an error or a stop cut it short.
  virtual void conversionEnded(int /*tripCount*/) {}
  // The last trip list of a file is converted; its result log is saved next.
  virtual void fileConverted() {}

  // --- Progress of a step: begun, moved, and ended on every way out ---
  virtual void stepStarted(BatchStep, std::int64_t /*maximum*/) {}
  virtual void stepAdvanced(BatchStep, std::int64_t /*position*/) {}
  virtual void stepEnded(BatchStep) {}

  // True once the operator asked to stop (the window is closing, Ctrl-C); the
  // conversion stops at the next trip boundary, the reading of a file within
  // 64 KiB. Must be safe to call from any thread.
  virtual bool stopRequested() const { return false; }
};

// Passes every event on to `next`; a front end derives from it to take a
// look at some events on their way.
class RelayedEvents : public ConversionEvents {
 public:
  explicit RelayedEvents(ConversionEvents& next) : next_(next) {}

  void waitingForOutputFolder(const std::filesystem::path& f) override { next_.waitingForOutputFolder(f); }
  void waitingForOutputFolderHeldBy(const std::filesystem::path& f, const std::string& holder) override {
    next_.waitingForOutputFolderHeldBy(f, holder);
  }
  bool keepWaitingForOutputFolder(const std::filesystem::path& f, const std::string& holder) override {
    return next_.keepWaitingForOutputFolder(f, holder);
  }
  void fileStarted(std::size_t i, const std::filesystem::path& f) override { next_.fileStarted(i, f); }
  void fileFinished(std::size_t i, const std::filesystem::path& f, std::size_t n) override {
    next_.fileFinished(i, f, n);
  }
  void batchFinished(bool stopped) override { next_.batchFinished(stopped); }
  void readingStarted(const std::filesystem::path& f) override { next_.readingStarted(f); }
  void releasingTrips(std::size_t n) override { next_.releasingTrips(n); }
  void scanningRecords(const std::filesystem::path& f) override { next_.scanningRecords(f); }
  void tripsRead(std::size_t n) override { next_.tripsRead(n); }
  void conversionStarted(int n) override { next_.conversionStarted(n); }
  void tripConverted(const Trip& t, int i, const std::string& name, std::string_view folder) override {
    next_.tripConverted(t, i, name, folder);
  }
  void tripAlreadyConverted(const Trip& t, int i, const std::string& name, std::string_view folder) override {
    next_.tripAlreadyConverted(t, i, name, folder);
  }
  void tripSkipped(const Trip& t, int i, TripSkipReason r) override { next_.tripSkipped(t, i, r); }
  void conversionEnded(int n) override { next_.conversionEnded(n); }
  void fileConverted() override { next_.fileConverted(); }
  void stepStarted(BatchStep s, std::int64_t m) override { next_.stepStarted(s, m); }
  void stepAdvanced(BatchStep s, std::int64_t p) override { next_.stepAdvanced(s, p); }
  void stepEnded(BatchStep s) override { next_.stepEnded(s); }
  bool stopRequested() const override { return next_.stopRequested(); }

 private:
  ConversionEvents& next_;
};

// A step whose end is told on every way out of its scope.
class StepProgress {
 public:
  StepProgress(ConversionEvents& events, BatchStep step, std::int64_t maximum) : events_(events), step_(step) {
    events_.stepStarted(step_, maximum);
  }
  ~StepProgress() { events_.stepEnded(step_); }
  StepProgress(const StepProgress&) = delete;
  StepProgress& operator=(const StepProgress&) = delete;

  void set(std::int64_t position) { events_.stepAdvanced(step_, position); }

 private:
  ConversionEvents& events_;
  BatchStep step_;
};

}  // namespace vorn
