#include "app/batch_job.h"

#include "run/batch.h"

namespace vorn::app {

void runCoreBatch(const BatchPlan& plan, TripList& trips, ActivityLogs logs, WindowServices& window,
                  const Clock& clock) {
  const OutputFolderAnswer answer{plan.answer.yes, plan.answer.chosenFolder};
  std::vector<std::filesystem::path> files;
  std::filesystem::path ksOutputFolder;
  if (plan.source == BatchPlan::Source::Button) {
    if (plan.inputFolder) {
      ksOutputFolder = buttonBatchOutputFolder(*plan.inputFolder, answer);
      searchFolder(*plan.inputFolder, files);
    }
  } else if (!plan.droppedItems.empty()) {
    ksOutputFolder = dropBatchOutputFolder(plan.droppedItems.front(), answer);
    files = collectDroppedItems(plan.droppedItems);
  }
  BatchRunner runner(trips, logs, window, clock);
  runner.run(files, ksOutputFolder);
}

}  // namespace vorn::app
