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

// Widens every column to its widest text, header included, and then by 2
// more pixels. A grid without rows has nothing to measure: its columns keep
// the widths they have.
void autoSizeColumns(QTableView& view);

// Fits every column to its header text, plus the same 2 pixels: the widths a
// grid starts with before it has rows.
void fitColumnsToHeaders(QTableView& view);

}  // namespace vorn::grids
