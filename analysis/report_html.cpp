#include <algorithm>

#include "analysis/report_files.h"
#include "analysis/report_output.h"
#include "analysis/report_text.h"

namespace vorn::analysis {

namespace {


// A table written row by row: its head, each row, its end.
void tableStart(ReportOutput& out, const std::vector<std::string>& headings) {
  out += "<table>\n<thead><tr>";
  for (const std::string& h : headings) out += "<th>" + htmlEscaped(h) + "</th>";
  out += "</tr></thead>\n<tbody>\n";
}
void tableRow(ReportOutput& out, const std::vector<std::string>& row) {
  out += "<tr>";
  for (const std::string& cell : row) out += "<td>" + htmlEscaped(cell) + "</td>";
  out += "</tr>\n";
}
void tableEnd(ReportOutput& out) { out += "</tbody>\n</table>\n"; }

enum class Who { Batch, Vehicle, Driver };

// A row table with the columns that say something for its kind of row; the
// result folders in one column, so that the behaviours fit on a page.
void rowTable(ReportOutput& out, const std::vector<ReportRow>& rows, Who who, bool perDay) {
  std::vector<std::string> h;
  if (who == Who::Vehicle) h = {"차량번호", "차종"};
  if (who == Who::Driver) h = {"운전자 코드", "운전자"};
  if (perDay) h.emplace_back("날짜");
  for (const char* c : {"KS 파일", "운행 시간", "거리(km)", "최고 속도(km/h)", "평균 주행 속도(km/h)", "결과 폴더"})
    h.emplace_back(c);
  for (Behaviour b : kBehaviours) h.emplace_back(behaviourName(b));
  h.emplace_back("합계");
  h.emplace_back("100km당");
  tableStart(out, h);
  for (const ReportRow& r : rows) {
    std::vector<std::string> c;
    if (who == Who::Vehicle) c = {r.plate, r.vehicleClassName};
    if (who == Who::Driver) c = {r.driverCode, r.driverName};
    if (perDay) c.push_back(r.day ? dateText(*r.day) : "");
    for (std::string v : {std::to_string(r.trips), hoursMinutesSeconds(r.seconds), fixed(r.distanceKm, 1),
                          std::to_string(r.maxSpeed), fixed(r.meanMovingSpeed(), 1), foldersText(r)})
      c.push_back(std::move(v));
    for (Behaviour b : kBehaviours) c.push_back(std::to_string(r.counts[index(b)]));
    c.push_back(std::to_string(r.totalEvents()));
    c.push_back(rateText(r));
    tableRow(out, c);
  }
  tableEnd(out);
}

// Bars of the batch's count of each behaviour.
void behaviourChart(ReportOutput& out, const ReportRow& total) {
  const int width = 760, height = 240, left = 40, bottom = 40, top = 16;
  long long most = 1;
  for (long long n : total.counts) most = std::max(most, n);
  const double slot = static_cast<double>(width - left - 10) / kBehaviourCount;
  const double plot = height - bottom - top;
  out += "<svg class=\"chart\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
         "\" role=\"img\" aria-label=\"행동별 건수\">\n";
  out += "<line x1=\"" + std::to_string(left) + "\" y1=\"" + std::to_string(height - bottom) + "\" x2=\"" +
         std::to_string(width - 10) + "\" y2=\"" + std::to_string(height - bottom) + "\" class=\"axis\"/>\n";
  out += "<text x=\"" + std::to_string(left - 6) + "\" y=\"" + std::to_string(top + 4) +
         "\" class=\"tick\" text-anchor=\"end\">" + std::to_string(most) + "</text>\n";
  out += "<text x=\"" + std::to_string(left - 6) + "\" y=\"" + std::to_string(height - bottom) +
         "\" class=\"tick\" text-anchor=\"end\">0</text>\n";
  for (Behaviour b : kBehaviours) {
    const long long n = total.counts[index(b)];
    const double h = plot * static_cast<double>(n) / static_cast<double>(most);
    const double x = left + slot * static_cast<double>(index(b)) + slot * 0.15;
    const double y = height - bottom - h;
    out += "<rect x=\"" + fixed(x, 1) + "\" y=\"" + fixed(y, 1) + "\" width=\"" + fixed(slot * 0.7, 1) +
           "\" height=\"" + fixed(h, 1) + "\" class=\"bar\"><title>" + htmlEscaped(std::string(behaviourName(b))) + " " +
           std::to_string(n) + "</title></rect>\n";
    out += "<text x=\"" + fixed(x + slot * 0.35, 1) + "\" y=\"" + fixed(y - 4, 1) +
           "\" class=\"value\" text-anchor=\"middle\">" + std::to_string(n) + "</text>\n";
    out += "<text x=\"" + fixed(x + slot * 0.35, 1) + "\" y=\"" + std::to_string(height - bottom + 16) +
           "\" class=\"label\" text-anchor=\"middle\">" + htmlEscaped(std::string(behaviourName(b))) + "</text>\n";
  }
  out += "</svg>\n";
}

// Horizontal bars of each driver's events per 100 km, highest first.
void driverRateChart(ReportOutput& out, const std::vector<ReportRow>& drivers) {
  const int width = 760, rowHeight = 22, left = 230, right = 130, top = 8;
  const int height = top * 2 + rowHeight * static_cast<int>(std::max<std::size_t>(drivers.size(), 1));
  double most = 0;
  for (const ReportRow& r : drivers) most = std::max(most, r.per100km().value_or(0));
  if (most <= 0) most = 1;
  out += "<svg class=\"chart\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
         "\" role=\"img\" aria-label=\"운전자별 100km당 위험운전 행동\">\n";
  out += "<line x1=\"" + std::to_string(left) + "\" y1=\"" + std::to_string(top) + "\" x2=\"" + std::to_string(left) +
         "\" y2=\"" + std::to_string(height - top) + "\" class=\"axis\"/>\n";
  int y = top;
  for (const ReportRow& r : drivers) {
    const double rate = r.per100km().value_or(0);
    const double w = (width - left - right) * rate / most;
    const std::string who = r.driverName.empty() ? r.driverCode : r.driverName + " (" + r.driverCode + ")";
    out += "<text x=\"" + std::to_string(left - 6) + "\" y=\"" + std::to_string(y + 15) +
           "\" class=\"label\" text-anchor=\"end\">" + htmlEscaped(who) + "</text>\n";
    out += "<rect x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(y + 4) + "\" width=\"" + fixed(w, 1) +
           "\" height=\"" + std::to_string(rowHeight - 8) + "\" class=\"bar\"><title>" + htmlEscaped(who) + " " +
           rateText(r) + "</title></rect>\n";
    out += "<text x=\"" + fixed(left + w + 6, 1) + "\" y=\"" + std::to_string(y + 15) + "\" class=\"value\">" +
           htmlEscaped(rateWithDistanceText(r)) + "</text>\n";
    y += rowHeight;
  }
  out += "</svg>\n";
}

constexpr const char* kStyle = R"(body{font-family:"Noto Sans CJK KR","Malgun Gothic","Apple SD Gothic Neo",sans-serif;margin:24px;color:#222;font-size:13px}
h1{font-size:20px;margin:0 0 8px}h2{font-size:16px;margin:24px 0 8px;border-bottom:1px solid #999}
table{border-collapse:collapse;margin:4px 0 12px;font-size:11px}th,td{border:1px solid #bbb;padding:2px 3px;text-align:right;white-space:nowrap}
th{background:#eee;font-weight:600;white-space:normal;word-break:keep-all;vertical-align:bottom}td:first-child,th:first-child{text-align:left}
.wide{overflow-x:auto}.chart{width:100%;max-width:760px;height:auto;display:block}
.axis{stroke:#444;stroke-width:1}.bar{fill:#3b6ea8}.tick,.value,.label{font-size:11px;fill:#222}
.legend li{margin:2px 0}.summary{font-size:14px}.notice{font-weight:600;border:1px solid #b70;padding:4px 6px;background:#fff6e0}
@media print{body{margin:10mm;font-size:10px}.wide{overflow:visible}table{font-size:8px;page-break-inside:auto}
tr{page-break-inside:avoid}h2{page-break-after:avoid}section{page-break-inside:avoid}.bar{fill:#555}}
@page{size:A4 landscape;margin:10mm})";

}  // namespace

void writeHtml(ReportOutput& out, const DrivingReport& report) {
  const ReportRow total = report.total();
  out += "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n<title>운행 분석 보고서</title>\n<style>\n";
  out += kStyle;
  out += "\n</style>\n</head>\n<body>\n<h1>운행 분석 보고서</h1>\n";
  out += "<p class=\"notice\">" + htmlEscaped(assumedLimitNotice(report.options().thresholds)) + "</p>\n";
  out += "<p class=\"summary\">KS 파일 " + std::to_string(total.trips) + "개, 운행 시간 " +
         hoursMinutesSeconds(total.seconds) + ", 거리 " + fixed(total.distanceKm, 1) + " km, 위험운전 행동 " +
         std::to_string(total.totalEvents()) + "건, 100km당 " + rateText(total) + "건</p>\n";

  out += "<section>\n<h2>행동별 건수</h2>\n";
  behaviourChart(out, total);
  out += "</section>\n<section>\n<h2>운전자별 100km당 위험운전 행동 (" +
         fixed(report.options().rankingMinKm, 0) + " km 이상 운행한 운전자 순위)</h2>\n";
  const std::vector<ReportRow> ranked = report.highestRates(report.trips().size());
  if (!ranked.empty()) driverRateChart(out, ranked);
  const std::vector<ReportRow> unranked = report.unrankedDrivers();
  if (!unranked.empty()) {
    out += "<p>" + fixed(report.options().rankingMinKm, 0) + " km 미만 운행한 운전자 (순위 없음): ";
    for (const ReportRow& r : unranked) {
      if (&r != &unranked.front()) out += ", ";
      out += htmlEscaped((r.driverName.empty() ? r.driverCode : r.driverName + " (" + r.driverCode + ")") + " " +
                     rateWithDistanceText(r));
    }
    out += "</p>\n";
  }
  out += "</section>\n";

  const struct {
    const char* title;
    Grouping grouping;
    bool perDay;
  } sections[] = {{"운전자별", Grouping::Driver, false},
                  {"운전자·일자별", Grouping::Driver, true},
                  {"차량별", Grouping::Vehicle, false},
                  {"차량·일자별", Grouping::Vehicle, true}};
  out += "<h2>전체</h2>\n<div class=\"wide\">\n";
  rowTable(out, {total}, Who::Batch, false);
  out += "</div>\n";
  for (const auto& s : sections) {
    out += std::string("<h2>") + s.title + "</h2>\n<div class=\"wide\">\n";
    rowTable(out, report.rows(s.grouping, s.perDay), s.grouping == Grouping::Vehicle ? Who::Vehicle : Who::Driver,
             s.perDay);
    out += "</div>\n";
  }

  out += "<h2>KS 파일별</h2>\n<div class=\"wide\">\n";
  tableStart(out, {"KS 파일", "결과 폴더", "차량번호", "운전자 코드", "시작", "운행 시간", "거리(km)", "최고 속도(km/h)",
                   "행동", "100km당"});
  for (const TripAnalysis& t : report.trips()) {
    ReportRow r;
    r.add(t);
    tableRow(out, {t.ksFileName, t.resultFolder, t.plate, t.driverCode, dateTimeText(t.start),
                   hoursMinutesSeconds(t.seconds), fixed(t.distanceKm, 1), std::to_string(t.maxSpeed),
                   std::to_string(r.totalEvents()), rateText(r)});
  }
  tableEnd(out);
  out += "</div>\n<h2>행동 목록</h2>\n<div class=\"wide\">\n";
  tableStart(out, eventHeadings());
  for (const TripAnalysis& t : report.trips())
    for (const DrivingEvent& e : t.events) tableRow(out, eventCells(t, e));
  tableEnd(out);
  out += "</div>\n<h2>범례</h2>\n<ul class=\"legend\">\n";
  for (const std::string& line : legendLines(report.options().thresholds)) out += "<li>" + htmlEscaped(line) + "</li>\n";
  out += "</ul>\n</body>\n</html>\n";
}

std::string reportHtml(const DrivingReport& report) {
  std::string text;
  ReportOutput out(text);
  writeHtml(out, report);
  return text;
}

}  // namespace vorn::analysis
