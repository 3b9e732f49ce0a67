/*
 * Checks generated DTG files mostly by reading them back with scanDtgBytes and looking at the
 * trips that come out. The seed is what makes this repeatable: the same options give the same
 * bytes, which the bundled samples and the comparisons of damaged with clean files rely on.
 * looksNormal judges a trip from its header and samples alone, without running the converter.
 */
#include "tools/dtg_generator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "dtg/dtg_scan.h"
#include "ks/trip_cut.h"
#include "support/temp_dir.h"

namespace vorn::gen {
namespace {

// What the trip converter will make of a trip, in short: seconds that follow
// each other on one date from the first sample on, enough of them, some
// speed, and a daily and total distance that grow by at least a whole km.
bool looksNormal(const Trip& trip) {
  // A K factor of zero would divide by zero, so 5096 takes its place. Pulses divided by the factor
  // are km: 61000 / 5000 = 12.2.
  const double k = trip.K_Factor() ? trip.K_Factor() : 5096;
  const double daily0 = trip.DTrip_Pulse_Cnt() / k;
  const double total0 = trip.ODO_Pulse_Cnt() / k + trip.ODO_Offeset();
  std::optional<DateTime> prev;
  std::size_t records = 0;
  long speedSum = 0;
  for (const auto& s : trip.samples) {
    const auto t = parseRecordTime(s.Time(), 2025);
    if (!t) return false;
    // Counting stops at the first cut. Later samples are neither counted nor checked, so a bad
    // time after the cut does not matter.
    if (prev && ks::tripCutBefore(*prev, *t) != ks::TripCut::None) break;
    // prev is empty only for the first sample, so just a trip that begins at exactly 00:00:00 is
    // turned down, not one that reaches midnight later.
    if (!prev && toCivil(*t).hour == 0 && toCivil(*t).minute == 0 && toCivil(*t).second == 0) return false;
    prev = t;
    ++records;
    speedSum += s.Speed();
  }
  // Each sample stands for one second at its speed in km/h, so the sum over 3600 is km: 600
  // samples at 72 give 12 km.
  const double km = speedSum / 3600.0;
  // The casts cut off the fraction, so a distance must step over a whole km: from 12.2, 0.7 km
  // stays at 12 and fails, while 0.9 km reaches 13 and passes.
  return records >= 600 && speedSum > 0 && static_cast<long>(daily0 + km) != static_cast<long>(daily0) &&
         static_cast<long>(total0 + km) != static_cast<long>(total0);
}

TEST(DtgGenerator, SameSeedSameBytesOtherSeedOtherBytes) {
  GeneratorOptions o;
  o.seed = 42;
  const auto a = generateDtgFile(o);
  EXPECT_EQ(a, generateDtgFile(o));
  o.seed = 43;
  EXPECT_NE(a, generateDtgFile(o));
}

// The bundled samples are the generator's output: the same options and seeds
// give them again byte for byte, so the recordings stay reproducible.
TEST(DtgGenerator, TheBundledSamplesComeAgainFromTheirSeeds) {
  struct Sample {
    const char* file;
    std::uint64_t seed;
    int trips;
    bool junkAndFillers, missingTrailer;
  };
  const Sample samples[] = {{"sample-1.dtg", 101, 4, false, false},
                            {"sample-2.dtg", 202, 4, true, false},
                            {"sample-3.dtg", 303, 3, false, true}};
  for (const auto& s : samples) {
    GeneratorOptions o;
    o.seed = s.seed;
    o.trips = s.trips;
    o.longTripShare = 0;
    o.normalMinutesMin = 11;
    o.normalMinutesMax = 22;
    // One flag of the table switches on both options.
    o.junkBeforeFirstHeader = o.fillerRecords = s.junkAndFillers;
    o.missingTrailer = s.missingTrailer;
    std::ifstream in(std::filesystem::path(VORN_SAMPLES_DIR) / s.file, std::ios::binary);
    // A sample that cannot be opened reads as no bytes and fails the comparison below, rather than
    // being passed over.
    const std::vector<std::uint8_t> bundled{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(generateDtgFile(o) == bundled) << s.file << " differs from what seed " << s.seed << " gives";
  }
}

TEST(DtgGenerator, TripsReadBackWithTrailersValidIdentificationAndMostlyNormalDrives) {
  int trips = 0, normal = 0;
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    GeneratorOptions o;
    o.seed = seed;
    o.trips = 6;
    const TripList list = scanDtgBytes(generateDtgFile(o));
    // The checks below need all six trips, and eight seeds then make 48 in total.
    ASSERT_EQ(list.size(), 6u);
    for (const auto& t : list) {
      ++trips;
      normal += looksNormal(t);
      EXPECT_TRUE(t.hasTrailer());
      EXPECT_EQ(t.startTime(), t.samples.front().Time());
      EXPECT_EQ(t.endTime(), t.samples.back().Time());
      EXPECT_LE(t.headerU8<hdr::Car_Reg_No>(), 11);
      // The plate code is checked byte by byte: byte 0 from 1 to 17, byte 3 up to 36 and the other
      // six single digits, as in 1 1 2 0 3 4 5 6 for 서울12가3456.
      const auto code = t.headerBytes(hdr::Car_Reg_Code, hdr::Car_Reg_Code_Size);
      EXPECT_TRUE(code[0] >= 1 && code[0] <= 17);
      EXPECT_LE(code[3], 36);
      for (std::size_t i : {1u, 2u, 4u, 5u, 6u, 7u}) EXPECT_LE(code[i], 9);
      for (auto c : t.headerBytes(hdr::Drv_Code, hdr::Drv_Code_Size)) EXPECT_TRUE(c >= '0' && c <= '9');
      for (auto c : t.headerBytes(hdr::Company_Reg_No, hdr::Company_Reg_No_Size)) EXPECT_TRUE(c >= '0' && c <= '9');
      for (auto c : t.headerBytes(hdr::Car_VIN, hdr::Car_VIN_Size))
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'));
      // The trailer's odometer is the header's plus the trip's pulses.
      EXPECT_EQ(t.trailerU32<trl::ODO_Pulse_Cnt>(), t.ODO_Pulse_Cnt() + t.trailerU32<trl::Trip_Pulse_Cnt>());
    }
    // Odometers carry on from trip to trip.
    for (std::size_t i = 1; i < list.size(); ++i)
      EXPECT_EQ(list[i].ODO_Pulse_Cnt(), list[i - 1].trailerU32<trl::ODO_Pulse_Cnt>());
  }
  // In whole numbers 48 * 7 / 10 is 33, so between 33 and 47 of the 48 trips must look normal.
  EXPECT_GE(normal, trips * 7 / 10);
  EXPECT_LT(normal, trips);  // some short ones too
}

TEST(DtgGenerator, DamageOptionsGiveWhatTheReaderMakesOfThem) {
  GeneratorOptions o;
  o.seed = 5;
  o.trips = 3;
  const TripList clean = scanDtgBytes(generateDtgFile(o));

  // Each call changes a fresh copy of o, so seed and trip count stay those of the clean file and
  // the damage is the only difference.
  auto with = [&](auto change) {
    GeneratorOptions d = o;
    change(d);
    return scanDtgBytes(generateDtgFile(d));
  };
  const TripList junk = with([](GeneratorOptions& d) { d.junkBeforeFirstHeader = true; });
  ASSERT_EQ(junk.size(), 3u);
  EXPECT_EQ(junk[0].header, clean[0].header);

  const TripList noTrailer = with([](GeneratorOptions& d) { d.missingTrailer = true; });
  ASSERT_EQ(noTrailer.size(), 3u);
  EXPECT_FALSE(noTrailer[2].hasTrailer());

  // The two options act together: with the end-of-data word in place of the trailer the last trip
  // is not returned, leaving two. The word alone, after a complete trip, costs nothing.
  EXPECT_EQ(with([](GeneratorOptions& d) { d.missingTrailer = d.endOfDataWord = true; }).size(), 2u);
  EXPECT_EQ(with([](GeneratorOptions& d) { d.endOfDataWord = true; }).size(), 3u);

  // Filler records must not turn up as samples, so the counts equal those of the clean file.
  const TripList filler = with([](GeneratorOptions& d) { d.fillerRecords = true; });
  ASSERT_EQ(filler.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(filler[i].samples.size(), clean[i].samples.size());
}

TEST(DtgGenerator, CorpusFillsAFolderWithAboutTheAskedBytes) {
  TempDir dir;
  const auto files = generateCorpus(dir.path() / "c", 3 << 20, 9);
  std::uintmax_t total = 0;
  for (const auto& f : files) total += std::filesystem::file_size(f);
  EXPECT_GE(files.size(), 2u);
  EXPECT_GE(total, 3u << 20);
  // The asked size, 3 MiB, is a lower bound. The total may run over it by less than 6 MiB, so it
  // must stay under 9 MiB.
  EXPECT_LT(total, (3u << 20) + (6u << 20));
}

}  // namespace
}  // namespace vorn::gen
