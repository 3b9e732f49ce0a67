/*
 * Opens the ledger database of a KS output folder and reads and writes its rows of KS files and
 * runs. From open() until the ledger is destroyed a transaction is open: commit() ends one and
 * begins the next, and the destructor commits the last. Each query is prepared when its method is
 * first called and kept in Impl for later calls. The KS file methods share one order of columns,
 * which bindEntry, kEntryColumns and the SQL of add() and replace() must keep alike.
 */
#include "ledger/trip_ledger.h"

#include <array>
#include <system_error>

#include "base/error.h"
#include "base/hidden_file.h"
#include "base/utf8_path.h"
#include "ledger/ledger_schema.h"
#include "ledger/sqlite_db.h"

namespace vorn::ledger {

namespace fs = std::filesystem;

namespace {

// No time becomes no text, which bindOptional() stores as NULL.
std::optional<std::string> timeText(std::optional<DateTime> t) {
  if (!t) return std::nullopt;
  return ledgerTimeText(*t);
}

// The reverse of ks::resultFolderName, found by trying each folder; a name that matches none is
// read as Normal.
ks::ResultFolder folderNamed(std::string_view name) {
  for (int i = 0; i < ks::kResultFolderCount; ++i) {
    const auto folder = static_cast<ks::ResultFolder>(i);
    if (ks::resultFolderName(folder) == name) return folder;
  }
  return ks::ResultFolder::Normal;
}

// A name beside the ledger file, for setting aside a file that is not a ledger of ours.
fs::path setAsideName(const fs::path& file) {
  // Takes the first free number: with ".damaged-1" there, the next is ".damaged-2". symlink_status
  // looks at the link itself, so a link that leads nowhere still counts as a name in use.
  for (int i = 1;; ++i) {
    fs::path candidate = file;
    candidate += ".damaged-" + std::to_string(i);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
}

}  // namespace

std::string ledgerTimeText(DateTime t) { return ledgerTimeText(toCivil(t)); }

// Zero padding makes equal times equal text, which filesOfTrip() relies on, and lets text sort by
// time: 5 March 2024, 7:08:09 is "2024-03-05 07:08:09". Another format would no longer match the
// rows already stored.
std::string ledgerTimeText(const CivilTime& c) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  return text;
}

struct TripLedger::Impl {
  explicit Impl(const fs::path& file) : db(file) {}
  // Declared first so that it is destroyed last: sqlite3_close refuses to close a connection that
  // still has statements.
  SqliteDb db;
  std::optional<Statement> filesOfTrip, nameTaken, add, replace, present, movedAway, startRun, endRun;
};

TripLedger::TripLedger(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Changes made since the last commit() are kept, also when an exception ends the run; this is the
// opposite of Transaction, which rolls back.
TripLedger::~TripLedger() {
  if (!impl_) return;
  try {
    impl_->db.exec("COMMIT");
  } catch (const IoError&) {
    // what stays uncommitted is rolled back when the ledger is next opened,
    // and the folder tells that run what was written
  }
}

const fs::path& TripLedger::file() const { return impl_->db.file(); }

SqliteDb& TripLedger::database() { return impl_->db; }

// Makes at most two attempts. The first may find a file that is not a ledger of ours and move it
// aside; the second then finds the name free and creates a new ledger.
std::unique_ptr<TripLedger> TripLedger::open(const fs::path& ksOutputFolder) {
  const fs::path file = ksOutputFolder / utf8Path(kLedgerFileName);
  std::optional<fs::path> setAside;
  for (int attempt = 0;; ++attempt) {
    std::unique_ptr<Impl> impl;
    // Foreign until prepareSchema says otherwise, so a file that was not opened, or that threw as
    // damaged, takes the path that sets it aside.
    SchemaState state = SchemaState::Foreign;
    // A link or anything but a file under the ledger's name is not opened
    // (it could lead the ledger's writes elsewhere): it is set aside.
    std::error_code ec;
    const fs::file_status found = fs::symlink_status(file, ec);
    if (!fs::exists(found) || fs::is_regular_file(found)) {
      try {
        impl = std::make_unique<Impl>(file);
        // Set before the transaction begins, since SQLite does not change the journal mode inside
        // one.
        impl->db.exec("PRAGMA journal_mode = DELETE");
        // Room for the pages some seconds of a batch change, so that few are
        // written out (and the journal synced) before a commit; a bound on
        // the memory the ledger takes however long the batch. 64 MiB was
        // measured no faster (ledger_bench, soak_bench).
        impl->db.exec("PRAGMA cache_size = -16384");
        // The write lock is taken before the version is read, so no other process can change the
        // tables between the check and the upgrade. On success this transaction stays open as the
        // ledger's first.
        impl->db.exec("BEGIN IMMEDIATE");
        state = prepareSchema(impl->db);
      } catch (const IoError& e) {
        // Only damage leads to setting aside, and only once. Other errors, such as a locked file
        // or a missing permission, are thrown on, so that a good ledger is not renamed for them.
        if (!isDamagedDatabase(e.reason()) || attempt > 0) throw;
      }
    }
    // Thrown with nothing renamed, so the newer program still finds its ledger in place.
    if (state == SchemaState::Newer)
      throw IoError(IoError::Kind::CreateOutput, file, "the trip ledger was written by a newer version of this program",
                    std::make_error_code(std::errc::not_supported));
    if (state != SchemaState::Foreign) {
      // Tables just made become lasting with the first commit() or the destructor.
      auto ledger = std::unique_ptr<TripLedger>(new TripLedger(std::move(impl)));
      ledger->setAside_ = setAside;
      ledger->isNew_ = state == SchemaState::Created;
      if (ledger->isNew_) hideFile(file);
      return ledger;
    }
    if (attempt > 0)
      throw IoError(IoError::Kind::CreateOutput, file, "cannot make the trip ledger anew",
                    std::make_error_code(std::errc::io_error));
    // Not a ledger of ours: kept under another name, and a new one begins.
    impl.reset();
    setAside = setAsideName(file);
    fs::rename(file, *setAside, ec);
    if (ec) throw IoError(IoError::Kind::CreateOutput, file, "cannot set the damaged trip ledger aside", ec);
    // SQLite finds a rollback journal by the database's name plus "-journal". Left behind, it
    // would be taken for the new ledger's; moved along as ".damaged-1-journal", it still fits the
    // file set aside as ".damaged-1".
    fs::path journal = file, journalAside = *setAside;
    journal += "-journal";
    journalAside += "-journal";
    if (fs::exists(fs::symlink_status(journal, ec))) fs::rename(journal, journalAside, ec);
  }
}

std::vector<StoredKsFile> TripLedger::filesOfTrip(const ks::KsIdentity& identity, std::optional<DateTime> tripStart,
                                                  std::optional<DateTime> firstRecord) {
  // The first half finds files filed with a trip start, the second those without one, by their
  // first record; no row can be in both. For a trip started at 08:00:00 whose first record is at
  // 08:00:05, a filed row matches on 08:00:00 and a file found in the folder on 08:00:05.
  auto& q = impl_->filesOfTrip;
  if (!q)
    q.emplace(impl_->db,
              "SELECT id, name, folder, present, size, digest, day_sequence FROM ks_files"
              " WHERE vin = ?1 AND plate = ?2 AND driver = ?3 AND trip_start = ?4"
              " UNION ALL SELECT id, name, folder, present, size, digest, day_sequence FROM ks_files"
              " WHERE vin = ?1 AND plate = ?2 AND driver = ?3 AND first_record = ?5 AND trip_start IS NULL"
              " ORDER BY id");
  q->bind(1, identity.vin).bind(2, identity.plate).bind(3, identity.driver);
  // A missing time is bound as NULL, which equals nothing in SQL, so that half then finds no rows.
  q->bindOptional(4, timeText(tripStart)).bindOptional(5, timeText(firstRecord));
  std::vector<StoredKsFile> files;
  while (q->step()) {
    StoredKsFile f;
    f.id = q->integer(0);
    f.name = q->text(1);
    f.folder = folderNamed(q->text(2));
    f.present = q->integer(3) != 0;
    f.size = static_cast<std::uint64_t>(q->integer(4));
    // A stored digest that cannot be read gives a default Digest instead of an error.
    f.digest = Digest::fromHex(q->text(5)).value_or(Digest{});
    f.daySequence = static_cast<std::uint32_t>(q->integer(6));
    files.push_back(std::move(f));
  }
  q->reset();
  return files;
}

bool TripLedger::nameTaken(std::string_view name) {
  auto& q = impl_->nameTaken;
  if (!q) q.emplace(impl_->db, "SELECT 1 FROM ks_files WHERE name = ?1 LIMIT 1");
  q->bind(1, name);
  const bool taken = q->step();
  // Needed even after a single row: the next call could not bind a name while this query is still
  // part way through.
  q->reset();
  return taken;
}

namespace {

// Binds an entry's values to ?2..?20 in the column order of kEntryColumns.
void bindEntry(Statement& q, const KsFileEntry& e, std::optional<std::int64_t> run) {
  // ?1 is left to the caller: replace() binds the row's id there, and add() does not use it.
  q.bind(2, e.name).bind(3, ks::resultFolderName(e.folder));
  q.bind(4, static_cast<std::int64_t>(e.size)).bind(5, e.modified).bind(6, e.digest.hex());
  // Without an identity all three are NULL, so filesOfTrip() does not find the file, though
  // nameTaken() still does.
  if (e.identity) {
    q.bind(7, e.identity->vin).bind(8, e.identity->plate).bind(9, e.identity->driver);
  } else {
    q.bindNull(7).bindNull(8).bindNull(9);
  }
  q.bindOptional(10, timeText(e.tripStart)).bindOptional(11, timeText(e.records.firstRecord));
  q.bindOptional(12, timeText(e.records.lastRecord));
  q.bind(13, static_cast<std::int64_t>(e.records.records)).bind(14, e.records.distanceKm);
  if (e.daySequence) q.bind(15, std::int64_t{*e.daySequence});
  else q.bindNull(15);
  if (e.source) {
    q.bind(16, pathUtf8(e.source->path)).bind(17, e.source->size).bind(18, e.source->modified);
    q.bind(19, e.source->headerOffset);
  } else {
    q.bindNull(16).bindNull(17).bindNull(18).bindNull(19);
  }
  if (run) q.bind(20, *run);
  else q.bindNull(20);
}

constexpr std::string_view kEntryColumns =
    "name, folder, size, modified, digest, vin, plate, driver, trip_start, first_record, last_record,"
    " records, distance_km, day_sequence, source_path, source_size, source_modified, source_offset, run_id";

}  // namespace

std::int64_t TripLedger::add(const KsFileEntry& entry, std::optional<std::int64_t> run) {
  auto& q = impl_->add;
  if (!q)
    q.emplace(impl_->db, "INSERT INTO ks_files (present, " + std::string(kEntryColumns) +
                             ") VALUES (1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17,"
                             " ?18, ?19, ?20)");
  bindEntry(*q, entry, run);
  q->run();
  // Read at once, as the next insert on this connection changes it.
  return impl_->db.lastInsertId();
}

// Columns under coalesce keep their old value when the entry has none; the others are overwritten,
// even with NULL. A file found changed in the folder has no trip start, so its row keeps the one
// it was filed with and filesOfTrip() still finds it by that. An id that is not in the table
// changes nothing and raises no error.
void TripLedger::replace(std::int64_t id, const KsFileEntry& entry, std::optional<std::int64_t> run) {
  auto& q = impl_->replace;
  if (!q)
    q.emplace(impl_->db,
              "UPDATE ks_files SET present = 1, name = ?2, folder = ?3, size = ?4, modified = ?5, digest = ?6,"
              " vin = ?7, plate = ?8, driver = ?9, trip_start = coalesce(?10, trip_start), first_record = ?11,"
              " last_record = ?12, records = ?13, distance_km = ?14, day_sequence = ?15,"
              " source_path = coalesce(?16, source_path), source_size = coalesce(?17, source_size),"
              " source_modified = coalesce(?18, source_modified), source_offset = coalesce(?19, source_offset),"
              " run_id = coalesce(?20, run_id) WHERE id = ?1");
  q->bind(1, id);
  bindEntry(*q, entry, run);
  q->run();
}

// All rows are read before returning, so the caller can call replace() or markMovedAway() while
// going through the list without changing the table under an open query.
std::vector<PresentKsFile> TripLedger::presentFiles() {
  auto& q = impl_->present;
  if (!q) q.emplace(impl_->db, "SELECT id, folder, name, size, modified FROM ks_files WHERE present = 1");
  std::vector<PresentKsFile> files;
  while (q->step())
    files.push_back({q->integer(0), folderNamed(q->text(1)), q->text(2), static_cast<std::uint64_t>(q->integer(3)),
                     q->integer(4)});
  q->reset();
  return files;
}

// The row stays, so its trip is still known and its name still counts as taken.
void TripLedger::markMovedAway(std::int64_t id) {
  auto& q = impl_->movedAway;
  if (!q) q.emplace(impl_->db, "UPDATE ks_files SET present = 0 WHERE id = ?1");
  q->bind(1, id);
  q->run();
}

// The inputs are kept as one text, each path ending in a newline. The end, counts and outcome stay
// NULL until endRun() fills them, so a row without an end is a run that has not been closed.
std::int64_t TripLedger::startRun(const CivilTime& started, const std::vector<fs::path>& inputs) {
  auto& q = impl_->startRun;
  if (!q) q.emplace(impl_->db, "INSERT INTO runs (started, inputs) VALUES (?1, ?2)");
  std::string lines;
  for (const fs::path& p : inputs) lines += pathUtf8(p) + "\n";
  q->bind(1, ledgerTimeText(started)).bind(2, lines);
  q->run();
  return impl_->db.lastInsertId();
}

void TripLedger::endRun(std::int64_t run, const CivilTime& ended, const RunCounts& c, int exitStatus,
                        std::string_view outcome) {
  auto& q = impl_->endRun;
  if (!q)
    q.emplace(impl_->db,
              "UPDATE runs SET ended = ?2, files = ?3, trips_found = ?4, ks_files = ?5, already_converted = ?6,"
              " replaced_by_longer = ?7, written_again = ?8, beside_same_start = ?9, exit_status = ?10,"
              " outcome = ?11 WHERE id = ?1");
  q->bind(1, run).bind(2, ledgerTimeText(ended)).bind(3, c.files).bind(4, c.tripsFound).bind(5, c.ksFiles);
  q->bind(6, c.alreadyConverted).bind(7, c.replacedByLonger).bind(8, c.writtenAgain).bind(9, c.besideSameStart);
  q->bind(10, std::int64_t{exitStatus}).bind(11, outcome);
  q->run();
}

// If BEGIN fails, the changes before it are already lasting.
void TripLedger::commit() {
  impl_->db.exec("COMMIT");
  impl_->db.exec("BEGIN IMMEDIATE");
}

}  // namespace vorn::ledger
