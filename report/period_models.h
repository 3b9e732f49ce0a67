#pragma once
// A table of the fleet's period report (analysis::ReportTable: the words of
// the CSV and HTML files) as a model for the period pages and the monthly
// PDF. Its cells are made into QStrings once, beside the window (a year of a
// large fleet gives tens of thousands of fault days); a column whose cells
// are all figures, durations or "-" sorts by value and is right-aligned.
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

#include "analysis/period_report_files.h"
#include "run/fleet_report.h"

namespace vorn::report {

struct PreparedTable {
  QString title;
  QStringList headings;
  std::vector<QStringList> rows;
  std::vector<bool> figures;  // per column: sorts by value
};

// Runs on any thread.
PreparedTable prepareTable(const analysis::ReportTable& table);
// A ranked driver's events of the month, trip by trip: time, vehicle, KS
// file, behaviour, duration, speeds and position.
PreparedTable rankedEventsTable(const RankedDriverEvents& driver);

class PeriodTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit PeriodTableModel(QObject* parent = nullptr);

  void setTable(PreparedTable table);
  const PreparedTable& table() const { return table_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  PreparedTable table_;
};

}  // namespace vorn::report
