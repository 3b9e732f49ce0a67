#pragma once
// What the trip ledger keeps of a KS file, read from its bytes alone: the
// trip's identity from the header, its records' first and last times, their
// count and distance, and the digest of the whole file. A KS file written by
// an earlier version, by hand or by another tool gives the same facts as one
// this converter writes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/date_time.h"
#include "base/digest.h"
#include "ks/ks_record.h"

namespace vorn::ks {

// Who drove what: the header's vehicle identification number, plate
// (decoded from CP949) and driver code, as UTF-8.
struct KsIdentity {
  std::string vin;
  std::string plate;
  std::string driver;
  friend bool operator==(const KsIdentity&, const KsIdentity&) = default;
};
KsIdentity ksIdentity(std::string_view header);  // the 79 header bytes

struct KsRecordFacts {
  std::uint64_t records = 0;
  std::optional<DateTime> firstRecord;  // none without records, or when its time is not a date
  std::optional<DateTime> lastRecord;
  std::int64_t distanceKm = 0;  // total distance of the last record less that of the first, over the field's wrap
};

// The facts of a KS text being written: header and records, without the CR LF.
KsRecordFacts ksTextFacts(std::string_view ksText);

// The facts of a KS file read from the disk: the header and records in the
// layout (79 bytes, 68 a record, CR LF at the end) give an identity; any
// other file is known only by its size and digest.
struct KsFileFacts {
  std::uint64_t size = 0;
  Digest digest;
  std::optional<KsIdentity> identity;
  KsRecordFacts records;
};

// Reads the file in pieces (memory stays small whatever its size). Throws
// IoError (OpenInput, ReadInput) naming the path.
KsFileFacts readKsFileFacts(const std::filesystem::path& file);

// "yymmddhhnnss" followed by anything, as a date-time in 2000..2099; none
// when it is not a date.
std::optional<DateTime> parseKsRecordTime(std::string_view field);

}  // namespace vorn::ks
