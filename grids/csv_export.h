#pragma once
// A grid's cells as CSV: the header row first, then every row, each in the
// order the operator sees (rows or columns may have been dragged), cells
// separated by commas, every row ending in CR LF, UTF-8 with a byte-order
// mark. No cell holds a comma, quote or line break, so none is quoted; an
// empty cell is written as two double quotes.
#include <QByteArray>
#include <QString>

class QAbstractItemModel;
class QHeaderView;

namespace vorn::grids {

// `rows` and `columns` give the shown order; nullptr keeps the model's order.
QByteArray csvBytes(const QAbstractItemModel& model, const QHeaderView* rows = nullptr,
                    const QHeaderView* columns = nullptr);

// Writes the bytes to `fileName` (see csvFileName()), replacing any file of
// that name. On failure returns false and says why, in the error box's words.
bool writeCsvFile(const QString& fileName, const QByteArray& bytes, QString* error);

}  // namespace vorn::grids
