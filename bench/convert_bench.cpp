// Conversion speed: a corpus of DTG files is read, converted and written as
// KS files, and the same run measures the plain I/O of that work (reading the
// inputs, writing files of the KS files' sizes with buffered writes). The
// figure that counts is the ratio of the two; the target is at most 3.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/activity_log.h"
#include "base/clock.h"
#include "base/date_time.h"
#include "dtg/byte_reader.h"
#include "dtg/dtg_reader.h"
#include "dtg/records.h"
#include "dtg/conversion_events.h"
#include "ks/ks_record.h"
#include "ks/trip_converter.h"
#include "tools/dtg_generator.h"

namespace fs = std::filesystem;
using namespace vorn;

namespace {

using Clock_ = std::chrono::steady_clock;

double secondsSince(Clock_::time_point t0) { return std::chrono::duration<double>(Clock_::now() - t0).count(); }

// The plain I/O of the same work: read each input through a buffer, write
// files of the KS files' sizes with buffered writes.
double plainIo(const std::vector<fs::path>& inputs, const std::vector<std::uintmax_t>& outputSizes,
               const fs::path& outFolder) {
  const auto t0 = Clock_::now();
  std::vector<char> buf(1 << 16);
  std::uintmax_t sink = 0;
  for (const auto& in : inputs) {
    std::FILE* f = std::fopen(in.c_str(), "rb");
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) sink += static_cast<unsigned char>(buf[n - 1]);
    std::fclose(f);
  }
  std::string text;
  for (std::size_t i = 0; i < outputSizes.size(); ++i) {
    text.assign(outputSizes[i], '0');  // the bytes have to be made somewhere, as the converter makes them
    std::FILE* f = std::fopen((outFolder / ("plain" + std::to_string(i) + ".txt")).c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  if (sink == 42) std::puts("");
  return secondsSince(t0);
}

}  // namespace

int main(int argc, char** argv) {
  // Size of the generated corpus in MB of DTG input (default 16).
  const std::uint64_t corpusBytes = (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 256) << 20;
  const int rounds = 9;

  const fs::path root = fs::temp_directory_path() / ("vorn-convert-bench-" + std::to_string(std::random_device{}()));
  const fs::path inFolder = root / "in";
  const fs::path ksFolder = root / "out" / "";
  const fs::path plainFolder = root / "plain";
  fs::create_directories(inFolder);
  fs::create_directories(ksFolder);
  fs::create_directories(plainFolder);

  const std::vector<fs::path> inputs = gen::generateCorpus(inFolder, corpusBytes, 20140325);
  std::uintmax_t inputBytes = 0;
  for (const auto& in : inputs) inputBytes += fs::file_size(in);
  const int files = static_cast<int>(inputs.size());

  ManualClock clock({2014, 3, 25, 14, 5, 9, 0});
  ResultLog resultLog(clock);
  ScreenLog screenLog(clock);
  ConversionEvents window;
  TripList trips;
  std::int64_t samples = 0;
  auto convertCorpus = [&] {
    TripConverter converter(ActivityLogs{resultLog, screenLog}, window, clock);
    const auto t0 = Clock_::now();
    for (const auto& in : inputs)
      readDtgFile(in, ksFolder, trips, window, screenLog,
                  [&](TripList& list, const fs::path& out) { converter.convert(list, out); });
    const double s = secondsSince(t0);
    samples = converter.totals().samples;
    return s;
  };

  // First round writes every KS file once; its sizes drive the plain I/O.
  convertCorpus();
  std::vector<std::uintmax_t> outputSizes;
  std::uintmax_t outputBytes = 0;
  for (const auto& e : fs::recursive_directory_iterator(ksFolder))
    if (e.is_regular_file()) {
      outputSizes.push_back(e.file_size());
      outputBytes += e.file_size();
    }

  // The reader alone, for seeing where the time goes.
  auto readCorpus = [&] {
    const auto t0 = Clock_::now();
    for (const auto& in : inputs) readDtgFile(in, ksFolder, trips, window, screenLog, [](TripList&, const fs::path&) {});
    return secondsSince(t0);
  };

  double bestConvert = 1e9, bestPlain = 1e9, bestRead = 1e9;
  // Every round writes into empty folders, as a batch into a new KS output
  // folder does; replacing last round's files would measure the file
  // system's handling of replaced files instead.
  auto emptyFolder = [](const fs::path& p) {
    fs::remove_all(p);
    fs::create_directories(p);
  };
  for (int r = 0; r < rounds; ++r) {
    emptyFolder(ksFolder);
    bestConvert = std::min(bestConvert, convertCorpus());
    emptyFolder(plainFolder);
    bestPlain = std::min(bestPlain, plainIo(inputs, outputSizes, plainFolder));
    bestRead = std::min(bestRead, readCorpus());
  }

  // Record formatting alone, into one buffer, without any I/O.
  ks::RecordFormatter fmt;
  std::vector<char> text(ks::kRecordSize * 36000);
  Sample sample;
  const DateTime day = makeDateTime(2014, 3, 25, 0, 0, 0, 0);
  const auto t0 = Clock_::now();
  for (int i = 0; i < 1000000; ++i) {
    const int k = i % 36000;
    sample.bytes[smp::Speed] = static_cast<std::uint8_t>(i);
    le::put_i16(sample.bytes, smp::G_X, static_cast<std::int16_t>(i));
    le::put_u32(sample.bytes, smp::Longitude, 127000000 + i * 7);
    fmt.format(text.data() + ks::kRecordSize * k, sample, DateTime{day.centis + k * kCentisPerSecond}, i * 0.02,
               i * 0.02);
  }
  const double formatSeconds = secondsSince(t0);

  std::printf("corpus: %d files, %lld samples, %.1f MB in, %zu KS files, %.1f MB out\n", files,
              static_cast<long long>(samples), inputBytes / 1e6, outputSizes.size(), outputBytes / 1e6);
  std::printf("record formatting alone: %.1f M samples/s\n", 1.0 / formatSeconds);
  std::printf("reading alone: %.3f s\n", bestRead);
  std::printf("read + convert + write: %.3f s, %.2f M samples/s\n", bestConvert, samples / bestConvert / 1e6);
  std::printf("plain read + buffered write of the same sizes: %.3f s\n", bestPlain);
  std::printf("ratio: %.2f (target <= 3)\n", bestConvert / bestPlain);

  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
