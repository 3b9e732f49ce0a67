// The window converting the paths it is given, as a drop of them, with the
// output-folder question answered "아니요" (the KS files go beside the first
// path) and its grids hidden; it ends when the batch ends. soak_bench runs
// it on its large inputs and measures its peak memory.
//
//   window_soak PATH...
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "app/dialogs.h"
#include "app/main_window.h"

namespace {

using namespace vorn::app;

// Answers every question as an operator who lets the program choose would.
class NoQuestions final : public Dialogs {
 public:
  std::optional<QString> chooseFolder(QWidget*, FolderDialog) override { return std::nullopt; }
  DialogAnswer askOutputFolderQuestion(QWidget*) override { return DialogAnswer::No; }
  std::optional<QString> chooseSaveName(QWidget*, const QString&, const QStringList&) override { return std::nullopt; }
  bool confirmReplace(QWidget*, const QString&) override { return false; }
  bool askKeepWaiting(QWidget*, const QString&) override { return false; }
  void showError(QWidget*, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
  void showWarning(QWidget*, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // Settings of its own, never the user's.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  QSettings::setDefaultFormat(QSettings::IniFormat);

  QStringList paths = QCoreApplication::arguments();
  paths.removeFirst();
  MainWindow window(std::make_unique<NoQuestions>());
  QObject::connect(&window, &MainWindow::batchFinished, &application, &QCoreApplication::quit);
  window.show();
  window.convertPaths(paths);
  return application.exec();
}
