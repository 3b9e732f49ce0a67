// Soak: the command-line converter on a ten-hour trip, on folders of many
// small files, and on two damaged files: 4 GB of zeros after one trip header
// (a sparse file), and 256 MB of 0xDD bytes (a trip header every 256 bytes).
// Memory must stay flat: the peak of a 10-hour trip and of each damaged file
// is bounded by its file, and the peak of 5,000 files is that of a tenth of
// them. The 4 GB file is converted with the address space limited to that
// bound, as on a system that does not overcommit memory.
//
//   soak_bench [--files N] [--no-damaged]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/date_time.h"
#include "dtg/byte_reader.h"
#include "dtg/dtg_scan.h"
#include "dtg/records.h"
#include "support/converter_run.h"
#include "tools/dtg_generator.h"

namespace {

namespace fs = std::filesystem;
using vorn::bench::ConverterRun;

constexpr int kTenHours = 10 * 3600;

// One trip of `seconds` consecutive seconds, built from a generated trip's
// header and first sample so that it carries valid identification.
std::vector<std::uint8_t> longTripFile(int seconds) {
  vorn::gen::GeneratorOptions o;
  o.trips = 1;
  o.shortTripShare = 0;
  o.longTripShare = 0;
  const std::vector<std::uint8_t> seed = vorn::gen::generateDtgFile(o);
  const vorn::TripList trips = vorn::scanDtgBytes(seed);
  const vorn::Trip& trip = trips.at(0);

  std::vector<std::uint8_t> out(trip.header.begin(), trip.header.end());
  const vorn::RecordTime t0 = trip.samples.at(0).Time();
  const vorn::DateTime start = vorn::makeDateTime(2000 + t0.year(), t0.month(), t0.day(), 0, 0, 0, 0);
  for (int s = 0; s < seconds; ++s) {
    vorn::Sample sample = trip.samples[static_cast<std::size_t>(s) % trip.samples.size()];
    // 00:00:00 onwards, so ten hours stay within the day.
    const vorn::CivilTime c = vorn::toCivil(vorn::DateTime{start.centis + (s + 1) * vorn::kCentisPerSecond});
    const std::uint8_t time[7] = {static_cast<std::uint8_t>(c.year % 100), static_cast<std::uint8_t>(c.month),
                                  static_cast<std::uint8_t>(c.day),        static_cast<std::uint8_t>(c.hour),
                                  static_cast<std::uint8_t>(c.minute),     static_cast<std::uint8_t>(c.second), 0};
    std::copy(std::begin(time), std::end(time), sample.bytes.begin());
    sample.bytes[vorn::smp::Speed] = 60;
    out.insert(out.end(), sample.bytes.begin(), sample.bytes.end());
  }
  out.insert(out.end(), trip.trailer.begin(), trip.trailer.end());
  return out;
}

void writeSmallFiles(const fs::path& folder, int count) {
  fs::create_directories(folder);
  for (int i = 0; i < count; ++i) {
    vorn::gen::GeneratorOptions o;
    o.seed = 5000 + static_cast<std::uint64_t>(i);
    o.trips = 1;
    o.shortTripShare = 0.5;
    o.normalMinutesMin = 10;
    o.normalMinutesMax = 12;
    char name[32];
    std::snprintf(name, sizeof name, "s-%05d.dtg", i);
    vorn::gen::writeFile(folder / name, vorn::gen::generateDtgFile(o));
  }
}

ConverterRun convert(const fs::path& input, const fs::path& work) {
  fs::remove_all(work / "out");
  return vorn::bench::runConverter(VORN_CONVERT_PATH, {"-q", "--out", (work / "out").string(), input.string()}, work);
}

double mb(double bytes);

// Converts a damaged file and prints its figures against the memory bound;
// with `limitAddressSpace`, the converter may not even reserve more than that.
bool convertDamaged(const char* what, const fs::path& input, const fs::path& work, bool limitAddressSpace) {
  const double size = static_cast<double>(fs::file_size(input));
  const double limit = 1.3 * size + 64.0 * (1 << 20);
  rlimit old{};
  const bool limited = limitAddressSpace && ::getrlimit(RLIMIT_AS, &old) == 0;
  if (limited) {
    rlimit bound = old;
    bound.rlim_cur = static_cast<rlim_t>(limit);
    if (old.rlim_max != RLIM_INFINITY && bound.rlim_cur > old.rlim_max) bound.rlim_cur = old.rlim_max;
    ::setrlimit(RLIMIT_AS, &bound);
  }
  const ConverterRun run = convert(input, work);
  if (limited) ::setrlimit(RLIMIT_AS, &old);
  const bool met = run.status == 0 && run.maxRssKb * 1024.0 <= limit;
  std::printf("%s: %.1f MB in, exit %d, %.2f s, peak memory %.1f MB (target <= %.1f MB%s)  %s\n", what, mb(size),
              run.status, run.seconds, mb(run.maxRssKb * 1024.0), mb(limit),
              limited ? ", address space limited to it" : "", met ? "met" : "MISSED");
  fs::remove_all(work / "out");
  return met;
}

// One generated trip header, then zeros up to `size` bytes without writing
// them (a sparse file): one trip of samples whose times never parse.
void writeSparseFile(const fs::path& file, std::uintmax_t size) {
  vorn::gen::GeneratorOptions o;
  o.trips = 1;
  const vorn::TripList trips = vorn::scanDtgBytes(vorn::gen::generateDtgFile(o));
  vorn::gen::writeFile(file, std::vector<std::uint8_t>(trips.at(0).header.begin(), trips.at(0).header.end()));
  fs::resize_file(file, size);
}

double mb(double bytes) { return bytes / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  if (vorn::bench::runAsSpawnHelper(argc, argv)) return 0;
  int files = 5000;
  bool damaged = true;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--files") && i + 1 < argc) files = std::max(10, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--no-damaged")) damaged = false;
  }

  const fs::path work = fs::temp_directory_path() / ("vorn-soak-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  bool met = true;

  // A ten-hour trip: 36,000 samples in one KS file of about 2.4 MB.
  const fs::path longTrip = work / "long.dtg";
  vorn::gen::writeFile(longTrip, longTripFile(kTenHours));
  const ConverterRun longRun = convert(longTrip, work);
  const double longLimit = 1.3 * static_cast<double>(fs::file_size(longTrip)) + 64.0 * (1 << 20);
  const bool longMet = longRun.status == 0 && longRun.maxRssKb * 1024.0 <= longLimit;
  met = met && longMet;
  std::printf("ten-hour trip: %.1f MB in, %.2f s, peak memory %.1f MB (target <= %.1f MB)  %s\n",
              mb(static_cast<double>(fs::file_size(longTrip))), longRun.seconds, mb(longRun.maxRssKb * 1024.0),
              mb(longLimit), longMet ? "met" : "MISSED");

  // Many small files: a tenth of them, then all; the peak must not grow with their number.
  const fs::path few = work / "few", many = work / "many";
  writeSmallFiles(few, files / 10);
  writeSmallFiles(many, files);
  const ConverterRun fewRun = convert(few, work);
  const ConverterRun manyRun = convert(many, work);
  const double growthMb = mb((manyRun.maxRssKb - fewRun.maxRssKb) * 1024.0);
  const bool flat = fewRun.status == 0 && manyRun.status == 0 && growthMb <= 8.0;
  met = met && flat;
  std::printf("%d small files: %.2f s, peak memory %.1f MB\n", files / 10, fewRun.seconds, mb(fewRun.maxRssKb * 1024.0));
  std::printf("%d small files: %.2f s, peak memory %.1f MB (growth %.1f MB, target <= 8 MB)  %s\n", files,
              manyRun.seconds, mb(manyRun.maxRssKb * 1024.0), growthMb, flat ? "flat" : "GROWS");

  if (damaged) {
    const fs::path sparse = work / "sparse.dtg";
    writeSparseFile(sparse, std::uintmax_t{4} << 30);
    met = convertDamaged("4 GB of zeros after a trip header", sparse, work, true) && met;
    fs::remove(sparse);
    const fs::path flood = work / "flood.dtg";
    vorn::gen::writeFile(flood, std::vector<std::uint8_t>(std::size_t{256} << 20, 0xDD));
    met = convertDamaged("256 MB of 0xDD (a trip header per 256 bytes)", flood, work, false) && met;
    fs::remove(flood);
  }

  fs::remove_all(work);
  return met ? 0 : 1;
}
