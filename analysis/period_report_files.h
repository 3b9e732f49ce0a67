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
// The files' tables in order: the figures of the whole period, each vehicle
// and each driver in one table, then trainingTable() ... vehiclesToCheckTable().
std::vector<ReportTable> periodReportTables(const PeriodReport& report);

// The tables one by one, in the same words, for the report window's pages
// and the safety manager's PDF.
ReportTable figuresTable(const std::string& title, const std::string& keyHeading, const std::vector<PeriodRow>& rows);
ReportTable trainingTable(const PeriodReport& report);
ReportTable gapTable(const PeriodReport& report);
ReportTable daysWithoutTripTable(const PeriodReport& report);
ReportTable faultTable(const PeriodReport& report);
ReportTable vehiclesToCheckTable(const PeriodReport& report);
// "2025-03-01 ~ 2025-03-31"; an open end is "처음" or "마지막".
std::string periodText(const PeriodReport& report);
// "2025-03"
std::string monthText(int year, int month);

std::string periodReportCsv(const PeriodReport& report);
std::string periodReportHtml(const PeriodReport& report);

// Writes the report in `format`, replacing the file whole. Throws IoError naming the file.
void writePeriodReport(const std::filesystem::path& file, ReportFormat format, const PeriodReport& report);

}  // namespace vorn::analysis
