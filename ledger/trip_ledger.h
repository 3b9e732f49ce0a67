#pragma once
// The trip ledger of a KS output folder: every KS file written into the
// folder, by this converter or found there, and every run that wrote. It is
// one SQLite database beside the folder's lock file, written only while the
// lock is held, with a rollback journal (the folder may lie on a network
// share, where SQLite's write-ahead log does not work). The folder is what
// counts: a ledger that is lost or damaged is made again from the KS files
// in the folder, and only what was moved out of the folder is then
// forgotten.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "base/digest.h"
#include "ks/ks_file.h"
#include "ks/ks_file_facts.h"

namespace vorn::ledger {

class SqliteDb;

inline constexpr std::string_view kLedgerFileName = ".vorn-ledger.sqlite";

// The DTG file a KS file was converted from.
struct SourceFile {
  std::filesystem::path path;
  std::int64_t size = 0;
  std::int64_t modified = 0;      // the file system's modification time, in its own ticks
  std::int64_t headerOffset = -1;  // where the trip's header lies in it
};

// What the ledger holds of a KS file.
struct KsFileEntry {
  std::string name;  // UTF-8
  ks::ResultFolder folder = ks::ResultFolder::Normal;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // as SourceFile::modified
  Digest digest;
  std::optional<ks::KsIdentity> identity;  // none for a file not in the KS layout
  std::optional<DateTime> tripStart;       // the trip header's start; none for a file found in the folder
  ks::KsRecordFacts records;
  std::optional<std::uint32_t> daySequence;  // the name's number
  std::optional<SourceFile> source;
};

// A KS file the ledger knows, as a run compares it with a trip.
struct StoredKsFile {
  std::int64_t id = 0;
  std::string name;
  ks::ResultFolder folder = ks::ResultFolder::Normal;
  bool present = false;  // still in its result folder
  std::uint64_t size = 0;
  Digest digest;
  std::uint32_t daySequence = 1;
};

// A KS file that the ledger takes to be in the folder.
struct PresentKsFile {
  std::int64_t id = 0;
  ks::ResultFolder folder = ks::ResultFolder::Normal;
  std::string name;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
};

struct RunCounts {
  std::int64_t files = 0, tripsFound = 0, ksFiles = 0, alreadyConverted = 0, replacedByLonger = 0,
               writtenAgain = 0, besideSameStart = 0;
};

class TripLedger {
 public:
  // Opens the ledger of `ksOutputFolder`, or makes a new one. A file of the
  // ledger's name that is damaged, not a database, or another program's is
  // set aside under a new name (setAside()) and a new ledger begins. Throws
  // IoError naming the ledger file when it cannot be opened or made, or was
  // written by a newer version of this program.
  static std::unique_ptr<TripLedger> open(const std::filesystem::path& ksOutputFolder);
  ~TripLedger();

  // Where a damaged or foreign ledger file was moved, if one was.
  const std::optional<std::filesystem::path>& setAside() const { return setAside_; }
  // True when the ledger was made by this open (no ledger, or one set aside).
  bool isNew() const { return isNew_; }
  const std::filesystem::path& file() const;

  // The KS files of a trip of this identity: filed with the trip start
  // given, or found in the folder with the first record's time given.
  std::vector<StoredKsFile> filesOfTrip(const ks::KsIdentity& identity, std::optional<DateTime> tripStart,
                                        std::optional<DateTime> firstRecord);
  // True when a KS file of this name is known, in any result folder, in the folder or moved away.
  bool nameTaken(std::string_view name);

  std::int64_t add(const KsFileEntry& entry, std::optional<std::int64_t> run);
  // A known file written again (recorded further, or again after it was moved
  // away), or found changed in the folder.
  void replace(std::int64_t id, const KsFileEntry& entry, std::optional<std::int64_t> run);
  std::vector<PresentKsFile> presentFiles();
  void markMovedAway(std::int64_t id);

  std::int64_t startRun(const CivilTime& started, const std::vector<std::filesystem::path>& inputs);
  void endRun(std::int64_t run, const CivilTime& ended, const RunCounts& counts, int exitStatus, std::string_view outcome);

  // The ledger's changes since the last commit become lasting together.
  void commit();

  static constexpr int kSchemaVersion = 2;

  // The database itself, for the ledger's other tables (ledger_analyses.h).
  SqliteDb& database();

 private:
  struct Impl;
  explicit TripLedger(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  std::optional<std::filesystem::path> setAside_;
  bool isNew_ = false;
};

// "yyyy-mm-dd hh:mm:ss", as the ledger keeps times.
std::string ledgerTimeText(DateTime t);
std::string ledgerTimeText(const CivilTime& t);

}  // namespace vorn::ledger
