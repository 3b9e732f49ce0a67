/*
 * Stands in for the window without drawing anything: the calls that change the window each append
 * a line to calls. createProgress hands out an id and enters the bar in openBars, and
 * destroyProgress takes it out again, so bars left over at the end of a run can be seen there. The
 * grid's visibility is not worked out from the calls; a test sets gridShown itself.
 */
#pragma once
// A WindowServices that records every call as a line of text, so tests can
// check the order of captions, progress steps, layouts and event pumping.
#include <map>
#include <string>
#include <vector>

#include "dtg/window_services.h"

namespace vorn {

class RecordingWindow : public WindowServices {
 public:
  std::vector<std::string> calls;
  bool gridShown = false;
  std::map<ProgressId, std::int64_t> openBars;  // progress bars not yet destroyed, with their maximum

  static const char* name(StatusText s) {
    switch (s) {
      case StatusText::Waiting: return "waiting";
      case StatusText::MemoryRelease: return "memory-release";
      case StatusText::Analysing: return "analysing";
      case StatusText::Generating: return "generating";
      case StatusText::Completion: return "completion";
    }
    return "?";
  }
  static const char* name(ProgressStep s) {
    switch (s) {
      case ProgressStep::Batch: return "batch";
      case ProgressStep::Release: return "release";
      case ProgressStep::Scan: return "scan";
      case ProgressStep::Conversion: return "conversion";
    }
    return "?";
  }

  void setStatus(StatusText s) override { calls.push_back(std::string("status ") + name(s)); }
  ProgressId createProgress(ProgressStep step, std::int64_t maximum) override {
    // Ids count up from 1 and are not reused after a bar is destroyed, so bars open at the same
    // time keep separate entries in openBars.
    const ProgressId id = nextId_++;
    openBars[id] = maximum;
    calls.push_back(std::string("progress+ ") + name(step) + " " + std::to_string(maximum));
    return id;
  }
  // The id is left out of the line, so positions of two open bars can be told apart only by their
  // order among the other calls.
  void setProgress(ProgressId, std::int64_t position) override {
    calls.push_back("progress " + std::to_string(position));
  }
  void destroyProgress(ProgressId id) override {
    openBars.erase(id);
    calls.push_back("progress-");
  }
  void processEvents() override { calls.push_back("events"); }
  void applyReleaseHeight() override { calls.push_back("release-height"); }
  void applyReadingLayout() override { calls.push_back("reading-layout"); }
  void applyCompletionLayout() override { calls.push_back("completion-layout"); }
  void stopStatusTimer() override { calls.push_back("timer-stop"); }
  void startStatusTimer() override { calls.push_back("timer-start"); }
  // A query, not an action: it leaves no line in calls. tripGridStart does not change the answer.
  bool gridPanelShown() const override { return gridShown; }
  void tripGridStart() override { calls.push_back("grid-start"); }
  void tripGridRow(const tstTrip&, int index) override { calls.push_back("grid-row " + std::to_string(index)); }
  void tripGridFinish(int count) override { calls.push_back("grid-finish " + std::to_string(count)); }

  // The calls without progress positions and event pumping, for checking the order of steps.
  std::vector<std::string> steps() const {
    std::vector<std::string> out;
    // "events" is compared as a whole line and "progress " as a prefix, so "progress+ scan 100"
    // and "progress-" are kept.
    for (const auto& c : calls)
      if (c.rfind("progress ", 0) != 0 && c != "events") out.push_back(c);
    return out;
  }

 private:
  ProgressId nextId_ = 1;
};

}  // namespace vorn
