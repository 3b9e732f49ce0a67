// The report of a batch: rows added up per vehicle and driver, per day and
// for the batch, the drivers with the highest rates, the report files for
// the bundled samples as committed, and the KS output unchanged by the analysis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <filesystem>
#include <vector>

#include "analysis/analysing_events.h"
#include "analysis/report_files.h"
#include "analysis/report_text.h"
#include "run/batch.h"
#include "support/golden.h"
#include "support/recording_events.h"
#include "support/bundled_samples.h"
#include "support/temp_dir.h"

namespace vorn::analysis {
namespace {

namespace fs = std::filesystem;

TripAnalysis trip(const char* plate, const char* driver, int day, double km, std::vector<Behaviour> events,
                  const char* folder = "정상") {
  TripAnalysis t;
  t.plate = plate;
  t.driverCode = driver;
  t.day = DateTime{(45000 + day) * kCentisPerDay};
  t.seconds = 3600;
  t.movingSeconds = 3000;
  t.speedSum = 3000 * 40;
  t.distanceKm = km;
  t.maxSpeed = 60 + day;
  t.resultFolder = folder;
  for (Behaviour b : events) {
    DrivingEvent e;
    e.behaviour = b;
    t.events.push_back(e);
  }
  return t;
}

TEST(DrivingReport, RowsAddUpPerVehicleAndDriverPerDayAndForTheBatch) {
  DrivingReport report;
  report.add(trip("서울12가3456", "A", 1, 50, {Behaviour::HardStart, Behaviour::HardStart}));
  report.add(trip("서울12가3456", "B", 1, 30, {Behaviour::UTurn}, "Error\\이상_10분미만"));
  report.add(trip("서울12가3456", "A", 2, 20, {}));
  report.add(trip("부산34나5678", "B", 2, 0, {Behaviour::Speeding}));

  const ReportRow total = report.total();
  EXPECT_EQ(total.trips, 4);
  EXPECT_EQ(total.totalEvents(), 4);
  EXPECT_DOUBLE_EQ(*total.per100km(), 4.0);
  EXPECT_EQ(total.ksFilesPerFolder.at("정상"), 3);
  EXPECT_EQ(total.ksFilesPerFolder.at("Error\\이상_10분미만"), 1);
  EXPECT_DOUBLE_EQ(total.meanMovingSpeed(), 40);

  const auto vehicles = report.rows(Grouping::Vehicle, false);
  ASSERT_EQ(vehicles.size(), 2u);
  EXPECT_EQ(vehicles[1].plate, "서울12가3456");
  EXPECT_EQ(vehicles[1].trips, 3);
  EXPECT_DOUBLE_EQ(vehicles[1].distanceKm, 100);
  EXPECT_EQ(vehicles[1].counts[index(Behaviour::HardStart)], 2);
  EXPECT_EQ(vehicles[1].maxSpeed, 62);

  const auto driverDays = report.rows(Grouping::Driver, true);
  ASSERT_EQ(driverDays.size(), 4u);  // A day 1, A day 2, B day 1, B day 2
  EXPECT_EQ(driverDays[0].driverCode, "A");
  EXPECT_EQ(driverDays[0].day, (DateTime{45001 * kCentisPerDay}));
  EXPECT_EQ(driverDays[3].driverCode, "B");
  EXPECT_FALSE(driverDays[3].per100km()) << "no distance, no rate";

  // B: 2 events in 30 km; A: 2 events in 70 km. Under the ranking's
  // 100 km neither is ranked; from 30 km both are.
  EXPECT_TRUE(report.highestRates(3).empty());
  ASSERT_EQ(report.unrankedDrivers().size(), 2u);
  EXPECT_EQ(report.unrankedDrivers()[0].driverCode, "A");

  AnalysisOptions from30;
  from30.rankingMinKm = 30;
  DrivingReport ranked(from30);
  for (const TripAnalysis& t : report.trips()) ranked.add(t);
  const auto highest = ranked.highestRates(3);
  ASSERT_EQ(highest.size(), 2u);
  EXPECT_EQ(highest[0].driverCode, "B");
  EXPECT_NEAR(*highest[0].per100km(), 200.0 / 30, 1e-12);
  EXPECT_EQ(highest[1].driverCode, "A");
  EXPECT_EQ(ranked.highestRates(1).size(), 1u);
  EXPECT_TRUE(ranked.unrankedDrivers().empty());
}

// A text a spreadsheet would run as a formula is shown as text; numbers,
// negative ones too, stay numbers.
TEST(DrivingReport, TheCsvNeverHandsASpreadsheetAFormula) {
  DrivingReport report;
  TripAnalysis t = trip("=HYPERLINK(\"x\")", "@SUM(A1)", 1, 50, {Behaviour::LeftTurn});
  t.driverName = "+82 10";
  t.ksFileName = "-x.txt";
  t.events[0].headingChange = -75;
  report.add(t);
  const std::string csv = reportCsv(report);
  for (const char* guarded : {"\"'=HYPERLINK(\"\"x\"\")\"", ",'@SUM(A1),", ",'+82 10,", "\r\n'-x.txt,"})
    EXPECT_NE(csv.find(guarded), std::string::npos) << guarded << "\n" << csv;
  EXPECT_NE(csv.find(",급좌회전,"), std::string::npos);
  EXPECT_NE(csv.find(",-75,"), std::string::npos) << "a negative number stays a number";
  EXPECT_EQ(csv.find(",'-75,"), std::string::npos);
}

// A driver code of digits keeps every digit and its leading zero in a
// spreadsheet: it goes in as text, wherever a code column is.
TEST(DrivingReport, TheCsvGivesDriverCodesAsText) {
  DrivingReport report;
  report.add(trip("서울12가3456", "012345678901234567", 1, 50, {Behaviour::LeftTurn}));
  report.add(trip("서울12가3457", "=1+1", 1, 50, {}));
  const std::string csv = reportCsv(report);
  EXPECT_NE(csv.find(",=\"012345678901234567\","), std::string::npos) << csv;
  EXPECT_EQ(csv.find(",012345678901234567,"), std::string::npos) << "no row gives the code as a number";
  EXPECT_NE(csv.find(",'=1+1,"), std::string::npos) << "a code that is no number is guarded as any text";
  EXPECT_EQ(csvLine({"1", "00", "7"}, {false, true, false}), "1,=\"00\",7\r\n");
  EXPECT_EQ(codeColumns({"차량번호", "운전자 코드", "차량번호·운전자 코드"}), (std::vector<bool>{false, true, true}));
}

TEST(DrivingReport, ReportFilesAreChosenByTheirEnding) {
  EXPECT_EQ(reportFormatFor("a/r.csv"), ReportFormat::Csv);
  EXPECT_EQ(reportFormatFor("r.HTML"), ReportFormat::Html);
  EXPECT_EQ(reportFormatFor("r.htm"), std::nullopt);
  EXPECT_EQ(reportFormatFor("r.txt"), std::nullopt);
  EXPECT_EQ(reportFormatFor("r.XLSX"), ReportFormat::Xlsx);
  EXPECT_EQ(reportFormatFor("csv"), std::nullopt);
}


TEST(DrivingReport, TheBundledSamplesGiveTheCommittedReportsAndUnchangedKsFiles) {
  TempDir dir;
  const fs::path ks = ksOutputFolderInside(dir.path());
  ManualClock clock;
  ResultLog resultLog(clock);
  ScreenLog screenLog(clock);
  RecordingEvents window;
  DrivingReport report;
  AnalysingEvents analysing(window, report, clock);
  TripList trips;
  BatchRunner(trips, ActivityLogs{resultLog, screenLog}, analysing, clock).run(bundledSamples(), ks);
  analysing.finish();

  EXPECT_TRUE(matchesGoldenFolder(goldenPath("samples/국토부파일"), ks));
  EXPECT_EQ(report.trips().size(), 11u);
  EXPECT_TRUE(matchesGoldenFile(goldenPath("report/samples-report.csv"), reportCsv(report)));
  EXPECT_TRUE(matchesGoldenFile(goldenPath("report/samples-report.html"), reportHtml(report)));
#ifndef _WIN32
  // The workbook as a spreadsheet reads it back (openpyxl): sheets, frozen
  // headings, filters and every cell with its type.
  const fs::path workbook = dir.path() / "report.xlsx", dump = dir.path() / "report.txt";
  std::ofstream(workbook, std::ios::binary) << reportXlsx(report);
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string command = python + " \"" + std::string(VORN_XLSX_DUMP) + "\" \"" + workbook.string() + "\" > \"" +
                              dump.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(dump, std::ios::binary);
  const std::string cells((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(matchesGoldenFile(goldenPath("report/samples-report.xlsx.txt"), cells));
#endif
  // Every event the relay passed on reached the window.
  EXPECT_EQ(std::count_if(window.calls.begin(), window.calls.end(),
                          [](const std::string& c) { return c.rfind("converted", 0) == 0; }),
            11);
}

// A trip longer than a piece's samples is converted in parts and told with
// its last part; its analysis, from its KS file or (without the folder) from
// the trip read again whole, is the one the whole trip gives.
TEST(DrivingReport, TripsReadInPartsGiveTheCommittedReports) {
  for (bool folderKnown : {true, false}) {
    SCOPED_TRACE(folderKnown ? "from the KS files" : "from the DTG files");
    TempDir dir;
    const fs::path ks = ksOutputFolderInside(dir.path());
    ManualClock clock;
    ResultLog resultLog(clock);
    ScreenLog screenLog(clock);
    RecordingEvents window;
    DrivingReport report;
    AnalysingEvents analysing(window, report, clock);
    if (folderKnown) analysing.setKsOutputFolder(ks);
    TripList trips;
    BatchRunner runner(trips, ActivityLogs{resultLog, screenLog}, analysing, clock);
    runner.setSampleBytesPerPiece(500 * kSampleSize);
    runner.run(bundledSamples(), ks);
    analysing.finish();

    EXPECT_TRUE(matchesGoldenFolder(goldenPath("samples/국토부파일"), ks));
    EXPECT_TRUE(matchesGoldenFile(goldenPath("report/samples-report.csv"), reportCsv(report)));
    EXPECT_TRUE(matchesGoldenFile(goldenPath("report/samples-report.html"), reportHtml(report)));
  }
}

}  // namespace
}  // namespace vorn::analysis
