#include "dtg/dtg_scan.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vorn {
namespace {

// Sample vectors start with room for about an hour and double from there,
// but never beyond what the rest of the file can still hold, so a trip
// never reserves room for samples that cannot follow. A trip grown past
// kLargeTrip takes the rest of the file at once: one more copy of a large
// vector would need twice its memory for a moment.
constexpr std::size_t kFirstReserve = 4096;
constexpr std::size_t kLargeTrip = (std::size_t{32} << 20) / kSampleSize;

std::size_t samplesThatCanFollow(const BufferedInput& in) {
  const std::int64_t left = std::max<std::int64_t>(in.size() - in.position(), 0);
  // A sample may also start at the last bytes of the file (after a short
  // word read), hence one more.
  return static_cast<std::size_t>(left / static_cast<std::int64_t>(kSampleSize)) + 2;
}

void appendSample(tstTrip& trip, BufferedInput& in) {
  auto& samples = trip.samples;
  if (samples.size() == samples.capacity()) {
    const std::size_t cap = samples.capacity();
    const std::size_t bound = cap + samplesThatCanFollow(in);
    std::size_t want = cap == 0 ? kFirstReserve : cap >= kLargeTrip ? bound : 2 * cap;
    samples.reserve(std::min(want, bound));
  }
  tst_DATA& sample = samples.emplace_back();
  in.read(sample.bytes);
}

// A trip enters the list with its sample vector trimmed when much of it is
// unused, so months of trips do not carry their growth room with them.
void closeTrip(std::optional<tstTrip>& open, TripList& trips) {
  auto& samples = open->samples;
  if (samples.capacity() - samples.size() > samples.size() / 8 && samples.capacity() < kLargeTrip)
    samples.shrink_to_fit();
  trips.push_back(std::move(*open));
  open.reset();
}

}  // namespace

bool syncOnFirstHeader(BufferedInput& in) {
  int run = 0;
  for (int b = in.readByte(); b >= 0; b = in.readByte()) {
    run = b == 0xDD ? run + 1 : 0;
    if (run == 4) {
      in.skip(-4);
      return true;
    }
  }
  return false;
}

bool hasWordAhead(BufferedInput& in) {
  std::array<std::uint8_t, 4> word{};
  const std::size_t n = in.read(word);
  in.skip(-4);
  return n > 0;
}

void scanRecords(BufferedInput& in, TripList& trips, const WordReadListener& onWordRead) {
  const std::int64_t size = in.size();
  // Not cleared between reads: a short read keeps the previous word's other bytes.
  std::array<std::uint8_t, 4> word{};
  std::optional<tstTrip> open;
  for (;;) {
    const std::size_t n = in.read(word);
    const std::int64_t pos = in.position();
    if (onWordRead) onWordRead(pos);
    if (n == 0) {  // physical end of the file: the open trip is kept
      if (open) closeTrip(open, trips);
      return;
    }
    switch (le::u32(word, 0)) {
      case kTrailerMarker:
        if (open) {
          in.seek(pos - 4);
          in.read(open->trailer);
          closeTrip(open, trips);
        } else if (pos + static_cast<std::int64_t>(kTripTrailerSize) < size) {
          in.seek(pos + static_cast<std::int64_t>(kTripTrailerSize));
        }
        break;
      case kHeaderMarker:
        if (open) closeTrip(open, trips);  // the trip ends without trailer
        open.emplace();
        in.seek(pos - 4);
        in.read(open->header);
        break;
      case kEndOfDataMarker:  // nothing after it is read; the open trip is dropped
        return;
      case kFillerMarker:
        if (pos + static_cast<std::int64_t>(kSampleSize) < size) in.seek(pos + static_cast<std::int64_t>(kSampleSize));
        break;
      default:
        if (open) {
          in.seek(pos - 4);
          appendSample(*open, in);
        } else if (pos + static_cast<std::int64_t>(kSampleSize) < size) {
          in.seek(pos + static_cast<std::int64_t>(kSampleSize));
        }
        break;
    }
  }
}

void scanDtg(BufferedInput& in, TripList& trips, const WordReadListener& onWordRead) {
  syncOnFirstHeader(in);
  if (hasWordAhead(in)) scanRecords(in, trips, onWordRead);
}

TripList scanDtgBytes(std::span<const std::uint8_t> bytes) {
  BufferedInput in(bytes);
  TripList trips;
  scanDtg(in, trips);
  return trips;
}

}  // namespace vorn
