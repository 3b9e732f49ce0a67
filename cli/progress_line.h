#pragma once
// The command line's view of a batch: a self-overwriting progress line on a
// terminal a person watches (vorn::isLineRedrawingTerminal) (files, megabytes and trips, from the batch's events),
// nothing otherwise, and the operator's stop request.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dtg/conversion_events.h"

namespace vorn::cli {

class ProgressLine : public ConversionEvents {
 public:
  // `progressStream` is null when no progress line is wanted; `stop` is set
  // when the operator asks to stop (Ctrl-C). `fileSizes` are the sizes of
  // the batch's files, in file order.
  ProgressLine(std::FILE* progressStream, const std::atomic<bool>& stop, std::vector<std::int64_t> fileSizes);

  // Removes the progress line, so that other output starts on a clean line.
  void clearLine();

  // Told when the batch waits for another conversion into its KS output
  // folder, with who holds it (empty when unknown).
  void setWaitListener(std::function<void(const std::filesystem::path&, const std::string& holder)> listener) {
    waitListener_ = std::move(listener);
  }

  void waitingForOutputFolderHeldBy(const std::filesystem::path& ksOutputFolder, const std::string& holder) override {
    if (waitListener_) waitListener_(ksOutputFolder, holder);
  }
  void fileStarted(std::size_t index, const std::filesystem::path& file) override;
  void fileFinished(std::size_t index, const std::filesystem::path& file, std::size_t trips) override;
  void conversionStarted(int tripCount) override;
  void stepStarted(BatchStep step, std::int64_t maximum) override;
  void stepAdvanced(BatchStep step, std::int64_t position) override;
  void stepEnded(BatchStep step) override;
  bool stopRequested() const override { return stop_.load(std::memory_order_relaxed); }

 private:
  void draw(bool force);

  std::FILE* out_;
  std::function<void(const std::filesystem::path&, const std::string&)> waitListener_;
  const std::atomic<bool>& stop_;
  std::vector<std::int64_t> fileSizes_;
  std::int64_t bytesTotal_ = 0;
  std::int64_t fileIndex_ = 0, bytesBefore_ = 0, fileBytes_ = 0, filePosition_ = 0;
  std::int64_t tripsBefore_ = 0, tripsInFile_ = 0;
  std::uint32_t scanMoves_ = 0;
  std::size_t shownLength_ = 0;  // of the line on screen, 0 when none is
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace vorn::cli
