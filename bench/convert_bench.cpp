// Conversion speed: a corpus of DTG files is read, converted and written as
// KS files, and the same run measures the plain I/O of that work (reading the
// inputs, writing files of the KS files' sizes with buffered writes). The
// figure that counts is the ratio of the two; the target is at most 3.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dtg/byte_reader.h"
#include "dtg/clock.h"
#include "dtg/date_time.h"
#include "dtg/dtg_reader.h"
#include "dtg/records.h"
#include "ks/ks_record.h"
#include "ks/trip_converter.h"
#include "run/activity_log.h"
#include "run/window_services.h"

namespace fs = std::filesystem;
using namespace vorn;

namespace {

using Clock_ = std::chrono::steady_clock;

double secondsSince(Clock_::time_point t0) { return std::chrono::duration<double>(Clock_::now() - t0).count(); }

void putTime(std::uint8_t* p, DateTime t) {
  const CivilTime c = toCivil(t);
  const int v[7] = {c.year % 100, c.month, c.day, c.hour, c.minute, c.second, c.millisecond / 10};
  for (int i = 0; i < 7; ++i) p[i] = static_cast<std::uint8_t>(v[i]);
}

// One DTG file of `trips` trips of `seconds` samples each, plausible values.
std::vector<std::uint8_t> makeDtgFile(int fileIndex, int trips, int seconds, std::mt19937& rng) {
  std::vector<std::uint8_t> out;
  DateTime t = makeDateTime(2014, 3, 1 + fileIndex % 28, 6, 0, 0, 0);
  for (int trip = 0; trip < trips; ++trip) {
    std::array<std::uint8_t, kTripHeaderSize> h{};
    le::put_u32(h, hdr::Marker, kHeaderMarker);
    putTime(h.data() + hdr::Time, t);
    const char* drv = "123456789016789012";
    std::copy(drv, drv + 18, h.begin() + hdr::Drv_Code);
    h[hdr::Car_Reg_No] = static_cast<std::uint8_t>(fileIndex % 12);
    const std::uint8_t code[8] = {1, 1, 2, 0, 3, 4, 5, static_cast<std::uint8_t>(fileIndex % 10)};
    std::copy(code, code + 8, h.begin() + hdr::Car_Reg_Code);
    const char* vin = "KMHJN81BP7U123456";
    std::copy(vin, vin + 17, h.begin() + hdr::Car_VIN);
    const char* company = "1234567890";
    std::copy(company, company + 10, h.begin() + hdr::Company_Reg_No);
    le::put_u16(h, hdr::K_Factor, 5000);
    le::put_u32(h, hdr::DTrip_Pulse_Cnt, 61000);
    le::put_u32(h, hdr::ODO_Pulse_Cnt, 600002500);
    le::put_i32(h, hdr::ODO_Offeset, 35);
    out.insert(out.end(), h.begin(), h.end());

    int speed = 40;
    std::uint32_t lon = 127012345, lat = 37512345;
    for (int s = 0; s < seconds; ++s) {
      std::array<std::uint8_t, kSampleSize> b{};
      putTime(b.data(), DateTime{t.centis + s * kCentisPerSecond});
      speed = std::clamp(speed + static_cast<int>(rng() % 5) - 2, 0, 120);
      b[smp::Speed] = static_cast<std::uint8_t>(speed);
      le::put_u16(b, smp::RPM, static_cast<std::uint16_t>(700 + speed * 25));
      lon += rng() % 40;
      lat += rng() % 40;
      le::put_u32(b, smp::Latitude, lat);
      le::put_u32(b, smp::Longitude, lon);
      le::put_u16(b, smp::Azimuth, static_cast<std::uint16_t>(rng() % 360));
      le::put_i16(b, smp::G_X, static_cast<std::int16_t>(static_cast<int>(rng() % 2001) - 1000));
      le::put_i16(b, smp::G_Y, static_cast<std::int16_t>(static_cast<int>(rng() % 2001) - 1000));
      le::put_u16(b, smp::Signal, static_cast<std::uint16_t>(rng() % 2));
      le::put_u16(b, smp::Status, static_cast<std::uint16_t>(rng() % 64 == 0 ? 1u << (rng() % 10) : 0));
      out.insert(out.end(), b.begin(), b.end());
    }
    std::array<std::uint8_t, kTripTrailerSize> tr{};
    le::put_u32(tr, trl::Marker, kTrailerMarker);
    putTime(tr.data() + trl::Time, DateTime{t.centis + seconds * kCentisPerSecond});
    out.insert(out.end(), tr.begin(), tr.end());
    t.centis += (seconds + 1800) * kCentisPerSecond;
  }
  for (int i = 0; i < 4; ++i) out.push_back(0xEE);
  return out;
}

void writeAll(const fs::path& p, const void* data, std::size_t size) {
  std::FILE* f = std::fopen(p.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
    std::fprintf(stderr, "cannot write %s\n", p.c_str());
    std::exit(1);
  }
}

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
  const int files = argc > 1 ? std::atoi(argv[1]) : 24;
  const int tripsPerFile = 4;
  const int secondsPerTrip = 3600;
  const int rounds = 9;

  const fs::path root = fs::temp_directory_path() / ("vorn-convert-bench-" + std::to_string(std::random_device{}()));
  const fs::path inFolder = root / "in";
  const fs::path ksFolder = root / "out" / "";
  const fs::path plainFolder = root / "plain";
  fs::create_directories(inFolder);
  fs::create_directories(ksFolder);
  fs::create_directories(plainFolder);

  std::mt19937 rng(20140325);
  std::vector<fs::path> inputs;
  std::uintmax_t inputBytes = 0;
  for (int i = 0; i < files; ++i) {
    const auto bytes = makeDtgFile(i, tripsPerFile, secondsPerTrip, rng);
    std::string name = "f";
    name += std::to_string(i);
    name += ".dtg";
    inputs.push_back(inFolder / name);
    writeAll(inputs.back(), bytes.data(), bytes.size());
    inputBytes += bytes.size();
  }

  ManualClock clock({2014, 3, 25, 14, 5, 9, 0});
  ResultLog resultLog(clock);
  ScreenLog screenLog(clock);
  WindowServices window;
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

  // Record formatting alone, without any I/O.
  ks::RecordFormatter fmt;
  std::string text;
  text.reserve(ks::kRecordSize * 100000);
  tst_DATA sample;
  const auto t0 = Clock_::now();
  const DateTime day = makeDateTime(2014, 3, 25, 0, 0, 0, 0);
  for (int i = 0; i < 1000000; ++i) {
    if (text.size() > ks::kRecordSize * 99000) text.clear();
    sample.bytes[smp::Speed] = static_cast<std::uint8_t>(i);
    le::put_i16(sample.bytes, smp::G_X, static_cast<std::int16_t>(i));
    fmt.append(text, sample, DateTime{day.centis + (i % 86400) * kCentisPerSecond}, i * 0.02, i * 0.02);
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
