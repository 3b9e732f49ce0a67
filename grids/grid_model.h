#pragma once
// What the four inspection grids share: a fixed list of column headers shown
// in the view's header row, read-only cells that can be selected one at a
// time, and the active-cell look of the header sections (and of the fixed
// first column, where a grid has one) at the current cell.
#include <QAbstractTableModel>
#include <QStringList>

#include <span>
#include <string_view>

namespace vorn::grids {

class GridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  GridModel(std::span<const std::string_view> headers, bool fixedFirstColumn, QObject* parent = nullptr);

  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The cell whose header sections show the active-cell look; -1 for none.
  void setActiveCell(int row, int column);
  int activeRow() const { return activeRow_; }
  int activeColumn() const { return activeColumn_; }

  int fullColumnCount() const { return static_cast<int>(headers_.size()); }

 protected:
  // Call only between beginResetModel() and endResetModel().
  void setColumnCountForReset(int columns) { columns_ = columns; }
  // Font and background of a cell in the fixed first column, or nothing.
  QVariant fixedColumnRole(const QModelIndex& index, int role) const;
  // Forget the active cell (a reset invalidates it).
  void clearActiveCell() { activeRow_ = activeColumn_ = -1; }

 private:
  QStringList headers_;
  int columns_;
  bool fixedFirstColumn_;
  int activeRow_ = -1;
  int activeColumn_ = -1;
};

}  // namespace vorn::grids
