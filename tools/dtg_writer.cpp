/*
 * Builds recorder bytes in memory. A record starts blank with its marker set, gets its fields
 * through putText and putTime, and is then appended to a growing byte vector. Neither put function
 * checks its offset against the record's size, so the caller must pass fields that fit.
 */
#include "tools/dtg_writer.h"

#include <algorithm>

namespace vorn::dtgw {

// The casts keep the low eight bits, so a full year would be garbled: 2024 becomes 232.
RecordTime recordTime(int yy, int month, int day, int hour, int minute, int second, int hundredths) {
  return RecordTime{{static_cast<std::uint8_t>(yy), static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day),
                     static_cast<std::uint8_t>(hour), static_cast<std::uint8_t>(minute),
                     static_cast<std::uint8_t>(second), static_cast<std::uint8_t>(hundredths)}};
}

RecordTime recordTime(DateTime t) {
  const CivilTime c = toCivil(t);
  return recordTime(c.year % 100, c.month, c.day, c.hour, c.minute, c.second, c.millisecond / 10);
}

// Goes through DateTime so that carries work out: 23:59:50 plus 20 is 00:00:10 the next day.
RecordTime plusSeconds(const RecordTime& t, std::int64_t seconds) {
  const DateTime start = makeDateTime(2000 + t.year(), t.month(), t.day(), t.hour(), t.minute(), t.second(), 0);
  RecordTime moved = recordTime(DateTime{start.centis + seconds * kCentisPerSecond});
  moved.bytes[6] = t.hundredths();
  return moved;
}

void putText(le::MutableBytes record, std::size_t offset, std::size_t width, std::string_view text,
             std::uint8_t pad) {
  for (std::size_t i = 0; i < width; ++i)
    record[offset + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : pad;
}

void putTime(le::MutableBytes record, std::size_t offset, const RecordTime& t) {
  std::copy(t.bytes.begin(), t.bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(offset));
}

HeaderRecord blankHeader() {
  HeaderRecord h{};
  le::put_u32(h, hdr::Marker, kHeaderMarker);
  return h;
}

TrailerRecord blankTrailer() {
  TrailerRecord t{};
  le::put_u32(t, trl::Marker, kTrailerMarker);
  return t;
}

void appendRecord(std::vector<std::uint8_t>& file, std::span<const std::uint8_t> record) {
  file.insert(file.end(), record.begin(), record.end());
}

void appendWord(std::vector<std::uint8_t>& file, std::uint32_t word) {
  // Lowest byte first: 0x11223344 is written as 44 33 22 11.
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}

void appendEndOfData(std::vector<std::uint8_t>& file) { appendWord(file, kEndOfDataMarker); }

// Adds 36 bytes, not 32, so samples after it no longer lie at multiples of 32 from the first one.
void appendFiller(std::vector<std::uint8_t>& file) {
  appendWord(file, kFillerMarker);
  file.insert(file.end(), kSampleSize, 0xFF);
}

}  // namespace vorn::dtgw
