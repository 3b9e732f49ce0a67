#include "grids/csv_export.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QSaveFile>

#include "texts/user_texts.h"

namespace vorn::grids {

namespace {

int logical(const QHeaderView* header, int visual) { return header ? header->logicalIndex(visual) : visual; }

void appendCell(QByteArray& out, const QString& text) {
  if (text.isEmpty())
    out += "\"\"";
  else
    out += text.toUtf8();
}

}  // namespace

QByteArray csvBytes(const QAbstractItemModel& model, const QHeaderView* rows, const QHeaderView* columns) {
  const int rowCount = model.rowCount();
  const int columnCount = model.columnCount();
  QByteArray out("\xEF\xBB\xBF");
  for (int r = -1; r < rowCount; ++r) {
    const int row = r < 0 ? -1 : logical(rows, r);
    for (int c = 0; c < columnCount; ++c) {
      const int column = logical(columns, c);
      if (c > 0) out += ',';
      const QVariant v =
          row < 0 ? model.headerData(column, Qt::Horizontal) : model.data(model.index(row, column));
      appendCell(out, v.toString());
    }
    out += "\r\n";
  }
  return out;
}

bool writeCsvFile(const QString& fileName, const QByteArray& bytes, QString* error) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    if (error)
      *error = QString::fromStdString(
          texts::errorMessage(texts::kCannotSave, fileName.toStdString(), file.errorString().toStdString()));
    return false;
  }
  return true;
}

}  // namespace vorn::grids
