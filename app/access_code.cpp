#include "app/access_code.h"

#include <QSettings>

namespace vorn::app {

QString accessCode() {
  // An INI file in the user's configuration folder, on every platform, so an
  // administrator can change the code with a text editor.
  const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(kSettingsOrganisation),
                           QString::fromUtf8(kSettingsApplication));
  return settings.value(QString::fromUtf8(kAccessCodeKey), QStringLiteral("mozgelti")).toString();
}

}  // namespace vorn::app
