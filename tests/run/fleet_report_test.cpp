// The fleet's report from a KS output folder's ledger: the bundled samples'
// report as committed, the period and the vehicles and drivers asked for,
// KS files found in the folder analysed on demand, and the folder the
// report reads for the folder named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "analysis/period_report_files.h"
#include "base/utf8_path.h"
#include "ledger/trip_ledger.h"
#include "run/batch.h"
#include "run/fleet_report.h"
#include "support/golden.h"
#include "support/recording_events.h"
#include "support/bundled_samples.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;


fs::path convertSamples(const fs::path& dir) {
  const fs::path ks = ksOutputFolderInside(dir);
  ManualClock clock;
  ResultLog resultLog(clock);
  ScreenLog screenLog(clock);
  RecordingEvents window;
  TripList trips;
  BatchRunner(trips, ActivityLogs{resultLog, screenLog}, window, clock).run(bundledSamples(), ks);
  return ks;
}

TEST(FleetReport, TheSamplesLedgerGivesTheCommittedReports) {
  TempDir dir;
  FleetReportRequest request;
  request.ksOutputFolder = convertSamples(dir.path());
  const FleetReport made = makeFleetReport(request);
  EXPECT_EQ(made.reanalysed, 0);
  EXPECT_EQ(made.report.total.trips, 11);
  EXPECT_TRUE(matchesGoldenFile(goldenPath("report/samples-ledger-report.csv"), analysis::periodReportCsv(made.report)));
  EXPECT_TRUE(
      matchesGoldenFile(goldenPath("report/samples-ledger-report.html"), analysis::periodReportHtml(made.report)));
}

TEST(FleetReport, ThePeriodVehiclesAndDriversAskedForAreReported) {
  TempDir dir;
  FleetReportRequest request;
  request.ksOutputFolder = convertSamples(dir.path());
  const auto trips = [&] { return makeFleetReport(request).report.total.trips; };
  request.fromDay = makeDateTime(2018, 7, 11, 0, 0, 0, 0);
  EXPECT_EQ(trips(), 7);  // 2018-07-11 and 2019-04-04
  request.toDay = makeDateTime(2018, 7, 11, 0, 0, 0, 0);
  EXPECT_EQ(trips(), 4);  // the last day is whole
  request.fromDay = request.toDay = std::nullopt;
  request.plates = {"서울25마3970", "전북19버7634"};
  EXPECT_EQ(trips(), 7);
  request.drivers = {"263120598449492440"};
  EXPECT_EQ(trips(), 3);
}

// Each month's drivers ranked down to the rank asked for come with their
// trips of that month and every event the ledger keeps for them; no other.
TEST(FleetReport, TheTopRankedDriversEventsComeWithTheReport) {
  TempDir dir;
  FleetReportRequest request;
  request.ksOutputFolder = convertSamples(dir.path());
  request.settings.minimumTrainingKm = 10;  // the samples' drivers drive 36 to 60 km a month
  EXPECT_TRUE(makeFleetReport(request).rankedDriverEvents.empty());
  request.eventsDownToRank = 1;
  const FleetReport made = makeFleetReport(request);
  std::size_t firsts = 0;
  for (const analysis::TrainingRank& r : made.report.training) {
    const auto found = std::find_if(made.rankedDriverEvents.begin(), made.rankedDriverEvents.end(), [&](const auto& d) {
      return d.year == r.year && d.month == r.month && d.driverCode == r.driverCode;
    });
    ASSERT_EQ(found != made.rankedDriverEvents.end(), r.rank == 1) << r.driverCode;
    if (r.rank != 1) continue;
    ++firsts;
    long long events = 0;
    for (const TripEvents& t : found->trips) events += static_cast<long long>(t.events.size());
    EXPECT_EQ(found->trips.size(), static_cast<std::size_t>(r.figures.trips));
    EXPECT_EQ(events, r.figures.totalEvents());
    EXPECT_TRUE(std::is_sorted(found->trips.begin(), found->trips.end(),
                               [](const auto& a, const auto& b) { return a.start < b.start; }));
  }
  EXPECT_GT(firsts, 0u);
  EXPECT_EQ(made.rankedDriverEvents.size(), firsts);
}

TEST(FleetReport, KsFilesFoundInTheFolderAreAnalysedOnDemand) {
  TempDir dir;
  const fs::path ks = convertSamples(dir.path());
  fs::remove(ks / utf8Path(ledger::kLedgerFileName));  // as if written by another tool
  FleetReportRequest request;
  request.ksOutputFolder = ks;
  const FleetReport first = makeFleetReport(request);
  EXPECT_EQ(first.ksFilesRead, 11);
  EXPECT_EQ(first.reanalysed, 11);
  EXPECT_EQ(first.report.total.trips, 11);
  EXPECT_EQ(first.report.notAnalysed, 0);
  EXPECT_EQ(makeFleetReport(request).reanalysed, 0);
}

TEST(FleetReport, TheFolderNamedOrItsKsOutputFolderIsRead) {
  TempDir dir;
  const fs::path ks = convertSamples(dir.path());
  EXPECT_EQ(reportedKsOutputFolder(dir.path()), ksOutputFolderInside(dir.path()));
  EXPECT_EQ(reportedKsOutputFolder(ks), ks);
  fs::path named = ks;
  while (!named.has_filename()) named = named.parent_path();
  EXPECT_EQ(reportedKsOutputFolder(named), named);
  FleetReportRequest request;
  request.ksOutputFolder = dir.path() / "none";
  EXPECT_THROW(makeFleetReport(request), IoError);
}

}  // namespace
}  // namespace vorn
