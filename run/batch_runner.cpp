// The batch loop: every file of the input file list through the reader, with
// the trip converter as the reader's conversion step.
#include "base/utf8_path.h"
#include "dtg/dtg_reader.h"
#include "run/batch.h"
#include "run/output_folder_lock.h"

namespace vorn {

namespace {

// A batch keeps its KS files apart (no name written twice) and keeps the
// result log until its last file, so "결과.LOG" holds the whole batch.
ConverterOptions batchConverterOptions() {
  ConverterOptions options;
  options.uniqueNamesAcrossCalls = true;
  options.clearResultLogAfterSave = false;
  return options;
}

}  // namespace

std::string fileProblemText(const FileProblem& problem) {
  switch (problem.kind) {
    case FileProblem::Kind::Unreadable: return pathUtf8(problem.file) + " 읽기 실패: " + problem.reason.message();
    case FileProblem::Kind::ChangedWhileRead: return pathUtf8(problem.file) + " 읽는 중 변경됨";
  }
  return pathUtf8(problem.file);
}

BatchRunner::BatchRunner(TripList& trips, ActivityLogs logs, ConversionEvents& events, const Clock& clock)
    : trips_(trips), logs_(logs), events_(events), clock_(clock) {
  converter_.emplace(logs_, events_, clock_, batchConverterOptions());
}

BatchRunner::~BatchRunner() = default;

void BatchRunner::run(const std::vector<std::filesystem::path>& files, const std::filesystem::path& ksOutputFolder) {
  // Names written and totals belong to one batch.
  converter_.reset();
  converter_.emplace(logs_, events_, clock_, batchConverterOptions());
  filesDone_ = 0;
  fileProblems_.clear();
  resultLogWritten_ = false;
  stopped_ = false;

  std::optional<OutputFolderLock> lock;
  if (!files.empty()) {
    ensureKsOutputFolder(ksOutputFolder);
    lock = OutputFolderLock::take(ksOutputFolder, {waitForOutputFolder_,
                                                   [&] { events_.waitingForOutputFolder(ksOutputFolder); },
                                                   [&] { return events_.stopRequested(); }});
    if (!lock) {
      stopped_ = true;
      events_.batchFinished(true);
      return;
    }
  }

  {
    StepProgress progress(events_, BatchStep::Batch, static_cast<std::int64_t>(files.size()));
    if (readAhead_)
      convertFilesReadingAhead(files, ksOutputFolder, progress);
    else
      convertFiles(files, ksOutputFolder, progress);

    // The last save holds every finding of the batch; the next batch starts empty.
    if (resultLogWritten_) logs_.result.clear();
    stopped_ = stopped_ || events_.stopRequested();
    if (!stopped_) events_.batchFinished(false);  // while the batch's step is still shown
  }
  if (stopped_) events_.batchFinished(true);
}

void BatchRunner::convertFiles(const std::vector<std::filesystem::path>& files,
                               const std::filesystem::path& ksOutputFolder, StepProgress& progress) {
  const ConversionStep convert = [this](TripList& trips, const std::filesystem::path& folder) {
    converter_->convert(trips, folder);
    resultLogWritten_ = true;
  };
  const ConversionPieces pieces = conversionPieces();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!startFile(i, files[i], ksOutputFolder)) return;
    FileReadOutcome read;
    try {
      read = readDtgFile(files[i], ksOutputFolder, trips_, events_, logs_.screen, convert, pieces);
    } catch (const IoError& e) {
      if (!skipUnreadable(e, i, ksOutputFolder, progress)) throw;
      continue;
    }
    if (read.stopped) {
      stopped_ = true;
      return;
    }
    if (read.changedWhileRead) reportProblem({files[i], FileProblem::Kind::ChangedWhileRead, {}}, ksOutputFolder);
    fileDone(i, files[i], progress);
  }
}

ConversionPieces BatchRunner::conversionPieces() {
  ConversionPieces pieces;
  pieces.trips = tripsPerPiece_;
  pieces.convertPiece = [this](TripList& trips, const std::filesystem::path& folder) {
    return converter_->convertPiece(trips, folder);
  };
  return pieces;
}

void BatchRunner::reportProblem(FileProblem problem, const std::filesystem::path& ksOutputFolder) {
  logs_.result.append(fileProblemText(problem));
  fileProblems_.push_back(std::move(problem));
  logs_.result.write(ksOutputFolder);
  resultLogWritten_ = true;
}

bool BatchRunner::skipUnreadable(const IoError& error, std::size_t index, const std::filesystem::path& ksOutputFolder,
                                 StepProgress& progress) {
  if (error.kind() != IoError::Kind::OpenInput) return false;  // the conversion's write errors end the batch
  reportProblem({error.path(), FileProblem::Kind::Unreadable, error.reason()}, ksOutputFolder);
  progress.set(static_cast<std::int64_t>(index + 1));
  return true;
}

bool BatchRunner::startFile(std::size_t index, const std::filesystem::path& file,
                            const std::filesystem::path& ksOutputFolder) {
  if (events_.stopRequested()) {
    stopped_ = true;
    return false;
  }
  events_.fileStarted(index, file);
  ensureKsOutputFolder(ksOutputFolder);
  return true;
}

void BatchRunner::fileDone(std::size_t index, const std::filesystem::path& file, StepProgress& progress) {
  ++filesDone_;
  progress.set(static_cast<std::int64_t>(index + 1));
  events_.fileFinished(index, file, trips_.size());
}

}  // namespace vorn
