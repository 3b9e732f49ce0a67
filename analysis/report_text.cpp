#include "analysis/report_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace vorn::analysis {

std::string fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

std::string hoursMinutesSeconds(long long seconds) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return buf;
}

std::string dateText(DateTime t) {
  const CivilTime c = toCivil(t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year, c.month, c.day);
  return buf;
}

std::string dateTimeText(DateTime t) {
  const CivilTime c = toCivil(t);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
  return buf;
}

std::string rateText(const ReportRow& row) {
  const auto rate = row.per100km();
  return rate ? fixed(*rate, 1) : "-";
}

std::string rowKind(Grouping grouping, bool perDay) {
  if (grouping == Grouping::Vehicle) return perDay ? "차량·일자" : "차량";
  return perDay ? "운전자·일자" : "운전자";
}

std::vector<std::string> rowHeadings() {
  std::vector<std::string> h = {"구분",          "차량번호",       "차종",          "운전자 코드",
                                "운전자",        "날짜",           "KS 파일",       "운행 시간",
                                "거리(km)",      "최고 속도(km/h)", "평균 주행 속도(km/h)"};
  for (const FolderColumn& f : folderColumns()) h.push_back(f.folder);
  for (Behaviour b : kBehaviours) h.emplace_back(behaviourName(b));
  h.emplace_back("합계");
  h.emplace_back("100km당");
  return h;
}

std::vector<std::string> rowCells(const std::string& kind, const ReportRow& row) {
  std::vector<std::string> c = {kind,
                                row.plate,
                                row.vehicleClassName,
                                row.driverCode,
                                row.driverName,
                                row.day ? dateText(*row.day) : "",
                                std::to_string(row.trips),
                                hoursMinutesSeconds(row.seconds),
                                fixed(row.distanceKm, 1),
                                std::to_string(row.maxSpeed),
                                fixed(row.meanMovingSpeed(), 1)};
  for (const FolderColumn& f : folderColumns()) {
    const auto it = row.ksFilesPerFolder.find(f.folder);
    c.push_back(std::to_string(it == row.ksFilesPerFolder.end() ? 0 : it->second));
  }
  for (Behaviour b : kBehaviours) c.push_back(std::to_string(row.counts[index(b)]));
  c.push_back(std::to_string(row.totalEvents()));
  c.push_back(rateText(row));
  return c;
}

// "정상 9, 이상_10분미만 2": the result folders that hold KS files of the row.
std::string foldersText(const ReportRow& row) {
  std::string text;
  for (const FolderColumn& f : folderColumns()) {
    const auto it = row.ksFilesPerFolder.find(f.folder);
    if (it == row.ksFilesPerFolder.end()) continue;
    const auto slash = f.folder.rfind('\\');
    if (!text.empty()) text += ", ";
    text += (slash == std::string::npos ? f.folder : f.folder.substr(slash + 1)) + " " + std::to_string(it->second);
  }
  return text;
}

std::vector<std::string> eventHeadings() {
  return {"KS 파일",         "결과 폴더",        "차량번호",   "운전자 코드", "행동", "시작", "끝", "지속(초)",
          "이전 속도(km/h)", "이후 속도(km/h)", "방향 변화(°)", "위도",        "경도", "제동"};
}

std::vector<std::string> eventCells(const TripAnalysis& trip, const DrivingEvent& e) {
  return {trip.ksFileName,
          trip.resultFolder,
          trip.plate,
          trip.driverCode,
          std::string(behaviourName(e.behaviour)),
          dateTimeText(e.start),
          dateTimeText(e.end),
          std::to_string(e.durationSeconds),
          std::to_string(e.speedBefore),
          std::to_string(e.speedAfter),
          fixed(e.headingChange, 0),
          fixed(degrees(e.latitude), 6),
          fixed(degrees(e.longitude), 6),
          e.braked ? "예" : ""};
}

namespace {

// "화물 5, 버스 6, 택시·기타 8": one figure of each class's table.
std::string perClass(const ThresholdTable& t, double Thresholds::*field) {
  std::string s;
  for (VehicleClass c : kVehicleClasses) {
    if (!s.empty()) s += ", ";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", t[c].*field);
    s += std::string(vehicleClassName(c)) + " " + buf;
  }
  return s;
}

}  // namespace

std::string assumedLimitNotice(const ThresholdTable& t) {
  return "과속·장기과속은 도로의 제한속도가 아니라 차종마다 가정한 제한속도로 셉니다: " +
         perClass(t, &Thresholds::speedLimit) + " km/h.";
}

std::string rateWithDistanceText(const ReportRow& row) {
  return rateText(row) + " (" + fixed(row.distanceKm, 1) + " km)";
}

std::vector<std::string> legendLines(const ThresholdTable& t) {
  using T = Thresholds;
  std::vector<std::string> l;
  l.push_back("과속: 제한속도보다 " + perClass(t, &T::speedingMargin) +
              " km/h 넘게 빠른 주행. 운행기록에는 도로의 제한속도가 없으므로 차종마다 하나의 제한속도를 가정합니다: " +
              perClass(t, &T::speedLimit) + " km/h (설정 파일로 바꿀 수 있습니다).");
  l.push_back("장기과속: 과속이 " + perClass(t, &T::longSpeedingSeconds) + "초 이상 이어진 경우 (그 과속도 함께 셉니다).");
  l.push_back("급가속: " + perClass(t, &T::accelerationMinSpeed) + " km/h 이상에서 1초에 (시작 속도가 " +
              perClass(t, &T::accelerationLowUpTo) + " km/h 이하일 때) " + perClass(t, &T::accelerationStepLow) +
              ", (" + perClass(t, &T::accelerationMidUpTo) + " km/h 이하일 때) " + perClass(t, &T::accelerationStepMid) +
              ", (그보다 빠를 때) " + perClass(t, &T::accelerationStepHigh) + " km/h 이상 가속.");
  l.push_back("급출발: " + perClass(t, &T::startMaxSpeed) + " km/h 이하에서 1초에 " + perClass(t, &T::startStep) +
              " km/h 이상 가속.");
  l.push_back("급감속: 1초에 (시작 속도가 " + perClass(t, &T::decelerationLowUpTo) + " km/h 이하일 때) " +
              perClass(t, &T::decelerationStepLow) + ", (" + perClass(t, &T::decelerationMidUpTo) + " km/h 이하일 때) " +
              perClass(t, &T::decelerationStepMid) + ", (그보다 빠를 때) " + perClass(t, &T::decelerationStepHigh) +
              " km/h 이상 감속하여 " + perClass(t, &T::decelerationMinEndSpeed) + " km/h 이상.");
  l.push_back("급정지: 1초에 " + perClass(t, &T::stopStep) + " km/h 이상 감속하여 " +
              perClass(t, &T::stopMaxEndSpeed) + " km/h 이하.");
  l.push_back("급진로변경: " + perClass(t, &T::laneChangeMinSpeed) + " km/h 이상에서 진행 방향이 1초에 " +
              perClass(t, &T::laneChangeRate) + "° 이상 한쪽으로 바뀌고 2초 이상 유지, " +
              perClass(t, &T::laneChangeSeconds) + "초 동안의 방향 변화 합이 ±" +
              perClass(t, &T::laneChangeReturnAngle) + "° 이내, 속도 변화는 초당 ±" +
              perClass(t, &T::laneChangeSteadySpeed) + " km/h 이내.");
  l.push_back("급앞지르기: 급진로변경과 같은 방향 변화 중 1초에 " + perClass(t, &T::overtakingStep) + " km/h 이상 가속.");
  l.push_back("급좌회전 / 급우회전: " + perClass(t, &T::turnMinSpeed) + " km/h 이상에서 " +
              perClass(t, &T::turnSeconds) + "초 안에 왼쪽 / 오른쪽으로 " + perClass(t, &T::turnMinAngle) + "° ~ " +
              perClass(t, &T::turnMaxAngle) + "° 회전.");
  l.push_back("급U턴: " + perClass(t, &T::uTurnMinSpeed) + " km/h 이상에서 " + perClass(t, &T::uTurnSeconds) +
              "초 안에 " + perClass(t, &T::uTurnMinAngle) + "° ~ " + perClass(t, &T::uTurnMaxAngle) + "° 회전.");
  l.push_back("100km당: 11개 행동의 합계 × 100 ÷ 거리(km). 거리와 운행 시간은 KS 파일에 기록된 초(초마다 속도 ÷ 3600 km)로 "
              "셉니다. 평균 주행 속도는 속도가 0보다 큰 초의 평균입니다.");
  std::string folders = "결과 폴더: ";
  for (const FolderColumn& f : folderColumns()) {
    if (&f != &folderColumns().front()) folders += "; ";
    folders += f.folder + (f.reason.empty() ? " (이상 없음)" : " (" + f.reason + ")");
  }
  l.push_back(folders + ".");
  return l;
}

// Whether a spreadsheet would take the text for a formula: it starts with
// =, +, -, @, a tab or a carriage return. Numbers ("-60") are numbers, and a
// lone "-" (no rate without distance) is no formula.
namespace {

bool readAsFormula(const std::string& s) {
  if (s.empty() || std::string_view("=+-@\t\r").find(s.front()) == std::string_view::npos || s == "-") return false;
  double number = 0;
  const auto [end, ec] = std::from_chars(s.data() + (s.front() == '+' ? 1 : 0), s.data() + s.size(), number);
  return ec != std::errc() || end != s.data() + s.size();
}

}  // namespace

// A field quoted when it holds a separator, a quote or a line break; a text
// a spreadsheet would run as a formula gets a leading apostrophe, which
// makes it shown as the text it is.
std::string csvField(std::string s) {
  if (readAsFormula(s)) s.insert(0, 1, '\'');
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

namespace {

// A code of digits as a spreadsheet keeps it: a formula that gives the text,
// so that an 18-digit driver code keeps every digit (as a number it would be
// rounded to 15, 9.95E+17 on screen) and a leading zero stays. Only digits
// go inside the formula, so nothing of the file can make it do more.
std::string csvCodeField(const std::string& s) {
  const bool digits = !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  return digits ? "=\"" + s + "\"" : csvField(s);
}

}  // namespace

std::string csvLine(const std::vector<std::string>& cells, const std::vector<bool>& codeColumns) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i) line += ',';
    line += i < codeColumns.size() && codeColumns[i] ? csvCodeField(cells[i]) : csvField(cells[i]);
  }
  return line + "\r\n";
}

std::vector<bool> codeColumns(const std::vector<std::string>& headings) {
  std::vector<bool> codes;
  for (const std::string& h : headings) codes.push_back(h.ends_with("코드"));
  return codes;
}


std::string htmlEscaped(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace vorn::analysis
