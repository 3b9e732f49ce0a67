// The fleet's report over a year: a ledger of a 100-vehicle fleet's year
// (about 180,000 KS files with their analyses, made directly in the
// ledger), the year's report as CSV and as HTML, the ledger's size per KS
// file, and the throughput of analysing KS files again from their text
// after a change of thresholds (on KS files converted from a generated
// corpus). Then the drift between the records' total distance at a trip's
// end and at the next trip's start on that corpus, from which the gap
// allowances are chosen.
//
//   fleet_report_bench [--vehicles N] [--days N] [--ks-bytes N]
//
// Targets: the year's report <= 2 s in each format; <= 2 KB of ledger a KS
// file; >= 200 MB/s of KS text analysed again.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "analysis/period_report_files.h"
#include "base/activity_log.h"
#include "base/clock.h"
#include "base/utf8_path.h"
#include "ledger/ledger_analyses.h"
#include "ledger/trip_ledger.h"
#include "run/batch.h"
#include "run/fleet_report.h"
#include "support/fleet_year.h"
#include "tools/dtg_generator.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using namespace vorn;

double secondsSince(Steady::time_point t) { return std::chrono::duration<double>(Steady::now() - t).count(); }

// The best of `rounds` timings of `f`.
template <typename F>
double bestOf(int rounds, F&& f) {
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    const auto start = Steady::now();
    f();
    best = std::min(best, secondsSince(start));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int vehicles = 100, days = 365;
  std::uint64_t ksBytes = std::uint64_t{128} << 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--vehicles")) vehicles = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--days")) days = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--ks-bytes")) ksBytes = std::strtoull(argv[i + 1], nullptr, 10);
  }
  const fs::path work = fs::temp_directory_path() / ("vorn-fleet-bench-" + std::to_string(::getpid()));
  const fs::path year = work / "year" / utf8Path("국토부파일");

  std::printf("a year of %d vehicles (%d days) into the ledger ...\n", vehicles, days);
  const auto seeding = Steady::now();
  const std::int64_t files = bench::seedFleetYear(year, vehicles, days);
  const auto ledgerBytes = fs::file_size(year / utf8Path(ledger::kLedgerFileName));
  std::printf("  %lld KS files in %.1f s; ledger %.1f MB, %.0f bytes a KS file (target <= 2048)\n",
              static_cast<long long>(files), secondsSince(seeding), static_cast<double>(ledgerBytes) / 1e6,
              static_cast<double>(ledgerBytes) / static_cast<double>(files));

  FleetReportRequest request;
  request.ksOutputFolder = year;
  FleetReport made;
  double seconds[2];
  for (int format = 0; format < 2; ++format) {
    const fs::path file = work / (format == 0 ? "year.csv" : "year.html");
    seconds[format] = bestOf(3, [&] {
      made = makeFleetReport(request);
      analysis::writePeriodReport(file, format == 0 ? analysis::ReportFormat::Csv : analysis::ReportFormat::Html,
                                  made.report);
    });
    std::printf("the year's report as %s: %.3f s (target <= 2 s), %.1f MB\n", format == 0 ? "CSV" : "HTML",
                seconds[format], static_cast<double>(fs::file_size(file)) / 1e6);
  }
  const analysis::PeriodReport& r = made.report;
  std::printf("  %lld trips, %zu ranked driver-months, %zu gaps, %zu fault days, %zu vehicles to check\n",
              r.total.trips, r.training.size(), r.gaps.size(), r.faultDays.size(), r.toCheck.size());

  // KS files converted from a generated corpus, analysed again with other thresholds.
  std::printf("\nconverting %.0f MB of generated DTG files ...\n", static_cast<double>(ksBytes) / (1 << 20));
  const auto corpus = gen::generateCorpus(work / "corpus", ksBytes, 7);
  const fs::path converted = work / "converted" / utf8Path("국토부파일");
  {
    SystemClock clock;
    ResultLog resultLog(clock);
    ScreenLog screenLog(clock);
    screenLog.setKeepLines(false);
    ConversionEvents events;
    TripList trips;
    BatchRunner(trips, ActivityLogs{resultLog, screenLog}, events, clock).run(corpus, converted);
  }
  analysis::ThresholdTable other = analysis::defaultThresholds();
  for (auto& c : other.classes) c.speedLimit -= 10;
  double throughput = 0;
  {
    auto ledger = ledger::TripLedger::open(converted);
    ledger::LedgerAnalyses analyses(*ledger);
    const auto start = Steady::now();
    const auto again = analyses.reanalyseStale(converted, other);
    const double s = secondsSince(start);
    throughput = static_cast<double>(again.bytes) / 1e6 / s;
    std::printf("analysed again: %lld KS files, %.1f MB of KS text in %.3f s: %.0f MB/s (target >= 200)\n",
                static_cast<long long>(again.files), static_cast<double>(again.bytes) / 1e6, s, throughput);

    // The drift: how far the next trip of a vehicle starts from where the one before ended.
    std::map<std::string, std::vector<analysis::PeriodTrip>> perVehicle;
    for (analysis::PeriodTrip& t : analyses.trips({})) perVehicle[t.plate].push_back(std::move(t));
    std::vector<double> steps, shares;
    for (auto& [plate, trips] : perVehicle) {
      std::sort(trips.begin(), trips.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
      for (std::size_t i = 1; i < trips.size(); ++i) {
        if (!trips[i - 1].lastTotalKm || !trips[i].firstTotalKm) continue;
        const double step = static_cast<double>(*trips[i].firstTotalKm - *trips[i - 1].lastTotalKm);
        steps.push_back(step);
        if (trips[i - 1].distanceKm > 0) shares.push_back(std::abs(step) / trips[i - 1].distanceKm);
      }
    }
    std::sort(steps.begin(), steps.end());
    std::sort(shares.begin(), shares.end());
    if (!steps.empty()) {
      const auto at = [](const std::vector<double>& v, double q) { return v[static_cast<std::size_t>(q * (v.size() - 1))]; };
      std::printf("\ndrift between consecutive trips of a vehicle (%zu pairs): km min %.0f, median %.0f, 99%% %.0f, "
                  "max %.0f; |km| / the trip before: median %.3f, 99%% %.3f, max %.3f\n",
                  steps.size(), steps.front(), at(steps, 0.5), at(steps, 0.99), steps.back(), at(shares, 0.5),
                  at(shares, 0.99), shares.back());
    }
  }
  if (!std::getenv("VORN_BENCH_KEEP")) fs::remove_all(work);
  const bool met = seconds[0] <= 2 && seconds[1] <= 2 && static_cast<double>(ledgerBytes) / files <= 2048 &&
                   throughput >= 200;
  std::printf("\n%s\n", met ? "targets met" : "TARGETS NOT MET");
  return met ? 0 : 1;
}
