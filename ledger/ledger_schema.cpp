/*
 * Tells from two numbers in the database header, and from whether any table exists, if a database
 * is new, ours or another program's, and builds or upgrades the tables of ours. The tables come
 * from a list of SQL steps, and a ledger at version n gets step n and those after it, so a new
 * ledger and an old one end with the same tables. A step is not run again on a ledger that has
 * passed it, so a change to the tables needs a step of its own. Nothing here commits: the caller's
 * transaction holds it all.
 */
#include "ledger/ledger_schema.h"

#include <array>
#include <string>
#include <string_view>

#include "ledger/trip_ledger.h"

namespace vorn::ledger {

namespace {

// "VORN" in the database header: a ledger of ours.
constexpr std::int64_t kApplicationId = 0x564F524E;

// The steps from each version to the next; step i makes version i + 1.
constexpr std::array<std::string_view, TripLedger::kSchemaVersion> kSteps = {
    // 1: KS files and runs.
    R"(
CREATE TABLE runs (
  id INTEGER PRIMARY KEY,
  started TEXT NOT NULL,
  ended TEXT,
  inputs TEXT NOT NULL,
  files INTEGER, trips_found INTEGER, ks_files INTEGER, already_converted INTEGER,
  replaced_by_longer INTEGER, written_again INTEGER, beside_same_start INTEGER,
  exit_status INTEGER,
  outcome TEXT
);
CREATE TABLE ks_files (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  folder TEXT NOT NULL,
  present INTEGER NOT NULL,
  size INTEGER NOT NULL,
  modified INTEGER NOT NULL,
  digest TEXT NOT NULL,
  vin TEXT, plate TEXT, driver TEXT,
  trip_start TEXT,
  first_record TEXT, last_record TEXT,
  records INTEGER NOT NULL,
  distance_km INTEGER NOT NULL,
  day_sequence INTEGER,
  source_path TEXT, source_size INTEGER, source_modified INTEGER, source_offset INTEGER,
  run_id INTEGER REFERENCES runs (id)
);
CREATE INDEX ks_files_by_name ON ks_files (name);
CREATE INDEX ks_files_by_trip ON ks_files (vin, plate, driver, trip_start);
CREATE INDEX ks_files_by_first_record ON ks_files (vin, plate, driver, first_record);
CREATE INDEX ks_files_present ON ks_files (present);
)",
    // 2: each KS file's driving analysis, with the thresholds it was made with.
    R"(
CREATE TABLE threshold_sets (
  id INTEGER PRIMARY KEY,
  digest TEXT NOT NULL UNIQUE,
  settings TEXT NOT NULL
);
CREATE TABLE ks_analyses (
  ks_file_id INTEGER PRIMARY KEY REFERENCES ks_files (id),
  thresholds_id INTEGER NOT NULL REFERENCES threshold_sets (id),
  vehicle_type TEXT NOT NULL,
  seconds INTEGER NOT NULL,
  moving_seconds INTEGER NOT NULL,
  speed_sum INTEGER NOT NULL,
  distance_km REAL NOT NULL,
  max_speed INTEGER NOT NULL,
  first_total_km INTEGER, last_total_km INTEGER,
  counts TEXT NOT NULL,
  status_seconds TEXT NOT NULL,
  events TEXT NOT NULL
);
CREATE INDEX ks_files_by_start ON ks_files (coalesce(trip_start, first_record));
)",
};

std::int64_t pragmaValue(SqliteDb& db, std::string_view pragma) {
  Statement q = db.prepare("PRAGMA " + std::string(pragma));
  const std::int64_t value = q.step() ? q.integer(0) : 0;
  q.reset();
  return value;
}

}  // namespace

SchemaState prepareSchema(SqliteDb& db) {
  const std::int64_t application = pragmaValue(db, "application_id");
  const std::int64_t version = pragmaValue(db, "user_version");
  SchemaState state = SchemaState::Current;
  // SQLite starts both numbers at 0, so two zeros mean either a new file or another program's
  // database that set neither; only an empty sqlite_master makes it ours to fill.
  if (application == 0 && version == 0) {
    Statement tables = db.prepare("SELECT count(*) FROM sqlite_master");
    const bool empty = tables.step() && tables.integer(0) == 0;
    tables.reset();
    if (!empty) return SchemaState::Foreign;
    state = SchemaState::Created;
  } else if (application != kApplicationId) {
    return SchemaState::Foreign;
  } else if (version > TripLedger::kSchemaVersion) {
    return SchemaState::Newer;
  }
  if (version == TripLedger::kSchemaVersion) return state;

  // Version 0 runs both steps; version 1 starts at kSteps[1] and gets only the analyses' tables
  // and the start index.
  for (auto v = static_cast<std::size_t>(version); v < kSteps.size(); ++v) db.exec(kSteps[v]);
  // Both numbers lie in the database file and follow the transaction: if it is rolled back, the
  // new tables and the new version go together.
  db.exec("PRAGMA application_id = " + std::to_string(kApplicationId));
  db.exec("PRAGMA user_version = " + std::to_string(TripLedger::kSchemaVersion));
  return state;
}

}  // namespace vorn::ledger
