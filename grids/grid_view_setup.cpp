#include "grids/grid_view_setup.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>
#include <memory>
#include <vector>

#include "grids/grid_model.h"

namespace vorn::grids {

namespace {
constexpr int kHeaderRowHeight = 22;
constexpr int kAutoSizeExtra = 2;
}  // namespace

void applyGridSettings(QTableView& view, GridModel& model, const GridOptions& options) {
  view.setObjectName(options.objectName);
  view.setModel(&model);
  view.setEditTriggers(QAbstractItemView::NoEditTriggers);
  view.setSelectionMode(QAbstractItemView::SingleSelection);
  view.setSelectionBehavior(QAbstractItemView::SelectItems);
  view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view.setShowGrid(true);
  view.setWordWrap(false);
  view.setCornerButtonEnabled(false);

  QHeaderView* columns = view.horizontalHeader();
  columns->setFixedHeight(kHeaderRowHeight);
  columns->setSectionsMovable(options.columnMoving);
  columns->setSectionResizeMode(QHeaderView::Interactive);
  columns->setHighlightSections(true);

  QHeaderView* rows = view.verticalHeader();
  rows->setSectionsMovable(true);  // rows can be dragged to another place
  rows->setSectionResizeMode(QHeaderView::Interactive);
  rows->setDefaultSectionSize(view.fontMetrics().height() + 6);
  rows->setHighlightSections(true);

  // The header sections of the current cell take the active-cell look.
  auto follow = [&view, &model] {
    const QModelIndex current = view.currentIndex();
    model.setActiveCell(current.isValid() ? current.row() : -1, current.isValid() ? current.column() : -1);
  };
  QObject::connect(view.selectionModel(), &QItemSelectionModel::currentChanged, &view, follow);
  QObject::connect(&model, &QAbstractItemModel::modelReset, &view, follow);

  // A reset that drops columns (a trip without samples leaves the sample
  // grid its "No" column alone) removes their header sections; columns that
  // come back would start at the default width. They get the width they had.
  auto widths = std::make_shared<std::vector<int>>(static_cast<std::size_t>(model.fullColumnCount()), 0);
  QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, &view, [&view, widths] {
    const int shown = std::min(view.horizontalHeader()->count(), static_cast<int>(widths->size()));
    for (int c = 0; c < shown; ++c) (*widths)[static_cast<std::size_t>(c)] = view.columnWidth(c);
  });
  QObject::connect(&model, &QAbstractItemModel::modelReset, &view, [&view, widths] {
    const int shown = std::min(view.horizontalHeader()->count(), static_cast<int>(widths->size()));
    for (int c = 0; c < shown; ++c)
      if (const int w = (*widths)[static_cast<std::size_t>(c)]; w > 0 && view.columnWidth(c) != w) view.setColumnWidth(c, w);
  });
}

void autoSizeColumns(QTableView& view) {
  if (!view.model() || view.model()->rowCount() == 0) return;
  fitColumnsToHeaders(view);
}

void fitColumnsToHeaders(QTableView& view) {
  view.resizeColumnsToContents();
  const int columns = view.model() ? view.model()->columnCount() : 0;
  for (int c = 0; c < columns; ++c) view.setColumnWidth(c, view.columnWidth(c) + kAutoSizeExtra);
}

}  // namespace vorn::grids
