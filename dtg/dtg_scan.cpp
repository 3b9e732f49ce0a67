#include "dtg/dtg_scan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <type_traits>

namespace vorn {
namespace {

// Room for the samples of a trip is reserved once, for the run of samples
// that follows its header in the buffer (which then holds at least a quarter
// MiB ahead): a trip's samples are written once into memory touched once,
// with nothing to copy or trim later. A trip longer than that grows from
// there, doubling, but never beyond what the rest of the file can still
// hold; past kLargeTrip it takes the rest of the file at once, since one
// more copy of a large vector would need twice its memory for a moment.
static_assert(std::is_trivially_copyable_v<tst_DATA> && sizeof(tst_DATA) == kSampleSize);

constexpr std::size_t kLargeTrip = (std::size_t{32} << 20) / kSampleSize;

// Makes room for one more sample in a full vector; `position` is where the
// sample starts.
[[gnu::noinline]] void grow(std::vector<tst_DATA>& samples, const BufferedInput& in, std::int64_t position) {
  const std::size_t cap = samples.capacity();
  const std::int64_t left = std::max<std::int64_t>(in.size() - position, 0);
  // A sample may also start at the last bytes of the file (after a short
  // word read), hence one more.
  const std::size_t bound = cap + static_cast<std::size_t>(left / static_cast<std::int64_t>(kSampleSize)) + 2;
  const std::size_t want = cap >= kLargeTrip ? bound : std::max<std::size_t>(2 * cap, 64);
  samples.reserve(std::min(want, bound));
}

inline void roomForOneMore(std::vector<tst_DATA>& samples, const BufferedInput& in, std::int64_t position) {
  if (samples.size() == samples.capacity()) grow(samples, in, position);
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
    onWordRead(start + static_cast<std::int64_t>(off) + 4);
    off += kSampleSize;
  }
  if (off == 0) return;
  const std::size_t count = off / kSampleSize;
  auto& samples = trip.samples;
  const std::size_t have = samples.size();
  if (samples.capacity() - have < count) {
    if (have == 0) {
      samples.reserve(count);  // the trip's first run: usually all of it
    } else {
      while (samples.capacity() - have < count) grow(samples, in, start);
    }
  }
  samples.resize(have + count);
  std::memcpy(samples.data() + have, bytes.data(), off);  // samples are their 32 bytes, nothing else
  std::memcpy(word.data(), bytes.data() + off - kSampleSize, word.size());
  in.advance(off);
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

namespace {

// Every way of following the scan (none, a callback, a progress bar) gets
// its own copy of the loop, so the per-word call is direct.
template <class Listener>
void scanRecordsWith(BufferedInput& in, TripList& trips, Listener& onWordRead) {
  const std::int64_t size = in.size();
  // Not cleared between reads: a short read keeps the previous word's other bytes.
  std::array<std::uint8_t, 4> word{};
  std::optional<tstTrip> open;
  for (;;) {
    if (open) takeBufferedSamples(in, *open, word, onWordRead);
    const std::size_t n = in.read(word);
    const std::int64_t pos = in.position();
    onWordRead(pos);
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
        in.peekAhead();  // so that the trip's samples are in the buffer as one run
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

}  // namespace

void scanRecords(BufferedInput& in, TripList& trips, const WordReadListener& onWordRead) {
  if (onWordRead) {
    scanRecordsWith(in, trips, onWordRead);
  } else {
    auto none = [](std::int64_t) {};
    scanRecordsWith(in, trips, none);
  }
}

void scanRecords(BufferedInput& in, TripList& trips, ScanProgressBar& progress) {
  scanRecordsWith(in, trips, progress);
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
