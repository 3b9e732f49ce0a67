#pragma once
// The driving report as a file: CSV (UTF-8 with a byte-order mark, so a
// spreadsheet opens it in Korean) or one self-contained HTML page (tables
// and inline SVG charts, print styles, nothing fetched from elsewhere).
#include <filesystem>
#include <optional>
#include <string>

#include "analysis/driving_report.h"

namespace vorn::analysis {

enum class ReportFormat { Csv, Html, Xlsx };

// By the file name's ending, ".csv", ".html" or ".xlsx" in any letter case; none for any other.
std::optional<ReportFormat> reportFormatFor(const std::filesystem::path& file);

// The row table (the batch, each vehicle and driver, each per day), the
// event list and the legend, lines ending in CR LF. A text that a
// spreadsheet would run as a formula (=, +, -, @, tab, CR first) is written
// with a leading apostrophe; numbers stay numbers.
std::string reportCsv(const DrivingReport& report);

// The same tables with a chart of the behaviours' counts and one of the
// drivers' rates per 100 km.
std::string reportHtml(const DrivingReport& report);

// The same as an Excel workbook (report_xlsx.cpp): a sheet per table (the
// rows per vehicle, driver and day; one row per KS file; the events; the
// legend with the thresholds in force), typed cells, frozen heading rows
// and filters. Throws IoError when the workbook cannot be made.
std::string reportXlsx(const DrivingReport& report);

// Writes the report in the format its name asks for, replacing the file
// whole (base/replace_file.h). Throws IoError naming the file.
void writeReport(const std::filesystem::path& file, ReportFormat format, const DrivingReport& report);

}  // namespace vorn::analysis
