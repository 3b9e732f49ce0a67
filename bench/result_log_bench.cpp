// The result log of a long batch: a damaged recording can give a trip, and
// with it a line of "결과.LOG", for every 256 bytes. Appends many lines of
// about 40 bytes and writes the log every so many lines, as a batch does
// after each DTG file, and prints the time and the peak resident memory.
//
//   result_log_bench [--lines N] [--every N]   default: 2,000,000 lines, written every 100,000
//
// Target: the peak resident memory does not grow with the lines (at most
// 16 MiB above the program's own), the file is exactly as large as its lines.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/activity_log.h"
#include "base/clock.h"
#include "base/cp949.h"
#include "base/utf8_path.h"
#include "support/measure.h"

namespace {

using namespace vorn;
namespace fs = std::filesystem;

// The log's bound in memory (kResultLogMemoryBound), its buffer taking up
// to twice that, and room for the bytes read back from the spool file.
constexpr std::int64_t kTargetGrowth = std::int64_t{16} << 20;

struct Options {
  long long lines = 2'000'000;
  long long every = 100'000;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--lines") == 0) o.lines = std::atoll(argv[i + 1]);
    else if (std::strcmp(argv[i], "--every") == 0) o.every = std::atoll(argv[i + 1]);
  }
  if (o.every < 1) o.every = 1;
  return o;
}

// "[2014-03-25 14:05:09] 00000042.txt 시간이상": 45 bytes with CR LF in CP949.
std::string lineText(long long n) {
  char name[32];
  std::snprintf(name, sizeof name, "%08lld.txt ", n);
  return std::string(name) + "시간이상";
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  bench::TempFolder folder("vorn-result-log-bench");
  ManualClock clock;
  const std::size_t lineBytes = cp949::fromUtf8(logLine(clock, lineText(0))).size() + 2;
  const std::int64_t rssBefore = bench::currentRssBytes();

  bench::Stopwatch watch;
  ResultLog log(clock);
  log.setKeepLines(false);
  for (long long n = 1; n <= o.lines; ++n) {
    log.append(lineText(n));
    if (n % o.every == 0) log.write(folder.path());
  }
  log.save(folder.path());
  const double seconds = watch.seconds();

  const auto size = fs::file_size(folder.path() / utf8Path(kResultLogName));
  const auto expected = static_cast<std::uintmax_t>(o.lines) * lineBytes;
  std::printf("lines %lld, written every %lld: %.2f s, file %.1f MiB%s\n", o.lines, o.every, seconds,
              bench::mib(static_cast<double>(size)), size == expected ? "" : " (NOT the size of its lines)");
  const std::int64_t peak = bench::peakRssBytes();
  const bool bounded = peak - rssBefore <= kTargetGrowth;
  std::printf("resident memory: %.1f MiB before the log, peak %.1f MiB (target: at most %.0f MiB more) %s\n",
              bench::mib(static_cast<double>(rssBefore)), bench::mib(static_cast<double>(peak)),
              bench::mib(static_cast<double>(kTargetGrowth)), bounded ? "ok" : "MISSED");
  return size == expected && bounded ? 0 : 1;
}
