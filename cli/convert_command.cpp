#include "cli/convert_command.h"

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <system_error>

#include "analysis/analysing_events.h"
#include "analysis/report_files.h"
#include "base/activity_log.h"
#include "base/clock.h"
#include "base/command_line.h"
#include "base/error.h"
#include "base/error_text.h"
#include "base/utf8_path.h"
#include "cli/batch_summary.h"
#include "cli/exit_codes.h"
#include "cli/report_target.h"
#include "cli/messages.h"
#include "cli/terminal_text.h"
#include "cli/progress_line.h"
#include "run/batch.h"
#include "run/output_folder_lock.h"

namespace vorn::cli {

namespace fs = std::filesystem;

namespace {

// The folder rules work on the path as the operator gave it, made absolute, so
// that "." or "in/" are held by the folder they lie in.
fs::path absoluteFolderPath(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) abs = p;
  return abs.lexically_normal();
}

// What the operator reads on stderr about a file the batch went on without.
std::string problemMessage(const FileProblem& p) {
  switch (p.kind) {
    case FileProblem::Kind::Unreadable:
      return "cannot read " + quoted(p.file) + ": " + errorText(p.reason) + " (the other files are converted)";
    case FileProblem::Kind::ChangedWhileRead:
      return quoted(p.file) + " changed while it was read; its trips are converted as read";
    case FileProblem::Kind::OutOfMemory:
      return "out of memory converting " + quoted(p.file) + " (its KS files so far are kept, the other files are converted)";
  }
  return quoted(p.file);
}

std::int64_t fileSize(const fs::path& p) {
  std::error_code ec;
  const auto size = fs::file_size(p, ec);
  return ec ? 0 : static_cast<std::int64_t>(size);
}

}  // namespace

namespace {

// Counts every file read into the summary, on the event's way to the progress line.
class SummaryCount final : public RelayedEvents {
 public:
  SummaryCount(ConversionEvents& next, BatchSummary& summary, const std::vector<std::int64_t>& sizes,
               const ResultLog& resultLog)
      : RelayedEvents(next), summary_(summary), sizes_(sizes), resultLog_(resultLog) {}

  void fileFinished(std::size_t index, const fs::path& file, std::size_t trips) override {
    summary_.bytesRead += sizes_[index];
    if (trips == 0) summary_.filesWithoutTrips.push_back(file);
    // The batch clears the result log after its last file; count it before.
    summary_.resultLogLines = resultLog_.lineCount();
    RelayedEvents::fileFinished(index, file, trips);
  }

 private:
  BatchSummary& summary_;
  const std::vector<std::int64_t>& sizes_;
  const ResultLog& resultLog_;
};

}  // namespace

int runConvert(const ConvertOptions& options, const std::atomic<bool>& stop) {
  const auto started = std::chrono::steady_clock::now();

  // Every PATH must be there before anything is written.
  if (!everyPathExists(options.paths)) return kExitNoInput;

  BatchSummary summary;
  summary.ksOutputFolder = options.outDir ? ksOutputFolderInside(absoluteFolderPath(*options.outDir))
                                          : ksOutputFolderBeside(absoluteFolderPath(options.paths.front()));

  std::vector<FolderSearchProblem> problems;
  const std::vector<fs::path> files = collectDroppedItems(options.paths, &problems);
  for (const FolderSearchProblem& p : problems)
    printError("cannot search folder " + quoted(p.folder) + ": " + errorText(p.reason) + " (its files are left out)");
  summary.filesListed = static_cast<std::int64_t>(files.size());
  if (options.reportFile)
    if (const auto problem = reportTargetProblem(*options.reportFile, files, options.thresholdsFile,
                                                 summary.ksOutputFolder)) {
      printError(*problem);
      return kExitUsage;
    }
  std::vector<std::int64_t> sizes;
  for (const fs::path& f : files) sizes.push_back(fileSize(f));

  const bool showProgress = options.verbosity != Verbosity::Quiet && isLineRedrawingTerminal(stderr);
  ProgressLine progress(showProgress ? stderr : nullptr, stop, sizes);

  SystemClock clock;
  ResultLog resultLog(clock);
  resultLog.setKeepLines(false);  // counted and written only
  ScreenLog screenLog(clock);
  screenLog.setKeepLines(false);
  if (options.verbosity == Verbosity::Verbose)
    screenLog.setListener([&progress](const std::string& line) {
      progress.clearLine();
      std::fprintf(stdout, "%s\n", terminalText(line).c_str());  // "<path>파일 읽는중..."
      std::fflush(stdout);
    });

  TripList trips;
  SummaryCount counted(progress, summary, sizes, resultLog);
  // With --report every KS file is analysed as it is written, on the
  // events' way to the summary; without it the chain is as it was.
  analysis::AnalysisOptions analysisOptions;
  analysisOptions.thresholds = options.thresholds;
  analysisOptions.rankingMinKm = options.rankingMinKm;
  analysis::DrivingReport report(analysisOptions);
  analysis::AnalysingEvents analysing(counted, report, clock);
  analysing.setKsOutputFolder(summary.ksOutputFolder);
  ConversionEvents& events = options.reportFile ? static_cast<ConversionEvents&>(analysing) : counted;
  BatchRunner runner(trips, ActivityLogs{resultLog, screenLog}, events, clock);
  runner.setWaitForOutputFolder(options.waitForOutputFolder);
  runner.setWriteMovedAgain(options.writeMovedAgain);
  runner.setOutputFolderWaitLimit(options.waitLimit);
  runner.setAnalysisThresholds(options.thresholds);
  if (options.verbosity != Verbosity::Quiet)
    progress.setWaitListener([&progress, &options](const fs::path& folder, const std::string& holder) {
      progress.clearLine();
      printError("waiting for another conversion into " + quoted(folder) + heldByText(holder) + " to finish (at most " +
                 std::to_string(options.waitLimit.count()) + " s) ...");
    });
  int status = kExitOk;
  try {
    // Created at once, as a drop does, so that a folder that cannot be
    // created is told before any file is read.
    ensureKsOutputFolder(summary.ksOutputFolder);
    summary.linkedFolders = linkedOutputFolders(summary.ksOutputFolder);
    if (options.verbosity == Verbosity::Verbose)
      for (const LinkedFolder& link : summary.linkedFolders) std::printf("%s\n", linkNote(link).c_str());
    runner.run(files, summary.ksOutputFolder);
    if (runner.stopped()) {
      status = kExitInterrupted;
      progress.clearLine();
      printError("interrupted; the files converted so far stay");
    }
    // The report of what was converted, also of a stopped batch.
    if (options.reportFile) {
      analysing.finish();
      analysis::writeReport(*options.reportFile, *analysis::reportFormatFor(*options.reportFile), report);
      summary.reportFile = *options.reportFile;
      summary.reportTotal = report.total();
      summary.highestRates = report.highestRates(kSummaryDrivers);
      summary.unrankedDrivers = report.unrankedDrivers();
      summary.unrankedCount = summary.unrankedDrivers.size();
      if (summary.unrankedDrivers.size() > kSummaryDrivers) summary.unrankedDrivers.resize(kSummaryDrivers);
      summary.rankingMinKm = report.options().rankingMinKm;
    }
  } catch (const OutputFolderBusy& e) {
    status = kExitTempFail;
    progress.clearLine();
    printError(std::string(e.what()) +
               (options.waitForOutputFolder
                    ? "; gave up after waiting " + std::to_string(options.waitLimit.count()) + " s (--wait)"
                    : std::string("; not waiting (--no-wait)")));
  } catch (const IoError& e) {
    status = exitStatusFor(e.kind());
    progress.clearLine();
    printError(e.what());
  } catch (const std::exception& e) {
    status = kExitSoftware;
    progress.clearLine();
    printError(std::string("internal error: ") + e.what());
  }
  progress.clearLine();
  summary.fileProblems = runner.fileProblems();
  for (const FileProblem& p : summary.fileProblems) printError(problemMessage(p));
  if (status == kExitOk && (!problems.empty() || !summary.fileProblems.empty())) status = kExitIoError;

  summary.filesRead = static_cast<std::int64_t>(runner.filesDone());
  summary.totals = runner.totals();
  summary.ledger = runner.ledgerStart();
  summary.complete = status == kExitOk || (status == kExitIoError && summary.filesRead == summary.filesListed);
  summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (options.verbosity != Verbosity::Quiet) std::fputs(summaryText(summary).c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    printError(std::string("cannot write the summary to standard output: ") + std::strerror(errno));
    if (status == kExitOk) status = kExitIoError;
  }
  return status;
}

}  // namespace vorn::cli
