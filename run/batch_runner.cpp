// The batch loop: every file of the input file list through the reader and
// the trip converter. While the trips of one file are converted, the next
// file is read on a second thread into a trip list of its own. Conversion,
// and with it every KS file, the result log and the on-screen log, stays on
// the calling thread in file order, so the output is the same as reading
// each file in its turn.
#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

#include "base/error_text.h"
#include "base/utf8_path.h"
#include "dtg/dtg_reader.h"
#include "run/batch.h"
#include "run/file_read_ahead.h"
#include "ledger/folder_sync.h"
#include "ledger/ledger_filing.h"
#include "ledger/trip_ledger.h"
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

std::int64_t sizeOf(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  return ec ? 0 : static_cast<std::int64_t>(size);
}

}  // namespace

std::string fileProblemText(const FileProblem& problem) {
  switch (problem.kind) {
    case FileProblem::Kind::Unreadable: return pathUtf8(problem.file) + " 읽기 실패: " + errorText(problem.reason);
    case FileProblem::Kind::ChangedWhileRead: return pathUtf8(problem.file) + " 읽는 중 변경됨";
    case FileProblem::Kind::OutOfMemory: return pathUtf8(problem.file) + " 메모리 부족";
  }
  return pathUtf8(problem.file);
}

// The folder's ledger while a run holds the folder's lock.
struct BatchRunner::Ledger {
  std::unique_ptr<ledger::TripLedger> ledger;
  std::int64_t run = 0;
  std::optional<ledger::LedgerFiling> filing;
  std::chrono::steady_clock::time_point lastCommit;
};

namespace {

// How often the ledger's rows of a long batch are made lasting: each commit
// waits for the disk, and a run cut short loses nothing by waiting longer,
// since the next run reads what it wrote from the folder.
constexpr std::chrono::seconds kCommitInterval{10};

}  // namespace

void BatchRunner::openLedger(const std::vector<std::filesystem::path>& files,
                             const std::filesystem::path& ksOutputFolder) {
  ledger_ = std::make_unique<Ledger>();
  ledger_->ledger = ledger::TripLedger::open(ksOutputFolder);
  ledgerStart_.setAside = ledger_->ledger->setAside();
  if (ledgerStart_.setAside) {
    const std::string line = pathUtf8(ledger_->ledger->file()) + " 장부 파일 손상: " +
                             pathUtf8(*ledgerStart_.setAside) + "(으)로 옮기고 폴더에서 다시 만듦";
    logs_.result.append(line);
    logs_.screen.append(line);
  }
  const ledger::FolderSync sync = ledger::syncWithFolder(*ledger_->ledger, ksOutputFolder);
  ledgerStart_.ksFilesRead = sync.filesRead;
  ledgerStart_.movedAway = sync.movedAway;
  for (const auto& unreadable : sync.unreadable)
    reportProblem({unreadable.file, FileProblem::Kind::Unreadable, unreadable.reason}, ksOutputFolder);
  // Made lasting with the run's first KS files: a run killed before then
  // leaves its files, which the next run reads from the folder.
  ledger_->run = ledger_->ledger->startRun(clock_.now(), files);
  ledger_->lastCommit = std::chrono::steady_clock::now();
  ledger_->filing.emplace(*ledger_->ledger, ksOutputFolder, ledger_->run);
  ledger_->filing->setWriteMovedAgain(writeMovedAgain_);
  if (storeAnalyses_) ledger_->filing->setAnalysisThresholds(analysisThresholds_);
  for (const auto& unreadable : sync.unreadable) ledger_->filing->keepName(pathUtf8(unreadable.file.filename()));
}

void BatchRunner::closeLedger(int exitStatus, std::string_view outcome) {
  if (!ledger_) return;
  const ConversionTotals& t = totals();
  ledger_->ledger->endRun(ledger_->run, clock_.now(),
                          {t.files, t.tripsFound, t.ksFiles, t.alreadyConverted, t.replacedByLonger, t.writtenAgain,
                           t.besideSameStart},
                          exitStatus, outcome);
  ledger_->filing->keepAnalyses();
  ledger_->ledger->commit();
  ledger_.reset();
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
  ledger_.reset();
  ledgerStart_ = {};
  filesDone_ = 0;
  fileProblems_.clear();
  resultLogWritten_ = false;
  stopped_ = false;

  std::optional<OutputFolderLock> lock;
  if (!files.empty()) {
    ensureKsOutputFolder(ksOutputFolder);
    lock = OutputFolderLock::take(
        ksOutputFolder,
        {waitForOutputFolder_,
         [&](const std::string& holder) { events_.waitingForOutputFolderHeldBy(ksOutputFolder, holder); },
         [&] { return events_.stopRequested(); }},
        {outputFolderWaitLimit_,
         [&](const std::string& holder) { return events_.keepWaitingForOutputFolder(ksOutputFolder, holder); }});
    if (!lock) {
      stopped_ = true;
      events_.batchFinished(true);
      return;
    }
    if (useLedger_) {
      openLedger(files, ksOutputFolder);
      ConverterOptions options = batchConverterOptions();
      options.filing = &*ledger_->filing;
      converter_.reset();
      converter_.emplace(logs_, events_, clock_, options);
    }
  }

  {
    StepProgress progress(events_, BatchStep::Batch, static_cast<std::int64_t>(files.size()));
    try {
      convertFiles(files, ksOutputFolder, progress);
    } catch (const IoError& e) {
      // What was written stays known; the error still ends the batch.
      try {
        closeLedger(e.kind() == IoError::Kind::CreateOutput ? 73 : 74, std::string("failed: ") + e.what());
      } catch (const IoError&) {
        // the first error is the one to tell
      }
      throw;
    }
    stopped_ = stopped_ || events_.stopRequested();
    closeLedger(stopped_ ? 130 : fileProblems_.empty() ? 0 : 74,
                stopped_ ? "stopped" : fileProblems_.empty() ? "done" : "done, files unreadable");

    // The last save holds every finding of the batch; the next batch starts empty.
    if (resultLogWritten_) logs_.result.clear();
    stopped_ = stopped_ || events_.stopRequested();
    if (!stopped_) events_.batchFinished(false);  // while the batch's step is still shown
  }
  if (stopped_) events_.batchFinished(true);
}

void BatchRunner::convertFiles(const std::vector<std::filesystem::path>& files,
                               const std::filesystem::path& ksOutputFolder, StepProgress& progress) {
  std::vector<std::int64_t> sizes;
  for (const auto& f : files) sizes.push_back(sizeOf(f));
  const auto fitsInAPiece = [&](std::size_t i) {
    return sizes[i] <= static_cast<std::int64_t>(std::min<std::size_t>(sampleBytesPerPiece_, INT64_MAX));
  };
  InKsOutputFolder inKsOutputFolder(ksOutputFolder);
  std::vector<bool> readInTurn;
  for (const auto& f : files) readInTurn.push_back(inKsOutputFolder(f));

  std::optional<WorkerThread> worker;
  try {
    if (readAhead_ && files.size() > 1) worker.emplace();
  } catch (const std::system_error&) {
    // no second thread to be had: each file is read in its turn
  }
  const ConversionStep convertLater = [](TripList&, const std::filesystem::path&) {};
  std::future<FileReadAhead> next;
  // Memory running out on one file (a damaged file whose trips claim more
  // than there is) is that file's failure: its trips are let go, the KS
  // files it gave so far stay, and the batch goes on with the next file.
  for (std::size_t i = 0; i < files.size(); ++i) try {
    if (!startFile(i, files[i], ksOutputFolder)) return;

    FileReadAhead read;
    try {
      if (next.valid())
        read = takeUpReadAhead(next, files[i], sizes[i]);
      else
        read.outcome = readDtgFile(files[i], ksOutputFolder, trips_, events_, logs_.screen, convertLater,
                                   conversionPieces());
    } catch (const IoError& e) {
      if (!skipUnreadable(e, i, ksOutputFolder, progress)) throw;
      continue;
    }

    // A file of more trips than a piece ended its read ahead at its first
    // piece: that end is no stop.
    const bool stoppedWhileRead = read.outcome.stopped && !read.tooManyTrips;
    if (worker && !stoppedWhileRead && i + 1 < files.size() && fitsInAPiece(i + 1) && !readInTurn[i + 1])
      next = readFileAhead(*worker, files[i + 1], ksOutputFolder, clock_, conversionPieces(), events_);

    if (read.tooManyTrips) {
      // Read again here, each piece converted as it is full.
      TripList().swap(trips_);
      read.outcome = scanAndConvertDtgFile(
          files[i], ksOutputFolder, trips_, events_,
          [this](TripList& trips, const std::filesystem::path& folder) { converter_->convert(trips, folder); },
          conversionPieces());
    } else {
      // Also after a stop: the converter then converts no trip, but saves the result log.
      converter_->convert(trips_, ksOutputFolder, read.formatted ? &*read.formatted : nullptr);
    }
    resultLogWritten_ = true;
    if (read.outcome.stopped) {
      stopped_ = true;
      return;
    }
    if (read.outcome.changedWhileRead)
      reportProblem({files[i], FileProblem::Kind::ChangedWhileRead, {}}, ksOutputFolder);
    fileDone(i, files[i], progress);
  } catch (const std::bad_alloc&) {
    TripList().swap(trips_);
    reportProblem({files[i], FileProblem::Kind::OutOfMemory, std::make_error_code(std::errc::not_enough_memory)},
                  ksOutputFolder);
    progress.set(static_cast<std::int64_t>(i + 1));
  }
}

FileReadAhead BatchRunner::takeUpReadAhead(std::future<FileReadAhead>& next, const std::filesystem::path& file,
                                           std::int64_t size) {
  // What the reader tells of a file read in its turn, in the same order, so
  // that a front end sees no difference.
  events_.readingStarted(file);
  releaseTrips(trips_, events_);
  events_.scanningRecords(file);
  logs_.screen.append(pathUtf8(file) + "파일 읽는중...");
  FileReadAhead read = next.get();  // an open error of this file surfaces here, in order
  trips_.swap(read.trips);
  if (!read.tooManyTrips) {
    {
      StepProgress scan(events_, BatchStep::Scan, size);
      scan.set(size);
    }
    events_.tripsRead(trips_.size());
  }
  return read;
}

ConversionPieces BatchRunner::conversionPieces() {
  ConversionPieces pieces;
  pieces.trips = tripsPerPiece_;
  pieces.sampleBytes = sampleBytesPerPiece_;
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
  if (ledger_) ledger_->filing->setSource(file);
  return true;
}

void BatchRunner::fileDone(std::size_t index, const std::filesystem::path& file, StepProgress& progress) {
  ++filesDone_;
  if (ledger_ && std::chrono::steady_clock::now() - ledger_->lastCommit >= kCommitInterval) {
    ledger_->filing->keepAnalyses();
    ledger_->ledger->commit();
    ledger_->lastCommit = std::chrono::steady_clock::now();
  }
  progress.set(static_cast<std::int64_t>(index + 1));
  events_.fileFinished(index, file, trips_.size());
}

}  // namespace vorn
