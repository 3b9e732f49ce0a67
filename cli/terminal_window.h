#pragma once
// The window services of the command-line converter: a self-overwriting
// progress line on a real terminal (files, bytes, trips), nothing otherwise.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "dtg/window_services.h"

namespace vorn::cli {

// True when `stream` is a terminal that can redraw a line in place.
bool isSmartTerminal(std::FILE* stream);

class TerminalWindow : public WindowServices {
 public:
  // `progressStream` is null when no progress line is wanted; `stop` is set
  // when the operator asks to stop (Ctrl-C).
  TerminalWindow(std::FILE* progressStream, const std::atomic<bool>& stop);

  // The batch tells where it stands between files.
  void setTotals(std::int64_t files, std::int64_t bytes);
  void fileStarting(std::int64_t index, std::int64_t fileBytes);
  void fileDone(std::int64_t tripsInFile);

  // Removes the progress line, so that other output starts on a clean line.
  void clearLine();

  ProgressId createProgress(ProgressStep step, std::int64_t maximum) override;
  void setProgress(ProgressId id, std::int64_t position) override;
  void destroyProgress(ProgressId id) override;
  void processEvents() override;
  bool stopRequested() const override { return stop_.load(std::memory_order_relaxed); }
  void waitingForOutputFolder(const std::filesystem::path& ksOutputFolder) override {
    if (waitListener_) waitListener_(ksOutputFolder);
  }
  // Told when the batch waits for another conversion into its KS output folder.
  void setWaitListener(std::function<void(const std::filesystem::path&)> listener) {
    waitListener_ = std::move(listener);
  }

 private:
  void draw(bool force);

  std::FILE* out_;
  std::function<void(const std::filesystem::path&)> waitListener_;
  const std::atomic<bool>& stop_;
  ProgressId scanId_ = 0, conversionId_ = 0, nextId_ = 1;
  std::int64_t filesTotal_ = 0, bytesTotal_ = 0;
  std::int64_t fileIndex_ = 0, bytesBefore_ = 0, fileBytes_ = 0, filePosition_ = 0;
  std::int64_t tripsBefore_ = 0, tripsInFile_ = 0;
  std::uint32_t scanCalls_ = 0;
  bool lineShown_ = false;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace vorn::cli
