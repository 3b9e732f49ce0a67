// The checker (vorn-convert check) on large and hostile files: well-formed
// KS text, one long line without a line break, random bytes, and a sparse
// file of zeros. It must check at least 100 MB/s of any input, in memory
// that does not grow with the file.
//
//   check_bench [--mb N] [--sparse-gb G] [--program PATH]
//
// N MiB per file (default 256), a sparse file of G GiB (default 2); PATH is
// the vorn-convert to measure (default: the one built beside it).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/date_time.h"
#include "dtg/records.h"
#include "ks/ks_header.h"
#include "ks/ks_record.h"
#include "support/converter_run.h"
#include "support/measure.h"
#include "tools/dtg_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace vorn;

constexpr double kTargetMbPerSecond = 100;

void writeText(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Records of consecutive seconds as the converter writes them, behind a
// header of the layout, up to `size` bytes, and the closing CR LF.
void writeWellFormed(const fs::path& file, std::size_t size) {
  const ks::HeaderBuffer header = ks::prepareHeaderBuffer();
  std::string out(header.begin(), header.end());
  out.reserve(size + ks::kRecordSize);
  ks::RecordFormatter formatter;
  const DateTime start = makeDateTime(2014, 3, 25, 0, 0, 0, 0);
  Sample sample{};
  sample.bytes[smp::Speed] = 60;
  for (std::int64_t i = 0; out.size() + ks::kRecordSize <= size; ++i) {
    const DateTime t{start.centis + i * kCentisPerSecond};
    dtgw::putTime(sample.bytes, smp::Time, dtgw::recordTime(t));
    formatter.append(out, sample, t, 60.0 / 3600 * static_cast<double>(i), 1000 + 60.0 / 3600 * static_cast<double>(i));
  }
  writeText(file, out + "\r\n");
}

// One line of letters and digits, no line break in it.
void writeLongLine(const fs::path& file, std::size_t size) {
  std::mt19937_64 random(21);
  constexpr std::string_view kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string out(size, '0');
  for (char& c : out) c = kChars[random() % kChars.size()];
  writeText(file, out);
}

void writeRandom(const fs::path& file, std::size_t size) {
  std::mt19937_64 random(2121);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random());
  writeText(file, out);
}

bool checkOne(const char* what, const fs::path& program, const fs::path& file, const fs::path& work) {
  const double size = static_cast<double>(fs::file_size(file));
  const bench::ConverterRun run = bench::runConverter(program, {"check", file.string()}, work);
  const double mbPerSecond = size / 1e6 / (run.seconds > 0 ? run.seconds : 1e-9);
  // 65: the file has problems, as all but the well-formed one do; anything else is a failure.
  const bool met = (run.status == 0 || run.status == 65) && mbPerSecond >= kTargetMbPerSecond;
  std::printf("%-20s %8.1f MB, exit %d, %7.2f s, %9.1f MB/s (target >= %.0f), peak memory %6.1f MB  %s\n", what,
              size / 1e6, run.status, run.seconds, mbPerSecond, kTargetMbPerSecond, run.maxRssKb / 1024.0,
              met ? "met" : "MISSED");
  std::fflush(stdout);
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::runAsSpawnHelper(argc, argv)) return 0;
  std::size_t mib = 256, sparseGib = 2;
  fs::path program = VORN_CONVERT_PATH;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--mb") == 0) mib = std::strtoul(argv[i + 1], nullptr, 10);
    else if (std::strcmp(argv[i], "--sparse-gb") == 0) sparseGib = std::strtoul(argv[i + 1], nullptr, 10);
    else if (std::strcmp(argv[i], "--program") == 0) program = argv[i + 1];
  }
  const std::size_t size = mib << 20;
  bench::TempFolder work("check-bench");
  const fs::path wellFormed = work.path() / "well-formed.txt", longLine = work.path() / "long-line.txt",
                 random = work.path() / "random.txt", sparse = work.path() / "sparse.txt";

  bool met = true;
  writeWellFormed(wellFormed, size);
  met &= checkOne("well-formed KS text", program, wellFormed, work.path());
  fs::remove(wellFormed);
  writeLongLine(longLine, size);
  met &= checkOne("one long line", program, longLine, work.path());
  fs::remove(longLine);
  writeRandom(random, size);
  met &= checkOne("random bytes", program, random, work.path());
  fs::remove(random);
  if (sparseGib != 0) {
    writeText(sparse, "");
    fs::resize_file(sparse, sparseGib << 30);
    met &= checkOne("sparse file of zeros", program, sparse, work.path());
  }
  return met ? 0 : 1;
}
