#include "ks/trip_read_again.h"

#include "base/activity_log.h"
#include "base/clock.h"
#include "dtg/dtg_reader.h"
#include "ks/ks_header.h"
#include "ks/ks_record.h"

namespace vorn::ks {

std::optional<Trip> readConvertedTripAgain(const std::filesystem::path& file, std::int64_t headerOffset) {
  std::optional<Trip> trip = readTripAt(file, headerOffset);
  if (!trip) return trip;
  // The repairs' log lines were written when the trip was converted.
  const SystemClock clock;
  ResultLog unused(clock);
  HeaderBuffer header = prepareHeaderBuffer();
  (void)deriveKsHeader(*trip, header, unused);
  return trip;
}

}  // namespace vorn::ks
