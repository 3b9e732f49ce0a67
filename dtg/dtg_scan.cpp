#include "dtg/dtg_scan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace vorn {
namespace {

// Room for the samples of a trip is reserved once, for the samples that
// follow its header in the bytes already buffered: a trip's samples are then
// written once into memory touched once, with nothing to copy or trim later.
// A trip longer than the buffer grows from there, doubling, but never
// beyond what the rest of the file can still hold; past kLargeTrip it takes
// the rest of the file at once, since one more copy of a large vector would
// need twice its memory for a moment.
constexpr std::size_t kLargeTrip = (std::size_t{32} << 20) / kSampleSize;

// Counts the samples ahead, stepping over fillers as the scan does, up to
// the next marker or the end of the bytes at hand.
std::size_t samplesAhead(std::span<const std::uint8_t> ahead) {
  std::size_t count = 0, off = 0;
  while (off + 4 <= ahead.size()) {
    const std::uint32_t w = le::u32(ahead, off);
    if (w == kTrailerMarker || w == kHeaderMarker || w == kEndOfDataMarker) return count;
    if (w == kFillerMarker) {
      off += 4 + kSampleSize;
    } else {
      ++count;
      off += kSampleSize;
    }
  }
  return count + (off < ahead.size());
}

// Makes room for one more sample; `position` is where the sample starts.
void roomForOneMore(std::vector<tst_DATA>& samples, const BufferedInput& in, std::int64_t position) {
  if (samples.size() < samples.capacity()) return;
  const std::size_t cap = samples.capacity();
  const std::int64_t left = std::max<std::int64_t>(in.size() - position, 0);
  // A sample may also start at the last bytes of the file (after a short
  // word read), hence one more.
  const std::size_t bound = cap + static_cast<std::size_t>(left / static_cast<std::int64_t>(kSampleSize)) + 2;
  const std::size_t want = cap >= kLargeTrip ? bound : std::max<std::size_t>(2 * cap, 64);
  samples.reserve(std::min(want, bound));
}

void appendSample(tstTrip& trip, BufferedInput& in) {
  roomForOneMore(trip.samples, in, in.position());
  tst_DATA& sample = trip.samples.emplace_back();
  in.read(sample.bytes);
}

// Takes the samples of the open trip that lie whole in the buffer, word by
// word exactly as the general loop would, and stops before anything else
// (a marker, or a record the buffer holds only part of). Leaves the last
// word read in `word`.
template <class Listener>
void takeBufferedSamples(BufferedInput& in, tstTrip& trip, std::array<std::uint8_t, 4>& word, Listener& onWordRead) {
  const std::span<const std::uint8_t> bytes = in.available();
  const std::int64_t start = in.position();
  std::size_t off = 0;
  while (bytes.size() - off >= kSampleSize) {
    const std::uint32_t w = le::u32(bytes, off);
    if (w == kTrailerMarker || w == kHeaderMarker || w == kEndOfDataMarker || w == kFillerMarker) break;
    if (onWordRead) onWordRead(start + static_cast<std::int64_t>(off) + 4);
    roomForOneMore(trip.samples, in, start + static_cast<std::int64_t>(off));
    tst_DATA sample;
    std::memcpy(sample.bytes.data(), bytes.data() + off, kSampleSize);
    trip.samples.push_back(sample);
    off += kSampleSize;
  }
  if (off > 0) {
    std::memcpy(word.data(), bytes.data() + off - kSampleSize, word.size());
    in.advance(off);
  }
}

// A trip enters the list with its sample vector trimmed when much of it is
// unused (only after growing past the reserved room), so months of trips do
// not carry growth room with them.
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
    if (open) takeBufferedSamples(in, *open, word, onWordRead);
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
        open->samples.reserve(samplesAhead(in.peekAhead()));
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
