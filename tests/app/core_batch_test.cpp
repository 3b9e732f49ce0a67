// The window with the core's real batch: generated recordings dropped or
// picked, the KS output folder where the answers put it, the grids filled,
// exports written, errors shown, and a close in the middle of a batch.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "support/qtest_main.h"
#include "app/command_line_paths.h"
#include "app/fake_dialogs.h"
#include "app/main_window.h"
#include "app/smooth_widgets.h"
#include "app/status_caption.h"
#include "app/window_geometry.h"
#include "app/synthetic_drop.h"
#include "base/utf8_path.h"
#include "grids/detail_grid_models.h"
#include "grids/grid_panel.h"
#include "grids/trip_grid_model.h"
#include "report/report_window.h"
#include "run/output_folder_lock.h"
#include "tools/dtg_generator.h"

using namespace vorn::app;

namespace {

QtMessageHandler previousHandler = nullptr;
void quietMaskWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QStringLiteral("does not support setting window masks"))) return;
  if (previousHandler) previousHandler(type, context, text);
}

const QString kKs = QStringLiteral("국토부파일");

// Every file below `folder`, relative to it, sorted.
QStringList filesBelow(const QString& folder) {
  QStringList out;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
  out.sort();
  return out;
}

// Passes the batch's events on to the window and closes the window (as the
// "X" button would) when the first file's conversion is complete.
class CloseAfterFirstFile final : public vorn::RelayedEvents {
 public:
  CloseAfterFirstFile(vorn::ConversionEvents& window, QWidget* widget) : RelayedEvents(window), window_(widget) {}
  void fileConverted() override {
    RelayedEvents::fileConverted();
    QMetaObject::invokeMethod(window_, [w = window_] { w->close(); }, Qt::BlockingQueuedConnection);
  }

 private:
  QWidget* window_;
};

}  // namespace

class CoreBatchTest : public QObject {
  Q_OBJECT

  QTemporaryDir settingsDir_;
  std::unique_ptr<QTemporaryDir> dir_;
  DialogScript script_;
  std::unique_ptr<MainWindow> window_;

  QString path(const QString& relative) const { return dir_->filePath(relative); }

  void generate(const QString& relative, std::uint64_t seed, int trips = 3) {
    QDir().mkpath(QFileInfo(path(relative)).path());
    vorn::gen::GeneratorOptions options;
    options.seed = seed;
    options.trips = trips;
    options.shortTripShare = 0;
    options.longTripShare = 0;
    options.normalMinutesMin = 11;
    options.normalMinutesMax = 14;
    vorn::gen::writeFile(vorn::utf8Path(path(relative).toStdString()), vorn::gen::generateDtgFile(options));
  }

  void drop(const QStringList& paths) { vorn::test::dropPaths(window_.get(), paths); }
  void waitForBatch(const std::function<void()>& start) {
    QSignalSpy finished(window_.get(), &MainWindow::batchFinished);
    start();
    QVERIFY(finished.wait(60000));
  }
  QAbstractButton* button(const char* name) {
    return window_->findChild<QAbstractButton*>(QString::fromLatin1(name));
  }
  // A right click on `w`: the menu it opened, if any.
  static QMenu* rightClickMenu(QWidget* w) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), w->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(w, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }
  // Where the caption of `panel` has a link to `href`.
  static std::optional<QPoint> linkIn(const SmoothPanel* panel, const QString& href) {
    for (int y = 0; y < panel->height(); y += 2)
      for (int x = 0; x < panel->width(); x += 2)
        if (panel->anchorAt(QPoint(x, y)) == href) return QPoint(x, y);
    return std::nullopt;
  }

 private slots:
  void initTestCase() {
    previousHandler = qInstallMessageHandler(quietMaskWarnings);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
  }
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    script_ = DialogScript{};
    window_ = std::make_unique<MainWindow>(std::make_unique<FakeDialogs>(script_));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void cleanup() {
    window_.reset();
    dir_.reset();
  }

  void droppedFolderConvertsBesideItself() {
    generate("data/in/a.dtg", 1);
    generate("data/in/sub/b.DTG", 2);
    script_.questions.push_back(DialogAnswer::No);
    waitForBatch([&] { drop({path("data/in")}); });
    QVERIFY2(script_.errors.isEmpty(), qPrintable(script_.errors.join('\n')));
    const QString ks = path("data/" + kKs);
    const QStringList written = filesBelow(ks);
    QVERIFY(written.contains(QStringLiteral("결과.LOG")));
    QVERIFY(written.filter(QRegularExpression(QStringLiteral("^정상/.*\\.txt$"))).size() >= 2);
    QCOMPARE(window_->size(), QSize(395, 221));
    QCOMPARE(window_->progressBarCount(), 0);
    const QString log = window_->findChild<QPlainTextEdit*>(QStringLiteral("logView"))->toPlainText();
    QVERIFY(log.contains(QStringLiteral("파일 읽는중...")));
    QVERIFY(log.contains(QStringLiteral(" 파일 생성 완료")));
    QCOMPARE(log.count(QStringLiteral(" 전체 작업 완료")), 2);
  }

  // `vorn in/a.dtg in/gone.dtg`, started in a folder: the same question, the
  // KS files beside the first path, and the missing one reported as a drop
  // of it is.
  void pathsOnTheCommandLineConvertAsADropOfThem() {
    generate("cli/in/a.dtg", 7);
    script_.questions.push_back(DialogAnswer::No);
    const QStringList arguments = {QStringLiteral("vorn"), QStringLiteral("in/a.dtg"), QStringLiteral("in/gone.dtg")};
    waitForBatch([&] { window_->convertPaths(pathsFromArguments(arguments, path("cli"))); });
    QCOMPARE(script_.asked, QStringList{QStringLiteral("question")});
    QVERIFY(filesBelow(path("cli/in/" + kKs)).filter(QRegularExpression(QStringLiteral("^정상/.*\\.txt$"))).size() >= 1);
    QCOMPARE(script_.errors.size(), 1);
    QVERIFY2(QDir::fromNativeSeparators(script_.errors[0]).startsWith(path("cli/in/gone.dtg") + " 읽기 실패: "),
             qPrintable(script_.errors[0]));
    QVERIFY(window_->statusCaptionHtml().contains(QStringLiteral("읽지 못한 파일 1개")));
  }

  // After a batch of the samples the completion caption offers the report
  // window as a link; the title strip's button, the right-click menu and
  // Ctrl+R offer it for as long as the report is held: after the status
  // reset, a cancelled folder dialog and a batch that analyses nothing too.
  // The window keeps its sizes all along.
  void theLastBatchReportOpensFromTheCaptionAndTheMenu() {
    auto* topPanel = window_->findChild<SmoothPanel*>(QStringLiteral("topPanel"));
    auto* timer = window_->findChild<QTimer*>(QStringLiteral("statusResetTimer"));
    QMenu* versionOnly = rightClickMenu(topPanel);  // no report before a batch: the version only
    QVERIFY(versionOnly);
    QCOMPARE(versionOnly->actions().size(), 1);
    QCOMPARE(versionOnly->actions()[0]->text(), QStringLiteral("버전 " VORN_PROJECT_VERSION));
    QVERIFY(!versionOnly->actions()[0]->isEnabled());
    versionOnly->close();
    QVERIFY(!button("reportButton")->isVisible());
    QDir().mkpath(path("s/in"));
    for (const QString& f : QDir(QStringLiteral(VORN_SAMPLES_DIR)).entryList({QStringLiteral("*.dtg")}, QDir::Files))
      QVERIFY(QFile::copy(QDir(QStringLiteral(VORN_SAMPLES_DIR)).filePath(f), path("s/in/" + f)));
    script_.questions.push_back(DialogAnswer::No);
    waitForBatch([&] { drop({path("s/in")}); });
    QVERIFY2(script_.errors.isEmpty(), qPrintable(script_.errors.join('\n')));
    QCOMPARE(window_->size(), QSize(395, 221));
    QVERIFY(window_->drivingReport());
    QCOMPARE(window_->drivingReport()->trips().size(), std::size_t(11));
    // Below the completion text: the KS output folder, then the report.
    // The folder is shortened in the middle where it does not fit (a long
    // temporary folder): its start and its own name stay.
    const QString ksFolder = QDir::toNativeSeparators(path("s/" + kKs) + "/");
    const QRegularExpressionMatch shown =
        QRegularExpression(QStringLiteral("<a href=\"ks-folder\">([^<]*)</a>")).match(window_->statusCaptionHtml());
    QVERIFY2(shown.hasMatch(), qPrintable(window_->statusCaptionHtml()));
    const QString folderText = shown.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    if (folderText != ksFolder) {
      QVERIFY2(folderText.contains(QChar(0x2026)) && folderText.startsWith(ksFolder.left(3)) &&
                   folderText.endsWith(kKs + QDir::separator()),
               qPrintable(folderText));
    }
    const QList<CaptionLink> links = {{QStringLiteral("ks-folder"), folderText},
                                      {QStringLiteral("report"), QStringLiteral("운행 분석 보기")}};
    QCOMPARE(window_->statusCaptionHtml(), statusCaptionHtml(statusLines(StatusText::Completion), links));

    const auto link = linkIn(topPanel, QStringLiteral("report"));
    QVERIFY(link);
    QTest::mouseClick(topPanel, Qt::LeftButton, {}, *link);
    QTRY_VERIFY(window_->reportWindow() && window_->reportWindow()->isVisible());
    QCOMPARE(window_->reportWindow()->report(), window_->drivingReport());
    QCOMPARE(window_->reportWindow()->tripView()->model()->rowCount(), 11);
    QCOMPARE(window_->size(), QSize(395, 221));
    // It opens inside the screen's work area and fits a small one: 1366 x
    // 768 at 125 % leaves 1093 x 582 beside the taskbar, its save buttons in sight.
    vorn::report::ReportWindow* reportWindow = window_->reportWindow();
    QVERIFY(window_->screen()->availableGeometry().contains(reportWindow->frameGeometry()));
    const QRect small(0, 0, 1093, 582);
    placeInsideWorkArea(*reportWindow, QPoint(546, 291), small);
    QTRY_VERIFY2(small.contains(reportWindow->frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2").arg(reportWindow->width()).arg(reportWindow->height())));
    // Where its pages need more, they scroll: the save buttons are reached inside the window.
    auto* pageScroll = reportWindow->findChild<QScrollArea*>(QStringLiteral("pageScroll"));
    QVERIFY(pageScroll);
    for (const char* name : {"csvButton", "pdfButton"}) {
      auto* save = reportWindow->findChild<QAbstractButton*>(QString::fromLatin1(name));
      QVERIFY(save && save->isVisible());
      pageScroll->ensureWidgetVisible(save);
      QVERIFY(reportWindow->rect().contains(QRect(save->mapTo(reportWindow, QPoint()), save->size())));
    }
    // Its saves start in the KS output folder and are confirmed in the caption.
    script_.saveNames.push_back(path("s/report"));
    window_->reportWindow()->findChild<QAbstractButton*>(QStringLiteral("csvButton"))->click();
    QVERIFY2(QDir::fromNativeSeparators(script_.suggestedNames.value(0)).startsWith(path("s/" + kKs + "/운행분석_")),
             qPrintable(script_.suggestedNames.value(0)));
    QVERIFY(QFile::exists(path("s/report.csv")));
    QVERIFY2(window_->statusCaptionHtml().contains(QStringLiteral("저장했습니다: ") +
                                                    QDir::toNativeSeparators(path("s/report.csv"))),
             qPrintable(window_->statusCaptionHtml()));
    window_->reportWindow()->close();
    QTRY_VERIFY(!window_->reportWindow());

    timer->setInterval(50);  // restarts the pending reset
    QTRY_COMPARE(window_->statusCaptionHtml(), statusCaptionHtml(statusLines(StatusText::Waiting)));
    QVERIFY(button("reportButton")->isVisible());
    QCOMPARE(button("reportButton")->mapTo(window_.get(), QPoint(0, 0)).y(), 6);  // in the title strip
    button("reportButton")->click();
    QTRY_VERIFY(window_->reportWindow() && window_->reportWindow()->isVisible());
    window_->reportWindow()->close();
    QTRY_VERIFY(!window_->reportWindow());
    window_->activateWindow();
    QApplication::setActiveWindow(window_.get());
    QTRY_VERIFY(window_->isActiveWindow());
    QTest::keyClick(window_.get(), Qt::Key_R, Qt::ControlModifier);
    QTRY_VERIFY(window_->reportWindow() && window_->reportWindow()->isVisible());
    window_->reportWindow()->close();
    QTRY_VERIFY(!window_->reportWindow());
    // The folder dialog of the next batch, cancelled: an empty batch keeps it.
    waitForBatch([&] { button("loadButton")->click(); });
    QVERIFY(window_->drivingReport());
    QMenu* menu = rightClickMenu(topPanel);
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 4);  // the report, the fleet's months, a separator, the version
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("운행 분석 보기"));
    QCOMPARE(menu->actions()[1]->text(), QStringLiteral("운행 이력"));
    QCOMPARE(menu->actions()[3]->text(), QStringLiteral("버전 " VORN_PROJECT_VERSION));
    menu->actions()[0]->trigger();
    menu->close();
    QTRY_VERIFY(window_->reportWindow() && window_->reportWindow()->isVisible());

    // A batch that analyses nothing keeps the report held, and the open
    // report window closes with the main window.
    QPointer<vorn::report::ReportWindow> open = window_->reportWindow();
    QDir().mkpath(path("s/empty"));
    script_.questions.push_back(DialogAnswer::No);
    waitForBatch([&] { drop({path("s/empty")}); });
    QCOMPARE(window_->drivingReport(), open->report());
    QVERIFY(button("reportButton")->isVisible());
    QVERIFY(open && open->isVisible());
    QCOMPARE(open->report()->trips().size(), std::size_t(11));
    QVERIFY(window_->close());
    QTRY_VERIFY(!open || !open->isVisible());
  }

  // "운행 이력" is offered while the folder last converted into has a
  // ledger, also after a batch that analysed nothing (every trip already
  // converted), and opens the report window on the period: this month first,
  // then any range of the ledger's trips.
  void thePeriodHistoryOpensWhileTheLastFolderHasALedger() {
    auto* topPanel = window_->findChild<SmoothPanel*>(QStringLiteral("topPanel"));
    QDir().mkpath(path("s/in"));
    for (const QString& f : QDir(QStringLiteral(VORN_SAMPLES_DIR)).entryList({QStringLiteral("*.dtg")}, QDir::Files))
      QVERIFY(QFile::copy(QDir(QStringLiteral(VORN_SAMPLES_DIR)).filePath(f), path("s/in/" + f)));
    for (int round = 0; round < 2; ++round) {  // the second converts nothing new
      script_.questions.push_back(DialogAnswer::No);
      waitForBatch([&] { drop({path("s/in")}); });
    }
    QVERIFY(window_->periodHistoryOffered());
    QMenu* menu = rightClickMenu(topPanel);
    QVERIFY(menu);
    QAction* history = menu->findChild<QAction*>(QStringLiteral("periodHistoryAction"));
    if (!history)
      for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("운행 이력")) history = a;
    QVERIFY(history);
    history->trigger();
    menu->close();
    QTRY_VERIFY(window_->reportWindow() && window_->reportWindow()->isVisible());
    vorn::report::ReportWindow* report = window_->reportWindow();
    QCOMPARE(report->periodChoice()->currentText(), QStringLiteral("이번 달"));
    QCOMPARE(QDir(QString::fromStdString(vorn::pathUtf8(report->ledgerFolder()))), QDir(path("s/" + kKs)));
    QTRY_VERIFY(!report->periodLoading());
    report->showDateRange(QDate(2010, 1, 1), QDate(2030, 12, 31));
    QTRY_VERIFY(!report->periodLoading());
    QCOMPARE(report->findChild<QTableView*>(QStringLiteral("periodVehicleView"))->model()->rowCount(), 3);

    // Another folder without a ledger: nothing offered.
    QDir().mkpath(path("t/empty"));
    script_.questions.push_back(DialogAnswer::No);
    waitForBatch([&] { drop({path("t/empty")}); });
    QVERIFY(!window_->periodHistoryOffered());
  }

  void droppedFolderWithoutRecordingsStillGetsItsOutputFolder() {
    QDir().mkpath(path("empty/in"));
    script_.questions.push_back(DialogAnswer::No);
    waitForBatch([&] { drop({path("empty/in")}); });
    QVERIFY(QFileInfo(path("empty/" + kKs)).isDir());
    QVERIFY(filesBelow(path("empty/" + kKs)).isEmpty());  // no file read, no "결과.LOG"
  }

  // Nothing to convert is said in the caption and the on-screen log, and the
  // caption goes back to the waiting text after 5 s.
  void aBatchThatFindsNothingToConvertSaysSo_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("said");
    QTest::newRow("drop of a folder without recordings") << "drop empty" << "변환할 DTG 파일이 없습니다: %1";
    QTest::newRow("input folder without recordings") << "button empty" << "변환할 DTG 파일이 없습니다: %1";
    QTest::newRow("a file without trips") << "drop notrips" << "none.dtg: 기록된 운행이 없습니다";
  }
  void aBatchThatFindsNothingToConvertSaysSo() {
    QFETCH(QString, source);
    QFETCH(QString, said);
    if (said.contains("%1")) said = said.arg(QDir::toNativeSeparators(path("n/empty")));  // names where it looked
    QDir().mkpath(path("n/empty"));
    {
      QFile none(path("n/none.dtg"));  // bytes without the recorder's start mark
      QVERIFY(none.open(QIODevice::WriteOnly));
      none.write(QByteArray(4096, '\x11'));
    }
    auto* timer = window_->findChild<QTimer*>(QStringLiteral("statusResetTimer"));
    timer->setInterval(300);
    script_.questions.push_back(DialogAnswer::No);
    if (source == "button empty") script_.folders.push_back(path("n/empty"));
    waitForBatch([&] {
      if (source == "button empty") button("loadButton")->click();
      else drop({path(source == "drop empty" ? "n/empty" : "n/none.dtg")});
    });
    QVERIFY2(script_.errors.isEmpty(), qPrintable(script_.errors.join('\n')));
    QVERIFY2(window_->statusCaptionHtml().contains(said), qPrintable(window_->statusCaptionHtml()));
    QVERIFY(!window_->statusCaptionHtml().contains(QStringLiteral("생성 완료")));
    const QString log = window_->findChild<QPlainTextEdit*>(QStringLiteral("logView"))->toPlainText();
    QVERIFY2(log.endsWith("] " + said), qPrintable(log));
    QVERIFY(timer->isActive());
    QTRY_VERIFY(window_->statusCaptionHtml().contains(QStringLiteral("분석 대기중")));
  }

  // An error that ends the batch in the middle of a file (the result folder
  // "정상" cannot be made: a file has its name): one box in Korean with the
  // path and the system's reason, then the window waits for the next batch.
  void anErrorThatEndsTheBatchLeavesTheWindowUsable() {
    generate("w/in/a.dtg", 10);
    QDir().mkpath(path("w/" + kKs));
    QFile blocker(path("w/" + kKs + "/정상"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    script_.questions.push_back(DialogAnswer::No);
    waitForBatch([&] { drop({path("w/in")}); });
    QCOMPARE(script_.errors.size(), 1);
    const QString& text = script_.errors[0];
    // The path as the platform writes it, '\\' between names on Windows.
    QVERIFY2(QDir::fromNativeSeparators(text).startsWith(QStringLiteral("파일을 만들 수 없습니다.\n경로: ") +
                                                         path("w/" + kKs + "/정상/")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\n원인: ")), qPrintable(text));
    // The on-screen log ends with the same, on one line.
    QString line = text;
    line.replace('\n', ' ');
    const QString log = window_->findChild<QPlainTextEdit*>(QStringLiteral("logView"))->toPlainText();
    QVERIFY2(log.endsWith("] " + line), qPrintable(log));
    QCOMPARE(window_->size(), QSize(395, 221));
    QVERIFY(window_->statusCaptionHtml().contains(QStringLiteral("분석 대기중")));
    QVERIFY(button("loadButton")->isEnabled());
    QCOMPARE(window_->focusWidget(), button("loadButton"));
  }

  void buttonBatchPutsTheFilesWhereTheAnswersSay_data() {
    QTest::addColumn<DialogAnswer>("question");
    QTest::addColumn<bool>("chooseOutput");
    QTest::addColumn<QString>("expectedKs");
    QTest::newRow("no: beside the input folder") << DialogAnswer::No << false << QString("data/" + kKs);
    QTest::newRow("yes and a folder: inside it") << DialogAnswer::Yes << true << QString("out/" + kKs);
    QTest::newRow("yes, cancelled: beside the input folder") << DialogAnswer::Yes << false << QString("data/" + kKs);
  }
  void buttonBatchPutsTheFilesWhereTheAnswersSay() {
    QFETCH(DialogAnswer, question);
    QFETCH(bool, chooseOutput);
    QFETCH(QString, expectedKs);
    generate("data/in/a.dtg", 3);
    QDir().mkpath(path("out"));
    script_.folders.push_back(path("data/in"));
    script_.questions.push_back(question);
    if (question == DialogAnswer::Yes)
      script_.folders.push_back(chooseOutput ? std::optional<QString>(path("out")) : std::nullopt);
    waitForBatch([&] { button("loadButton")->click(); });
    QVERIFY2(script_.errors.isEmpty(), qPrintable(script_.errors.join('\n')));
    QVERIFY(filesBelow(path(expectedKs)).contains(QStringLiteral("결과.LOG")));
    QCOMPARE(QDir(path("data")).exists(kKs), expectedKs.startsWith("data"));
    QCOMPARE(QDir(path("out")).exists(kKs), expectedKs.startsWith("out"));
  }

  // Files that cannot be opened do not end the batch: after it, one error
  // box lists each with its reason.
  void unreadableFilesAreListedInOneErrorBoxAfterTheBatch() {
    generate("bad/a.dtg", 4);
    QStringList dropped = {path("bad/a.dtg"), path("bad/gone.dtg")};
    // A link to itself, where the platform has symbolic links (on Windows
    // QFile::link makes a shortcut file, which reads as a file).
#ifndef Q_OS_WIN
    QVERIFY(QFile::link(path("bad/loop.dtg"), path("bad/loop.dtg")));
    dropped.push_back(path("bad/loop.dtg"));
#endif
    dropped.push_back(path("bad/a.dtg"));
    script_.questions.push_back(DialogAnswer::No);
    waitForBatch([&] { drop(dropped); });
    QCOMPARE(script_.errors.size(), 1);
    const QStringList lines = script_.errors[0].split(QStringLiteral("\n\n"));  // one paragraph a note
    QCOMPARE(lines.size(), dropped.size() - 2);
    for (int i = 0; i < lines.size(); ++i) {
      const QString expected = dropped[i + 1] + QStringLiteral(" 읽기 실패: ");
      QVERIFY2(QDir::fromNativeSeparators(lines[i]).startsWith(expected), qPrintable(lines[i]));
    }
    QCOMPARE(window_->progressBarCount(), 0);
    QVERIFY(button("loadButton")->isEnabled());
    const QString log = window_->findChild<QPlainTextEdit*>(QStringLiteral("logView"))->toPlainText();
    QCOMPARE(log.count(" 전체 작업 완료"), 2);
    // Each in the on-screen log where the batch went past it, and counted in the caption.
    for (int i = 1; i < dropped.size() - 1; ++i)
      QVERIFY2(log.contains("] " + QDir::toNativeSeparators(dropped[i]) + " 읽기 실패: "), qPrintable(log));
    QVERIFY2(log.indexOf(" 읽기 실패: ") < log.lastIndexOf(" 전체 작업 완료"), qPrintable(log));
    QVERIFY2(window_->statusCaptionHtml().contains(QStringLiteral("읽지 못한 파일 %1개").arg(dropped.size() - 2)),
             qPrintable(window_->statusCaptionHtml()));
  }

  // The same recordings dropped again: the KS output folder's ledger knows
  // their trips, so nothing is written; the caption and the on-screen log say
  // so. With the setting, trips whose files were moved away are written again.
  void aSecondDropOfTheSameRecordingsSaysTheyAreAlreadyConverted() {
    generate("again/in/a.dtg", 5);
    script_.questions.push_back(DialogAnswer::No);
    waitForBatch([&] { drop({path("again/in")}); });
    const QString ks = path("again/" + kKs);
    const QStringList first = filesBelow(ks).filter(QRegularExpression(QStringLiteral("\\.txt$")));
    QVERIFY(!first.isEmpty());

    script_.questions.push_back(DialogAnswer::No);
    waitForBatch([&] { drop({path("again/in")}); });
    QCOMPARE(filesBelow(ks).filter(QRegularExpression(QStringLiteral("\\.txt$"))), first);
    QVERIFY2(window_->statusCaptionHtml().contains(QStringLiteral("이미 변환된 운행 %1건").arg(first.size())),
             qPrintable(window_->statusCaptionHtml()));
    const QString log = window_->findChild<QPlainTextEdit*>(QStringLiteral("logView"))->toPlainText();
    QCOMPARE(log.count(QStringLiteral(" 이미 변환된 운행")), first.size());

    for (const QString& f : first) QVERIFY(QFile::remove(ks + "/" + f));
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VORN"), QStringLiteral("vorn"))
        .setValue(QStringLiteral("conversion/writeMovedTripsAgain"), true);
    script_.questions.push_back(DialogAnswer::No);
    waitForBatch([&] { drop({path("again/in")}); });
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VORN"), QStringLiteral("vorn"))
        .remove(QStringLiteral("conversion/writeMovedTripsAgain"));
    QCOMPARE(filesBelow(ks).filter(QRegularExpression(QStringLiteral("\\.txt$"))), first);
  }

  void gridsShowTheLastFileAndExportIt() {
    generate("g/a.dtg", 5, 2);
    generate("g/b.dtg", 6, 4);
    auto* edit = window_->findChild<QLineEdit*>(QStringLiteral("accessCodeBox"));
    QTest::keyClicks(edit, QStringLiteral("mozgelti"));
    QTest::keyClick(edit, Qt::Key_Return);
    button("gridToggleButton")->click();  // Grid Show
    button("logToggleButton")->click();   // Log Window Show
    script_.questions.push_back(DialogAnswer::No);
    waitForBatch([&] { drop({path("g/a.dtg"), path("g/b.dtg")}); });
    QCOMPARE(window_->size(), QSize(950, 770));

    vorn::GridPanel* grids = window_->inspectionGrids();
    QCOMPARE(grids->tripModel()->rows().size(), std::size_t(4));  // the last file's trips
    QSignalSpy filled(grids, &vorn::GridPanel::selectionFilled);
    QTableView* trips = grids->tripView();
    trips->setCurrentIndex(trips->model()->index(1, 1));
    grids->showTripOfRow(1);
    QVERIFY(filled.count() >= 1);
    QVERIFY(grids->sampleModel()->rowCount() > 600);

    script_.saveNames.push_back(path("export/trip"));
    QDir().mkpath(path("export"));
    button("saveSamplesButton")->click();
    QVERIFY(QFileInfo(path("export/trip.csv")).size() > 0);
    script_.saveNames.push_back(path("export/log"));
    button("saveLogButton")->click();
    QVERIFY(QFileInfo(path("export/log.txt")).size() > 0);
    QVERIFY(script_.errors.isEmpty());

    script_.saveNames.push_back(path("missing/folder/log"));
    button("saveLogButton")->click();
    QCOMPARE(script_.errors.size(), 1);
    QVERIFY(script_.errors[0].contains(QStringLiteral("missing/folder/log.txt")));
    script_.saveNames.push_back(std::nullopt);  // cancelled: nothing written
    button("saveSamplesButton")->click();
    QCOMPARE(filesBelow(path("export")), (QStringList{"log.txt", "trip.csv"}));
  }

  // A file of more samples than a piece is converted while it is read, a
  // long trip in parts: the grid still lists every trip of the file, and
  // each shows its own seconds, read again from the file where the trip
  // list no longer holds them whole.
  void gridsShowEveryTripOfAFileConvertedInPieces() {
    const auto trip = [](std::uint64_t seed, std::size_t seconds) {
      return vorn::gen::dtgFileOfSeconds(seed, 11, std::vector<vorn::gen::RecordedSecond>(seconds, {60, 90, false}));
    };
    // The middle trip alone is more than a piece's 32 MB of samples.
    const std::vector<std::size_t> seconds = {700, std::size_t{1} << 20 | 4000, 900};
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < seconds.size(); ++i) {
      const std::vector<std::uint8_t> one = trip(40 + i, seconds[i]);
      bytes.insert(bytes.end(), one.begin(), one.end());
    }
    QDir().mkpath(path("p"));
    vorn::gen::writeFile(vorn::utf8Path(path("p/long.dtg").toStdString()), bytes);
    auto* edit = window_->findChild<QLineEdit*>(QStringLiteral("accessCodeBox"));
    QTest::keyClicks(edit, QStringLiteral("mozgelti"));
    QTest::keyClick(edit, Qt::Key_Return);
    button("gridToggleButton")->click();
    script_.questions.push_back(DialogAnswer::No);
    waitForBatch([&] { drop({path("p/long.dtg")}); });

    vorn::GridPanel* grids = window_->inspectionGrids();
    const auto& rows = grids->tripModel()->rows();
    QCOMPARE(rows.size(), seconds.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      QCOMPARE(rows[i].number, int(i) + 1);
      grids->showTripOfRow(int(i));
      QCOMPARE(std::size_t(grids->sampleModel()->rowCount()), seconds[i]);
    }
  }

  // Another conversion holds the KS output folder: the caption tells the
  // wait and nothing is written until the folder is free.
  void aDropWaitsForAnotherConversionIntoItsFolder() {
    generate("w/in/a.dtg", 3);
    const QString ks = path("w/" + kKs);
    QDir().mkpath(ks);
    auto other = vorn::OutputFolderLock::take(vorn::utf8Path(ks.toStdString()), {false, nullptr, nullptr});
    QVERIFY(other);
    script_.questions.push_back(DialogAnswer::No);
    QSignalSpy finished(window_.get(), &MainWindow::batchFinished);
    drop({path("w/in")});
    QTRY_VERIFY(window_->statusCaptionHtml().contains(QStringLiteral("다른 변환 작업이 끝나기를 기다리는 중입니다")));
    QVERIFY(filesBelow(ks).isEmpty());
    QVERIFY(finished.isEmpty());
    other.reset();
    QVERIFY(finished.wait(60000));
    QVERIFY2(script_.errors.isEmpty(), qPrintable(script_.errors.join('\n')));
    QVERIFY(filesBelow(ks).contains(QStringLiteral("결과.LOG")));
    QVERIFY(!window_->statusCaptionHtml().contains(QStringLiteral("다른 변환 작업")));
  }

  // The wait names who holds the folder in the log, and at its limit (the
  // setting conversion/waitSeconds) asks whether to wait on: "예" waits as
  // long again, "아니요" ends the batch with a box that names the folder.
  void aLongWaitNamesTheHolderAndAsksWhetherToWaitOn() {
    generate("h/in/a.dtg", 3);
    const QString ks = path("h/" + kKs);
    QDir().mkpath(ks);
    auto other = vorn::OutputFolderLock::take(vorn::utf8Path(ks.toStdString()), {false, nullptr, nullptr});
    QVERIFY(other);
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VORN"), QStringLiteral("vorn"));
    settings.setValue(QStringLiteral("conversion/waitSeconds"), 1);
    settings.sync();
    script_.questions.push_back(DialogAnswer::No);
    script_.keepWaitingAnswers = {true, false};
    QSignalSpy finished(window_.get(), &MainWindow::batchFinished);
    drop({path("h/in")});
    QVERIFY(finished.wait(60000));
    settings.remove(QStringLiteral("conversion/waitSeconds"));
    const QStringList asked = script_.asked.filter(QStringLiteral("keep waiting "));
    QCOMPARE(asked.size(), 2);
    QVERIFY2(asked[0].contains(QDir::toNativeSeparators(ks)) || asked[0].contains(ks), qPrintable(asked[0]));
    QVERIFY2(asked[0].contains(QStringLiteral("process")), qPrintable(asked[0]));  // the holder, as its lock file tells
    QCOMPARE(script_.errors.size(), 1);
    QVERIFY2(script_.errors[0].contains(QStringLiteral("다른 변환 작업이 쓰고 있어 변환하지 않았습니다")),
             qPrintable(script_.errors[0]));
    const QString log = window_->findChild<QPlainTextEdit*>(QStringLiteral("logView"))->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("폴더에 다른 변환 작업이 쓰고 있어 기다립니다 (")), qPrintable(log));
    QVERIFY(filesBelow(ks).isEmpty());
    script_.errors.clear();
  }

  void closingDuringABatchEndsItAndKeepsTheResultLog() {
    generate("c/in/a.dtg", 7);
    generate("c/in/b.dtg", 8);
    generate("c/in/c.dtg", 9);
    window_.reset();
    std::unique_ptr<CloseAfterFirstFile> closer;
    window_ = std::make_unique<MainWindow>(
        std::make_unique<FakeDialogs>(script_),
        [&](const BatchPlan& plan, vorn::TripList& trips, vorn::ActivityLogs logs, vorn::ConversionEvents& w,
            const vorn::Clock& clock) {
          CloseAfterFirstFile services(w, window_.get());
          return runCoreBatch(plan, trips, logs, services, clock);
        });
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    script_.questions.push_back(DialogAnswer::No);
    waitForBatch([&] { drop({path("c/in")}); });
    QTRY_VERIFY(!window_->isVisible());
    const QString ks = path("c/" + kKs);
    QVERIFY(QFileInfo(ks + "/결과.LOG").exists());
    const QString log = window_->findChild<QPlainTextEdit*>(QStringLiteral("logView"))->toPlainText();
    QCOMPARE(log.count(QStringLiteral("파일 읽는중...")), 1);  // b and c were never read
  }
};

VORN_QTEST_MAIN(CoreBatchTest)
#include "core_batch_test.moc"
