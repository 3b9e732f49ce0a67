/*
 * Derives a trip's facts either from a KS text in memory or from a file read in pieces of 1 MiB.
 * Both ways end in recordFacts, which needs just the first record, the last one and their count.
 * The file reader hashes each piece as it passes and keeps only the head and the tail of the file,
 * then judges the layout from the size and the last two bytes.
 */
#include "ks/ks_file_facts.h"

#include <fstream>
#include <vector>

#include "base/cp949.h"
#include "base/error.h"

namespace vorn::ks {

namespace {

std::string_view field(std::string_view bytes, const RecordField& f) { return bytes.substr(f.offset, f.width); }

// A blank, a sign or any other non-digit makes the whole text fail, so no partial number is
// returned.
std::optional<std::int64_t> digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The facts of the records between the first and the last one given (each
// kRecordSize bytes), `count` of them.
KsRecordFacts recordFacts(std::string_view first, std::string_view last, std::uint64_t count) {
  KsRecordFacts facts;
  facts.records = count;
  if (count == 0) return facts;
  facts.firstRecord = parseKsRecordTime(field(first, krec::Time));
  facts.lastRecord = parseKsRecordTime(field(last, krec::Time));
  const auto from = digits(field(first, krec::TotalKm)), to = digits(field(last, krec::TotalKm));
  if (from && to) {
    constexpr std::int64_t kWrap = 10'000'000;
    // The remainder keeps the sign of the difference, so the wrap is added once more: from 9999990
    // to 15 gives -9999975, then 25 km.
    facts.distanceKm = ((*to - *from) % kWrap + kWrap) % kWrap;
  }
  return facts;
}

}  // namespace

KsIdentity ksIdentity(std::string_view header) {
  return {std::string(field(header, khdr::VinField)), cp949::toUtf8(field(header, khdr::RegistrationField)),
          std::string(field(header, khdr::DriverField))};
}

std::optional<DateTime> parseKsRecordTime(std::string_view text) {
  if (text.size() < 12) return std::nullopt;
  int parts[6];
  for (int i = 0; i < 6; ++i) {
    const auto value = digits(text.substr(static_cast<std::size_t>(2 * i), 2));
    if (!value) return std::nullopt;
    parts[i] = static_cast<int>(*value);
  }
  const int year = 2000 + parts[0];
  if (!isValidDate(year, parts[1], parts[2]) || parts[3] > 23 || parts[4] > 59 || parts[5] > 59) return std::nullopt;
  return makeDateTime(year, parts[1], parts[2], parts[3], parts[4], parts[5], 0);
}

KsRecordFacts ksTextFacts(std::string_view ksText) {
  // At least one record from here on, so count - 1 below cannot wrap.
  if (ksText.size() < kHeaderSize + kRecordSize) return {};
  const std::uint64_t count = (ksText.size() - kHeaderSize) / kRecordSize;
  return recordFacts(ksText.substr(kHeaderSize, kRecordSize),
                     ksText.substr(kHeaderSize + (count - 1) * kRecordSize, kRecordSize), count);
}

KsFileFacts readKsFileFacts(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw IoError(IoError::Kind::OpenInput, file, "cannot open", std::error_code(errno, std::generic_category()));
  KsFileFacts facts;
  Hasher hasher;
  // The header and the first record, and the last record with the CR LF.
  constexpr std::size_t kHeadSize = kHeaderSize + kRecordSize, kTailSize = kRecordSize + 2;
  std::string head, tail;
  std::vector<char> buffer(std::size_t{1} << 20);
  for (;;) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    // The last, short read sets the stream's fail state but still delivers its bytes, so the count
    // ends the loop, not the state.
    if (got == 0) break;
    const std::string_view piece(buffer.data(), got);
    hasher.update(piece);
    facts.size += got;
    if (head.size() < kHeadSize) head += piece.substr(0, kHeadSize - head.size());
    // Appended before trimming, because the last record can straddle two pieces.
    tail += piece.substr(piece.size() > kTailSize ? piece.size() - kTailSize : 0);
    if (tail.size() > kTailSize) tail.erase(0, tail.size() - kTailSize);
  }
  if (in.bad())
    throw IoError(IoError::Kind::ReadInput, file, "cannot read", std::error_code(EIO, std::generic_category()));
  facts.digest = hasher.digest();

  // The size is compared first, as the unsigned subtraction would wrap on a shorter file. Two
  // records make 79 + 136 + 2 = 217 bytes.
  const bool laidOut = facts.size >= kHeaderSize + 2 && (facts.size - kHeaderSize - 2) % kRecordSize == 0 &&
                       tail.ends_with("\r\n");
  if (!laidOut) return facts;
  const std::uint64_t count = (facts.size - kHeaderSize - 2) / kRecordSize;
  facts.identity = ksIdentity(head.substr(0, kHeaderSize));
  // The tail holds the last record and the CR LF, so its first kRecordSize bytes are that record;
  // with a single record, head and tail give the same one and the distance is 0.
  if (count > 0) facts.records = recordFacts(head.substr(kHeaderSize), tail.substr(0, kRecordSize), count);
  return facts;
}

}  // namespace vorn::ks
