#include "analysis/report_files.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>
#include <system_error>

#include "analysis/report_text.h"
#include "analysis/report_output.h"
#include "base/replace_file.h"
#include "base/temp_file.h"
#include "base/utf8_path.h"

namespace vorn::analysis {

namespace {

void csvLine(ReportOutput& out, const std::vector<std::string>& cells, const std::vector<bool>& codes = {}) {
  out += analysis::csvLine(cells, codes);
}

}  // namespace

std::optional<ReportFormat> reportFormatFor(const std::filesystem::path& file) {
  std::string ext = pathUtf8(file.extension());
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".csv") return ReportFormat::Csv;
  if (ext == ".html") return ReportFormat::Html;
  if (ext == ".xlsx") return ReportFormat::Xlsx;
  return std::nullopt;
}

void writeCsv(ReportOutput& out, const DrivingReport& report) {
  out += "\xEF\xBB\xBF";
  csvLine(out, {"운행 분석 보고서"});
  csvLine(out, {assumedLimitNotice(report.options().thresholds)});
  out += "\r\n";
  const std::vector<bool> rowCodes = codeColumns(rowHeadings());
  csvLine(out, rowHeadings());
  csvLine(out, rowCells("전체", report.total()), rowCodes);
  for (Grouping g : {Grouping::Vehicle, Grouping::Driver})
    for (bool perDay : {false, true})
      for (const ReportRow& row : report.rows(g, perDay)) csvLine(out, rowCells(rowKind(g, perDay), row), rowCodes);
  out += "\r\n";
  csvLine(out, {"행동 목록"});
  const std::vector<bool> eventCodes = codeColumns(eventHeadings());
  csvLine(out, eventHeadings());
  for (const TripAnalysis& trip : report.trips())
    for (const DrivingEvent& e : trip.events) csvLine(out, eventCells(trip, e), eventCodes);
  out += "\r\n";
  csvLine(out, {"범례"});
  for (const std::string& line : legendLines(report.options().thresholds)) csvLine(out, {line});
}

std::string reportCsv(const DrivingReport& report) {
  std::string text;
  ReportOutput out(text);
  writeCsv(out, report);
  return text;
}

void writeReport(const std::filesystem::path& file, ReportFormat format, const DrivingReport& report) {
  if (format == ReportFormat::Xlsx) {
    replaceFile(file, {reportXlsx(report)});
    return;
  }
  // Streamed into the temporary file: the text of a large batch is never
  // held whole.
  TempFileBeside temp(file);
  ReportOutput out(temp);
  if (format == ReportFormat::Csv)
    writeCsv(out, report);
  else
    writeHtml(out, report);
  out.flush();
  temp.replaceTarget();
}

}  // namespace vorn::analysis
