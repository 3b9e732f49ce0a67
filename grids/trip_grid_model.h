#pragma once
// The trip grid: one row per trip row written by the conversion. Holds the
// rows' texts and how to find each trip again, never the trip itself.
#include <vector>

#include "grids/grid_model.h"
#include "grids/trip_row.h"

namespace vorn::grids {

class TripGridModel : public GridModel {
  Q_OBJECT
 public:
  explicit TripGridModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Replaces all rows; with no rows the grid keeps only its "No" column.
  void setRows(std::vector<TripRow> rows);
  // Back to the header row alone, all three columns kept.
  void clear();

  const TripRow* rowAt(int row) const;
  const std::vector<TripRow>& rows() const { return rows_; }

 private:
  std::vector<TripRow> rows_;
};

}  // namespace vorn::grids
