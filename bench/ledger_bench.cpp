// What the KS output folder's trip ledger costs a batch: the batch on a
// corpus of generated DTG files without the ledger, with a new ledger, and
// with a ledger that already knows a million trips (moved out of the folder,
// as uploaded files are), runs alternating in one process; then a folder of
// KS files without a ledger read into a new one, and read again.
//
//   ledger_bench [--bytes N] [--rounds N] [--known N] [--ks-files N]
//
// Targets: a new ledger <= 1.10 x the time without; a ledger of a million
// trips <= 1.10 x the new ledger's time (both without the analysis of each
// KS file that a batch also keeps in the ledger, which is printed apart); a folder of 10,000 KS files: each
// read once, none read by the next run.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/activity_log.h"
#include "base/clock.h"
#include "base/utf8_path.h"
#include "ledger/folder_sync.h"
#include "ledger/trip_ledger.h"
#include "run/batch.h"
#include "tools/dtg_generator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One batch of the corpus into `ksOutputFolder`; its wall time.
double batch(const std::vector<fs::path>& files, const fs::path& ksOutputFolder, bool ledger, bool analyses = true) {
  vorn::SystemClock clock;
  vorn::ResultLog resultLog(clock);
  vorn::ScreenLog screenLog(clock);
  screenLog.setKeepLines(false);
  vorn::ConversionEvents events;
  vorn::TripList trips;
  vorn::BatchRunner runner(trips, vorn::ActivityLogs{resultLog, screenLog}, events, clock);
  runner.setUseLedger(ledger);
  runner.setStoreAnalyses(analyses);
  // Every batch starts with nothing of the ones before waiting to be written.
  ::sync();
  const auto start = Clock::now();
  runner.run(files, ksOutputFolder);
  return secondsSince(start);
}

// A ledger that knows `count` trips, none of them in the folder any more.
void seedLedger(const fs::path& ksOutputFolder, std::int64_t count) {
  fs::create_directories(ksOutputFolder);
  auto ledger = vorn::ledger::TripLedger::open(ksOutputFolder);
  vorn::ledger::KsFileEntry e;
  e.identity = vorn::ks::KsIdentity{"KMHJN81BP7U123456", "", "123456789016789012"};
  for (std::int64_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    e.identity->plate = "서울" + n;
    e.name = "20140101-서울" + n + "-S-01-6789012.txt";
    e.size = 79 + 68 * 600 + 2;
    e.records.records = 600;
    e.tripStart = vorn::makeDateTime(2014, 1, 1 + static_cast<int>(i % 28), 9, 0, 0, 0);
    e.records.firstRecord = e.tripStart;
    const std::int64_t id = ledger->add(e, std::nullopt);
    ledger->markMovedAway(id);
  }
  ledger->commit();
}

// `count` small KS files in the result folder "정상".
void writeKsFiles(const fs::path& ksOutputFolder, int count) {
  const fs::path folder = ksOutputFolder / vorn::utf8Path("정상");
  fs::create_directories(folder);
  std::string text(79, '#');
  for (int r = 0; r < 10; ++r) text += "0001000010014010109000000720000000127012345037512345275+000.0+000.000";
  text += "\r\n";
  for (int i = 0; i < count; ++i) {
    const std::string name = "20140101-" + std::to_string(100000 + i) + "-S-01-6789012.txt";
    std::ofstream(folder / vorn::utf8Path(name), std::ios::binary) << text;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t bytes = std::uint64_t{256} << 20;
  int rounds = 5, ksFiles = 10000;
  std::int64_t known = 1000000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--bytes")) bytes = std::strtoull(argv[i + 1], nullptr, 10);
    else if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--known")) known = std::atoll(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--ks-files")) ksFiles = std::atoi(argv[i + 1]);
  }
  const fs::path work = fs::temp_directory_path() / ("vorn-ledger-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  std::printf("generating %.0f MB of DTG files ...\n", static_cast<double>(bytes) / (1 << 20));
  const std::vector<fs::path> corpus = vorn::gen::generateCorpus(work / "corpus", bytes, 1);

  std::printf("a ledger that knows %lld trips ...\n", static_cast<long long>(known));
  const auto seeding = Clock::now();
  const fs::path seeded = work / "seeded" / vorn::utf8Path("국토부파일");
  seedLedger(seeded, known);
  const fs::path seededLedger = seeded / vorn::utf8Path(vorn::ledger::kLedgerFileName);
  std::printf("  made in %.1f s, %.1f MB (%.0f bytes a trip)\n", secondsSince(seeding),
              static_cast<double>(fs::file_size(seededLedger)) / 1e6,
              static_cast<double>(fs::file_size(seededLedger)) / static_cast<double>(std::max<std::int64_t>(known, 1)));

  std::vector<double> without, fresh, full, analysed;
  for (int r = 0; r < rounds; ++r) {
    const fs::path round = work / ("round" + std::to_string(r));
    const fs::path a = round / "a" / vorn::utf8Path("국토부파일"), b = round / "b" / vorn::utf8Path("국토부파일"),
                   c = round / "c" / vorn::utf8Path("국토부파일"), d = round / "d" / vorn::utf8Path("국토부파일");
    fs::create_directories(c);
    fs::copy_file(seededLedger, c / vorn::utf8Path(vorn::ledger::kLedgerFileName));
    // In turn, each of the four first in one round of four.
    for (int k = 0; k < 4; ++k) {
      switch ((r + k) % 4) {
        case 0: without.push_back(batch(corpus, a, false)); break;
        case 1: fresh.push_back(batch(corpus, b, true, false)); break;
        case 2: full.push_back(batch(corpus, c, true, false)); break;
        case 3: analysed.push_back(batch(corpus, d, true, true)); break;
      }
    }
    fs::remove_all(round);
  }
  const double w = median(without), f = median(fresh), k = median(full), n = median(analysed);
  std::printf("\nbatch of the corpus (%d rounds, alternating; medians):\n", rounds);
  std::printf("  without the ledger          %.3f s\n", w);
  std::printf("  with a new ledger           %.3f s  ratio %.3f (target <= 1.10)\n", f, f / w);
  std::printf("  ledger of %lld trips    %.3f s  ratio %.3f to the new ledger (target <= 1.10)\n",
              static_cast<long long>(known), k, k / f);
  std::printf("  a new ledger that also keeps each KS file's analysis (as batches do)  %.3f s  ratio %.3f to the\n"
              "    batch without the ledger (for information: the analysis is the report's, not the ledger's)\n",
              n, n / w);
  std::printf("  peak memory of this process %.1f MB\n", peakMegabytes());

  const fs::path folder = work / "ks-files" / vorn::utf8Path("국토부파일");
  writeKsFiles(folder, ksFiles);
  double firstSeconds = 0, secondSeconds = 0;
  std::int64_t firstRead = 0, secondRead = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const auto start = Clock::now();
    auto ledger = vorn::ledger::TripLedger::open(folder);
    const vorn::ledger::FolderSync sync = vorn::ledger::syncWithFolder(*ledger, folder);
    ledger->commit();
    ledger.reset();
    (pass == 0 ? firstSeconds : secondSeconds) = secondsSince(start);
    (pass == 0 ? firstRead : secondRead) = sync.filesRead;
  }
  std::printf("\na folder of %d KS files without a ledger:\n", ksFiles);
  std::printf("  first run reads %lld of them into a new ledger in %.3f s (target: all)\n",
              static_cast<long long>(firstRead), firstSeconds);
  std::printf("  the next run reads %lld of them, in %.3f s (target: none)\n", static_cast<long long>(secondRead),
              secondSeconds);
  if (!std::getenv("VORN_BENCH_KEEP")) fs::remove_all(work);
  const bool met = f / w <= 1.10 && k / f <= 1.10 && firstRead == ksFiles && secondRead == 0;
  std::printf("\n%s\n", met ? "targets met" : "TARGETS NOT MET");
  return met ? 0 : 1;
}
