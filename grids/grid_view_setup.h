#pragma once
// The settings every inspection grid gets when the window is created:
// read-only, one cell selected at a time, rows movable by dragging (columns
// too where asked), a bold header row 22 pixels high, both scroll bars, and
// the active-cell look following the current cell.
#include <QString>

class QTableView;

namespace vorn::grids {

class GridModel;

struct GridOptions {
  QString objectName;
  bool columnMoving = false;
};

void applyGridSettings(QTableView& view, GridModel& model, const GridOptions& options);

// Widens every column to its widest text, header included, and then by 2 more pixels.
void autoSizeColumns(QTableView& view);

}  // namespace vorn::grids
