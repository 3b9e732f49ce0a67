// Program entry: the application object, one window per user, the event loop.
#include <QApplication>
#include <QDir>

#include "app/command_line_paths.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/qt_translation.h"
#include "app/single_instance.h"

int main(int argc, char** argv) {
  using namespace vorn::app;
  QApplication application(argc, argv);
  application.setApplicationDisplayName(QString());  // the window's own caption names the program
  // A double-clicked recording starts the program with its path; when a
  // window runs already, it takes the paths (or only comes forward) and
  // this start ends.
  const QStringList paths = pathsFromArguments(QCoreApplication::arguments(), QDir::currentPath());
  InstanceServer instance;
  if (claimWindowInstance(instance, userChannelName(), paths) == InstanceClaim::HandedOver) return 0;

  installQtKoreanTranslation(application);  // without it Qt's own buttons stay English
  MainWindow window(makeSystemDialogs());
  QObject::connect(&instance, &InstanceServer::pathsHanded, &window, &MainWindow::takeHandedPaths);
  window.show();
  window.convertPaths(paths);  // its questions open once the window is shown
  return application.exec();
}
