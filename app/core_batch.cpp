#include "app/batch_job.h"
#include "app/conversion_settings.h"

#include <chrono>

#include "analysis/analysing_events.h"
#include "base/utf8_path.h"
#include "run/batch.h"
#include "texts/user_texts.h"

namespace vorn::app {

namespace {

// What the batch went on without, one line each for the error box after
// it: folders that could not be searched, then the files that could not be
// read or changed while read, in the words of the result log.
std::vector<std::string> describe(const std::vector<FolderSearchProblem>& problems,
                                  const std::vector<FileProblem>& fileProblems) {
  std::vector<std::string> texts;
  for (const FolderSearchProblem& p : problems)
    texts.push_back(texts::folderSearchMessage(p.folder, p.reason));
  for (const FileProblem& p : fileProblems) texts.push_back(fileProblemText(p));
  return texts;
}

// Says on the on-screen log when a file held no trip, and keeps the word
// for the caption while that file is the last one converted; says there
// too, as soon as the batch has gone past it, that a file could not be read.
class BatchTeller final : public RelayedEvents {
 public:
  BatchTeller(ConversionEvents& window, ScreenLog& screen, std::string& text)
      : RelayedEvents(window), screen_(screen), text_(text) {}

  void watch(const BatchRunner& runner) { runner_ = &runner; }

  void fileStarted(std::size_t index, const std::filesystem::path& file) override {
    tellProblems();
    RelayedEvents::fileStarted(index, file);
  }
  void fileFinished(std::size_t index, const std::filesystem::path& file, std::size_t trips) override {
    text_.clear();
    if (trips == 0) {
      text_ = texts::noTripsText(file);
      screen_.append(text_);
    }
    RelayedEvents::fileFinished(index, file, trips);
  }
  void batchFinished(bool stopped) override {
    tellProblems();
    RelayedEvents::batchFinished(stopped);
  }

 private:
  void tellProblems() {
    if (!runner_) return;
    const std::vector<FileProblem>& problems = runner_->fileProblems();
    for (; told_ < problems.size(); ++told_)
      if (problems[told_].kind == FileProblem::Kind::Unreadable) screen_.append(fileProblemText(problems[told_]));
  }

  ScreenLog& screen_;
  std::string& text_;
  const BatchRunner* runner_ = nullptr;
  std::size_t told_ = 0;
};

// A batch asked to convert something that held no DTG file at all.
void noDtgFiles(ScreenLog& screen, const std::vector<std::filesystem::path>& where, BatchOutcome& outcome) {
  outcome.nothingConverted = texts::noDtgFilesText(where);
  screen.append(outcome.nothingConverted);
}

int unreadableFiles(const std::vector<FileProblem>& problems) {
  int count = 0;
  for (const FileProblem& p : problems) count += p.kind == FileProblem::Kind::Unreadable;
  return count;
}

}  // namespace

BatchOutcome runCoreBatch(const BatchPlan& plan, TripList& trips, ActivityLogs logs, ConversionEvents& events,
                          const Clock& clock) {
  const OutputFolderAnswer answer{plan.answer.yes, plan.answer.chosenFolder};
  BatchOutcome outcome;
  BatchTeller told(events, logs.screen, outcome.nothingConverted);
  // Every KS file written is analysed for the report window; its charts read
  // the trip's seconds from the DTG file again when they show it. The
  // analysis runs beside the batch and has caught up when the batch tells it
  // has finished, before the window hears it.
  analysis::AnalysisOptions reportOptions;
  reportOptions.rankingMinKm = rankFromKm();
  auto report = std::make_shared<analysis::DrivingReport>(reportOptions);
  outcome.report = report;
  analysis::AnalysingEvents analysing(told, *report, clock);
  BatchRunner runner(trips, logs, analysing, clock);
  runner.setWriteMovedAgain(writeMovedTripsAgain());
  runner.setOutputFolderWaitLimit(std::chrono::seconds(outputFolderWaitSeconds()));
  // The window holds the batch's report and log beside it: it converts in
  // half the command line's pieces, so that both stay within one bound.
  runner.setSampleBytesPerPiece(ConversionPieces::kSampleBytesPerPiece / 2);
  told.watch(runner);
  if (plan.source == BatchPlan::Source::Drop) {
    // Settles and creates the KS output folder at once, then collects the items.
    const DropBatch drop = prepareDropBatch(plan.droppedItems, answer);
    outcome.ksOutputFolder = drop.ksOutputFolder;
    analysing.setKsOutputFolder(drop.ksOutputFolder);
    runner.run(drop.files, drop.ksOutputFolder);
    analysing.finish();  // the report is whole; what the analysis threw ends the batch here
    outcome.notes = describe(drop.problems, runner.fileProblems());
    outcome.counts.failedFiles = unreadableFiles(runner.fileProblems());
    outcome.counts.alreadyConverted = runner.totals().alreadyConverted;
    if (drop.files.empty() && !plan.droppedItems.empty()) noDtgFiles(logs.screen, plan.droppedItems, outcome);
    return outcome;
  }
  // A cancelled input folder runs an empty batch: no file, the timer started.
  std::vector<std::filesystem::path> files;
  std::vector<FolderSearchProblem> problems;
  std::filesystem::path ksOutputFolder;
  if (plan.inputFolder) {
    ksOutputFolder = buttonBatchOutputFolder(*plan.inputFolder, answer);
    searchFolder(*plan.inputFolder, files, &problems);
  }
  outcome.ksOutputFolder = ksOutputFolder;
  analysing.setKsOutputFolder(ksOutputFolder);
  runner.run(files, ksOutputFolder);
  analysing.finish();
  outcome.notes = describe(problems, runner.fileProblems());
  outcome.counts.failedFiles = unreadableFiles(runner.fileProblems());
  outcome.counts.alreadyConverted = runner.totals().alreadyConverted;
  if (files.empty() && plan.inputFolder) noDtgFiles(logs.screen, {*plan.inputFolder}, outcome);
  return outcome;
}

}  // namespace vorn::app
