// Program entry: the application object, the main window, the event loop.
#include <QApplication>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/qt_translation.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  application.setApplicationDisplayName(QString());  // the window's own caption names the program
  vorn::app::installQtKoreanTranslation(application);  // without it Qt's own buttons stay English
  vorn::app::MainWindow window(vorn::app::makeSystemDialogs());
  window.show();
  return application.exec();
}
