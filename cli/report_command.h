#pragma once
// vorn-convert report: the fleet's report over a period from the ledger of
// a KS output folder, without reading a DTG file.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/period_report.h"
#include "analysis/thresholds.h"
#include "base/date_time.h"

namespace vorn::cli {

struct ReportOptions {
  std::filesystem::path reportFile;  // .csv or .html
  std::filesystem::path folder;      // the KS output folder, or the folder that holds it
  std::optional<DateTime> fromDay, toDay;
  std::vector<std::string> plates, drivers;
  analysis::ThresholdTable thresholds = analysis::defaultThresholds();
  analysis::PeriodSettings settings;
  bool waitForOutputFolder = true;
  bool quiet = false;
};

// "2025-03-01" as midnight of that day; none for anything else.
std::optional<DateTime> parseDay(const std::string& text);

// Writes the report; returns the exit status (0, 66 without the folder,
// 73/74 when the report or the ledger cannot be written or read, 75 when
// the folder is busy and not waited for).
int runReport(const ReportOptions& options);

}  // namespace vorn::cli
