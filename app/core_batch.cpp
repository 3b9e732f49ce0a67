#include "app/batch_job.h"

#include "dtg/utf8_path.h"
#include "run/batch.h"

namespace vorn::app {

namespace {

// What the batch went on without, one line each for the error box after
// it: folders that could not be searched, then the files that could not be
// read or changed while read, in the words of the result log.
std::vector<std::string> describe(const std::vector<FolderSearchProblem>& problems,
                                  const std::vector<FileProblem>& fileProblems) {
  std::vector<std::string> texts;
  for (const FolderSearchProblem& p : problems)
    texts.push_back("cannot search '" + pathUtf8(p.folder) + "': " + p.reason.message());
  for (const FileProblem& p : fileProblems) texts.push_back(fileProblemText(p));
  return texts;
}

}  // namespace

std::vector<std::string> runCoreBatch(const BatchPlan& plan, TripList& trips, ActivityLogs logs,
                                      WindowServices& window, const Clock& clock) {
  const OutputFolderAnswer answer{plan.answer.yes, plan.answer.chosenFolder};
  BatchRunner runner(trips, logs, window, clock);
  if (plan.source == BatchPlan::Source::Drop) {
    // Settles and creates the KS output folder at once, then collects the items.
    const DropBatch drop = prepareDropBatch(plan.droppedItems, answer);
    runner.run(drop.files, drop.ksOutputFolder, BatchOrigin::Drop);
    return describe(drop.problems, runner.fileProblems());
  }
  // A cancelled input folder runs an empty batch: no file, the timer started.
  std::vector<std::filesystem::path> files;
  std::vector<FolderSearchProblem> problems;
  std::filesystem::path ksOutputFolder;
  if (plan.inputFolder) {
    ksOutputFolder = buttonBatchOutputFolder(*plan.inputFolder, answer);
    searchFolder(*plan.inputFolder, files, &problems);
  }
  runner.run(files, ksOutputFolder, BatchOrigin::Button);
  return describe(problems, runner.fileProblems());
}

}  // namespace vorn::app
