/*
 * Loads one translator, trying disk before the embedded resources, and installs it on the
 * application that owns it.
 */
#include "app/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vorn::app {

bool installQtKoreanTranslation(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  const QString name = QStringLiteral("qtbase_ko");
  if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      translator->load(name, QStringLiteral(":/translations"))) {
    if (QCoreApplication::installTranslator(translator)) return true;
  }
  // Also reached when installing fails; deleting the translator here removes it from its parent's
  // children.
  delete translator;
  return false;
}

}  // namespace vorn::app
