/*
 * Turns the report's tables of plain strings into Qt tables that sort by value where they can.
 * prepareTable converts the cells and decides for each column whether it holds figures;
 * PeriodTableModel then serves the result to views and to the PDF. The figures flag carries that
 * decision to both alignment and sorting, and valueOf is the one parser behind the flag and the
 * sort value.
 */
#include "report/period_models.h"

#include <limits>
#include <optional>

#include "analysis/report_text.h"
#include "analysis/trip_series.h"
#include "report/report_models.h"
#include "report/ui_text.h"
#include "texts/report_texts.h"

namespace vorn::report {

namespace {

// A figure ("12", "-3.5"), a duration ("1:02:03") as seconds, or "-" (none)
// as the lowest value; nothing for any other text.
std::optional<double> valueOf(const QString& cell) {
  // Negative infinity puts "-" below every real figure when sorting.
  if (cell == QLatin1String("-")) return -std::numeric_limits<double>::infinity();
  bool ok = false;
  const double number = cell.toDouble(&ok);
  if (ok) return number;
  const QStringList parts = cell.split(QLatin1Char(':'));
  if (parts.size() != 3) return std::nullopt;
  double seconds = 0;
  for (const QString& part : parts) {
    const int n = part.toInt(&ok);
    if (!ok) return std::nullopt;
    // Each part shifts the sum so far by 60: "1:02:03" goes 1, 62, 3723.
    seconds = seconds * 60 + n;
  }
  return seconds;
}

}  // namespace

PreparedTable prepareTable(const analysis::ReportTable& table) {
  PreparedTable out;
  out.title = QString::fromStdString(table.title);
  for (const std::string& h : table.headings) out.headings << QString::fromStdString(h);
  // Each column starts as figures when there are rows, and as text when there are none.
  out.figures.assign(table.headings.size(), !table.rows.empty());
  out.rows.reserve(table.rows.size());
  for (const auto& row : table.rows) {
    QStringList cells;
    cells.reserve(static_cast<qsizetype>(row.size()));
    for (std::size_t c = 0; c < row.size(); ++c) {
      cells << QString::fromStdString(row[c]);
      // One cell without a value turns the column to text for good, and its later cells are no
      // longer parsed. The first test covers a row with more cells than there are headings.
      if (c < out.figures.size() && out.figures[c] && !valueOf(cells.back())) out.figures[c] = false;
    }
    out.rows.push_back(std::move(cells));
  }
  return out;
}

// Goes through a ReportTable so that prepareTable decides the figure columns here too. The title
// stays empty, as the callers write their own heading. A position is shown as "-" when either
// coordinate is 0.
PreparedTable rankedEventsTable(const RankedDriverEvents& driver) {
  using namespace texts::report;
  analysis::ReportTable table{"", {kTime, kPlate, kKsFile, kBehaviour, kDurationSeconds, kSpeedKmh, kPosition, kBrake}, {}};
  for (const TripEvents& trip : driver.trips)
    for (const analysis::DrivingEvent& e : trip.events)
      table.rows.push_back(
          {analysis::dateTimeText(e.start), trip.plate, trip.ksFileName, std::string(analysis::behaviourName(e.behaviour)),
           std::to_string(e.durationSeconds), std::to_string(e.speedBefore) + " → " + std::to_string(e.speedAfter),
           e.latitude == 0 || e.longitude == 0
               ? "-"
               : analysis::fixed(analysis::degrees(e.latitude), 6) + ", " + analysis::fixed(analysis::degrees(e.longitude), 6),
           e.braked ? kYes : ""});
  return prepareTable(table);
}

PeriodTableModel::PeriodTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void PeriodTableModel::setTable(PreparedTable table) {
  // The reset makes attached views and proxies drop their old indexes before the rows change under
  // them.
  beginResetModel();
  table_ = std::move(table);
  endResetModel();
}

int PeriodTableModel::rowCount(const QModelIndex& parent) const {
  // A table has no rows below a cell, so a valid parent gets 0.
  return parent.isValid() ? 0 : static_cast<int>(table_.rows.size());
}

int PeriodTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(table_.headings.size());
}

QVariant PeriodTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const QStringList& row = table_.rows[static_cast<std::size_t>(index.row())];
  // value() gives an empty string where a row is shorter than the headings.
  const QString cell = row.value(index.column());
  const bool figure = table_.figures[static_cast<std::size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole: return cell;
    case Qt::TextAlignmentRole:
      // Passed as an int, which is how pdf::table reads it back.
      return int((figure ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case kSortRole:
      // The flag stands only where the cells prepareTable read in this column had a value, so the
      // optional is taken without a test. Returning a double makes 9 sort before 10, which text
      // would not.
      if (figure) return *valueOf(cell);
      return cell;
    default: return {};
  }
}

QVariant PeriodTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  return table_.headings.value(section);
}

}  // namespace vorn::report
