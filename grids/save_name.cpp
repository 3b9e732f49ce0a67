/*
 * Appends the extension only where the chosen name lacks it: for a CSV export "a.CSV" stays as it
 * is, while "a.txt" becomes "a.txt.csv".
 */
#include "grids/save_name.h"

namespace vorn::grids {

namespace {

QString withExtension(const QString& chosenName, const QString& extension) {
  if (chosenName.endsWith(extension, Qt::CaseInsensitive)) return chosenName;
  return chosenName + extension;
}

}  // namespace

QString csvFileName(const QString& chosenName) { return withExtension(chosenName, QStringLiteral(".csv")); }

QString logFileName(const QString& chosenName) { return withExtension(chosenName, QStringLiteral(".txt")); }

}  // namespace vorn::grids
