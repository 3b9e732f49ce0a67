#include "app/conversion_settings.h"

#include <QSettings>
#include <QVariant>

#include "app/access_code.h"

namespace vorn::app {

namespace {

QString settingText(const char* key) {
  const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(kSettingsOrganisation),
                           QString::fromUtf8(kSettingsApplication));
  return settings.value(QString::fromUtf8(key)).toString().trimmed().toLower();
}

}  // namespace

bool writeMovedTripsAgain() {
  const QString value = settingText(kWriteMovedAgainKey);
  return value == QLatin1String("true") || value == QLatin1String("1") || value == QLatin1String("yes");
}

int outputFolderWaitSeconds() {
  bool number = false;
  const int seconds = settingText(kWaitSecondsKey).toInt(&number);
  return number && seconds >= 1 && seconds <= 86400 ? seconds : 600;
}

double rankFromKm() {
  bool number = false;
  const double km = settingText(kRankFromKmKey).toDouble(&number);
  return number && km >= 0 && km <= 100000 ? km : 100;
}

}  // namespace vorn::app
