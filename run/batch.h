#pragma once
// A batch: settle the KS output folder, collect the input files, and run each
// file through the reader and the trip converter.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "analysis/thresholds.h"
#include "base/activity_log.h"
#include "base/clock.h"
#include "base/error.h"
#include "dtg/dtg_reader.h"
#include "dtg/records.h"
#include "dtg/conversion_events.h"
#include "ks/trip_converter.h"
#include "run/file_read_ahead.h"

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
// folder dialog. The result ends in a separator. Yes with the folder dialog
// cancelled counts as no: the folder goes beside the input folder.
std::filesystem::path buttonBatchOutputFolder(const std::filesystem::path& inputFolder, const OutputFolderAnswer& answer);

// KS output folder of a drop batch for its first dropped item.
std::filesystem::path dropBatchOutputFolder(const std::filesystem::path& firstDroppedItem,
                                            const OutputFolderAnswer& answer);

// "국토부파일" in the folder that holds `item` (a file or a folder), ending in
// a separator. A root holds its own.
std::filesystem::path ksOutputFolderBeside(const std::filesystem::path& item);

// "국토부파일" inside `folder`, ending in a separator.
std::filesystem::path ksOutputFolderInside(const std::filesystem::path& folder);

// Creates the KS output folder with every missing parent. Throws IoError
// (CreateOutput) naming the folder when it cannot be created.
void ensureKsOutputFolder(const std::filesystem::path& ksOutputFolder);

// True when a file name counts as a DTG file in a folder search: its
// extension (from the last "." on) is ".dtg" in any letter case.
bool hasDtgExtension(const std::filesystem::path& name);

// A folder that the search could not list; its files are missing from the list.
struct FolderSearchProblem {
  std::filesystem::path folder;
  std::error_code reason;
};

// Appends the ".dtg" files of the folder's whole tree, depth first, entries
// of each folder in name order, each real folder visited once. Named pipes,
// sockets and devices (or links to them) are not recordings and are left out.
void searchFolder(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files);
// The same, noting every folder that could not be listed.
void searchFolder(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files,
                  std::vector<FolderSearchProblem>* problems);

// The input file list of a drop: folders searched, files taken as they are,
// in the order given (duplicates kept). An item that is not there any more
// counts as a file: reading it then fails with its path and reason.
std::vector<std::filesystem::path> collectDroppedItems(const std::vector<std::filesystem::path>& items);
std::vector<std::filesystem::path> collectDroppedItems(const std::vector<std::filesystem::path>& items,
                                                       std::vector<FolderSearchProblem>* problems);

// True when a file name counts as a KS file in a folder search: its
// extension is ".txt" in any letter case.
bool hasKsFileExtension(const std::filesystem::path& name);

// The KS files to check for the paths given: a file is taken as it is; a
// folder is searched with all its subfolders for ".txt" files in name order,
// and where some of them lie in a "국토부파일" tree (the folder itself
// included), only those are taken: notes and other text files beside the
// trees are left alone.
std::vector<std::filesystem::path> collectKsFiles(const std::vector<std::filesystem::path>& items,
                                                  std::vector<FolderSearchProblem>* problems);

// Clears a dropped item's read-only attribute where the platform has one
// (Windows); elsewhere an item keeps its permissions.
void clearReadOnlyAttribute(const std::filesystem::path& item);

// What a button batch or a drop hands to the batch run.
struct BatchInput {
  std::filesystem::path ksOutputFolder;  // empty when nothing was dropped
  std::vector<std::filesystem::path> files;
  std::vector<FolderSearchProblem> problems;
};
using DropBatch = BatchInput;

// The input of a button batch: the KS output folder for the answer and the
// input folder's ".dtg" files. Nothing is created yet; the batch run creates
// the KS output folder before its first file.
BatchInput prepareButtonBatch(const std::filesystem::path& inputFolder, const OutputFolderAnswer& answer);

// The steps of a drop before any file is read: per item in the order given,
// the read-only attribute cleared (Windows only), the KS output folder settled
// by the first item and created at once (also when no ".dtg" file is found),
// and the item searched or taken as a file.
DropBatch prepareDropBatch(const std::vector<std::filesystem::path>& items, const OutputFolderAnswer& answer);

// An input file that the batch went on without, or read while it changed.
struct FileProblem {
  enum class Kind {
    Unreadable,        // it could not be opened; none of it was converted
    ChangedWhileRead,  // its size or modification time changed during the read; converted as read
    OutOfMemory,       // memory ran out while it was read or converted; its KS files written so far stay
  };
  std::filesystem::path file;
  Kind kind = Kind::Unreadable;
  std::error_code reason;  // why it could not be opened (Unreadable)
};

// The result-log text of a problem: "<path> 읽기 실패: <reason>",
// "<path> 읽는 중 변경됨" or "<path> 메모리 부족".
std::string fileProblemText(const FileProblem& problem);

// Runs the files of one batch. The trip list belongs to the caller (the
// window shows the last file's trips afterwards).
class BatchRunner {
 public:
  BatchRunner(TripList& trips, ActivityLogs logs, ConversionEvents& events, const Clock& clock);
  ~BatchRunner();

  // Creates the KS output folder with its parents, reads and converts every
  // file in order, and tells batchFinished at the end (also for an empty
  // list). An error ends the batch and propagates (IoError with path and
  // reason); batchFinished is then not told. Only an input file that
  // cannot be opened does not end it: like a file that changed while it was
  // read, it is noted in fileProblems() and in the result log, which is
  // written at once, and the batch goes on.
  //
  // Within a batch no KS file replaces another (day-sequence numbers are
  // raised where a name was already written), and "결과.LOG" is written after
  // every file but the result log is cleared only after the last one, so the
  // file holds the findings of the whole batch. Each run is a batch of its own.
  //
  // When a stop is asked for, the batch ends after the trip in hand; a
  // file whose reading the stop cut short converts none of its trips (and
  // does not count as done). stopped() then tells, "결과.LOG" holds what
  // was converted, and batchFinished tells the stop.
  //
  // A batch with files holds the KS output folder's lock for its whole run
  // (output_folder_lock.h): while another batch holds it, this one tells
  // waitingForOutputFolderHeldBy and waits (a stop ends the wait), or throws OutputFolderBusy when
  // told not to wait. After each wait limit it asks keepWaitingForOutputFolder and
  // throws OutputFolderBusy unless told to wait on.
  void run(const std::vector<std::filesystem::path>& files, const std::filesystem::path& ksOutputFolder);

  void setWaitForOutputFolder(bool wait) { waitForOutputFolder_ = wait; }
  void setOutputFolderWaitLimit(std::chrono::milliseconds limit) { outputFolderWaitLimit_ = limit; }

  // The KS output folder's trip ledger (ledger/trip_ledger.h) is kept by
  // every batch unless turned off here (for measuring what it costs): the
  // batch then files trips as earlier versions did, keeping only its own
  // KS files apart.
  void setUseLedger(bool use) { useLedger_ = use; }
  // Trips the ledger knows whose KS files were moved out of the folder are
  // written again instead of counted as already converted.
  void setWriteMovedAgain(bool again) { writeMovedAgain_ = again; }
  // The thresholds each KS file filed in the ledger is analysed with (the
  // shipped defaults unless set).
  void setAnalysisThresholds(const analysis::ThresholdTable& thresholds) { analysisThresholds_ = thresholds; }
  // Each KS file filed is analysed into the ledger as it is written (on by
  // default), so that a period's report holds the trips whose files were
  // moved away since; off, a report analyses the files still in the folder
  // when it needs them (for measuring what the analysis costs a batch).
  void setStoreAnalyses(bool store) { storeAnalyses_ = store; }
  // What the last run found in the folder before it filed anything.
  struct LedgerStart {
    std::int64_t ksFilesRead = 0;  // KS files read into the ledger (all of them for a folder without one)
    std::int64_t movedAway = 0;    // known KS files found gone
    std::optional<std::filesystem::path> setAside;  // a damaged or foreign ledger file, moved here
  };
  const LedgerStart& ledgerStart() const { return ledgerStart_; }

  // The next file is read on a second thread while the current one is
  // converted (on by default; off, every file is read in its turn, as on a
  // machine where no thread can be started). Either way the events, the KS
  // files, the result log and the on-screen log are the same. The next file
  // is read ahead only when it is no larger than a piece's samples (a larger
  // one would be converted in pieces, which happens in order), so memory
  // stays near two pieces whatever the files. (Reading ahead files of twice
  // that measured slower.)
  void setReadAhead(bool on) { readAhead_ = on; }

  // A file of more trips or samples than this is converted while it is
  // read, a piece at a time, so that neither a file of nothing but trip
  // headers nor a trip that claims gigabytes is held whole; a trip longer
  // than a piece is converted in parts. The trip list then ends with the
  // last piece.
  void setTripsPerPiece(std::size_t trips) { tripsPerPiece_ = trips; }
  void setSampleBytesPerPiece(std::size_t bytes) { sampleBytesPerPiece_ = bytes; }

  const ConversionTotals& totals() const { return converter_->totals(); }
  // Files read completely in the last run.
  std::size_t filesDone() const { return filesDone_; }
  bool stopped() const { return stopped_; }
  // The files of the last run that could not be read or changed while read, in file order.
  const std::vector<FileProblem>& fileProblems() const { return fileProblems_; }

 private:
  TripList& trips_;
  ActivityLogs logs_;
  ConversionEvents& events_;
  const Clock& clock_;
  void convertFiles(const std::vector<std::filesystem::path>& files, const std::filesystem::path& ksOutputFolder,
                    StepProgress& progress);
  // The events of a file read ahead, told when the batch takes it up.
  FileReadAhead takeUpReadAhead(std::future<FileReadAhead>& next, const std::filesystem::path& file,
                                std::int64_t size);
  // Before each file: false when a stop was asked for (the batch then
  // ends); otherwise tells fileStarted and makes sure the KS output folder
  // exists.
  bool startFile(std::size_t index, const std::filesystem::path& file, const std::filesystem::path& ksOutputFolder);
  void fileDone(std::size_t index, const std::filesystem::path& file, StepProgress& progress);
  ConversionPieces conversionPieces();
  // Notes a problem and writes its result-log line at once (a write failure ends the batch).
  void reportProblem(FileProblem problem, const std::filesystem::path& ksOutputFolder);
  // An input that cannot be opened is noted and the batch goes on with the
  // next file (true); any other error ends the batch (false).
  bool skipUnreadable(const IoError& error, std::size_t index, const std::filesystem::path& ksOutputFolder,
                      StepProgress& progress);

  struct Ledger;
  // Opens the folder's ledger and brings it up to date with the folder.
  void openLedger(const std::vector<std::filesystem::path>& files, const std::filesystem::path& ksOutputFolder);
  // The run's end in the ledger, with the exit status the command line gives for it.
  void closeLedger(int exitStatus, std::string_view outcome);
  std::unique_ptr<Ledger> ledger_;
  LedgerStart ledgerStart_;
  bool useLedger_ = true;
  analysis::ThresholdTable analysisThresholds_ = analysis::defaultThresholds();
  bool writeMovedAgain_ = false;
  bool storeAnalyses_ = true;

  std::optional<TripConverter> converter_;
  std::size_t filesDone_ = 0;
  std::vector<FileProblem> fileProblems_;
  bool resultLogWritten_ = false;  // the result log is cleared after a batch that wrote it
  bool stopped_ = false;
  bool readAhead_ = true;
  std::size_t tripsPerPiece_ = ConversionPieces::kTripsPerPiece;
  std::size_t sampleBytesPerPiece_ = ConversionPieces::kSampleBytesPerPiece;
  bool waitForOutputFolder_ = true;
  std::chrono::milliseconds outputFolderWaitLimit_{std::chrono::minutes(10)};
};

}  // namespace vorn
