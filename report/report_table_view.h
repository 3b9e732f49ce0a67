#pragma once
// The look and behaviour the report's tables share: read-only, whole rows
// selected one at a time, alternating rows, no row numbers, rows as high
// as their text, sorted by a click on a heading.
#include <QString>

class QAbstractItemModel;
class QLabel;
class QTableView;
class QWidget;

namespace vorn::report {

// With `keepModelOrder`, the rows stay in the model's order (a report's
// own: month and rank, vehicle and day) until the operator clicks a heading.
QTableView* makeReportTable(QAbstractItemModel* model, const char* objectName, QWidget* parent,
                            bool keepModelOrder = false);

// A caption above a table, in bold.
QLabel* boldCaption(const QString& text, QWidget* parent);

}  // namespace vorn::report
