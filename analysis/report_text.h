#pragma once
// The texts the CSV and HTML reports share: numbers, durations, dates, the
// column headings and the legend, so both say the same in the same words.
#include <string>
#include <vector>

#include "analysis/driving_report.h"

namespace vorn::analysis {

std::string fixed(double value, int decimals);   // "12.3", C locale whatever the machine's
std::string hoursMinutesSeconds(long long seconds);  // "1:02:03"
std::string dateText(DateTime t);                // "2015-08-12"
std::string dateTimeText(DateTime t);            // "2015-08-12 07:42:49"
// Events per 100 km, one decimal, or "-" without distance.
std::string rateText(const ReportRow& row);

// What kind of row: "전체", "차량", "차량·일자", "운전자", "운전자·일자".
std::string rowKind(Grouping grouping, bool perDay);

// Headings of the row table, and one row's cells, in the same order.
std::vector<std::string> rowHeadings();
std::vector<std::string> rowCells(const std::string& kind, const ReportRow& row);

// "정상 9, 이상_10분미만 2": the result folders that hold KS files of the
// row, for a table that shows them in one column.
std::string foldersText(const ReportRow& row);

// Headings of the event list, and one event's cells.
std::vector<std::string> eventHeadings();
std::vector<std::string> eventCells(const TripAnalysis& trip, const DrivingEvent& event);

// The notice at the top of every report: 과속 and 장기과속 are counted
// against one assumed limit per class, not the road's.
std::string assumedLimitNotice(const ThresholdTable& thresholds);

// "33.2건 (36.2 km)": a driver's rate with the distance it is over.
std::string rateWithDistanceText(const ReportRow& row);

// The legend: how each behaviour is decided with the thresholds in force
// (per vehicle class), the assumed speed limits, how the rate is made, and
// what each result folder means.
std::vector<std::string> legendLines(const ThresholdTable& thresholds);

// A CSV field: quoted when it holds a separator, a quote or a line break; a
// text a spreadsheet would run as a formula (=, +, -, @, a tab or CR first,
// not a number) gets a leading apostrophe, which makes it shown as text.
std::string csvField(std::string s);
// A CSV line of cells; the cells under a heading that names a code
// (codeColumns) written as text.
std::string csvLine(const std::vector<std::string>& cells, const std::vector<bool>& codeColumns = {});
// Which columns hold codes: the headings that end in "코드" ("운전자 코드").
std::vector<bool> codeColumns(const std::vector<std::string>& headings);
// The text with &, <, > and " as HTML entities.
std::string htmlEscaped(const std::string& s);

}  // namespace vorn::analysis
