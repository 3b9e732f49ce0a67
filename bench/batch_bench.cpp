// The whole batch: vorn-convert on a corpus of generated DTG files, against
// reading the same inputs and writing files of the same sizes as its KS files
// with plain buffered writes, in the same run.
//
//   batch_bench [--bytes N] [--corpus DIR] [--rounds N]
//
// Targets: time ratio <= 3.0; the converter's peak memory (max RSS) <= 1.3 x
// the largest input file + 64 MB.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/dtg_generator.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct ChildRun {
  int status = -1;
  double seconds = 0;
  long maxRssKb = 0;
};

// Runs the converter quietly and measures its wall time and peak memory.
ChildRun runConverter(const fs::path& corpus, const fs::path& out) {
  std::vector<std::string> args = {VORN_CONVERT_PATH, "-q", "--out", out.string(), corpus.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ChildRun run;
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, VORN_CONVERT_PATH, nullptr, nullptr, argv.data(), environ) != 0) return run;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.seconds = secondsSince(start);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.maxRssKb = usage.ru_maxrss;
  return run;
}

std::vector<std::uintmax_t> fileSizesBelow(const fs::path& root) {
  std::vector<std::uintmax_t> sizes;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) sizes.push_back(e.file_size());
  return sizes;
}

// Reads every input through a buffer and writes files of the given sizes
// through stdio's buffered writes: what any converter has to do at least.
double plainCopy(const std::vector<fs::path>& inputs, const std::vector<std::uintmax_t>& outputSizes,
                 const fs::path& out) {
  fs::create_directories(out);
  std::vector<char> buffer(1 << 20, 'x');
  const auto start = Clock::now();
  unsigned long long checksum = 0;
  for (const fs::path& in : inputs) {
    std::FILE* f = std::fopen(in.c_str(), "rb");
    if (!f) std::exit(74);
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) checksum += static_cast<unsigned char>(buffer[n - 1]);
    std::fclose(f);
  }
  std::fill(buffer.begin(), buffer.end(), 'x');
  for (std::size_t i = 0; i < outputSizes.size(); ++i) {
    const fs::path p = out / ("out-" + std::to_string(i) + ".txt");
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) std::exit(73);
    // A KS text is made record by record; write it in record-sized pieces.
    for (std::uintmax_t left = outputSizes[i]; left > 0;) {
      const std::size_t piece = static_cast<std::size_t>(std::min<std::uintmax_t>(left, 70));
      std::fwrite(buffer.data(), 1, piece, f);
      left -= piece;
    }
    if (std::fclose(f) != 0) std::exit(74);
  }
  const double seconds = secondsSince(start);
  if (checksum == 42) std::puts("");  // keeps the reads from being optimised away
  return seconds;
}

std::uint64_t parseBytes(const char* text) {
  char* end = nullptr;
  double v = std::strtod(text, &end);
  if (*end == 'K' || *end == 'k') v *= 1 << 10;
  if (*end == 'M' || *end == 'm') v *= 1 << 20;
  if (*end == 'G' || *end == 'g') v *= 1 << 30;
  return static_cast<std::uint64_t>(v);
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t bytes = 256ull << 20;
  fs::path corpus;
  int rounds = 2;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--bytes")) bytes = parseBytes(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--corpus")) corpus = argv[i + 1];
    else if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
  }

  const fs::path work = fs::temp_directory_path() / ("vorn-batch-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  if (corpus.empty()) corpus = work / "corpus";
  if (!fs::exists(corpus)) {
    std::printf("generating %.0f MB of DTG files in %s ...\n", static_cast<double>(bytes) / (1 << 20), corpus.c_str());
    vorn::gen::generateCorpus(corpus, bytes, 1);
  }
  std::vector<fs::path> inputs;
  for (const auto& e : fs::directory_iterator(corpus))
    if (e.is_regular_file()) inputs.push_back(e.path());
  std::sort(inputs.begin(), inputs.end());
  std::uintmax_t totalIn = 0, largest = 0;
  for (const auto& p : inputs) {
    totalIn += fs::file_size(p);
    largest = std::max(largest, fs::file_size(p));
  }

  // Rounds alternate the two, each from a clean output folder; the best of
  // each counts, so both see the inputs in the page cache.
  double best = 1e100, bestCopy = 1e100;
  long maxRssKb = 0;
  std::vector<std::uintmax_t> outputSizes;
  std::uintmax_t totalOut = 0;
  for (int round = 0; round < rounds; ++round) {
    fs::remove_all(work / "out");
    const ChildRun run = runConverter(corpus, work / "out");
    if (run.status != 0) {
      std::fprintf(stderr, "vorn-convert failed with status %d\n", run.status);
      return 1;
    }
    best = std::min(best, run.seconds);
    maxRssKb = std::max(maxRssKb, run.maxRssKb);
    if (outputSizes.empty()) {
      outputSizes = fileSizesBelow(work / "out");
      for (auto s : outputSizes) totalOut += s;
    }
    fs::remove_all(work / "copy");
    bestCopy = std::min(bestCopy, plainCopy(inputs, outputSizes, work / "copy"));
  }

  const double mb = 1e6;
  const double ratio = best / bestCopy;
  const double peakMb = static_cast<double>(maxRssKb) * 1024 / mb;
  const double memoryLimitMb = 1.3 * static_cast<double>(largest) / mb + 64.0 * (1 << 20) / mb;
  std::printf("corpus: %zu files, %.1f MB in, largest %.1f MB; %zu files, %.1f MB out\n", inputs.size(),
              static_cast<double>(totalIn) / mb, static_cast<double>(largest) / mb, outputSizes.size(),
              static_cast<double>(totalOut) / mb);
  std::printf("vorn-convert:          %7.3f s  %7.1f MB/s in\n", best, static_cast<double>(totalIn) / mb / best);
  std::printf("read + buffered write: %7.3f s  %7.1f MB/s in\n", bestCopy,
              static_cast<double>(totalIn) / mb / bestCopy);
  std::printf("time ratio:            %7.2f   (target <= 3.0)  %s\n", ratio, ratio <= 3.0 ? "met" : "MISSED");
  std::printf("peak memory:           %7.1f MB (target <= %.1f MB = 1.3 x largest + 64 MB)  %s\n", peakMb,
              memoryLimitMb, peakMb <= memoryLimitMb ? "met" : "MISSED");

  fs::remove_all(work);
  return 0;
}
