// The report window's period change over a year of a 100-vehicle fleet in
// the ledger (about 180,000 KS files, made directly in it): from the period
// asked for to its pages shown, the ledger read beside the window. A month,
// the whole year, and a month again; each the best of three.
//
//   period_window_bench [--vehicles N] [--days N]
//
// Target: a period change in at most 1 s.
#include <QApplication>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "base/utf8_path.h"
#include "report/period_view.h"
#include "report/report_window.h"
#include "support/fleet_year.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int vehicles = 100, days = 365;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--vehicles")) vehicles = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--days")) days = std::atoi(argv[i + 1]);
  }
  const fs::path work = fs::temp_directory_path() / ("vorn-period-window-bench-" + std::to_string(::getpid()));
  const fs::path ks = work / vorn::utf8Path("국토부파일");
  std::printf("a year of %d vehicles (%d days) into the ledger ...\n", vehicles, days);
  const long long files = vorn::bench::seedFleetYear(ks, vehicles, days);
  std::printf("  %lld KS files\n", files);

  vorn::report::ReportWindow window(nullptr, {});
  window.offerPeriods(ks);
  window.show();
  struct Period {
    const char* name;
    QDate from, to;
  };
  const Period periods[] = {{"a month (2025-03)", QDate(2025, 3, 1), QDate(2025, 3, 31)},
                            {"the year", QDate(2025, 1, 1), QDate(2025, 12, 31)},
                            {"a month (2025-11)", QDate(2025, 11, 1), QDate(2025, 11, 30)}};
  double worst = 0;
  for (const Period& p : periods) {
    double best = 1e9;
    long long trips = 0;
    std::size_t ranked = 0, faultDays = 0;
    for (int round = 0; round < 3; ++round) {
      const auto start = Steady::now();
      window.showDateRange(p.from, p.to);
      if (!QTest::qWaitFor([&] { return !window.periodLoading(); }, 120000)) {
        std::fprintf(stderr, "%s: not read in 2 minutes\n", p.name);
        return 1;
      }
      best = std::min(best, std::chrono::duration<double>(Steady::now() - start).count());
      if (const auto& read = window.periodView()->period()) {
        trips = read->made.report.total.trips;
        ranked = read->made.report.training.size();
        faultDays = read->made.report.faultDays.size();
      }
      window.showDateRange(QDate(2030, 1, 1), QDate(2030, 1, 1));  // an empty period in between
      QTest::qWaitFor([&] { return !window.periodLoading(); }, 120000);
    }
    std::printf("period change to %s: %.3f s (target <= 1 s); %lld trips, %zu ranked driver-months, %zu fault days\n",
                p.name, best, trips, ranked, faultDays);
    worst = std::max(worst, best);
  }
  window.close();
  if (!std::getenv("VORN_BENCH_KEEP")) fs::remove_all(work);
  std::printf("\n%s\n", worst <= 1 ? "target met" : "TARGET NOT MET");
  return worst <= 1 ? 0 : 1;
}
