#pragma once
// What the window hands to its worker for one batch: the operator's choices
// from the dialogs or the drop. The worker settles the KS output folder,
// collects the input files and runs them; none of that touches the window
// except through the events it reports (ConversionEvents).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/driving_report.h"
#include "base/activity_log.h"
#include "base/clock.h"
#include "dtg/records.h"
#include "dtg/conversion_events.h"
#include "texts/user_texts.h"

namespace vorn::app {

// Mirrors the core's answer to the output-folder question, kept here so the
// window does not depend on how the batch settles the folder.
struct OutputAnswer {
  bool yes = false;
  // Nothing: the output folder dialog was cancelled (or never shown).
  std::optional<std::filesystem::path> chosenFolder;
  friend bool operator==(const OutputAnswer&, const OutputAnswer&) = default;
};

struct BatchPlan {
  enum class Source { Button, Drop };
  Source source = Source::Button;
  // Button batch: the folder chosen in the input folder dialog; nothing when
  // it was cancelled (an empty batch that only starts the status timer).
  std::optional<std::filesystem::path> inputFolder;
  // Drop batch: the dropped items in the order of the drop.
  std::vector<std::filesystem::path> droppedItems;
  OutputAnswer answer;
};

// What a batch that ran to its end tells the operator besides its files.
struct BatchOutcome {
  // What the batch went on without (folders that could not be searched),
  // one text each, for the error box.
  std::vector<std::string> notes;
  // Why the batch's last step converted nothing (no DTG file found, or the
  // file converted last held no trip), for the status caption; empty when it
  // converted trips. The on-screen log has the same line already.
  std::string nothingConverted;
  // The driving analysis of every KS file the batch wrote, with where each
  // trip's seconds are read again for the charts; none when the batch does
  // not analyse.
  std::shared_ptr<const analysis::DrivingReport> report;
  // What the completion caption counts (files that could not be read).
  texts::BatchCounts counts;
  // Where the KS files went; the saves of the diagnostic mode start there.
  std::filesystem::path ksOutputFolder;
};

// Runs on the worker. Throws on an error that ends the batch (shown to the
// operator in the error box).
using BatchFunction =
    std::function<BatchOutcome(const BatchPlan&, TripList&, ActivityLogs, ConversionEvents&, const Clock&)>;

// The real batch of the core.
BatchOutcome runCoreBatch(const BatchPlan& plan, TripList& trips, ActivityLogs logs, ConversionEvents& events,
                          const Clock& clock);


}  // namespace vorn::app
