#include "grids/grid_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

namespace vorn::grids {

namespace {

QFont boldFont() {
  QFont f;
  f.setBold(true);
  return f;
}

// The active-cell colour: a light tint of the selection colour.
QBrush activeBrush() { return QBrush(QColor(0xC8, 0xDC, 0xF0)); }
QBrush fixedBrush() { return QGuiApplication::palette().brush(QPalette::Button); }

}  // namespace

GridModel::GridModel(std::span<const std::string_view> headers, bool fixedFirstColumn, QObject* parent)
    : QAbstractTableModel(parent), columns_(static_cast<int>(headers.size())), fixedFirstColumn_(fixedFirstColumn) {
  for (const auto h : headers) headers_ << QString::fromUtf8(h.data(), static_cast<qsizetype>(h.size()));
}

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  const bool active = orientation == Qt::Horizontal ? section == activeColumn_ : section == activeRow_;
  switch (role) {
    case Qt::DisplayRole:
      if (orientation == Qt::Horizontal && section >= 0 && section < headers_.size()) return headers_[section];
      return {};
    case Qt::FontRole:
      // Fixed cells are bold, and so is the active-cell font.
      return boldFont();
    case Qt::BackgroundRole:
      return active ? QVariant(activeBrush()) : QVariant();
    default:
      return {};
  }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;  // never editable
}

void GridModel::setActiveCell(int row, int column) {
  const int oldRow = activeRow_;
  const int oldColumn = activeColumn_;
  activeRow_ = row;
  activeColumn_ = column;
  auto touchColumn = [this](int c) {
    if (c >= 0 && c < columns_) emit headerDataChanged(Qt::Horizontal, c, c);
  };
  auto touchRow = [this](int r) {
    if (r >= 0 && r < rowCount()) {
      emit headerDataChanged(Qt::Vertical, r, r);
      if (fixedFirstColumn_) emit dataChanged(index(r, 0), index(r, 0), {Qt::BackgroundRole});
    }
  };
  if (oldColumn != column) {
    touchColumn(oldColumn);
    touchColumn(column);
  }
  if (oldRow != row) {
    touchRow(oldRow);
    touchRow(row);
  }
}

QVariant GridModel::fixedColumnRole(const QModelIndex& index, int role) const {
  if (!fixedFirstColumn_ || index.column() != 0) return {};
  if (role == Qt::FontRole) return boldFont();
  if (role == Qt::BackgroundRole) return index.row() == activeRow_ ? activeBrush() : fixedBrush();
  return {};
}

}  // namespace vorn::grids
