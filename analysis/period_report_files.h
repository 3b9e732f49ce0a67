#pragma once
// The fleet's report over a period as a file: CSV (UTF-8 with a byte-order
// mark, lines ending in CR LF) or one self-contained HTML page. Both hold
// the same tables in the same words: the period's figures per vehicle and
// driver, the drivers to train month by month, the missing recordings, the
// days without a trip, the recorder faults and the vehicles to check.
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/period_report.h"
#include "analysis/report_files.h"

namespace vorn::analysis {

// One table of the report: its title, headings and rows of cells.
struct ReportTable {
  std::string title;
  std::vector<std::string> headings;
  std::vector<std::vector<std::string>> rows;
};
std::vector<ReportTable> periodReportTables(const PeriodReport& report);

std::string periodReportCsv(const PeriodReport& report);
std::string periodReportHtml(const PeriodReport& report);

// Writes the report in `format`, replacing the file whole. Throws IoError naming the file.
void writePeriodReport(const std::filesystem::path& file, ReportFormat format, const PeriodReport& report);

}  // namespace vorn::analysis
