#pragma once
// Generates realistic ".dtg" recordings, deterministically from a seed: one
// vehicle per file with a valid plate, VIN, company number and driver code,
// several trips a day of per-second driving (speed with stops, engine speed
// tied to speed, a GPS track, heading, small accelerations, occasional brake
// bits), odometer pulses that carry on from trip to trip, and trailers.
//
// Tests and benchmarks use it for data of any size; the bundled samples are
// its output.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vorn::gen {

struct GeneratorOptions {
  std::uint64_t seed = 1;
  // Trips in the file; when targetBytes is set, trips are added until the
  // file reaches it instead.
  int trips = 4;
  std::uint64_t targetBytes = 0;
  // Share of trips shorter than ten minutes (40 s to 9 min), and of long
  // ones (2 to 5 hours); the rest drive normalMinutes.
  double shortTripShare = 0.15;
  double longTripShare = 0.1;
  int normalMinutesMin = 12;
  int normalMinutesMax = 90;

  // Damage and rarities a reader must cope with.
  bool junkBeforeFirstHeader = false;  // bytes without a DD DD DD DD run before the first header
  bool fillerRecords = false;          // FF FF FF FF records now and then between samples
  bool missingTrailer = false;         // the last trip ends without trailer
  bool endOfDataWord = false;          // EE EE EE EE after the last trip
};

std::vector<std::uint8_t> generateDtgFile(const GeneratorOptions& options);

// One second of a made-up drive, as a sample records it.
struct RecordedSecond {
  std::uint8_t speed = 0;
  std::uint16_t azimuth = 0;
  bool brake = false;
};

// A DTG file of one trip of exactly these seconds, of a vehicle made from
// `seed` whose vehicle-type index (Car_Reg_No's first byte) is `typeIndex`.
std::vector<std::uint8_t> dtgFileOfSeconds(std::uint64_t seed, std::uint8_t typeIndex,
                                           const std::vector<RecordedSecond>& seconds);

// Writes `bytes` to `file`, replacing it. Throws IoError when it cannot.
void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// Fills `folder` (created if missing) with generated files of mixed sizes,
// about `totalBytes` in all, and returns their paths.
std::vector<std::filesystem::path> generateCorpus(const std::filesystem::path& folder, std::uint64_t totalBytes,
                                                  std::uint64_t seed);

}  // namespace vorn::gen
