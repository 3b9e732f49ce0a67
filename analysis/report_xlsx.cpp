// The driving report as an Excel workbook (libxlsxwriter): typed cells,
// so that a clerk can sort and filter it. Texts stay texts (an 18-digit
// driver code would lose digits as a number, and a text is never read as a
// formula), counts and figures are numbers, times are the spreadsheet's
// dates and durations.
#include <xlsxwriter.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "analysis/report_files.h"
#include "analysis/report_text.h"
#include "base/error.h"
#include "base/replace_file.h"
#include "base/temp_file.h"
#include "base/utf8_path.h"

namespace vorn::analysis {

namespace {

enum class Column { Text, Number, Date, DateTime, Duration };

struct Formats {
  lxw_format* heading;
  lxw_format* date;
  lxw_format* dateTime;
  lxw_format* duration;
};

// One sheet being written: a heading row, frozen and filtered, then rows of
// cells typed by their column.
class Sheet {
 public:
  Sheet(lxw_workbook* book, const char* name, const std::vector<std::string>& headings, std::vector<Column> types,
        const Formats& formats);
  void row(const std::vector<std::string>& cells);
  void finish();

 private:
  lxw_worksheet* sheet_;
  std::vector<Column> types_;
  const Formats& formats_;
  lxw_row_t next_ = 1;
};

std::optional<double> numberIn(const std::string& s) {
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// "2015-08-12" or "2015-08-12 07:42:49" as the spreadsheet's date.
std::optional<lxw_datetime> dateTimeIn(const std::string& s) {
  lxw_datetime d{};
  int hour = 0, minute = 0, second = 0;
  const int n = std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d", &d.year, &d.month, &d.day, &hour, &minute, &second);
  if (n != 3 && n != 6) return std::nullopt;
  d.hour = hour;
  d.min = minute;
  d.sec = second;
  return d;
}

// "1:02:03" as a fraction of a day.
std::optional<double> durationIn(const std::string& s) {
  long long h = 0;
  int m = 0, sec = 0;
  if (std::sscanf(s.c_str(), "%lld:%d:%d", &h, &m, &sec) != 3) return std::nullopt;
  return (h * 3600.0 + m * 60 + sec) / 86400.0;
}

Sheet::Sheet(lxw_workbook* book, const char* name, const std::vector<std::string>& headings,
             std::vector<Column> types, const Formats& formats)
    : sheet_(workbook_add_worksheet(book, name)), types_(std::move(types)), formats_(formats) {
  for (std::size_t c = 0; c < headings.size(); ++c) {
    worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(c), headings[c].c_str(), formats_.heading);
    const Column t = c < types_.size() ? types_[c] : Column::Text;
    const double width = t == Column::DateTime ? 19 : t == Column::Text ? 16 : 11;
    worksheet_set_column(sheet_, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr);
  }
  worksheet_set_row(sheet_, 0, 30, formats_.heading);
  worksheet_freeze_panes(sheet_, 1, 0);
  types_.resize(headings.size(), Column::Text);
}

void Sheet::row(const std::vector<std::string>& cells) {
  for (std::size_t c = 0; c < cells.size() && c < types_.size(); ++c) {
    const std::string& s = cells[c];
    const auto col = static_cast<lxw_col_t>(c);
    if (s.empty()) continue;
    switch (types_[c]) {
      case Column::Number:
        if (const auto v = numberIn(s)) {
          worksheet_write_number(sheet_, next_, col, *v, nullptr);
          continue;
        }
        break;  // "-": no rate without distance, left as the text it is
      case Column::Date:
      case Column::DateTime:
        if (auto d = dateTimeIn(s)) {
          worksheet_write_datetime(sheet_, next_, col, &*d,
                                   types_[c] == Column::Date ? formats_.date : formats_.dateTime);
          continue;
        }
        break;
      case Column::Duration:
        if (const auto v = durationIn(s)) {
          worksheet_write_number(sheet_, next_, col, *v, formats_.duration);
          continue;
        }
        break;
      case Column::Text: break;
    }
    worksheet_write_string(sheet_, next_, col, s.c_str(), nullptr);
  }
  ++next_;
}

void Sheet::finish() {
  if (!types_.empty())
    worksheet_autofilter(sheet_, 0, 0, next_ > 1 ? next_ - 1 : 1, static_cast<lxw_col_t>(types_.size() - 1));
}

void summarySheet(lxw_workbook* book, const DrivingReport& report, const Formats& f) {
  std::vector<Column> types = {Column::Text, Column::Text, Column::Text, Column::Text, Column::Text, Column::Date,
                               Column::Number, Column::Duration};
  types.resize(rowHeadings().size(), Column::Number);
  Sheet s(book, "요약", rowHeadings(), types, f);
  s.row(rowCells("전체", report.total()));
  for (Grouping g : {Grouping::Vehicle, Grouping::Driver})
    for (bool perDay : {false, true})
      for (const ReportRow& row : report.rows(g, perDay)) s.row(rowCells(rowKind(g, perDay), row));
  s.finish();
}

void ksFileSheet(lxw_workbook* book, const DrivingReport& report, const Formats& f) {
  Sheet s(book, "KS 파일",
          {"KS 파일", "결과 폴더", "차량번호", "운전자 코드", "운전자", "시작", "끝", "운행 시간", "거리(km)",
           "최고 속도(km/h)", "평균 주행 속도(km/h)", "행동(건)", "100km당(건)"},
          {Column::Text, Column::Text, Column::Text, Column::Text, Column::Text, Column::DateTime, Column::DateTime,
           Column::Duration, Column::Number, Column::Number, Column::Number, Column::Number, Column::Number},
          f);
  for (const TripAnalysis& t : report.trips()) {
    ReportRow r;
    r.add(t);
    s.row({t.ksFileName, t.resultFolder, t.plate, t.driverCode, t.driverName, dateTimeText(t.start),
           dateTimeText(t.end), hoursMinutesSeconds(t.seconds), fixed(t.distanceKm, 3), std::to_string(t.maxSpeed),
           fixed(t.meanMovingSpeed(), 1), std::to_string(r.totalEvents()), rateText(r)});
  }
  s.finish();
}

void eventSheet(lxw_workbook* book, const DrivingReport& report, const Formats& f) {
  std::vector<Column> types = {Column::Text,     Column::Text,   Column::Text,   Column::Text,
                               Column::Text,     Column::DateTime, Column::DateTime, Column::Number,
                               Column::Number,   Column::Number, Column::Number, Column::Number,
                               Column::Number,   Column::Text};
  Sheet s(book, "행동 목록", eventHeadings(), types, f);
  for (const TripAnalysis& t : report.trips())
    for (const DrivingEvent& e : t.events) s.row(eventCells(t, e));
  s.finish();
}

void legendSheet(lxw_workbook* book, const DrivingReport& report, const Formats& f) {
  lxw_worksheet* sheet = workbook_add_worksheet(book, "범례");
  worksheet_set_column(sheet, 0, 0, 30, nullptr);
  worksheet_set_column(sheet, 1, 1, 70, nullptr);
  worksheet_set_column(sheet, 2, 4, 11, nullptr);
  lxw_row_t row = 0;
  worksheet_write_string(sheet, row++, 0, assumedLimitNotice(report.options().thresholds).c_str(), f.heading);
  ++row;
  for (const std::string& line : legendLines(report.options().thresholds))
    worksheet_write_string(sheet, row++, 0, line.c_str(), nullptr);
  ++row;
  // The thresholds in force, one key a row, a column per class.
  const lxw_row_t tableTop = row;
  const char* headings[] = {"설정 키", "뜻"};
  for (lxw_col_t c = 0; c < 2; ++c) worksheet_write_string(sheet, row, c, headings[c], f.heading);
  lxw_col_t c = 2;
  for (VehicleClass vc : kVehicleClasses) {
    const std::string name = std::string(vehicleClassName(vc)) + " (" + std::string(vehicleClassKey(vc)) + ")";
    worksheet_write_string(sheet, row, c++, name.c_str(), f.heading);
  }
  ++row;
  for (const ThresholdKey& key : thresholdKeys()) {
    worksheet_write_string(sheet, row, 0, std::string(key.name).c_str(), nullptr);
    worksheet_write_string(sheet, row, 1, std::string(key.meaning).c_str(), nullptr);
    c = 2;
    for (VehicleClass vc : kVehicleClasses)
      worksheet_write_number(sheet, row, c++, report.options().thresholds[vc].*(key.field), nullptr);
    ++row;
  }
  worksheet_autofilter(sheet, tableTop, 0, row - 1, 4);
}

// Writes the workbook into `file`, a path of this program's own folder.
void writeWorkbook(const std::filesystem::path& file, const DrivingReport& report) {
  const std::string name = pathUtf8(file);
  lxw_workbook* book = workbook_new(name.c_str());
  if (!book) throw IoError(IoError::Kind::WriteOutput, file, "cannot create the workbook", std::error_code());
  Formats f{};
  f.heading = workbook_add_format(book);
  format_set_bold(f.heading);
  format_set_text_wrap(f.heading);
  format_set_align(f.heading, LXW_ALIGN_VERTICAL_TOP);
  format_set_bg_color(f.heading, 0xEEEEEE);
  f.date = workbook_add_format(book);
  format_set_num_format(f.date, "yyyy-mm-dd");
  f.dateTime = workbook_add_format(book);
  format_set_num_format(f.dateTime, "yyyy-mm-dd hh:mm:ss");
  f.duration = workbook_add_format(book);
  format_set_num_format(f.duration, "[h]:mm:ss");

  summarySheet(book, report, f);
  ksFileSheet(book, report, f);
  eventSheet(book, report, f);
  legendSheet(book, report, f);
  const lxw_error closed = workbook_close(book);
  if (closed != LXW_NO_ERROR)
    throw IoError(IoError::Kind::WriteOutput, file, std::string("cannot write the workbook: ") + lxw_strerror(closed),
                  std::error_code());
}

// A folder of this program's own in the system's temporary folder, removed
// again when done.
class PrivateFolder {
 public:
  PrivateFolder() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 8 && path_.empty(); ++attempt) {
      const std::filesystem::path p = base / ("vorn-report-" + randomTempLetters());
      std::error_code ec;
      if (std::filesystem::create_directory(p, ec)) path_ = p;  // false: it was there already
    }
    if (path_.empty())
      throw IoError(IoError::Kind::CreateOutput, base, "cannot create a folder for the workbook", std::error_code());
  }
  ~PrivateFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

std::string reportXlsx(const DrivingReport& report) {
  // libxlsxwriter writes files only: the workbook is made in a folder of
  // our own and read back, so that the report itself is written as every
  // output is (replaceFile: complete or not at all).
  PrivateFolder folder;
  const std::filesystem::path file = folder.path() / "report.xlsx";
  writeWorkbook(file, report);
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  if (!in || in.bad() || bytes.str().empty())
    throw IoError(IoError::Kind::WriteOutput, file, "cannot read the workbook back", std::error_code());
  return bytes.str();
}

}  // namespace vorn::analysis
