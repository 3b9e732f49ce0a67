#pragma once
// Encodes DTG records: the 256-byte trip header, the 32-byte sample and the
// 128-byte trailer with their markers, fields put at the offsets of
// dtg/records.h. The generator, the tests' file and trip builders and the
// benchmarks all write recorder bytes through these functions, so a change
// of layout is made in one place.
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
RecordTime recordTime(int yy, int month, int day, int hour, int minute, int second, int hundredths = 0);
// The record time of a date-time in the years 2000..2099 (hundredths from its milliseconds).
RecordTime recordTime(DateTime t);
// `t` moved by whole seconds, across minutes, hours, days and months; the
// hundredths are kept. `t` must be a valid time.
RecordTime plusSeconds(const RecordTime& t, std::int64_t seconds);

// A fixed-width text field: the text's bytes (cut at `width`), then `pad`.
void putText(le::MutableBytes record, std::size_t offset, std::size_t width, std::string_view text,
             std::uint8_t pad);
void putTime(le::MutableBytes record, std::size_t offset, const RecordTime& t);

// Records with nothing but their marker (a sample has none).
HeaderRecord blankHeader();
TrailerRecord blankTrailer();

// Appending to a file's bytes.
void appendRecord(std::vector<std::uint8_t>& file, std::span<const std::uint8_t> record);
// A marker word alone, little-endian (the end-of-data word is just this).
void appendWord(std::vector<std::uint8_t>& file, std::uint32_t word);
void appendEndOfData(std::vector<std::uint8_t>& file);
// A filler record: FF FF FF FF and the 32 bytes a reader skips with it.
void appendFiller(std::vector<std::uint8_t>& file);

}  // namespace vorn::dtgw
