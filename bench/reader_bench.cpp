// Reader throughput and memory over a generated corpus.
//
//   reader_bench [--mb N] [--seed S]   corpus of N MiB (default 256) in a temporary folder
//   reader_bench --peak FILE           reads one file as a batch would and exits (run as a child)
//   reader_bench --idle                does nothing (run as a child: the memory of an idle process)
//
// Prints the plain sequential read and the reader in MB/s over warm files,
// their ratio (target >= 0.5), and the peak resident memory of a fresh
// process reading the largest file (target <= 1.3 x its size + 64 MB).
//
// The reader's first pass fills fresh memory, whose page faults can cost
// more than the scan itself; it is shown apart from the later passes, which
// reuse the memory of the previous files' trips as a batch does from its
// second file on. The headline ratio is that of the later passes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "dtg/dtg_reader.h"
#include "support/measure.h"
#include "tools/dtg_generator.h"

namespace {

using namespace vorn;

struct ReaderRun {
  std::uint64_t trips = 0, samples = 0;
};

// Reads every file as a batch does: release of the previous trips, scan with
// its progress told (to events that do nothing), and a conversion
// step that only counts.
ReaderRun readAll(const std::vector<std::filesystem::path>& files) {
  ConversionEvents window;
  SystemClock clock;
  ScreenLog screen(clock);
  TripList trips;
  ReaderRun run;
  for (const auto& f : files) {
    readDtgFile(f, "ks/", trips, window, screen, [&](TripList& list, const std::filesystem::path&) {
      run.trips += list.size();
      for (const auto& t : list) run.samples += t.samples.size();
    });
  }
  return run;
}

int peakChild(const char* file) {
  const ReaderRun run = readAll({file});
  bench::printPeakRss();
  return run.trips > 0 ? 0 : 1;
}

// The least any reader that keeps the samples must do: the plain read, but
// into memory that stays (here reused from file to file, like the later
// reader passes) rather than into one small buffer that stays in the cache.
double readIntoKeptMemorySeconds(const std::vector<std::filesystem::path>& files, std::vector<std::uint8_t>& keep) {
  bench::Stopwatch watch;
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  for (const auto& f : files) {
    const int fd = ::open(f.c_str(), O_RDONLY);
    if (fd < 0) continue;
    std::size_t at = 0;
    for (;;) {
      if (at + kPiece > keep.size()) keep.resize(at + kPiece);
      const ssize_t n = ::read(fd, keep.data() + at, kPiece);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
  return watch.seconds();
}

// What filling fresh memory costs on this machine, for reading the figures.
double freshMemoryMiBps() {
  const std::size_t bytes = std::size_t{64} << 20;
  bench::Stopwatch watch;
  std::vector<Sample> v;
  v.reserve(bytes / kSampleSize);
  v.resize(bytes / kSampleSize);
  const double s = watch.seconds();
  return bench::mib(static_cast<double>(bytes)) / s + static_cast<double>(v.back().bytes[0]);
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t corpusMiB = 256;
  std::uint64_t seed = 2014;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--peak" && i + 1 < argc) return peakChild(argv[i + 1]);
    if (a == "--idle") return bench::printPeakRss(), 0;
    if (a == "--mb" && i + 1 < argc) corpusMiB = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
    else {
      std::fprintf(stderr, "usage: reader_bench [--mb N] [--seed S]\n");
      return 64;
    }
  }

  bench::TempFolder folder("vorn-reader-bench");
  bench::Stopwatch generation;
  std::vector<std::filesystem::path> files = gen::generateCorpus(folder.path(), corpusMiB << 20, seed);
  std::sort(files.begin(), files.end());
  std::uint64_t total = 0;
  std::filesystem::path largest;
  std::uintmax_t largestSize = 0;
  for (const auto& f : files) {
    const auto size = std::filesystem::file_size(f);
    total += size;
    if (size > largestSize) largestSize = size, largest = f;
  }
  std::printf("corpus: %zu files, %.1f MiB (largest %.1f MiB), generated in %.1f s\n", files.size(),
              bench::mib(static_cast<double>(total)), bench::mib(static_cast<double>(largestSize)),
              generation.seconds());

  std::printf("filling fresh memory on this machine: %.0f MB/s\n", freshMemoryMiBps());
  bench::keepFreedMemoryForReuse();

  bench::readPlain(files);  // every measurement starts from files in the page cache
  double plainBest = 1e30, keptBest = 1e30, readerFirst = 0, readerBest = 1e30;
  std::vector<std::uint8_t> kept;
  ReaderRun counted;
  // Rounds alternate the three reads, so that other work on the machine
  // weighs on all of them alike; each figure is its best round.
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    bench::Stopwatch plain;
    if (bench::readPlain(files) != total) std::fprintf(stderr, "plain read came short\n");
    plainBest = std::min(plainBest, plain.seconds());
    keptBest = std::min(keptBest, readIntoKeptMemorySeconds(files, kept));
    bench::Stopwatch reader;
    counted = readAll(files);
    const double s = reader.seconds();
    if (round == 0) readerFirst = s;
    else readerBest = std::min(readerBest, s);
  }
  const double mibTotal = bench::mib(static_cast<double>(total));
  const double plainRate = mibTotal / plainBest;
  const double readerRate = mibTotal / readerBest;
  std::printf("plain sequential read:              %8.1f MB/s\n", plainRate);
  std::printf("plain read into memory that stays:   %7.1f MB/s  ratio %.2f (reference: the least a reader keeping "
              "every sample does)\n",
              mibTotal / keptBest, plainBest / keptBest);
  std::printf("reader, first pass (fresh memory):  %8.1f MB/s  ratio %.2f\n", mibTotal / readerFirst,
              mibTotal / readerFirst / plainRate);
  std::printf("reader, later passes (memory reused): %6.1f MB/s  (%llu trips, %llu samples)\n", readerRate,
              static_cast<unsigned long long>(counted.trips), static_cast<unsigned long long>(counted.samples));
  const double ratio = readerRate / plainRate;
  std::printf("ratio reader / plain: %.2f (target >= 0.50) %s\n", ratio, ratio >= 0.5 ? "ok" : "MISSED");

  const bench::ChildRun idle = bench::runChild({bench::selfPath().string(), "--idle"});
  const bench::ChildRun peak = bench::runChild({bench::selfPath().string(), "--peak", largest.string()});
  if (peak.exitCode != 0) {
    std::fprintf(stderr, "reading the largest file failed\n");
    return 1;
  }
  const double limit = 1.3 * static_cast<double>(largestSize) + 64.0 * 1024 * 1024;
  std::printf("peak memory reading the largest file (%.1f MiB): %.1f MiB (idle process %.1f MiB), "
              "limit %.1f MiB %s\n",
              bench::mib(static_cast<double>(largestSize)), bench::mib(static_cast<double>(peak.peakRssBytes)),
              bench::mib(static_cast<double>(idle.peakRssBytes)), bench::mib(limit),
              static_cast<double>(peak.peakRssBytes) <= limit ? "ok" : "MISSED");
  return 0;
}
