#include "app/command_line_paths.h"

#include <QDir>

namespace vorn::app {

QStringList pathsFromArguments(const QStringList& arguments, const QString& workingFolder) {
  QStringList paths;
  const QDir base(workingFolder);
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i].isEmpty()) continue;
    // Absolute before it travels: a window started elsewhere has another working folder.
    paths << QDir::toNativeSeparators(QDir::cleanPath(base.absoluteFilePath(arguments[i])));
  }
  return paths;
}

}  // namespace vorn::app
