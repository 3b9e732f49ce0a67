#include "cli/batch_summary.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/activity_log.h"
#include "base/error_text.h"
#include "cli/terminal_text.h"

namespace vorn::cli {

namespace {

std::string format(const char* fmt, double a, double b = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

// Columns a UTF-8 text takes on a terminal: Hangul and other East Asian
// letters take two.
std::size_t displayWidth(const std::string& utf8) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    width += length >= 3 ? 2 : 1;
    i += length;
  }
  return width;
}

// A result folder as a path below the KS output folder ("Error\이상_10분미만"
// becomes "Error/이상_10분미만/" where '/' separates folders).
std::string folderDisplayName(std::string name) {
  for (char& c : name)
    if (c == '\\') c = static_cast<char>(std::filesystem::path::preferred_separator);
  return name + static_cast<char>(std::filesystem::path::preferred_separator);
}

std::string plural(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string linkNote(const LinkedFolder& link) {
  return "  " + terminalPath(link.folder) + " -> " + terminalPath(link.target) + " (a link, followed)";
}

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
    out += "KS output folder: " + terminalPath(s.ksOutputFolder) + "\n";
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& [folder, count] : t.ksFilesPerFolder)
      rows.emplace_back(folderDisplayName(folder), plural(count, "KS file", "KS files"));
    if (s.filesRead > 0)
      rows.emplace_back(std::string(kResultLogName),
                        plural(static_cast<std::int64_t>(s.resultLogLines), "line", "lines"));
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, displayWidth(row.first));
    for (const auto& [name, what] : rows)
      out += "  " + name + std::string(width - displayWidth(name) + 2, ' ') + what + "\n";
    for (const LinkedFolder& link : s.linkedFolders) out += linkNote(link) + "\n";
  }

  const std::int64_t skipped = t.skippedStartTime + t.skippedCarType + t.skippedRegistration;
  if (skipped > 0) {
    out += plural(skipped, "trip", "trips") + " skipped:\n";
    if (t.skippedStartTime) out += "  " + std::to_string(t.skippedStartTime) + "  start time not a valid date and time\n";
    if (t.skippedCarType) out += "  " + std::to_string(t.skippedCarType) + "  Car Type error (vehicle type code)\n";
    if (t.skippedRegistration)
      out += "  " + std::to_string(t.skippedRegistration) + "  Car Regist No error (registration number)\n";
  }

  if (t.alreadyConverted > 0)
    out += plural(t.alreadyConverted, "trip", "trips") +
           " already converted: the same KS file is in the KS output folder or was filed there before\n";
  if (t.replacedByLonger > 0)
    out += plural(t.replacedByLonger, "KS file", "KS files") + " replaced by a longer recording of the same trip\n";
  if (t.writtenAgain > 0)
    out += plural(t.writtenAgain, "KS file", "KS files") + " moved out of the folder written again (--again)\n";
  if (t.besideSameStart > 0)
    out += plural(t.besideSameStart, "trip", "trips") +
           " with the start of a filed trip but other records written beside it\n";
  if (s.ledger.setAside)
    out += "a damaged trip ledger was set aside as " + terminalPath(*s.ledger.setAside) + "\n";
  if (s.ledger.ksFilesRead > 0)
    out += "trip ledger: " + plural(s.ledger.ksFilesRead, "KS file", "KS files") +
           " found in the KS output folder read into it\n";

  const std::int64_t notConverted = t.tripsFound - t.ksFiles - skipped - t.alreadyConverted;
  if (notConverted > 0)
    out += plural(notConverted, "trip", "trips") + " not converted: the run ended before them\n";

  std::string unreadable, changed;
  std::int64_t unreadableCount = 0, changedCount = 0;
  for (const FileProblem& p : s.fileProblems) {
    if (p.kind == FileProblem::Kind::Unreadable || p.kind == FileProblem::Kind::OutOfMemory) {
      ++unreadableCount;
      unreadable += "  " + terminalPath(p.file) + ": " +
                    (p.kind == FileProblem::Kind::OutOfMemory ? std::string("out of memory") : errorText(p.reason)) +
                    "\n";
    } else {
      ++changedCount;
      changed += "  " + terminalPath(p.file) + "\n";
    }
  }
  if (unreadableCount > 0) out += plural(unreadableCount, "file", "files") + " could not be read:\n" + unreadable;
  if (changedCount > 0)
    out += plural(changedCount, "file", "files") + " changed while read (converted as read):\n" + changed;

  if (!s.filesWithoutTrips.empty()) {
    out += plural(static_cast<std::int64_t>(s.filesWithoutTrips.size()), "file", "files") +
           " yielded no trips (not a DTG file, or no trip in it):\n";
    for (const auto& f : s.filesWithoutTrips) out += "  " + terminalPath(f) + "\n";
  }

  if (s.reportFile) {
    const analysis::ReportRow& t = s.reportTotal;
    out += "driving report: " + terminalPath(*s.reportFile) + " (" + plural(t.trips, "KS file", "KS files") +
           " analysed, " + plural(t.totalEvents(), "risky-driving event", "risky-driving events") +
           format(", %.1f km", t.distanceKm) + ")\n";
    const auto driver = [&](const analysis::ReportRow& r) {
      std::string line = terminalText(r.driverCode);
      if (!r.driverName.empty()) line += ' ' + terminalText(r.driverName);
      return line + (r.per100km() ? format("  %.1f (", *r.per100km()) : std::string("  - (")) +
             plural(r.totalEvents(), "event", "events") + format(" in %.1f km)\n", r.distanceKm);
    };
    if (!s.highestRates.empty()) out += format("highest rates per 100 km (drivers of %g km or more):\n", s.rankingMinKm);
    int rank = 0;
    for (const analysis::ReportRow& r : s.highestRates) out += "  " + std::to_string(++rank) + ". " + driver(r);
    if (s.unrankedCount) {
      out += plural(static_cast<std::int64_t>(s.unrankedCount), "driver", "drivers") +
             format(" under %g km, not ranked:\n", s.rankingMinKm);
      for (const analysis::ReportRow& r : s.unrankedDrivers) out += "  " + driver(r);
      if (s.unrankedCount > s.unrankedDrivers.size())
        out += "  ... and " + std::to_string(s.unrankedCount - s.unrankedDrivers.size()) + " more (see the report)\n";
    }
  }
  return out;
}

}  // namespace vorn::cli
