/*
 * Stores one folder per dialog in a per-user INI file and, when asked for a start folder, climbs
 * from the stored path to a folder that still exists.
 */
#include "app/folder_memory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "app/access_code.h"

namespace vorn::app {
namespace {

QSettings userSettings() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(kSettingsOrganisation),
                   QString::fromUtf8(kSettingsApplication));
}

const char* keyOf(FolderDialog which) {
  return which == FolderDialog::Input ? kLastInputFolderKey : kLastOutputFolderKey;
}

// The folder itself or the nearest one above it that exists; empty when none does.
QString nearestExisting(const QString& folder) {
  // A key never written reads as an empty string and ends here.
  if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) return {};
  QString candidate = QDir::cleanPath(QDir::fromNativeSeparators(folder));
  while (!QFileInfo(candidate).isDir()) {
    // With E:/rec/May gone, E:/rec is tried next; a missing drive ends at E:/, which is its own
    // parent, so the result is empty.
    const QString above = QFileInfo(candidate).path();
    if (above == candidate) return {};
    candidate = above;
  }
  return QDir::toNativeSeparators(candidate);
}

}  // namespace

QString folderDialogStart(FolderDialog which) {
  const QSettings settings = userSettings();
  const FolderDialog other = which == FolderDialog::Input ? FolderDialog::Output : FolderDialog::Input;
  // A remembered folder whose whole drive is gone counts as none, so the other dialog's is tried.
  for (const FolderDialog remembered : {which, other})
    if (const QString start = nearestExisting(settings.value(QString::fromUtf8(keyOf(remembered))).toString());
        !start.isEmpty())
      return start;
  return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void rememberFolder(FolderDialog which, const QString& folder) {
  // The temporary settings object writes its change out when destroyed, at the end of this
  // statement.
  userSettings().setValue(QString::fromUtf8(keyOf(which)), QDir::toNativeSeparators(folder));
}

}  // namespace vorn::app
