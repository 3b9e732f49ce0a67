/*
 * Renders a finished PeriodReport as CSV or HTML and writes it to a file. Each part of the report
 * becomes a ReportTable, a title with headings and rows of ready-made text, and periodReportTables
 * puts these in the one order both formats print. The two renderers know nothing of ranks or gaps,
 * so a new column or table belongs in a table function and then appears in both. Cells belong to
 * headings by place alone, so the two must agree in number and order.
 */
#include "analysis/period_report_files.h"

#include <cstdio>

#include "analysis/report_text.h"
#include "base/replace_file.h"

namespace vorn::analysis {

namespace {

std::string number(long long n) { return std::to_string(n); }

std::string rate(const PeriodFigures& f) {
  const auto r = f.per100km();
  // A dash keeps "no distance, so no rate" apart from a true rate of 0.
  return r ? fixed(*r, 1) : "-";
}

// Appends to the leading headings the caller passes, which lets figuresTable have one key column
// and periodReportTables two.
std::vector<std::string> figureHeadings(std::vector<std::string> first) {
  for (const char* h : {"KS 파일", "운행 시간", "거리(km)", "최고 속도(km/h)", "평균 주행 속도(km/h)"}) first.push_back(h);
  for (Behaviour b : kBehaviours) first.emplace_back(behaviourName(b));
  first.push_back("합계");
  first.push_back("100km당");
  return first;
}

// Must be given as many leading cells as figureHeadings was given headings, or each figure lands
// under the wrong one. Both loop over kBehaviours, so the behaviour columns stay matched when that
// list changes.
std::vector<std::string> figureCells(std::vector<std::string> first, const PeriodFigures& f) {
  first.push_back(number(f.trips));
  first.push_back(hoursMinutesSeconds(f.seconds));
  first.push_back(fixed(f.distanceKm, 1));
  first.push_back(number(f.maxSpeed));
  first.push_back(fixed(f.meanMovingSpeed(), 1));
  for (Behaviour b : kBehaviours) first.push_back(number(f.counts[index(b)]));
  first.push_back(number(f.totalEvents()));
  first.push_back(rate(f));
  return first;
}


void csvLine(std::string& out, const std::vector<std::string>& cells, const std::vector<bool>& codes = {}) {
  // The name has to be qualified: a plain call in here would find this function itself and not the
  // one it wraps.
  out += analysis::csvLine(cells, codes);
}

// For text that comes from the report, such as a plate or file name, where a character like < must
// not act as markup. The page's own tags are appended to `out` directly.
void htmlText(std::string& out, const std::string& s) { out += htmlEscaped(s); }

}  // namespace

// Padded with zeros, so that the texts sort in time order: 2024 and 5 give 2024-05.
std::string monthText(int year, int month) {
  char t[16];
  std::snprintf(t, sizeof t, "%04d-%02d", year, month);
  return t;
}

std::string periodText(const PeriodReport& r) {
  // An open end is put in words: 처음 (the beginning) or 마지막 (the last).
  return (r.from ? dateText(*r.from) : std::string("처음")) + " ~ " +
         (r.to ? dateText(*r.to) : std::string("마지막"));
}

ReportTable figuresTable(const std::string& title, const std::string& keyHeading, const std::vector<PeriodRow>& rows) {
  ReportTable table{title, figureHeadings({keyHeading}), {}};
  for (const PeriodRow& row : rows) table.rows.push_back(figureCells({row.key}, row.figures));
  return table;
}

ReportTable trainingTable(const PeriodReport& r) {
  // The title takes the minimum distance from the report's own settings, so the printed table
  // states the rule it was ranked by.
  ReportTable training{"교육 대상 운전자 (월 " + fixed(r.settings.minimumTrainingKm, 0) + " km 이상 운행, 100km당 위험운전 순)",
                       {"월", "순위", "운전자 코드", "KS 파일", "거리(km)", "위험운전", "100km당", "주요 행동", "전월 순위"},
                       {}};
  for (const TrainingRank& t : r.training)
    training.rows.push_back({monthText(t.year, t.month), number(t.rank), t.driverCode, number(t.figures.trips),
                             fixed(t.figures.distanceKm, 1), number(t.figures.totalEvents()), rate(t.figures),
                             t.leading ? std::string(behaviourName(*t.leading)) : "-",
                             t.previousMonthRank ? number(*t.previousMonthRank) : "-"});
  return training;
}

ReportTable gapTable(const PeriodReport& r) {
  // The share is a fraction and is shown as a percentage: the default 0.05 prints as 5.
  ReportTable gaps{"기록 누락 (허용 " + fixed(r.settings.gapAllowanceKm, 0) + " km + 앞 운행의 " +
                       fixed(r.settings.gapAllowanceShare * 100, 0) + " %)",
                   {"차량번호", "구분", "앞 KS 파일", "뒤 KS 파일", "앞 운행 끝 누적거리(km)", "뒤 운행 시작 누적거리(km)",
                    "누락 거리(km)"},
                   {}};
  // A replaced recorder carries km = 0, which would read as "nothing missed", so its distance is
  // shown as a dash.
  for (const RecordingGap& g : r.gaps)
    gaps.rows.push_back({g.plate, g.kind == GapKind::Missing ? "기록 누락" : "단말기 교체", g.beforeKsFile, g.afterKsFile,
                         number(g.endKm), number(g.startKm), g.kind == GapKind::Missing ? fixed(g.km, 0) : "-"});
  return gaps;
}

ReportTable daysWithoutTripTable(const PeriodReport& r) {
  ReportTable idle{"운행 없는 날 (참고)", {"차량번호", "날짜"}, {}};
  for (const DayWithoutTrip& d : r.daysWithoutTrip) idle.rows.push_back({d.plate, dateText(d.day)});
  return idle;
}

ReportTable faultTable(const PeriodReport& r) {
  ReportTable faults{"단말기 이상 (상태 코드별 초)", {"차량번호", "날짜"}, {}};
  // Starts at 1 to leave out "00", which is no fault; that makes ten code columns. The loop that
  // fills the rows has to start at the same place.
  for (std::size_t c = 1; c < kStatusCodes.size(); ++c) faults.headings.push_back(std::string(kStatusCodes[c]));
  faults.headings.push_back("이상 폴더 KS 파일");
  faults.headings.push_back("단말기 이상");
  for (const FaultDay& d : r.faultDays) {
    std::vector<std::string> row{d.plate, dateText(d.day)};
    for (std::size_t c = 1; c < kStatusCodes.size(); ++c) row.push_back(number(d.statusSeconds[c]));
    std::string files;
    // The files of one day share a cell, each with its reason in brackets and a semicolon between
    // them.
    for (const FaultFile& f : d.faultFiles) files += (files.empty() ? "" : "; ") + f.ksFileName + " (" + f.reason + ")";
    row.push_back(files);
    // Stays blank for a day that is listed only because of a short trip.
    row.push_back(d.recorderFault ? "예" : "");
    faults.rows.push_back(std::move(row));
  }
  return faults;
}

ReportTable vehiclesToCheckTable(const PeriodReport& r) {
  ReportTable check{"점검 필요 (최근 운행한 " + number(r.settings.recentDrivingDays) + "일 중 단말기 이상이 " +
                        number(r.settings.faultDaysForCheck) + "일 이상)",
                    {"차량번호", "이상 일수", "최근 운행 일수"},
                    {}};
  // The last cell can be lower than the number in the title: with 7 set, a vehicle that drove on 4
  // days shows 4.
  for (const VehicleToCheck& v : r.toCheck)
    check.rows.push_back({v.plate, number(v.faultDays), number(v.drivingDays)});
  return check;
}

std::vector<ReportTable> periodReportTables(const PeriodReport& r) {
  // The total, the vehicles and the drivers share one table, so a leading column tells the kinds
  // apart. Vehicle rows and driver rows count the same trips, so adding up the whole column would
  // count them more than once.
  ReportTable figures{"차량·운전자별 운행", figureHeadings({"구분", "차량번호·운전자 코드"}), {}};
  figures.rows.push_back(figureCells({"전체", ""}, r.total));
  for (const PeriodRow& v : r.vehicles) figures.rows.push_back(figureCells({"차량", v.key}, v.figures));
  for (const PeriodRow& d : r.drivers) figures.rows.push_back(figureCells({"운전자", d.key}, d.figures));
  return {std::move(figures), trainingTable(r),  gapTable(r),           daysWithoutTripTable(r),
          faultTable(r),      vehiclesToCheckTable(r)};
}

std::string periodReportCsv(const PeriodReport& report) {
  // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding of the Korean
  // text.
  std::string out = "\xEF\xBB\xBF";
  csvLine(out, {"운행 기록 보고서"});
  csvLine(out, {"기간", periodText(report)});
  if (report.notAnalysed) csvLine(out, {"분석 없는 KS 파일", number(report.notAnalysed)});
  for (const ReportTable& t : periodReportTables(report)) {
    out += "\r\n";
    csvLine(out, {t.title});
    csvLine(out, t.headings);
    // Worked out once per table from the heading texts, so rewording a heading may change which
    // columns count as codes.
    const std::vector<bool> codes = codeColumns(t.headings);
    for (const auto& row : t.rows) csvLine(out, row, codes);
  }
  return out;
}

std::string periodReportHtml(const PeriodReport& report) {
  // The styles are part of the page, so the report is a single file that can be passed on alone.
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n<title>운행 기록 보고서</title>\n"
      "<style>\nbody{font-family:sans-serif;margin:1.5em}table{border-collapse:collapse;margin-bottom:1.5em}"
      "th,td{border:1px solid #bbb;padding:2px 6px;text-align:right}th{background:#eee}"
      "td:first-child,th:first-child{text-align:left}\n@media print{h2{page-break-before:auto}}\n</style>\n"
      "</head>\n<body>\n<h1>운행 기록 보고서</h1>\n<p>기간: ";
  htmlText(out, periodText(report));
  if (report.notAnalysed) out += " · 분석 없는 KS 파일 " + number(report.notAnalysed);
  out += "</p>\n";
  for (const ReportTable& t : periodReportTables(report)) {
    out += "<h2>";
    htmlText(out, t.title);
    out += "</h2>\n";
    // An empty table is replaced by the word 없음 (none); the CSV prints its title and headings all
    // the same.
    if (t.rows.empty()) {
      out += "<p>없음</p>\n";
      continue;
    }
    out += "<table>\n<thead><tr>";
    for (const std::string& h : t.headings) {
      out += "<th>";
      htmlText(out, h);
      out += "</th>";
    }
    out += "</tr></thead>\n<tbody>\n";
    for (const auto& row : t.rows) {
      out += "<tr>";
      for (const std::string& cell : row) {
        out += "<td>";
        htmlText(out, cell);
        out += "</td>";
      }
      out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n";
  }
  out += "</body>\n</html>\n";
  return out;
}

void writePeriodReport(const std::filesystem::path& file, ReportFormat format, const PeriodReport& report) {
  // The whole text is built before the file is touched, so an exception on the way leaves an
  // earlier report as it was. A format other than Csv gives HTML.
  const std::string text = format == ReportFormat::Csv ? periodReportCsv(report) : periodReportHtml(report);
  replaceFile(file, {text});
}

}  // namespace vorn::analysis
