#include "dtg/dtg_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/dtg_bytes.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

// The scan as the reader describes it, one byte and one position at a time,
// over the bytes in memory. The buffered scan must give exactly its trips
// and its positions.
struct ReferenceScan {
  std::vector<std::uint8_t> file;
  std::int64_t pos = 0;
  std::vector<std::int64_t> positions;

  std::int64_t size() const { return static_cast<std::int64_t>(file.size()); }
  std::size_t read(std::uint8_t* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n && pos < size()) out[got++] = file[static_cast<std::size_t>(pos++)];
    return got;
  }

  TripList run() {
    TripList trips;
    int run = 0;
    bool synced = false;
    while (pos < size()) {
      run = file[static_cast<std::size_t>(pos++)] == 0xDD ? run + 1 : 0;
      if (run == 4) {
        pos -= 4;
        synced = true;
        break;
      }
    }
    std::uint8_t word[4] = {};
    if (read(word, 4) == 0) return trips;
    pos -= 4;
    (void)synced;

    bool open = false;
    Trip trip;
    for (;;) {
      const std::size_t n = read(word, 4);
      positions.push_back(pos);
      if (n == 0) {
        if (open) trips.push_back(trip);
        return trips;
      }
      const std::uint32_t w = le::u32(word, 0);
      if (w == kTrailerMarker) {
        if (open) {
          open = false;
          pos -= 4;
          read(trip.trailer.data(), kTripTrailerSize);
          trips.push_back(trip);
        } else if (pos + 128 < size()) {
          pos += 128;
        }
      } else if (w == kHeaderMarker) {
        if (open) trips.push_back(trip);
        trip = Trip{};
        open = true;
        pos -= 4;
        read(trip.header.data(), kTripHeaderSize);
      } else if (w == kEndOfDataMarker) {
        return trips;
      } else if (w == kFillerMarker) {
        if (pos + 32 < size()) pos += 32;
      } else if (open) {
        Sample s;
        pos -= 4;
        read(s.bytes.data(), kSampleSize);
        trip.samples.push_back(s);
      } else if (pos + 32 < size()) {
        pos += 32;
      }
    }
  }
};

void expectSameTrips(const TripList& actual, const TripList& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actual[i].header, expected[i].header);
    EXPECT_EQ(actual[i].trailer, expected[i].trailer);
    ASSERT_EQ(actual[i].samples.size(), expected[i].samples.size());
    for (std::size_t k = 0; k < actual[i].samples.size(); ++k)
      ASSERT_EQ(actual[i].samples[k].bytes, expected[i].samples[k].bytes) << "sample " << k;
  }
}

// Random files made of plausible records, stray marker bytes, junk and
// fillers, cut at a random length: every path of the scan is taken often,
// also across the buffer's edges when the buffer is small.
std::vector<std::uint8_t> randomDtg(std::mt19937& rng) {
  std::vector<std::uint8_t> out;
  auto byte = [&] { return static_cast<std::uint8_t>(rng()); };
  auto some = [&](std::size_t n, std::uint8_t first) {
    out.push_back(first);
    for (std::size_t i = 1; i < n; ++i) out.push_back(byte());
  };
  auto marker = [&](std::uint8_t b) { out.insert(out.end(), 4, b); };
  const int records = static_cast<int>(rng() % 60);
  for (int r = 0; r < records; ++r) {
    switch (rng() % 12) {
      case 0: marker(0xDD); some(kTripHeaderSize - 4, byte()); break;
      case 1: marker(0xCC); some(kTripTrailerSize - 4, byte()); break;
      case 2: if (rng() % 4 == 0) marker(0xEE); break;
      case 3: marker(0xFF); some(32, 0xFF); break;
      case 4: some(1 + rng() % 7, 0xDD); break;                                      // stray bytes
      case 5: out.insert(out.end(), 1 + rng() % 5, static_cast<std::uint8_t>(0xCC + 0x11 * (rng() % 4))); break;
      default: some(kSampleSize, static_cast<std::uint8_t>(rng() % 100)); break;   // a sample
    }
  }
  if (!out.empty() && rng() % 2) out.resize(rng() % out.size());
  return out;
}

TEST(ScanDtg, BufferedScanGivesTheByteWiseResultsOnRandomFiles) {
  std::mt19937 rng(20140325);
  TempDir dir;
  const std::size_t bufferSizes[] = {1, 3, 4, 7, 32, 100, 4096, BufferedInput::kDefaultBufferSize};
  for (int i = 0; i < 400; ++i) {
    SCOPED_TRACE(i);
    ReferenceScan ref;
    ref.file = randomDtg(rng);
    const TripList expected = ref.run();

    expectSameTrips(scanDtgBytes(ref.file), expected);

    const auto file = dir.path() / "r.dtg";
    fixture::DtgBytes().raw(ref.file).writeTo(file);
    TripList trips;
    std::vector<std::int64_t> positions;
    {
      BufferedInput in(file, bufferSizes[static_cast<std::size_t>(i) % std::size(bufferSizes)]);
      scanDtg(in, trips, [&](std::int64_t p) { positions.push_back(p); });
    }
    // Checked after the input is gone: samples seen where they were read
    // must have outlived it, and no later read may have written over them.
    expectSameTrips(trips, expected);
    EXPECT_EQ(positions, ref.positions);
    if (HasFatalFailure()) return;
  }
}

TEST(ScanDtg, SyncStandsOnTheFirstRunOfFourDdBytes) {
  const std::vector<std::uint8_t> bytes = {0xDD, 0xDD, 0xDD, 0x01, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD};
  BufferedInput in(bytes);
  EXPECT_TRUE(syncOnFirstHeader(in));
  EXPECT_EQ(in.position(), 4);

  const std::vector<std::uint8_t> none = {0xDD, 0xDD, 0xDD};
  BufferedInput noSync(none);
  EXPECT_FALSE(syncOnFirstHeader(noSync));
  EXPECT_EQ(noSync.position(), 3);
}

// Read from a file, a trip's samples stay where they were read; only a trip
// that runs past the end of a block gets a copy of its own.
TEST(ScanDtg, SamplesOfAFileAreSeenWhereTheyWereRead) {
  TempDir dir;
  fixture::DtgBytes file;
  file.header().drive({}, 600).trailer().header().drive({}, 36000).trailer().header().drive({}, 3).trailer();
  file.writeTo(dir.path() / "f.dtg");
  TripList trips;
  {
    BufferedInput in(dir.path() / "f.dtg");
    scanDtg(in, trips);
  }
  ASSERT_EQ(trips.size(), 3u);
  for (const auto& t : trips) EXPECT_TRUE(t.samples.isInPlace());
  EXPECT_EQ(trips[1].samples.size(), 36000u);
}

TEST(ScanDtg, SamplesOfATripLieInOneVectorWithoutMuchSpareRoom) {
  fixture::DtgBytes file;
  file.header().drive({}, 36000).trailer().header().drive({}, 100).trailer();
  const TripList trips = scanDtgBytes(file.bytes());
  ASSERT_EQ(trips.size(), 2u);
  for (const auto& t : trips) EXPECT_LE(t.samples.capacity(), t.samples.size() + t.samples.size() / 8 + 2);
}

}  // namespace
}  // namespace vorn
