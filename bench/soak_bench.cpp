// Soak: the command-line converter on a ten-hour trip, on folders of many
// small files, and on three inputs of 4 GB (--gb N for another size): zeros
// after one trip header (a sparse file, one trip that claims it all), 0xDD
// bytes (a trip header every 256 bytes), and a realistic recording of
// thousands of trips. Memory must stay flat: the peak of a 10-hour trip is
// bounded by its file, that of 5,000 files is that of a tenth of them, and
// each large input is converted within 256 MB whatever its size, the sparse
// one with the address space limited to 2 GB, as on a system that does not
// overcommit memory. Where the window is built, it converts each large input
// too (grids hidden), within the same 256 MB.
//
//   soak_bench [--files N] [--gb N] [--no-damaged]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/date_time.h"
#include "base/utf8_path.h"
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

// What any input may take at most.
constexpr double kMemoryBound = 256e6;

// Converts a large input and prints its figures against the memory bound;
// with `addressSpace`, the converter may not even reserve more than that.
bool convertLarge(const char* what, const fs::path& input, const fs::path& work, double addressSpace = 0) {
  const double size = static_cast<double>(fs::is_directory(input) ? 0 : fs::file_size(input));
  rlimit old{};
  const bool limited = addressSpace > 0 && ::getrlimit(RLIMIT_AS, &old) == 0;
  if (limited) {
    rlimit bound = old;
    bound.rlim_cur = static_cast<rlim_t>(addressSpace);
    if (old.rlim_max != RLIM_INFINITY && bound.rlim_cur > old.rlim_max) bound.rlim_cur = old.rlim_max;
    ::setrlimit(RLIMIT_AS, &bound);
  }
  const ConverterRun run = convert(input, work);
  if (limited) ::setrlimit(RLIMIT_AS, &old);
  const bool met = run.status == 0 && run.maxRssKb * 1024.0 <= kMemoryBound;
  std::printf("%s: %.1f MB in, exit %d, %.2f s, peak memory %.1f MB (target <= %.1f MB", what, mb(size), run.status,
              run.seconds, mb(run.maxRssKb * 1024.0), mb(kMemoryBound));
  if (limited) std::printf(", address space limited to %.0f MB", mb(addressSpace));
  std::printf(")  %s\n", met ? "met" : "MISSED");
  fs::remove_all(work / "out");
  return met;
}

// The window converting the same input (its grids hidden), against the same bound.
bool convertLargeInWindow(const fs::path& input, const fs::path& work) {
#ifdef VORN_WINDOW_SOAK_PATH
  const fs::path ksOutput = input.parent_path() / vorn::utf8Path("국토부파일");
  fs::remove_all(ksOutput);
  const ConverterRun run = vorn::bench::runConverter(VORN_WINDOW_SOAK_PATH, {input.string()}, work);
  const bool met = run.status == 0 && run.maxRssKb * 1024.0 <= kMemoryBound;
  std::printf("  the window, same input: exit %d, %.2f s, peak memory %.1f MB (target <= %.1f MB)  %s\n", run.status,
              run.seconds, mb(run.maxRssKb * 1024.0), mb(kMemoryBound), met ? "met" : "MISSED");
  fs::remove_all(ksOutput);
  return met;
#else
  (void)input;
  (void)work;
  return true;
#endif
}

// `size` bytes of `byte`, written a piece at a time.
void writeFlood(const fs::path& file, std::uintmax_t size, std::uint8_t byte) {
  std::ofstream out(file, std::ios::binary);
  const std::vector<char> piece(std::size_t{64} << 20, static_cast<char>(byte));
  for (std::uintmax_t left = size; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(left, piece.size()));
    out.write(piece.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
}

// A recording of about `size` bytes: generated files of 64 MB, each of other
// vehicles and drivers, one after the other, as a recorder's memory read out
// at once would hold them.
void writeLongRecording(const fs::path& file, std::uintmax_t size) {
  std::ofstream out(file, std::ios::binary);
  for (std::uint64_t seed = 1, written = 0; written < size; ++seed) {
    vorn::gen::GeneratorOptions o;
    o.seed = 7000 + seed;
    o.targetBytes = std::min<std::uint64_t>(std::uint64_t{64} << 20, size - written);
    const std::vector<std::uint8_t> bytes = vorn::gen::generateDtgFile(o);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    written += bytes.size();
  }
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
  int gb = 4;
  bool damaged = true;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--files") && i + 1 < argc) files = std::max(10, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--gb") && i + 1 < argc) gb = std::max(1, std::atoi(argv[++i]));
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
    const std::uintmax_t size = static_cast<std::uintmax_t>(gb) << 30;
    const std::string gbText = std::to_string(gb) + " GB";
    const fs::path sparse = work / "sparse.dtg";
    writeSparseFile(sparse, size);
    met = convertLarge((gbText + " of zeros after a trip header").c_str(), sparse, work, 2048e6) && met;
    met = convertLargeInWindow(sparse, work) && met;
    fs::remove(sparse);
    const fs::path flood = work / "flood.dtg";
    writeFlood(flood, size, 0xDD);
    met = convertLarge((gbText + " of 0xDD (a trip header per 256 bytes)").c_str(), flood, work) && met;
    met = convertLargeInWindow(flood, work) && met;
    fs::remove(flood);
    const fs::path recording = work / "recording.dtg";
    writeLongRecording(recording, size);
    met = convertLarge((gbText + " of realistic trips in one file").c_str(), recording, work) && met;
    met = convertLargeInWindow(recording, work) && met;
    fs::remove(recording);
  }

  fs::remove_all(work);
  return met ? 0 : 1;
}
