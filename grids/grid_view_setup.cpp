#include "grids/grid_view_setup.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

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
}

void autoSizeColumns(QTableView& view) {
  view.resizeColumnsToContents();
  const int columns = view.model() ? view.model()->columnCount() : 0;
  for (int c = 0; c < columns; ++c) view.setColumnWidth(c, view.columnWidth(c) + kAutoSizeExtra);
}

}  // namespace vorn::grids
