/*
 * Serves trip rows to a view from a vector that is replaced or emptied as a whole, within a model
 * reset. Cell reads go through the bounds check in rowAt(), so an index outside the rows yields an
 * empty value.
 */
#include "grids/trip_grid_model.h"

#include "grids/cell_text.h"

namespace vorn::grids {

TripGridModel::TripGridModel(QObject* parent) : GridModel(kTripGridHeaders, true, parent) {}

int TripGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant TripGridModel::data(const QModelIndex& index, int role) const {
  const TripRow* row = index.isValid() ? rowAt(index.row()) : nullptr;
  if (!row) return {};
  if (role != Qt::DisplayRole) return fixedColumnRole(index, role);
  switch (index.column()) {
    case tripcol::No: return QString::number(row->number);
    case tripcol::Start: return row->startText;
    case tripcol::End: return row->endText;
    default: return {};
  }
}

void TripGridModel::setRows(std::vector<TripRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  // Set before endResetModel(), so that views reading the model again find the new rows and column
  // count together.
  setColumnCountForReset(rows_.empty() ? 1 : tripcol::Count);
  clearActiveCell();
  endResetModel();
}

void TripGridModel::clear() {
  beginResetModel();
  rows_.clear();
  setColumnCountForReset(tripcol::Count);
  clearActiveCell();
  endResetModel();
}

// The pointer holds only until the next setRows() or clear().
const TripRow* TripGridModel::rowAt(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
  return &rows_[static_cast<std::size_t>(row)];
}

}  // namespace vorn::grids
