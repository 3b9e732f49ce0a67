#include "cli/batch_summary.h"

#include <algorithm>

#include "dtg/utf8_path.h"
#include "run/activity_log.h"

namespace vorn::cli {

namespace {

std::string format(const char* fmt, double a, double b = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

std::string plural(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string summaryText(const BatchSummary& s) {
  const ConversionTotals& t = s.totals;
  std::string out;
  out += plural(s.filesRead, "file", "files") + " read";
  if (!s.complete) out += " of " + std::to_string(s.filesListed);
  out += format(" (%.1f MB)", static_cast<double>(s.bytesRead) / 1e6);
  out += ", " + plural(t.tripsFound, "trip", "trips") + " found, " + plural(t.ksFiles, "KS file", "KS files") +
         " written\n";

  const double mbPerSecond = s.seconds > 0 ? static_cast<double>(s.bytesRead) / 1e6 / s.seconds : 0;
  out += format("time %.2f s, %.1f MB/s\n", s.seconds, mbPerSecond);

  if (!s.ksOutputFolder.empty()) {
    out += "KS output folder: " + pathUtf8(s.ksOutputFolder) + "\n";
    std::size_t width = 0;
    for (const auto& [folder, count] : t.ksFilesPerFolder) width = std::max(width, folder.size());
    for (const auto& [folder, count] : t.ksFilesPerFolder)
      out += "  " + folder + std::string(width - folder.size() + 2, ' ') + std::to_string(count) + "\n";
    if (s.filesRead > 0)
      out += "  " + std::string(kResultLogName) + "  " +
             plural(static_cast<std::int64_t>(s.resultLogLines), "line", "lines") + "\n";
  }

  const std::int64_t skipped = t.skippedStartTime + t.skippedCarType + t.skippedRegistration;
  if (skipped > 0) {
    out += plural(skipped, "trip", "trips") + " skipped:\n";
    if (t.skippedStartTime) out += "  " + std::to_string(t.skippedStartTime) + "  start time not a valid date and time\n";
    if (t.skippedCarType) out += "  " + std::to_string(t.skippedCarType) + "  Car Type error (vehicle type code)\n";
    if (t.skippedRegistration)
      out += "  " + std::to_string(t.skippedRegistration) + "  Car Regist No error (registration number)\n";
  }

  if (!s.filesWithoutTrips.empty()) {
    out += plural(static_cast<std::int64_t>(s.filesWithoutTrips.size()), "file", "files") +
           " yielded no trips (not a DTG file, or no trip in it):\n";
    for (const auto& f : s.filesWithoutTrips) out += "  " + pathUtf8(f) + "\n";
  }
  return out;
}

}  // namespace vorn::cli
