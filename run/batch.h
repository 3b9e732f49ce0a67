#pragma once
// A batch: settle the KS output folder, collect the input files, and run each
// file through the reader and the trip converter.
#include <filesystem>
#include <optional>
#include <vector>

#include "dtg/clock.h"
#include "dtg/records.h"
#include "ks/trip_converter.h"
#include "run/activity_log.h"
#include "run/window_services.h"

namespace vorn {

// The name of the last folder of every KS output folder.
inline constexpr std::string_view kKsOutputFolderName = "국토부파일";

// Answer to the output-folder question: yes with a chosen folder, yes with
// the folder dialog cancelled (nullopt), or no.
struct OutputFolderAnswer {
  bool yes = false;
  std::optional<std::filesystem::path> chosenFolder;
};

// KS output folder of a button batch for the input folder chosen in the first
// folder dialog. The result ends in a separator.
std::filesystem::path buttonBatchOutputFolder(const std::filesystem::path& inputFolder, const OutputFolderAnswer& answer);

// KS output folder of a drop batch for its first dropped item.
std::filesystem::path dropBatchOutputFolder(const std::filesystem::path& firstDroppedItem,
                                            const OutputFolderAnswer& answer);

// Appends the ".dtg" files of the folder's whole tree, depth first, entries
// of each folder in name order, each real folder visited once.
void searchFolder(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files);

// The input file list of a drop: folders searched, files taken as they are,
// in the order given (duplicates kept).
std::vector<std::filesystem::path> collectDroppedItems(const std::vector<std::filesystem::path>& items);

// Runs the files of one batch. The trip list belongs to the caller (the
// window shows the last file's trips afterwards).
class BatchRunner {
 public:
  BatchRunner(TripList& trips, ActivityLogs logs, WindowServices& window, const Clock& clock);

  // Creates the KS output folder with its parents, reads and converts every
  // file in order, and starts the status reset timer at the end (also for an
  // empty list). An error ends the batch and propagates (IoError with path
  // and reason); the timer is then not started.
  void run(const std::vector<std::filesystem::path>& files, const std::filesystem::path& ksOutputFolder);

  const ConversionTotals& totals() const { return converter_.totals(); }

 private:
  TripList& trips_;
  ActivityLogs logs_;
  WindowServices& window_;
  TripConverter converter_;
};

}  // namespace vorn
