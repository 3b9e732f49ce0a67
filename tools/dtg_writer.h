#pragma once
// Encodes DTG records: the 256-byte trip header, the 32-byte sample and the
// 128-byte trailer with their markers, fields put at the offsets of
// dtg/records.h. The generator, the tests' file and trip builders and the
// benchmarks all write recorder bytes through these functions, so a change
// of layout is made in one place. Header-only, so any program that sees the
// core's headers can use it without linking anything more.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dtg/byte_reader.h"
#include "dtg/record_time.h"  // RecordTime, and DateTime with its civil-time functions
#include "dtg/records.h"

namespace vorn::dtgw {

using HeaderRecord = std::array<std::uint8_t, kTripHeaderSize>;
using SampleRecord = std::array<std::uint8_t, kSampleSize>;
using TrailerRecord = std::array<std::uint8_t, kTripTrailerSize>;

// A record time from its seven bytes: year (20yy), month, day, hour, minute,
// second, hundredths. Values are taken as they are, valid or not.
inline RecordTime recordTime(int yy, int month, int day, int hour, int minute, int second, int hundredths = 0) {
  return RecordTime{{static_cast<std::uint8_t>(yy), static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day),
                     static_cast<std::uint8_t>(hour), static_cast<std::uint8_t>(minute),
                     static_cast<std::uint8_t>(second), static_cast<std::uint8_t>(hundredths)}};
}

// The record time of a date-time in the years 2000..2099 (hundredths from its milliseconds).
inline RecordTime recordTime(DateTime t) {
  const CivilTime c = toCivil(t);
  return recordTime(c.year % 100, c.month, c.day, c.hour, c.minute, c.second, c.millisecond / 10);
}

// `t` moved by whole seconds, across minutes, hours, days and months; the
// hundredths are kept. `t` must be a valid time.
inline RecordTime plusSeconds(const RecordTime& t, std::int64_t seconds) {
  const DateTime start = makeDateTime(2000 + t.year(), t.month(), t.day(), t.hour(), t.minute(), t.second(), 0);
  RecordTime moved = recordTime(DateTime{start.centis + seconds * kCentisPerSecond});
  moved.bytes[6] = t.hundredths();
  return moved;
}

// A fixed-width text field: the text's bytes (cut at `width`), then `pad`.
inline void putText(le::MutableBytes record, std::size_t offset, std::size_t width, std::string_view text,
                    std::uint8_t pad) {
  for (std::size_t i = 0; i < width; ++i)
    record[offset + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : pad;
}

inline void putTime(le::MutableBytes record, std::size_t offset, const RecordTime& t) {
  std::copy(t.bytes.begin(), t.bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Records with nothing but their marker (a sample has none).
inline HeaderRecord blankHeader() {
  HeaderRecord h{};
  le::put_u32(h, hdr::Marker, kHeaderMarker);
  return h;
}

inline TrailerRecord blankTrailer() {
  TrailerRecord t{};
  le::put_u32(t, trl::Marker, kTrailerMarker);
  return t;
}

// Appending to a file's bytes.
inline void appendRecord(std::vector<std::uint8_t>& file, std::span<const std::uint8_t> record) {
  file.insert(file.end(), record.begin(), record.end());
}

// A marker word alone, little-endian (the end-of-data word is just this).
inline void appendWord(std::vector<std::uint8_t>& file, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}

inline void appendEndOfData(std::vector<std::uint8_t>& file) { appendWord(file, kEndOfDataMarker); }

// A filler record: FF FF FF FF and the 32 bytes a reader skips with it.
inline void appendFiller(std::vector<std::uint8_t>& file) {
  appendWord(file, kFillerMarker);
  file.insert(file.end(), kSampleSize, 0xFF);
}

}  // namespace vorn::dtgw
