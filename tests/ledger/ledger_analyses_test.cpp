// The ledger keeps each KS file's analysis with its thresholds: a ledger
// of the first version gains the tables and keeps its rows, a batch stores
// the analysis of every KS file it files (the batch's own figures), and
// other thresholds make the analyses stale until analysed again from the
// KS files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "analysis/analysing_events.h"
#include "base/utf8_path.h"
#include "ledger/ledger_analyses.h"
#include "ledger/sqlite_db.h"
#include "ledger/trip_ledger.h"
#include "run/batch.h"
#include "support/recording_events.h"
#include "support/bundled_samples.h"
#include "support/temp_dir.h"

namespace vorn::ledger {
namespace {

namespace fs = std::filesystem;


TEST(LedgerAnalyses, AFirstVersionLedgerGainsTheAnalysisTablesAndKeepsItsRows) {
  TempDir dir;
  {
    // The first version's tables, as its step made them, with one KS file.
    SqliteDb db(dir.path() / utf8Path(kLedgerFileName));
    // The schema is spelled out here instead of being made by TripLedger, so it stays at version 1
    // whatever the ledger's own steps become. The one row has present 0 and no first_record, and
    // the checks below lean on both.
    db.exec(R"(
CREATE TABLE runs (id INTEGER PRIMARY KEY, started TEXT NOT NULL, ended TEXT, inputs TEXT NOT NULL,
  files INTEGER, trips_found INTEGER, ks_files INTEGER, already_converted INTEGER, replaced_by_longer INTEGER,
  written_again INTEGER, beside_same_start INTEGER, exit_status INTEGER, outcome TEXT);
CREATE TABLE ks_files (id INTEGER PRIMARY KEY, name TEXT NOT NULL, folder TEXT NOT NULL, present INTEGER NOT NULL,
  size INTEGER NOT NULL, modified INTEGER NOT NULL, digest TEXT NOT NULL, vin TEXT, plate TEXT, driver TEXT,
  trip_start TEXT, first_record TEXT, last_record TEXT, records INTEGER NOT NULL, distance_km INTEGER NOT NULL,
  day_sequence INTEGER, source_path TEXT, source_size INTEGER, source_modified INTEGER, source_offset INTEGER,
  run_id INTEGER REFERENCES runs (id));
CREATE INDEX ks_files_by_name ON ks_files (name);
CREATE INDEX ks_files_by_trip ON ks_files (vin, plate, driver, trip_start);
CREATE INDEX ks_files_by_first_record ON ks_files (vin, plate, driver, first_record);
CREATE INDEX ks_files_present ON ks_files (present);
INSERT INTO ks_files (name, folder, present, size, modified, digest, vin, plate, driver, trip_start, records,
  distance_km) VALUES ('20250301-a-S-01-1.txt', '정상', 0, 81, 0, '00', 'V', 'P', 'D', '2025-03-01 23:50:00', 0, 0);
PRAGMA application_id = 1448038990;
PRAGMA user_version = 1;
)");
  }
  // The block above has closed its own connection by now, so open() meets a finished version 1
  // file. Neither new nor set aside means that it was upgraded in place.
  auto ledger = TripLedger::open(dir.path());
  EXPECT_FALSE(ledger->isNew());
  EXPECT_FALSE(ledger->setAside());
  EXPECT_TRUE(ledger->nameTaken("20250301-a-S-01-1.txt"));
  LedgerAnalyses analyses(*ledger);
  // A trip without a stored analysis is still listed, with analysed false. The size is asserted
  // because trips[0] is read next.
  const auto trips = analyses.trips({});
  ASSERT_EQ(trips.size(), 1u);
  EXPECT_FALSE(trips[0].analysed);
  // The INSERT leaves first_record NULL, so this time can only come from trip_start.
  EXPECT_EQ(trips[0].start, makeDateTime(2025, 3, 1, 23, 50, 0, 0));
  // Its KS file was moved away: nothing to analyse again.
  EXPECT_TRUE(analyses.staleFiles(analyses.thresholdsId(analysis::defaultThresholds())).empty());
  // The upgrade must also be recorded in the file: user_version was written as 1 above and has to
  // read as the current schema version now.
  Statement version = ledger->database().prepare("PRAGMA user_version");
  ASSERT_TRUE(version.step());
  EXPECT_EQ(version.integer(0), TripLedger::kSchemaVersion);
}

TEST(LedgerAnalyses, ABatchKeepsTheAnalysisOfEveryKsFileAndOtherThresholdsAnalyseAgain) {
  TempDir dir;
  const fs::path ks = ksOutputFolderInside(dir.path());
  ManualClock clock;
  ResultLog resultLog(clock);
  ScreenLog screenLog(clock);
  RecordingEvents window;
  analysis::DrivingReport report;
  // The batch reports to this object, which is given the window's events and the report. The
  // report is then the expected value for all that the ledger returns, so finish() is called
  // before either is compared.
  analysis::AnalysingEvents analysing(window, report, clock);
  TripList trips;
  // The runner is a temporary and is gone at the end of this statement, before the test opens the
  // same ledger itself.
  BatchRunner(trips, ActivityLogs{resultLog, screenLog}, analysing, clock).run(bundledSamples(), ks);
  analysing.finish();

  auto ledger = TripLedger::open(ks);
  LedgerAnalyses analyses(*ledger);
  // The id is kept to the end of the test, where asking for equal thresholds must give the same
  // one.
  const std::int64_t defaults = analyses.thresholdsId(analysis::defaultThresholds());
  EXPECT_TRUE(analyses.staleFiles(defaults).empty());
  // Keyed by file name, so the order in which the ledger lists trips doesn't matter. A name
  // missing from the ledger makes stored.at() throw below.
  std::map<std::string, analysis::PeriodTrip> stored;
  for (analysis::PeriodTrip& t : analyses.trips({})) stored[t.ksFileName] = t;
  ASSERT_EQ(stored.size(), report.trips().size());
  for (const analysis::TripAnalysis& a : report.trips()) {
    SCOPED_TRACE(a.ksFileName);
    const analysis::PeriodTrip& t = stored.at(a.ksFileName);
    EXPECT_TRUE(t.analysed);
    EXPECT_EQ(t.seconds, a.seconds);
    EXPECT_EQ(t.speedSum, a.speedSum);
    EXPECT_DOUBLE_EQ(t.distanceKm, a.distanceKm);
    EXPECT_EQ(t.maxSpeed, a.maxSpeed);
    // The report holds single events, the ledger's trip holds counts by behaviour, so the events
    // are tallied here. The braces start every count at zero.
    analysis::BehaviourCounts counts{};
    for (const auto& e : a.events) ++counts[analysis::index(e.behaviour)];
    EXPECT_EQ(t.counts, counts);
    EXPECT_EQ(t.resultFolder, a.resultFolder);
    // The events come back with their times and positions.
    const auto events = analyses.events(t.ksFileId);
    // Asserted, not expected: the loop indexes both lists with the same i.
    ASSERT_EQ(events.size(), a.events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].behaviour, a.events[i].behaviour);
      EXPECT_EQ(events[i].firstPoint, a.events[i].firstPoint);
      EXPECT_EQ(events[i].start, a.events[i].start);
      EXPECT_EQ(events[i].durationSeconds, a.events[i].durationSeconds);
      EXPECT_EQ(events[i].headingChange, a.events[i].headingChange);
      EXPECT_EQ(events[i].latitude, a.events[i].latitude);
      EXPECT_EQ(events[i].longitude, a.events[i].longitude);
      EXPECT_EQ(events[i].braked, a.events[i].braked);
    }
  }

  // A lower speed limit: every analysis is stale, then made again with more 과속.
  analysis::ThresholdTable lower = analysis::defaultThresholds();
  for (auto& c : lower.classes) c.speedLimit = 40;
  // Taken before reanalyseStale(), which changes the stored counts; read later, both sums would be
  // the same.
  const auto before = analyses.trips({});
  // No analysis has been stored under the new id yet, so every file counts as stale.
  EXPECT_EQ(analyses.staleFiles(analyses.thresholdsId(lower)).size(), stored.size());
  const auto again = analyses.reanalyseStale(ks, lower);
  // Each KS file is still in its folder, so none is passed over, unlike the moved file of the test
  // above.
  EXPECT_EQ(again.files, static_cast<std::int64_t>(stored.size()));
  EXPECT_GT(again.bytes, 0u);
  EXPECT_TRUE(analyses.staleFiles(analyses.thresholdsId(lower)).empty());
  long long speedingBefore = 0, speedingAfter = 0;
  for (const auto& t : before) speedingBefore += t.counts[analysis::index(analysis::Behaviour::Speeding)];
  for (const auto& t : analyses.trips({})) speedingAfter += t.counts[analysis::index(analysis::Behaviour::Speeding)];
  EXPECT_GT(speedingAfter, speedingBefore);
  // The defaults again: the same thresholds id, stale once more.
  EXPECT_EQ(analyses.thresholdsId(analysis::defaultThresholds()), defaults);
  // Stale under the defaults again shows that a new analysis takes the place of the old one. Were
  // one kept for each thresholds id, this list would be empty.
  EXPECT_EQ(analyses.staleFiles(defaults).size(), stored.size());
}

}  // namespace
}  // namespace vorn::ledger
