// Renders the main window in each of its layouts to PNG files, for the
// README and for looking at the window without a person driving it. The
// pictures show a real batch over the bundled samples (converted into a
// temporary folder) and keep the window's rounded outline as transparency.
//
//   vorn-render-window SAMPLES_FOLDER OUTPUT_FOLDER
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include "app/dialogs.h"
#include "app/form_dfa.h"
#include "grids/grid_panel.h"

using namespace vorn::app;

namespace {

// Answers "아니요" and cancels everything else.
class AnswerNo final : public Dialogs {
 public:
  std::optional<QString> chooseFolder(QWidget*, FolderDialog) override { return std::nullopt; }
  DialogAnswer askOutputFolderQuestion(QWidget*) override { return DialogAnswer::No; }
  std::optional<QString> chooseSaveName(QWidget*) override { return std::nullopt; }
  bool confirmReplace(QWidget*, const QString&) override { return false; }
  void showError(QWidget*, const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
};

void settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(30);
  }
}

bool save(TForm_DFA& form, const QString& folder, const QString& name) {
  settle();
  QImage image = form.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  // Outside the window's outline nothing of the window is drawn.
  QImage shaped(image.size(), QImage::Format_ARGB32);
  shaped.fill(Qt::transparent);
  QPainter p(&shaped);
  p.setClipRegion(form.mask());
  p.drawImage(0, 0, image);
  p.end();
  const QString file = QDir(folder).filePath(QStringLiteral("window-%1.png").arg(name));
  if (!shaped.save(file)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
  }
  std::printf("%s  %dx%d\n", qPrintable(file), form.width(), form.height());
  return true;
}

void click(TForm_DFA& form, const char* name) {
  form.findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: vorn-render-window SAMPLES_FOLDER OUTPUT_FOLDER\n");
    return 64;
  }
  const QString samples = QString::fromLocal8Bit(argv[1]);
  const QString out = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(out);
  QTemporaryDir work;
  const QString input = QDir(work.path()).filePath(QStringLiteral("in"));
  QDir().mkpath(input);
  for (const QString& f : QDir(samples).entryList({QStringLiteral("*.dtg")}, QDir::Files))
    QFile::copy(QDir(samples).filePath(f), QDir(input).filePath(f));

  TForm_DFA form(std::make_unique<AnswerNo>());
  form.show();
  bool ok = save(form, out, QStringLiteral("compact"));

  // A batch in hand: release height, the batch's bar and a step's bar.
  form.setStatus(vorn::StatusText::Analysing);
  form.applyReleaseHeight();
  auto batchBar = form.bridge().createProgress(vorn::ProgressStep::Batch, 3);
  auto stepBar = form.bridge().createProgress(vorn::ProgressStep::Scan, 100);
  form.bridge().setProgress(batchBar, 1);
  form.bridge().setProgress(stepBar, 60);
  ok = save(form, out, QStringLiteral("reading")) && ok;
  form.bridge().destroyProgress(stepBar);
  form.bridge().destroyProgress(batchBar);
  form.setStatus(vorn::StatusText::Waiting);
  form.applyCompletionLayout();

  // The diagnostic mode with the grid and log panels, then a real batch.
  auto* edit = form.findChild<QLineEdit*>(QStringLiteral("Edit1"));
  edit->setText(QStringLiteral("mozgelti"));
  form.Edit1KeyDown(Qt::Key_Return);
  click(form, "AdvSmoothButton4");  // Log Window Show
  click(form, "AdvSmoothButton3");  // Grid Show
  QEventLoop loop;
  QObject::connect(&form, &TForm_DFA::batchFinished, &loop, &QEventLoop::quit);
  form.dropBatch({input});
  loop.exec();
  form.gridPanel()->tripView()->setCurrentIndex(form.gridPanel()->tripView()->model()->index(0, 1));
  form.gridPanel()->showTripOfRow(0);
  ok = save(form, out, QStringLiteral("grid-and-log")) && ok;
  click(form, "AdvSmoothButton4");  // log panel away: grid layout
  ok = save(form, out, QStringLiteral("grid")) && ok;
  click(form, "AdvSmoothButton4");
  click(form, "AdvSmoothButton3");  // grid panel away: log layout
  ok = save(form, out, QStringLiteral("log")) && ok;
  click(form, "AdvSmoothButton4");  // compact layout of the open mode
  form.setStatus(vorn::StatusText::Completion);
  ok = save(form, out, QStringLiteral("diagnostic")) && ok;
  return ok ? 0 : 1;
}
