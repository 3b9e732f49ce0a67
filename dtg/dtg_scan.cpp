#include "dtg/dtg_scan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <type_traits>

namespace vorn {
namespace {

// A trip's samples are seen in place in the input's blocks wherever they lie
// there as one run. Where they do not (a filler or a block's end in between,
// or bytes in the caller's memory), the trip gets its own copy: room is
// reserved for the run in hand, and grows from there, doubling, but never
// beyond what the rest of the file can still hold; past kLargeTrip it takes
// the rest of the file at once, since one more copy of a large vector would
// need twice its memory for a moment.
static_assert(std::is_trivially_copyable_v<Sample> && sizeof(Sample) == kSampleSize && alignof(Sample) == 1);

constexpr std::size_t kLargeTrip = (std::size_t{32} << 20) / kSampleSize;

// Makes room for `count` more samples, the first of them at `position`.
// A scan that hands long trips on in parts (`inParts`) only ever doubles:
// the trip's room never reaches far past the part's bound.
[[gnu::noinline]] void grow(SampleVector& samples, const BufferedInput& in, std::int64_t position, std::size_t count,
                            bool inParts) {
  const std::size_t have = samples.size();
  if (have == 0) {
    samples.reserve(count);  // the trip's first run: usually all of it
    return;
  }
  while (samples.capacity() - have < count) {
    const std::size_t cap = samples.capacity();
    const std::int64_t left = std::max<std::int64_t>(in.size() - position, 0);
    // A sample may also start at the last bytes of the file (after a short
    // word read), hence one more.
    const std::size_t bound = cap + static_cast<std::size_t>(left / static_cast<std::int64_t>(kSampleSize)) + 2;
    const std::size_t want = cap >= kLargeTrip && !inParts ? bound : std::max<std::size_t>(2 * cap, 64);
    samples.reserve(std::max(std::min(want, bound), have + count));
  }
}

// A sample is its 32 bytes and nothing else, so the bytes of a run of
// samples are the samples: the input's blocks are arrays of bytes, in which
// such objects may be seen where they lie.
const Sample* samplesAt(const std::uint8_t* bytes) { return reinterpret_cast<const Sample*>(bytes); }

// Appends the `count` whole samples that lie in the input from its position
// on, and moves past them.
void takeSamples(SampleVector& samples, BufferedInput& in, std::size_t count, bool inParts) {
  const std::span<const std::uint8_t> bytes = in.available().first(count * kSampleSize);
  const Sample* first = samplesAt(bytes.data());
  bool inPlace = false;
  if (auto owner = in.owner()) {
    if (samples.empty()) {
      samples = SampleVector::inPlace(std::move(owner), first, count);
      inPlace = true;
    } else {
      inPlace = samples.extendInPlace(owner, first, count);
    }
  }
  if (!inPlace) {
    if (samples.capacity() - samples.size() < count) grow(samples, in, in.position(), count, inParts);
    std::memcpy(samples.appendToFill(count), bytes.data(), bytes.size());
  }
  in.advance(bytes.size());
}

// A sample cut short by the end of the file: what is there, zero-filled.
void appendSample(SampleVector& samples, BufferedInput& in, bool inParts) {
  if (samples.capacity() == samples.size()) grow(samples, in, in.position(), 1, inParts);
  Sample& sample = samples.emplace_back();
  in.read(sample.bytes);
}

constexpr bool isMarker(std::uint32_t word) {
  return word == kTrailerMarker || word == kHeaderMarker || word == kEndOfDataMarker || word == kFillerMarker;
}

// Tells a listener of the words read at first, first + step, ..., last: one
// call per word, except for the scan's progress step, which takes them at once.
template <class Listener>
void wordsRead(Listener& onWordRead, std::int64_t first, std::int64_t last, std::size_t step) {
  for (std::int64_t p = first; p <= last; p += static_cast<std::int64_t>(step)) onWordRead(p);
}
void wordsRead(ScanProgress& progress, std::int64_t first, std::int64_t last, std::size_t step) {
  progress.wordsRead(first, last, static_cast<std::int64_t>(step));
}

// Only the scan's progress step knows of stop requests.
template <class Listener>
bool stopRequested(const Listener&) {
  return false;
}
bool stopRequested(const ScanProgress& progress) { return progress.stopRequested(); }

// Ends a scan once the list holds its first trip: one trip read again where
// a whole scan found it.
struct UntilFirstTrip {
  const TripList& trips;
  void operator()(std::int64_t) const {}
};
bool stopRequested(const UntilFirstTrip& until) { return !until.trips.empty(); }

// Takes the samples of the open trip that lie whole in the buffer, word by
// word exactly as the general loop would, and stops before anything else
// (a marker, or a record the buffer holds only part of). Leaves the last
// word read in `word`.
template <class Listener>
void takeBufferedSamples(BufferedInput& in, Trip& trip, std::array<std::uint8_t, 4>& word, Listener& onWordRead,
                         bool inParts) {
  const std::span<const std::uint8_t> bytes = in.available();
  const std::int64_t start = in.position();
  std::size_t off = 0;
  // Every marker begins with a byte of 0xCC or more; a sample (its time's
  // year) rarely does, so one byte mostly tells, and four records at a time
  // are passed over while none of their first bytes does.
  constexpr std::size_t kFour = 4 * kSampleSize;
  while (bytes.size() - off >= kFour &&
         std::max({bytes[off], bytes[off + kSampleSize], bytes[off + 2 * kSampleSize], bytes[off + 3 * kSampleSize]}) <
             0xCC)
    off += kFour;
  while (bytes.size() - off >= kSampleSize && (bytes[off] < 0xCC || !isMarker(le::u32(bytes, off))))
    off += kSampleSize;
  if (off == 0) return;
  wordsRead(onWordRead, start + 4, start + static_cast<std::int64_t>(off - kSampleSize) + 4, kSampleSize);
  std::memcpy(word.data(), bytes.data() + off - kSampleSize, word.size());
  takeSamples(trip.samples, in, off / kSampleSize, inParts);
}

// The bytes of the samples a trip list holds.
std::size_t sampleBytes(const TripList& trips) {
  std::size_t bytes = 0;
  for (const Trip& t : trips) bytes += t.samples.size() * kSampleSize;
  return bytes;
}

// Hands a full list on; false when the scan is to end instead (the trip in
// hand is then dropped).
[[nodiscard]] bool handOn(std::optional<Trip>& open, TripList& trips, const TripListFull& full,
                          std::size_t& listBytes) {
  const bool goOn = full.handOn(trips);
  listBytes = sampleBytes(trips);
  if (!goOn) open.reset();
  return goOn;
}

// A trip enters the list with its own copy of samples trimmed when much of it
// is unused (only after growing past the reserved room), so months of trips
// do not carry growth room with them. A full list is handed on first; false
// when the scan is to end instead.
[[nodiscard]] bool closeTrip(std::optional<Trip>& open, TripList& trips, const TripListFull& full,
                             std::size_t& listBytes) {
  const std::size_t tripBytes = open->samples.size() * kSampleSize;
  if (full.handOn && !trips.empty() && (trips.size() >= full.trips || listBytes + tripBytes > full.sampleBytes) &&
      !handOn(open, trips, full, listBytes))
    return false;
  auto& samples = open->samples;
  if (samples.capacity() - samples.size() > samples.size() / 8 && samples.capacity() < kLargeTrip)
    samples.shrink_to_fit();
  trips.push_back(std::move(*open));
  open.reset();
  listBytes += tripBytes;
  return true;
}

// The trip in hand has reached the bound of a list's samples: what it has
// read so far goes on as a part of it, after the trips before it, and it
// reads on with no samples held.
[[nodiscard]] bool handOnPart(std::optional<Trip>& open, TripList& trips, const TripListFull& full,
                              std::size_t& listBytes) {
  Trip part;
  part.header = open->header;
  part.headerOffset = open->headerOffset;
  part.samplesBefore = open->samplesBefore;
  part.continues = true;
  part.samples.swap(open->samples);
  open->samplesBefore += static_cast<std::int64_t>(part.samples.size());
  trips.push_back(std::move(part));
  return handOn(open, trips, full, listBytes);
}

}  // namespace

void ScanProgress::wordsRead(std::int64_t first, std::int64_t last, std::int64_t step) {
  // The multiples of kMoveEvery from first on, up to last.
  std::int64_t boundary = (first + kMoveEvery - 1) / kMoveEvery * kMoveEvery;
  std::int64_t shown = -1;
  for (; boundary <= last; boundary += kMoveEvery) {
    shown = first + (boundary - first) / step * step;  // the last word at or before the boundary
    step_.set(shown);
  }
  if (shown != last) step_.set(last);
  stop_(last);
}

bool syncOnFirstHeader(BufferedInput& in) {
  StopCheck never;
  return syncOnFirstHeader(in, never);
}

bool syncOnFirstHeader(BufferedInput& in, StopCheck& stop) {
  // Byte by byte, but through the buffered bytes in pieces of at most
  // StopCheck::kEvery, with the stop request asked between them: the loop
  // over a piece makes no call.
  int run = 0;
  for (;;) {
    if (stop(in.position())) return false;
    const std::span<const std::uint8_t> bytes = in.available();
    if (bytes.empty()) {  // reads on, or finds the end
      const int b = in.readByte();
      if (b < 0) return false;
      run = b == 0xDD ? run + 1 : 0;
      if (run == 4) {
        in.skip(-4);
        return true;
      }
      continue;
    }
    const std::size_t piece = std::min<std::size_t>(bytes.size(), StopCheck::kEvery);
    for (std::size_t i = 0; i < piece; ++i) {
      run = bytes[i] == 0xDD ? run + 1 : 0;
      if (run == 4) {
        in.advance(i + 1);
        in.skip(-4);
        return true;
      }
    }
    in.advance(piece);
  }
}

bool hasWordAhead(BufferedInput& in) {
  std::array<std::uint8_t, 4> word{};
  const std::size_t n = in.read(word);
  in.skip(-4);
  return n > 0;
}

namespace {

// Every way of following the scan (none, a callback, the progress step) gets
// its own copy of the loop, so the per-word call is direct.
template <class Listener>
bool scanRecordsWith(BufferedInput& in, TripList& trips, Listener& onWordRead, const TripListFull& full = {}) {
  const std::int64_t size = in.size();
  // Not cleared between reads: a short read keeps the previous word's other bytes.
  std::array<std::uint8_t, 4> word{};
  std::optional<Trip> open;
  const bool inParts = full.handOn && full.sampleBytes != TripListFull::kNoBound;
  std::size_t listBytes = sampleBytes(trips);
  for (;;) {
    if (open) takeBufferedSamples(in, *open, word, onWordRead, inParts);
    if (stopRequested(onWordRead)) return false;  // the open trip is dropped
    if (inParts && open && open->samples.size() * kSampleSize >= full.sampleBytes &&
        !handOnPart(open, trips, full, listBytes))
      return false;
    const std::size_t n = in.read(word);
    const std::int64_t pos = in.position();
    onWordRead(pos);
    if (n == 0) {  // physical end of the file: the open trip is kept
      if (open) (void)closeTrip(open, trips, full, listBytes);
      return true;
    }
    switch (le::u32(word, 0)) {
      case kTrailerMarker:
        if (open) {
          in.seek(pos - 4);
          in.read(open->trailer);
          if (!closeTrip(open, trips, full, listBytes)) return false;  // the piece step ends the scan: a stop
        } else if (pos + static_cast<std::int64_t>(kTripTrailerSize) < size) {
          in.seek(pos + static_cast<std::int64_t>(kTripTrailerSize));
        }
        break;
      case kHeaderMarker:
        if (open && !closeTrip(open, trips, full, listBytes)) return false;  // the trip ends without trailer
        open.emplace();
        open->headerOffset = pos - 4;
        in.seek(pos - 4);
        in.read(open->header);
        in.peekAhead();  // so that the trip's samples are in the buffer as one run
        break;
      case kEndOfDataMarker:  // nothing after it is read; the open trip is dropped
        return true;
      case kFillerMarker:
        if (pos + static_cast<std::int64_t>(kSampleSize) < size) in.seek(pos + static_cast<std::int64_t>(kSampleSize));
        break;
      default:
        if (open) {
          in.seek(pos - 4);
          if (in.available().size() >= kSampleSize) takeSamples(open->samples, in, 1, inParts);
          else appendSample(open->samples, in, inParts);
        } else if (pos + static_cast<std::int64_t>(kSampleSize) < size) {
          in.seek(pos + static_cast<std::int64_t>(kSampleSize));
        }
        break;
    }
  }
}

}  // namespace

bool scanRecords(BufferedInput& in, TripList& trips, const WordReadListener& onWordRead) {
  if (onWordRead) return scanRecordsWith(in, trips, onWordRead);
  auto none = [](std::int64_t) {};
  return scanRecordsWith(in, trips, none);
}

bool scanRecords(BufferedInput& in, TripList& trips, ScanProgress& progress, const TripListFull& full) {
  return scanRecordsWith(in, trips, progress, full);
}

std::optional<Trip> scanTripAt(BufferedInput& in, std::int64_t headerOffset) {
  in.seek(headerOffset);
  std::array<std::uint8_t, 4> word{};
  if (in.read(word) != word.size() || le::u32(word, 0) != kHeaderMarker) return std::nullopt;
  in.seek(headerOffset);
  TripList trips;
  UntilFirstTrip until{trips};
  scanRecordsWith(in, trips, until);
  if (trips.empty()) return std::nullopt;
  return std::move(trips.front());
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
