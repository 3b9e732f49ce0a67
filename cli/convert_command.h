#pragma once
// The command-line converter's one job: a drop batch over the paths given,
// without questions, reported on the terminal.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "analysis/thresholds.h"

namespace vorn::cli {

enum class Verbosity { Quiet, Normal, Verbose };

struct ConvertOptions {
  std::vector<std::filesystem::path> paths;
  std::optional<std::filesystem::path> outDir;  // the KS output folder goes inside it
  Verbosity verbosity = Verbosity::Normal;
  bool waitForOutputFolder = true;  // false: exit 75 when another conversion holds the KS output folder
  bool writeMovedAgain = false;     // write again the trips whose KS files were moved out of the folder
  std::chrono::seconds waitLimit{600};  // then exit 75 naming the holder
  // Write the driving report of the converted trips here (.csv, .html or .xlsx).
  std::optional<std::filesystem::path> reportFile;
  std::optional<std::filesystem::path> thresholdsFile;  // where `thresholds` was read from, if anywhere
  analysis::ThresholdTable thresholds = analysis::defaultThresholds();
  double rankingMinKm = 100;  // drivers are ranked from this distance on
};

// Runs the batch; returns the exit status. Results go to stdout, errors to
// stderr, the progress line to stderr when that is a terminal.
int runConvert(const ConvertOptions& options, const std::atomic<bool>& stop);

}  // namespace vorn::cli
