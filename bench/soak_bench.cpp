// Soak: the command-line converter on a ten-hour trip and on folders of many
// small files. Memory must stay flat: the peak of a 10-hour trip is bounded
// by its file, and the peak of 5,000 files is that of a tenth of them.
//
//   soak_bench [--files N]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dtg/byte_reader.h"
#include "dtg/date_time.h"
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
  const vorn::tstTrip& trip = trips.at(0);

  std::vector<std::uint8_t> out(trip.header.begin(), trip.header.end());
  const vorn::RecordTime t0 = trip.samples.at(0).Time();
  const vorn::DateTime start = vorn::makeDateTime(2000 + t0.year(), t0.month(), t0.day(), 0, 0, 0, 0);
  for (int s = 0; s < seconds; ++s) {
    vorn::tst_DATA sample = trip.samples[static_cast<std::size_t>(s) % trip.samples.size()];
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

double mb(double bytes) { return bytes / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  if (vorn::bench::runAsSpawnHelper(argc, argv)) return 0;
  int files = 5000;
  for (int i = 1; i + 1 < argc; i += 2)
    if (!std::strcmp(argv[i], "--files")) files = std::max(10, std::atoi(argv[i + 1]));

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

  fs::remove_all(work);
  return met ? 0 : 1;
}
