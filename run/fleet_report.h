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
  // The events of each month's drivers ranked this high or higher come with
  // the report (the safety manager's PDF lists them); 0: none. Only the top
  // of each month: a year of a large fleet holds a million events.
  int eventsDownToRank = 0;
  bool waitForOutputFolder = true;
  std::function<void()> waiting;  // told once when another batch holds the folder
};

// A KS file of a ranked driver's month with its events, as the ledger keeps them.
struct TripEvents {
  std::string ksFileName, plate;
  DateTime start;
  std::vector<analysis::DrivingEvent> events;
};

// The trips and events of a driver's month in the training ranking.
struct RankedDriverEvents {
  int year = 0, month = 0;
  std::string driverCode;
  std::vector<TripEvents> trips;  // in time order
};

struct FleetReport {
  analysis::PeriodReport report;
  std::vector<RankedDriverEvents> rankedDriverEvents;  // in the order of report.training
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
