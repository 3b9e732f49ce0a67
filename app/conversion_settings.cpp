#include "app/conversion_settings.h"

#include <QSettings>
#include <QVariant>

#include "app/access_code.h"

namespace vorn::app {

bool writeMovedTripsAgain() {
  const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(kSettingsOrganisation),
                           QString::fromUtf8(kSettingsApplication));
  const QString value = settings.value(QString::fromUtf8(kWriteMovedAgainKey)).toString().trimmed().toLower();
  return value == QLatin1String("true") || value == QLatin1String("1") || value == QLatin1String("yes");
}

}  // namespace vorn::app
