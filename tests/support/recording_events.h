/*
 * Turns callbacks into text: each one overridden here appends a line to calls, made of a fixed
 * word and the values worth comparing, and passes nothing on. stepStarted and stepEnded also keep
 * openSteps, so a test can see whether a step was left open. After a run a test can compare calls
 * as a whole, or steps() where the progress positions do not matter.
 */
#pragma once
// Records every event of a conversion as a line of text, so tests can check
// what the batch, the reader and the converter report, in order.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/utf8_path.h"
#include "dtg/conversion_events.h"

namespace vorn {

class RecordingEvents : public ConversionEvents {
 public:
  std::vector<std::string> calls;
  std::map<BatchStep, std::int64_t> openSteps;  // steps begun and not yet ended, with their maximum
  std::function<void(std::size_t index)> onFileFinished;  // a test's own step after each file

  // These words become part of the recorded lines, so changing one changes what a test has to
  // expect. A value outside the enum gives "?".
  static const char* name(BatchStep s) {
    switch (s) {
      case BatchStep::Batch: return "batch";
      case BatchStep::Release: return "release";
      case BatchStep::Scan: return "scan";
      case BatchStep::Conversion: return "conversion";
    }
    return "?";
  }
  static const char* name(TripSkipReason r) {
    switch (r) {
      case TripSkipReason::StartTime: return "start-time";
      case TripSkipReason::CarType: return "car-type";
      case TripSkipReason::RegistrationNumber: return "registration";
    }
    return "?";
  }

  void waitingForOutputFolder(const std::filesystem::path& folder) override {
    calls.push_back("waiting " + pathUtf8(folder));
  }
  void fileStarted(std::size_t index, const std::filesystem::path&) override {
    calls.push_back("file-started " + std::to_string(index));
  }
  void fileFinished(std::size_t index, const std::filesystem::path&, std::size_t trips) override {
    calls.push_back("file-finished " + std::to_string(index) + " " + std::to_string(trips));
    // The line is already in calls when the hook runs, so the hook can look at it. Calling an
    // unset std::function would throw, hence the check.
    if (onFileFinished) onFileFinished(index);
  }
  void batchFinished(bool stopped) override { calls.push_back(stopped ? "batch-stopped" : "batch-finished"); }
  void readingStarted(const std::filesystem::path&) override { calls.push_back("reading-started"); }
  void releasingTrips(std::size_t count) override { calls.push_back("releasing " + std::to_string(count)); }
  void scanningRecords(const std::filesystem::path&) override { calls.push_back("scanning"); }
  void tripsRead(std::size_t count) override { calls.push_back("trips-read " + std::to_string(count)); }
  void conversionStarted(int tripCount) override {
    calls.push_back("conversion-started " + std::to_string(tripCount));
  }
  void tripConverted(const Trip&, int index, const std::string& ksFileName, std::string_view folder) override {
    calls.push_back("converted " + std::to_string(index) + " " + ksFileName + " " + std::string(folder));
  }
  void tripSkipped(const Trip&, int index, TripSkipReason reason) override {
    calls.push_back("skipped " + std::to_string(index) + " " + name(reason));
  }
  void conversionEnded(int tripCount) override { calls.push_back("conversion-ended " + std::to_string(tripCount)); }
  void fileConverted() override { calls.push_back("file-converted"); }
  void stepStarted(BatchStep step, std::int64_t maximum) override {
    // Starting a step that is still open replaces its maximum and does not add a second entry. A
    // scan of 100 is recorded as "progress+ scan 100".
    openSteps[step] = maximum;
    calls.push_back(std::string("progress+ ") + name(step) + " " + std::to_string(maximum));
  }
  // The step is not written, only the position: 40 gives "progress 40".
  void stepAdvanced(BatchStep, std::int64_t position) override {
    calls.push_back("progress " + std::to_string(position));
  }
  void stepEnded(BatchStep step) override {
    // Erasing a step that is not open does nothing, but "progress-" is recorded all the same, so
    // an unmatched end shows in calls and not in openSteps.
    openSteps.erase(step);
    calls.push_back("progress-");
  }

  // The events without progress positions, for checking the order of steps.
  std::vector<std::string> steps() const {
    std::vector<std::string> out;
    // rfind with position 0 tests the start of the line only. The space in "progress " matters:
    // "progress 40" is dropped, while "progress+ scan 100" and "progress-" stay.
    for (const auto& c : calls)
      if (c.rfind("progress ", 0) != 0) out.push_back(c);
    return out;
  }
};

}  // namespace vorn
