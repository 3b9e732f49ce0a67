#include "app/access_code.h"

#include <QSettings>
#include <QVariant>

#include <algorithm>

namespace vorn::app {

namespace {

bool isTypeableCode(const QVariant& value) {
  if (value.typeId() != QMetaType::QString) return false;  // a list, a byte array, @Invalid() ...
  const QString code = value.toString();
  if (code.trimmed().isEmpty()) return false;
  return std::none_of(code.begin(), code.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

}  // namespace

QString accessCode() {
  // An INI file in the user's configuration folder, on every platform, so an
  // administrator can change the code with a text editor.
  const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(kSettingsOrganisation),
                           QString::fromUtf8(kSettingsApplication));
  const QVariant stored = settings.value(QString::fromUtf8(kAccessCodeKey));
  return isTypeableCode(stored) ? stored.toString() : QString::fromUtf8(kShippedAccessCode);
}

}  // namespace vorn::app
