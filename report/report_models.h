#pragma once
// The report's tables as models: the batch, each vehicle and each driver
// over the whole batch, and one row per analysed KS file. Texts are those of the CSV and
// HTML reports (analysis/report_text.h); Qt::UserRole gives the value a
// column sorts by (numbers as numbers, durations in seconds).
#include <map>
#include <memory>
#include <string>
#include <deque>
#include <vector>

#include <QAbstractTableModel>

#include "analysis/driving_report.h"

namespace vorn::report {

inline constexpr int kSortRole = Qt::UserRole;

// Rows of the report (analysis::ReportRow) over the whole batch: the
// columns that say something about that kind of row.
class ReportRowModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum class Kind { Total, Vehicles, Drivers };
  explicit ReportRowModel(Kind kind, QObject* parent = nullptr);

  // `ranks`: driver code -> place in the ranking (DrivingReport::driverRanks),
  // for the drivers' table's "순위"; a driver without one is not ranked.
  void setRows(std::vector<analysis::ReportRow> rows, const std::map<std::string, int>& ranks = {});
  const analysis::ReportRow& row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
  // Of the drivers' table: the column of the driver code, and of the rank.
  static constexpr int kDriverCodeColumn = 0;
  static constexpr int kRankColumn = 2;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<std::size_t> columns_;  // indices into analysis::rowHeadings()
  std::vector<analysis::ReportRow> rows_;
  std::vector<int> ranks_;  // per row; 0: not ranked
  std::vector<std::vector<QString>> cells_;  // made once per row: a few hundred drivers at most
};

class TripListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { Start, Plate, DriverCode, DriverName, Duration, Distance, MaxSpeed, Events, ResultFolder, KsFile,
                ColumnCount };

  explicit TripListModel(QObject* parent = nullptr);

  // The trips stay owned by the caller, which keeps them until the next call.
  void setTrips(const std::deque<analysis::TripAnalysis>* trips);
  const analysis::TripAnalysis& trip(int index) const { return trips_->at(static_cast<std::size_t>(index)); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  const std::deque<analysis::TripAnalysis>* trips_ = nullptr;
};

}  // namespace vorn::report
