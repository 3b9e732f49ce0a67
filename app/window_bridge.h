#pragma once
// The window's side of a running batch: the batch's events arrive on the
// worker, and each becomes calls posted to the interface thread, in order
// (captions, layouts, progress bars, the status timer, and the trip grid
// while its panel is shown). Nothing here touches a widget on the worker.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include "dtg/conversion_events.h"
#include "app/status_caption.h"

namespace vorn::app {

class MainWindow;

// What the window makes of a batch's events, told on the worker: each event
// becomes calls posted to the window, in order (captions, layouts, progress
// bars, the status timer, and the trip grid while its panel is shown).
class WindowBridge final : public ConversionEvents {
 public:
  using ProgressId = int;
  explicit WindowBridge(MainWindow& window) : window_(window) {}

  void waitingForOutputFolder(const std::filesystem::path& ksOutputFolder) override;
  // The wait's caption, and a log line naming who holds the folder.
  void waitingForOutputFolderHeldBy(const std::filesystem::path& ksOutputFolder, const std::string& holder) override;
  // Asks the operator on the interface thread and waits for the answer; a
  // stop (the window closing) ends that wait with "no".
  bool keepWaitingForOutputFolder(const std::filesystem::path& ksOutputFolder, const std::string& holder) override;
  void batchFinished(bool stopped) override;
  void readingStarted(const std::filesystem::path& file) override;
  void releasingTrips(std::size_t count) override;
  void scanningRecords(const std::filesystem::path& file) override;
  void conversionStarted(int tripCount) override;
  void tripConverted(const Trip& trip, int index, const std::string& ksFileName,
                     std::string_view resultFolder) override;
  void tripSkipped(const Trip& trip, int index, TripSkipReason reason) override;
  void conversionEnded(int tripCount) override;
  void fileConverted() override;
  void stepStarted(BatchStep step, std::int64_t maximum) override;
  void stepAdvanced(BatchStep step, std::int64_t position) override;
  void stepEnded(BatchStep step) override;
  bool stopRequested() const override { return stop_.load(); }

  // Interface thread.
  void setGridShown(bool shown) { gridShown_.store(shown); }
  void requestStop() { stop_.store(true); }
  void beginBatch() { stop_.store(false); }
  std::uint64_t generation() const { return generation_.load(); }

 private:
  template <class F>
  void post(F&& call);
  void setStatus(StatusText text);
  void tripGridRow(const Trip& trip, int index);
  // The progress bar of a step: made when it starts, moved, and destroyed
  // when it ends.
  ProgressId createProgress(std::int64_t maximum);
  void setProgress(ProgressId id, std::int64_t position);
  void destroyProgress(ProgressId id);

  MainWindow& window_;
  // Worker: the bar of each step in hand, and whether the trip list being
  // converted fills the trip grid (decided when its conversion starts).
  ProgressId stepBars_[4] = {};
  bool gridFilling_ = false;
  bool fileConversionStarted_ = false;  // a piece of the file in hand was converted
  std::atomic<bool> gridShown_{false};
  std::atomic<bool> stop_{false};
  std::atomic<int> nextProgressId_{1};
  // Trips of older generations were released by the reader.
  std::atomic<std::uint64_t> generation_{0};
  // Progress positions waiting for the interface thread: only the latest
  // one is shown, so a fast step cannot flood the event queue.
  struct PendingPosition {
    std::int64_t position = 0;
    bool posted = false;
  };
  std::mutex pendingMutex_;
  std::map<ProgressId, PendingPosition> pending_;
  friend class MainWindow;
};

}  // namespace vorn::app
