#pragma once
// How many pages a PDF file has: its page objects ("/Type /Page", not
// "/Pages"); -1 for a file that cannot be read or is no PDF.
#include <QFile>
#include <QRegularExpression>
#include <QString>

namespace vorn {

inline int pdfPageCount(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray bytes = f.readAll();
  if (!bytes.startsWith("%PDF-")) return -1;
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
  return static_cast<int>(QString::fromLatin1(bytes).count(page));
}

}  // namespace vorn
