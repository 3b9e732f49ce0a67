#pragma once
// The fleet's report over a period from a KS output folder's ledger,
// without reading a DTG file: the folder's lock is taken as a batch takes
// it, the ledger is brought up to date with the folder (KS files written
// by hand or another tool are read in), the KS files whose analysis is
// missing or was made with other thresholds are analysed again from their
// text, and the trips of the period are reported.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/period_report.h"
#include "analysis/thresholds.h"
#include "base/date_time.h"

namespace vorn {

struct FleetReportRequest {
  std::filesystem::path ksOutputFolder;
  std::optional<DateTime> fromDay, toDay;  // midnight of the first and the last day, both whole
  std::vector<std::string> plates, drivers;  // none: every one
  analysis::ThresholdTable thresholds = analysis::defaultThresholds();
  analysis::PeriodSettings settings;
  bool waitForOutputFolder = true;
  std::function<void()> waiting;  // told once when another batch holds the folder
};

struct FleetReport {
  analysis::PeriodReport report;
  std::int64_t ksFilesRead = 0;    // KS files read into the ledger from the folder
  std::int64_t reanalysed = 0;     // KS files analysed again
  std::uint64_t reanalysedBytes = 0;
};

// Throws IoError naming the folder or ledger when they cannot be read, and
// OutputFolderBusy when told not to wait.
FleetReport makeFleetReport(const FleetReportRequest& request);

// The KS output folder a report reads for the folder the user names: the
// folder itself when it is one (named "국토부파일" or holding a ledger),
// else its "국토부파일", as a conversion with --out puts it there.
std::filesystem::path reportedKsOutputFolder(const std::filesystem::path& folder);

}  // namespace vorn
