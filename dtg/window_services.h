#pragma once
// What the conversion needs of the window: status caption, step progress
// bars, layout sizes, the status reset timer, the trip grid, and the points
// where pending window events may run. The window and the command-line front
// end implement it; the core never sees either.
#include <cstdint>
#include <filesystem>

#include "dtg/records.h"

namespace vorn {

enum class StatusText { Waiting, MemoryRelease, Analysing, Generating, Completion };

// Which long step a progress bar follows.
enum class ProgressStep { Batch, Release, Scan, Conversion };

class WindowServices {
 public:
  using ProgressId = int;

  virtual ~WindowServices() = default;

  virtual void setStatus(StatusText) {}
  // Another batch writes into the KS output folder; this one waits for it to
  // end before its first file.
  virtual void waitingForOutputFolder(const std::filesystem::path& /*ksOutputFolder*/) {}

  // Step progress bars: created at the start of a step, moved by it, and
  // destroyed when it ends, also when an error ends it (see ScopedProgress).
  virtual ProgressId createProgress(ProgressStep, std::int64_t /*maximum*/) { return 0; }
  virtual void setProgress(ProgressId, std::int64_t /*position*/) {}
  virtual void destroyProgress(ProgressId) {}

  // Lets pending window events run.
  virtual void processEvents() {}

  virtual void applyReleaseHeight() {}
  virtual void applyReadingLayout() {}
  virtual void applyCompletionLayout() {}

  virtual void stopStatusTimer() {}
  virtual void startStatusTimer() {}

  // Trip grid, used only while the grid panel is shown.
  virtual bool gridPanelShown() const { return false; }
  virtual void tripGridStart() {}
  virtual void tripGridRow(const tstTrip& /*trip*/, int /*index*/) {}
  virtual void tripGridFinish(int /*tripCount*/) {}

  // True once the operator asked to stop (the window is closing, Ctrl-C); the
  // conversion stops at the next trip boundary, the reading of a file within
  // 64 KiB. Asked also from the thread that reads the next file ahead, so it
  // must be safe to call from any thread.
  virtual bool stopRequested() const { return false; }
};

// A step progress bar that is destroyed on every way out of its scope.
class ScopedProgress {
 public:
  ScopedProgress(WindowServices& ws, ProgressStep step, std::int64_t maximum)
      : ws_(ws), id_(ws.createProgress(step, maximum)) {}
  ~ScopedProgress() { ws_.destroyProgress(id_); }
  ScopedProgress(const ScopedProgress&) = delete;
  ScopedProgress& operator=(const ScopedProgress&) = delete;

  void set(std::int64_t position) { ws_.setProgress(id_, position); }

 private:
  WindowServices& ws_;
  WindowServices::ProgressId id_;
};

}  // namespace vorn
