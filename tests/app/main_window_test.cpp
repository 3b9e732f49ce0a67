// The main window driven as the operator would: by object name, keys,
// clicks and synthesised drops, with dialogs answered from a script and a
// scripted batch on the worker.
#include <QAbstractButton>
#include <QDesktopServices>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "support/qtest_main.h"
#include "app/access_code.h"
#include "base/utf8_path.h"
#include "app/log_view.h"
#include "app/main_window.h"
#include "texts/user_texts.h"
#include "grids/grid_panel.h"
#include "grids/trip_grid_model.h"
#include "app/smooth_widgets.h"
#include "app/status_caption.h"
#include "app/fake_dialogs.h"
#include "app/synthetic_drop.h"
#include "app/scripted_batch.h"

using namespace vorn::app;
using vorn::app::StatusText;

namespace {

// Records every size the window takes.
class SizeRecorder : public QObject {
 public:
  // A QObject removes itself as an event filter when it is destroyed, so a recorder on the stack
  // stops with the test function that made it. Sizes the window took before this point are not in
  // the list.
  explicit SizeRecorder(QWidget* w) { w->installEventFilter(this); }
  QList<QSize> sizes;
  QList<int> heights() const {
    QList<int> h;
    for (const QSize& s : sizes) h << s.height();
    return h;
  }

 protected:
  // The filter sees the event before the window does. Returning false passes it on, so watching
  // changes nothing, and a size held for a moment between two others is recorded too.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) sizes << static_cast<QResizeEvent*>(e)->size();
    return false;
  }
};

// Expected captions are compared as whole HTML, so a change in wording, line count or markup shows
// up in the comparison.
QString captionOf(StatusText t) { return statusCaptionHtml(statusLines(t)); }

// Takes the URLs the window opens in place of the desktop.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Keeps a reference to the caller's list, so the list must be declared before the catcher and
  // outlive it.
  explicit UrlCatcher(QList<QUrl>& opened) : opened_(opened) {}
 public slots:
  // QDesktopServices calls this slot by its name, given as the string "open". Renaming it still
  // compiles and fails only at run time, and the class needs Q_OBJECT for the lookup.
  void open(const QUrl& url) { opened_ << url; }

 private:
  QList<QUrl>& opened_;
};

// The offscreen platform keeps the mask on the widget but cannot apply it,
// and says so on every size change.
QtMessageHandler previousHandler = nullptr;
// Drops just the mask message and hands other text to the handler that was installed before. The
// null check covers a message that arrives before initTestCase has stored that handler.
void quietMaskWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QStringLiteral("does not support setting window masks"))) return;
  if (previousHandler) previousHandler(type, context, text);
}

}  // namespace

// Drives a real MainWindow whose dialogs and conversion are replaced. A drop or click makes the
// window ask FakeDialogs, which answers from script_; the answers go into a BatchPlan for batch_,
// and the tests then compare the plan, the recorded questions and the window's state. init and
// cleanup give each test function, and each data row, a new window and an empty script. Answers
// must be queued before the action that uses them, and most results appear only while the event
// loop runs, hence the QTRY macros and signal spies.
class MainWindowTest : public QObject {
  Q_OBJECT

  QTemporaryDir settingsDir_;
  // FakeDialogs holds a reference to this object, so a test can add answers and read what was
  // asked long after the window was built.
  DialogScript script_;
  ScriptedBatch batch_;
  // Declared last and therefore destroyed first, while the script its dialogs refer to still
  // exists.
  std::unique_ptr<MainWindow> window_;

  // Ends the whole run when the name is unknown or belongs to an object of another type, so
  // callers use the result without a null check. It finds timers as well as widgets, since
  // findChild searches QObjects.
  template <class T = QWidget>
  T* find(const char* name) {
    T* w = window_->findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no component %s", name);
    return w;
  }
  QAbstractButton* button(const char* name) { return find<QAbstractButton>(name); }

  // Clears the box first, so a second attempt replaces the text instead of adding to it. The keys
  // go straight to the box, which therefore needs no focus.
  void typeCodeAndEnter(const QString& text) {
    auto* edit = find<QLineEdit>("accessCodeBox");
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  // Relies on settings that hold no code of their own, which cleanup provides. A failed QVERIFY
  // here is recorded but leaves just this helper; the calling test function runs on.
  void openDiagnosticMode() {
    typeCodeAndEnter(QStringLiteral("mozgelti"));
    QVERIFY(window_->diagnosticModeOpen());
  }
  // Returns before the batch starts, because the drop only posts its start. The caller has to run
  // the event loop before looking for dialogs, plans or sizes.
  void drop(const QStringList& paths) { vorn::test::dropPaths(window_.get(), paths); }
  // Drops the paths, answers "아니요", and waits for the batch to end.
  void dropBatchAndWait(const QStringList& paths) {
    // The answer is queued at the back, so answers a test has put there earlier are used up first.
    script_.questions.push_back(DialogAnswer::No);
    // The spy must be connected before the drop, or a signal sent early would go uncounted.
    QSignalSpy finished(window_.get(), &MainWindow::batchFinished);
    drop(paths);
    // Waiting runs the event loop, which both the posted start and the worker's reports need. Ten
    // seconds is the limit, not a fixed delay.
    QVERIFY(finished.wait(10000));
  }

 private slots:
  // setPath affects only QSettings objects created after it, so it has to run before the first
  // window. It sends the user's INI settings to a temporary folder, and the tests neither read nor
  // change real ones.
  void initTestCase() {
    previousHandler = qInstallMessageHandler(quietMaskWarnings);
    QVERIFY(settingsDir_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
  }

  void init() {
    // The script is assigned in place, not replaced by another object, because dialogs are bound
    // to its address. Leftover answers, records and callbacks of the previous test go with it.
    script_ = DialogScript{};
    batch_.reset();
    window_ = std::make_unique<MainWindow>(std::make_unique<FakeDialogs>(script_), batch_.function());
    window_->show();
    // Focus, visibility and geometry are checked right at the start of many tests, so none begins
    // before the window is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void cleanup() {
    // A test that failed half-way may have left the worker held at a file. Without this release
    // the wait below would run into its timeout.
    batch_.release();
    // The window may go only after the worker has finished with it, and the macro keeps the event
    // loop running so that the end of the batch can arrive.
    if (window_->batchRunning()) QTRY_VERIFY_WITH_TIMEOUT(!window_->batchRunning(), 10000);
    window_.reset();
    // An access code stored by one test would otherwise be the valid one in the next, and
    // openDiagnosticMode would fail there.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(kSettingsOrganisation),
              QString::fromUtf8(kSettingsApplication))
        .clear();
  }

  void startsCompactCentredAndRounded() {
    QCOMPARE(window_->objectName(), QStringLiteral("mainWindow"));
    QCOMPARE(window_->windowTitle(), QStringLiteral("VORN 파일 변환기"));
    QVERIFY(window_->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window_->size(), QSize(395, 221));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize work = screen->availableGeometry().size();
    // The offset comes from the available area but is counted from the corner of the whole screen,
    // with integer division. An available area of 800 x 600 gives (800 - 395) / 2 = 202 and (600 -
    // 221) / 2 = 189.
    QCOMPARE(window_->pos(), screen->geometry().topLeft() +
                               QPoint((work.width() - 395) / 2, (work.height() - 221) / 2));
    // The bounding rectangle covers the full window while the corner pixels are missing from the
    // mask, which together means rounded corners. The last pixel is (394, 220), one less than the
    // size each way.
    QCOMPARE(window_->mask().boundingRect(), QRect(0, 0, 395, 221));
    QVERIFY(!window_->mask().contains(QPoint(0, 0)));
    QVERIFY(!window_->mask().contains(QPoint(394, 220)));
    QCOMPARE(window_->statusCaptionHtml(), captionOf(StatusText::Waiting));
    QVERIFY(!find<QTimer>("statusResetTimer")->isActive());
    // Other tests change this interval to make the reset come quickly or not at all, so its normal
    // value is checked here.
    QCOMPARE(find<QTimer>("statusResetTimer")->interval(), 5000);
  }

  void componentsSitWhereDesigned() {
    // Geometry is relative to the parent. The main panel leaves a margin of 3 on each side of the
    // window: 3 + 389 + 3 = 395 and 3 + 215 + 3 = 221. The top panel keeps the same side margins
    // inside it: 3 + 383 + 3 = 389.
    QCOMPARE(find("mainPanel")->geometry(), QRect(3, 3, 389, 215));
    QCOMPARE(find("topPanel")->geometry(), QRect(3, 30, 383, 183));
    QCOMPARE(find("loadButton")->geometry(), QRect(28, 18, 313, 25));
    QCOMPARE(find("closeButton")->geometry(), QRect(360, 3, 22, 21));
    QCOMPARE(button("closeButton")->text(), QStringLiteral("X"));
    QCOMPARE(button("loadButton")->text(), QStringLiteral("데이터 불러오기"));
    // An x of 877 lies far beyond the top panel's width of 383, so the box is clipped away without
    // being hidden. A hidden widget would drop out of the Tab order, and the code could not be
    // typed at all.
    QCOMPARE(find("accessCodeBox")->geometry(), QRect(877, 108, 24, 21));
    for (const char* hidden : {"saveSamplesButton", "gridToggleButton", "logToggleButton", "saveLogButton",
                               "gridPanel", "logPanel"})
      QVERIFY2(!find(hidden)->isVisible(), hidden);
    QVERIFY(find("accessCodeBox")->isVisible());  // visible as a widget, but outside the top panel's area
    QVERIFY(!find("topPanel")->rect().intersects(find("accessCodeBox")->geometry()));
    auto* logView = find<QPlainTextEdit>("logView");
    QCOMPARE(logView->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(logView->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(logView->palette().color(QPalette::Text), QColor(Qt::white));
  }

  void tabGoesToTheHiddenAccessCodeBoxFirst() {
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // window is activated before focus is compared.
    QApplication::setActiveWindow(window_.get());
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTRY_COMPARE(QApplication::focusWidget(), find("loadButton"));
    const char* cycle[] = {"accessCodeBox", "closeButton", "loadButton"};
    // Each Tab goes to the widget that has the focus by then, so the steps depend on each other.
    // Ending at the load button, where the walk began, shows that the cycle closes.
    for (const char* next : cycle) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(next));
    }
  }

  // The rows vary one thing at a time: case, a blank at either end, a missing last letter, nothing
  // typed. Trimming the input or comparing without case would make one of them fail.
  void accessCodeOpensTheDiagnosticModeOnlyWhenExact_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("opens");
    QTest::newRow("exact") << "mozgelti" << true;
    QTest::newRow("one upper-case letter") << "Mozgelti" << false;
    QTest::newRow("trailing blank") << "mozgelti " << false;
    QTest::newRow("leading blank") << " mozgelti" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("prefix") << "mozgelt" << false;
  }
  void accessCodeOpensTheDiagnosticModeOnlyWhenExact() {
    QFETCH(QString, typed);
    QFETCH(bool, opens);
    typeCodeAndEnter(typed);
    QCOMPARE(window_->diagnosticModeOpen(), opens);
    // A wrong code must change neither size nor buttons. The retry then opens the mode, so the
    // checks after this block hold for all rows, whether the first attempt was right or not.
    if (!opens) {
      QCOMPARE(window_->size(), QSize(395, 221));
      QVERIFY(!find("gridToggleButton")->isVisible());
      QCOMPARE(find<QLineEdit>("accessCodeBox")->text(), typed);  // the typed text stays
      typeCodeAndEnter(QStringLiteral("mozgelti"));       // and the operator may try again at once
      QVERIFY(window_->diagnosticModeOpen());
    }
    // Opening the mode makes the window 2 higher, 223 in place of 221, and moves the load button
    // from x 28 to 41. The access code box is now really hidden, so it leaves the Tab order.
    QCOMPARE(window_->size(), QSize(395, 223));
    QVERIFY(find("gridToggleButton")->isVisible());
    QVERIFY(find("logToggleButton")->isVisible());
    QVERIFY(!find("saveSamplesButton")->isVisible());
    QVERIFY(!find("saveLogButton")->isVisible());
    QVERIFY(!find("accessCodeBox")->isVisible());
    QCOMPARE(find("loadButton")->pos(), QPoint(41, 18));
    QCOMPARE(window_->mask().boundingRect(), QRect(0, 0, 395, 223));
  }

  void onlyEnterOpensTheMode() {
    auto* edit = find<QLineEdit>("accessCodeBox");
    QTest::keyClicks(edit, QStringLiteral("mozgelti"));
    // Tab takes the focus away but must not count as confirming. The text stays in the box, so the
    // Enter sent to it next finds the full code.
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(!window_->diagnosticModeOpen());
    QTest::keyClick(edit, Qt::Key_Enter);  // the keypad's Enter is Enter too
    QVERIFY(window_->diagnosticModeOpen());
  }

  // The window already exists when the code is stored, so this passes only if the setting is read
  // after construction. A stored code replaces the built-in one, which then opens nothing.
  void accessCodeComesFromTheSettings() {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(kSettingsOrganisation),
                       QString::fromUtf8(kSettingsApplication));
    settings.setValue(QString::fromUtf8(kAccessCodeKey), QStringLiteral("Geheim7"));
    settings.sync();
    typeCodeAndEnter(QStringLiteral("mozgelti"));
    QVERIFY(!window_->diagnosticModeOpen());
    typeCodeAndEnter(QStringLiteral("Geheim7"));
    QVERIFY(window_->diagnosticModeOpen());
  }

  void diagnosticTogglesFollowTheLayoutTable() {
    openDiagnosticMode();
    auto grid = [&] { button("gridToggleButton")->click(); };
    auto log = [&] { button("logToggleButton")->click(); };
    auto* gridPanel = find("gridPanel");
    auto* logPanel = find("logPanel");
    auto* mainPanel = find("mainPanel");
    // Holds after each toggle: a save button is visible exactly when its panel is, and the mask
    // grows with the window. A mask left at the old size would cut off the new area.
    auto checkButtons = [&] {
      QCOMPARE(find("saveSamplesButton")->isVisible(), gridPanel->isVisible());
      QCOMPARE(find("saveLogButton")->isVisible(), logPanel->isVisible());
      QCOMPARE(window_->mask().boundingRect(), window_->rect());
      QCOMPARE(find("closeButton")->pos(), QPoint(360, 3));  // "X" never moves
    };

    grid();  // compact -> grid
    QCOMPARE(window_->size(), QSize(950, 770));
    QCOMPARE(window_->layout(), Layout::Grid);
    QVERIFY(gridPanel->isVisible());
    // QRect::bottom() is top + height - 1, which accounts for the last 1; the 3 is the margin
    // below. For a main panel 764 high the lowest row of the grid is 764 - 3 - 1 = 760.
    QCOMPARE(gridPanel->geometry().bottom(), mainPanel->height() - 3 - 1);
    checkButtons();
    grid();  // grid -> compact: back to 223, not to 221
    QCOMPARE(window_->size(), QSize(395, 223));
    checkButtons();

    log();  // compact -> log
    QCOMPARE(window_->size(), QSize(395, 600));
    // The top panel starts at 30 and is 183 high, and a gap of 6 follows, so the next panel starts
    // at 219 whichever one it is.
    QCOMPARE(logPanel->geometry().top(), 30 + 183 + 6);
    QCOMPARE(logPanel->geometry().bottom(), mainPanel->height() - 3 - 1);
    checkButtons();
    grid();  // log -> grid-and-log
    QCOMPARE(window_->size(), QSize(950, 770));
    // The log gets a fixed height only when it shares the window with the grid. Alone it takes the
    // whole space under the top panel.
    QCOMPARE(logPanel->height(), 78);
    QCOMPARE(logPanel->geometry().bottom(), mainPanel->height() - 3 - 1);
    QCOMPARE(gridPanel->geometry().top(), 30 + 183 + 6);
    // Six rows stay free between the panels. With the log panel's top at 683 the grid ends at 676,
    // leaving rows 677 to 682.
    QCOMPARE(gridPanel->geometry().bottom(), logPanel->geometry().top() - 6 - 1);
    checkButtons();
    grid();  // grid-and-log -> log, the log panel filling the space again
    QCOMPARE(window_->size(), QSize(395, 600));
    QCOMPARE(logPanel->geometry().top(), 30 + 183 + 6);
    checkButtons();
    log();  // log -> compact
    QCOMPARE(window_->size(), QSize(395, 223));
    checkButtons();

    grid();  // grid; "Log Window Show" twice keeps 950 x 770
    log();
    QCOMPARE(window_->size(), QSize(950, 770));
    QCOMPARE(window_->layout(), Layout::GridAndLog);
    QCOMPARE(logPanel->height(), 78);
    checkButtons();
    // Hiding the log leaves the window at 950 x 770, as the grid alone has the same size; the grid
    // panel takes over the rows the log gave up.
    log();
    QCOMPARE(window_->size(), QSize(950, 770));
    QCOMPARE(window_->layout(), Layout::Grid);
    QCOMPARE(gridPanel->geometry().bottom(), mainPanel->height() - 3 - 1);
    checkButtons();
  }

  // perFile lists the sizes taken for one file: first a height of 266 at unchanged width, then the
  // size of the layout. In the compact layout that second size is 221 even if the mode is open, so
  // a window that began at 223 ends 2 lower.
  void everyFilePassesThroughTheReleaseHeight_data() {
    QTest::addColumn<QStringList>("toggles");
    QTest::addColumn<QSize>("before");
    QTest::addColumn<QList<QSize>>("perFile");
    QTest::addColumn<QSize>("after");
    QTest::newRow("compact at start") << QStringList{} << QSize(395, 221)
                                      << QList<QSize>{{395, 266}, {395, 221}} << QSize(395, 221);
    QTest::newRow("compact, mode open") << QStringList{"open"} << QSize(395, 223)
                                        << QList<QSize>{{395, 266}, {395, 221}} << QSize(395, 221);
    QTest::newRow("log") << QStringList{"open", "log"} << QSize(395, 600)
                         << QList<QSize>{{395, 266}, {395, 600}} << QSize(395, 600);
    QTest::newRow("grid") << QStringList{"open", "grid"} << QSize(950, 770)
                          << QList<QSize>{{950, 266}, {950, 770}} << QSize(950, 770);
    QTest::newRow("grid and log") << QStringList{"open", "grid", "log"} << QSize(950, 770)
                                  << QList<QSize>{{950, 266}, {950, 770}} << QSize(950, 770);
  }
  void everyFilePassesThroughTheReleaseHeight() {
    QFETCH(QStringList, toggles);
    QFETCH(QSize, before);
    QFETCH(QList<QSize>, perFile);
    QFETCH(QSize, after);
    for (const QString& t : toggles) {
      if (t == "open") openDiagnosticMode();
      if (t == "grid") button("gridToggleButton")->click();
      if (t == "log") button("logToggleButton")->click();
    }
    const QPoint place = window_->pos();
    QCOMPARE(window_->size(), before);
    // Created after the toggles, so their resizes are not in the list and it holds only what the
    // batch did.
    SizeRecorder recorder(window_.get());
    dropBatchAndWait({"a.dtg", "b.dtg", "c.dtg"});
    QList<QSize> expected;
    for (int i = 0; i < 3; ++i) expected << perFile;
    // Three files must give exactly six sizes in this order. A skipped step, an extra one or two
    // merged into one would make the lists differ.
    QCOMPARE(recorder.sizes, expected);
    QCOMPARE(window_->size(), after);
    QCOMPARE(window_->pos(), place);  // never placed again
    QCOMPARE(window_->mask().boundingRect(), window_->rect());
    // The shown trip grid holds the last file's trips, converted and skipped alike.
    const auto& rows = window_->inspectionGrids()->tripModel()->rows();
    // With the grid hidden the model stays empty. With it shown there are two rows, numbered from
    // 0 in row order, so rows left over from earlier files would break the count.
    QCOMPARE(rows.size(), toggles.contains("grid") ? std::size_t(2) : std::size_t(0));
    for (std::size_t i = 0; i < rows.size(); ++i) QCOMPARE(rows[i].tripIndex, int(i));
  }

  void captionsFollowTheBatchAndResetAfterTheTimer() {
    // At the normal 5000 ms the reset would come about when the QTRY macros give up, which by
    // default is after five seconds.
    find<QTimer>("statusResetTimer")->setInterval(150);
    QList<StatusText> shown;
    connect(window_.get(), &MainWindow::statusChanged, this, [&](StatusText t) { shown << t; });
    dropBatchAndWait({"a.dtg", "b.dtg"});
    const QList<StatusText> perFile = {StatusText::MemoryRelease, StatusText::Analysing, StatusText::Generating,
                                       StatusText::Completion};
    QCOMPARE(shown, perFile + perFile);
    QCOMPARE(window_->statusCaptionHtml(), captionOf(StatusText::Completion));
    QVERIFY(find<QTimer>("statusResetTimer")->isActive());
    QTRY_COMPARE(window_->statusCaptionHtml(), captionOf(StatusText::Waiting));
    QVERIFY(!find<QTimer>("statusResetTimer")->isActive());
    // Two files with four captions each make eight, and the return to the waiting text is the
    // ninth. A timer that went on repeating would add more.
    QCOMPARE(shown.size(), 9);  // fired once
  }

  void timerStartDoesNotRestartAndStopCancels() {
    auto* timer = find<QTimer>("statusResetTimer");
    timer->setInterval(1000);
    window_->setStatus(StatusText::Completion);
    window_->startStatusTimer();
    // Half of the 1000 ms must be gone before the second start. Had that start begun the interval
    // anew, the remaining time would jump back to about 1000 and the next check would fail.
    QTRY_VERIFY(timer->remainingTime() <= 500);  // half-way through
    window_->startStatusTimer();  // still running: keeps its first start
    QVERIFY(timer->remainingTime() <= 500);
    QTRY_COMPARE(window_->statusCaptionHtml(), captionOf(StatusText::Waiting));

    window_->setStatus(StatusText::Completion);
    window_->startStatusTimer();
    window_->stopStatusTimer();
    QVERIFY(!timer->isActive());  // a stopped timer never resets the caption
    QCoreApplication::processEvents();
    QCOMPARE(window_->statusCaptionHtml(), captionOf(StatusText::Completion));
  }

  void progressBarsStackAtTheBottomWhileTheBatchRuns() {
    // Holding the worker at the file keeps the progress bar in place long enough to be measured.
    // Without it the batch could be over before the first check.
    batch_.hold();
    script_.questions.push_back(DialogAnswer::No);
    drop({"a.dtg"});
    QTRY_VERIFY(batch_.waitingAtFile());
    QTRY_COMPARE(window_->progressBarCount(), 1);  // the batch's own bar
    auto* mainPanel = find("mainPanel");
    const auto bars = mainPanel->findChildren<QProgressBar*>();
    QCOMPARE(bars.size(), 1);
    // Uses the panels' margin: 3 free rows below the bar, and 3 columns on each side, which is why
    // its width is the panel's less 6.
    QCOMPARE(bars[0]->geometry().bottom(), mainPanel->height() - 3 - 1);
    QCOMPARE(bars[0]->width(), mainPanel->width() - 6);
    batch_.release();
    QTRY_VERIFY(!window_->batchRunning());
    QCOMPARE(window_->progressBarCount(), 0);
    // The counter alone would not show a bar that was merely hidden, so the widget itself must be
    // gone from the panel as well.
    QVERIFY(mainPanel->findChildren<QProgressBar*>().isEmpty());
  }

  void aSecondBatchIsRefusedWhileOneRuns() {
    batch_.hold();
    script_.questions.push_back(DialogAnswer::No);
    drop({"a.dtg"});
    QTRY_VERIFY(window_->batchRunning());
    QVERIFY(!button("loadButton")->isEnabled());
    // A disabled button ignores clicks, so the slot is called directly to show that the window
    // refuses by itself and does not depend on the button's state.
    window_->convertChosenFolder();  // even a click that slips through starts nothing
    drop({"b.dtg"});
    QCoreApplication::processEvents();
    // The caption asks the operator to drop again, since a refused drop is not kept for later. The
    // single plan checked at the end shows the same.
    QVERIFY(window_->statusCaptionHtml().contains(QStringLiteral("다시 놓아")));
    QCOMPARE(script_.asked, QStringList{"question"});  // no dialog for the refused ones
    batch_.release();
    QTRY_VERIFY(!window_->batchRunning());
    QVERIFY(button("loadButton")->isEnabled());
    QCOMPARE(batch_.plans.size(), std::size_t(1));
    QCOMPARE(batch_.plans[0].droppedItems, std::vector<std::filesystem::path>{"a.dtg"});
  }

  void dropsOfFilesAndFoldersKeepTheirOrder() {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("in");
    const QString folder = dir.filePath("in"), file = dir.filePath("x.dtg");
    script_.questions.push_back(DialogAnswer::Yes);
    script_.folders.push_back(dir.filePath("out"));
    QSignalSpy finished(window_.get(), &MainWindow::batchFinished);
    // The same file is dropped twice around a folder, so sorting, grouping by kind or removing
    // duplicates would each change the expected list.
    drop({file, folder, file});
    QVERIFY(finished.wait(10000));
    QCOMPARE(script_.asked, (QStringList{"question", "output folder"}));
    QCOMPARE(batch_.plans.size(), std::size_t(1));
    const BatchPlan& plan = batch_.plans[0];
    QCOMPARE(plan.source, BatchPlan::Source::Drop);
    QCOMPARE(plan.droppedItems, (std::vector<std::filesystem::path>{file.toStdString(), folder.toStdString(),
                                                                      file.toStdString()}));
    QCOMPARE(plan.answer, (OutputAnswer{true, dir.filePath("out").toStdString()}));
  }

  void dragsWithoutLocalFilesAreIgnored() {
    QMimeData mime;
    mime.setUrls({QUrl(QStringLiteral("https://example.org/a.dtg"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns after the window has handled the event, so the accepted flag can be read
    // at once. One event carries a web address and the other plain text that merely looks like a
    // file name.
    QCoreApplication::sendEvent(window_.get(), &enter);
    QVERIFY(!enter.isAccepted());
    QMimeData text;
    text.setText(QStringLiteral("a.dtg"));
    QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &dropEvent);
    QVERIFY(!dropEvent.isAccepted());
    QCoreApplication::processEvents();  // a batch would start from a zero timer posted by the drop
    QVERIFY(script_.asked.isEmpty());
    QVERIFY(batch_.plans.empty());
  }

  // The rows tell apart outcomes that look alike. "No" gives a default OutputAnswer, while "yes"
  // with the folder dialog cancelled keeps its true flag and has no folder. Cancelling the input
  // folder skips the question and still runs a batch, one without an input folder.
  void buttonBatchDialogs_data() {
    QTest::addColumn<QList<std::optional<QString>>>("folders");
    QTest::addColumn<QList<DialogAnswer>>("questions");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<std::optional<QString>>("input");
    QTest::addColumn<OutputAnswer>("answer");
    using F = QList<std::optional<QString>>;
    using A = QList<DialogAnswer>;
    QTest::newRow("input cancelled: empty batch") << F{std::nullopt} << A{} << QStringList{"input folder"}
                                                  << std::optional<QString>() << OutputAnswer{};
    QTest::newRow("no") << F{QString("/data/in")} << A{DialogAnswer::No} << QStringList{"input folder", "question"}
                        << std::optional<QString>("/data/in") << OutputAnswer{};
    QTest::newRow("yes and a folder") << F{QString("/data/in"), QString("/out")} << A{DialogAnswer::Yes}
                                      << QStringList{"input folder", "question", "output folder"}
                                      << std::optional<QString>("/data/in") << OutputAnswer{true, "/out"};
    QTest::newRow("yes, folder cancelled") << F{QString("/data/in"), std::nullopt} << A{DialogAnswer::Yes}
                                           << QStringList{"input folder", "question", "output folder"}
                                           << std::optional<QString>("/data/in") << OutputAnswer{true, std::nullopt};
  }
  void buttonBatchDialogs() {
    QFETCH(QList<std::optional<QString>>, folders);
    QFETCH(QList<DialogAnswer>, questions);
    QFETCH(QStringList, asked);
    QFETCH(std::optional<QString>, input);
    QFETCH(OutputAnswer, answer);
    // Input and output folder dialogs take from one queue, so the answers must be in the order the
    // dialogs appear, the input folder first.
    for (const auto& f : folders) script_.folders.push_back(f);
    for (DialogAnswer q : questions) script_.questions.push_back(q);
    // A minute keeps the reset from firing before the last line, which needs to find the timer
    // still running.
    find<QTimer>("statusResetTimer")->setInterval(60000);
    QSignalSpy finished(window_.get(), &MainWindow::batchFinished);
    QTest::mouseClick(button("loadButton"), Qt::LeftButton);
    QVERIFY(finished.wait(10000));
    QCOMPARE(script_.asked, asked);
    QCOMPARE(batch_.plans.size(), std::size_t(1));
    const BatchPlan& plan = batch_.plans[0];
    QCOMPARE(plan.source, BatchPlan::Source::Button);
    // Presence is compared first, so the dereference below happens only when both sides hold a
    // folder.
    QCOMPARE(plan.inputFolder.has_value(), input.has_value());
    if (input) QCOMPARE(*plan.inputFolder, std::filesystem::path(input->toStdString()));
    QCOMPARE(plan.answer, answer);
    QVERIFY(find<QTimer>("statusResetTimer")->isActive());  // also after an empty batch
  }

  void dropBatchDialogs_data() {
    QTest::addColumn<DialogAnswer>("question");
    QTest::addColumn<std::optional<QString>>("folder");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<OutputAnswer>("answer");
    QTest::newRow("no") << DialogAnswer::No << std::optional<QString>() << QStringList{"question"} << OutputAnswer{};
    QTest::newRow("yes and a folder") << DialogAnswer::Yes << std::optional<QString>("/out")
                                      << QStringList{"question", "output folder"} << OutputAnswer{true, "/out"};
    QTest::newRow("yes, folder cancelled") << DialogAnswer::Yes << std::optional<QString>()
                                           << QStringList{"question", "output folder"} << OutputAnswer{true, std::nullopt};
  }
  void dropBatchDialogs() {
    QFETCH(DialogAnswer, question);
    QFETCH(std::optional<QString>, folder);
    QFETCH(QStringList, asked);
    QFETCH(OutputAnswer, answer);
    script_.questions.push_back(question);
    // Queued for the "no" row as well, where it stays unused; the recorded questions show that no
    // folder dialog came up.
    script_.folders.push_back(folder);
    QSignalSpy finished(window_.get(), &MainWindow::batchFinished);
    drop({"/data/a.dtg"});
    QVERIFY(finished.wait(10000));
    QCOMPARE(script_.asked, asked);
    QCOMPARE(batch_.plans.at(0).answer, answer);
  }

  // readingSize differs between layouts because the compact one stays at 266 during reading, while
  // the log and grid layouts are back at their own size by then.
  void anErrorEndsTheBatchAndTheWindowWaitsForTheNext_data() {
    QTest::addColumn<QStringList>("toggles");
    QTest::addColumn<QSize>("readingSize");  // the size while the failing file was read
    QTest::addColumn<QSize>("after");
    QTest::newRow("compact") << QStringList{} << QSize(395, 266) << QSize(395, 221);
    QTest::newRow("log") << QStringList{"log"} << QSize(395, 600) << QSize(395, 600);
    QTest::newRow("grid") << QStringList{"grid"} << QSize(950, 770) << QSize(950, 770);
  }
  void anErrorEndsTheBatchAndTheWindowWaitsForTheNext() {
    QFETCH(QStringList, toggles);
    QFETCH(QSize, readingSize);
    QFETCH(QSize, after);
    batch_.failOnSecondFile = true;
    // The size and caption when the error box comes up: what the step left.
    QSize sizeAtError;
    QString captionAtError;
    // Runs inside showError, before the window can tidy up. Sizes and captions read after the
    // batch would already be those of the waiting window.
    script_.whileErrorShown = [&] {
      sizeAtError = window_->size();
      captionAtError = window_->statusCaptionHtml();
    };
    // The toggle buttons are hidden until the mode is open. The compact row leaves it closed and
    // so ends at the starting height of 221.
    if (!toggles.isEmpty()) openDiagnosticMode();
    for (const QString& t : toggles) button(t == "grid" ? "gridToggleButton" : "logToggleButton")->click();
    dropBatchAndWait({"a.dtg", "b.dtg", "c.dtg"});

    // One box, in Korean, with the path and the system's reason; the
    // on-screen log ends with the same on one line.
    const std::string reason = std::make_error_code(std::errc::permission_denied).message();
    QCOMPARE(script_.errors, QStringList{QString::fromStdString(
                                 vorn::texts::errorMessage("파일을 열 수 없습니다.", "in/b.dtg", reason))});
    const auto* logView = find<QPlainTextEdit>("logView");
    QTRY_VERIFY(logView->toPlainText().contains(QStringLiteral("파일을 열 수 없습니다.")));
    // The box shows the message, path and reason in its own form; in the log they must share the
    // last line, which section() with index -1 picks out.
    const QString lastLog = logView->toPlainText().section('\n', -1);
    QVERIFY2(lastLog.endsWith(QString::fromStdString("] 파일을 열 수 없습니다. 경로: in/b.dtg 원인: " + reason)),
             qPrintable(lastLog));
    // Of three files the first is done, the second fails and the third is not done, so an error
    // stops the batch and does not just skip a file.
    QCOMPARE(batch_.filesDone(), 1);
    QCOMPARE(sizeAtError, readingSize);
    QCOMPARE(captionAtError, captionOf(StatusText::Analysing));
    // After the box: the layout of before the batch, the waiting text, the
    // load button enabled and focused, no bar left and no reset pending.
    QCOMPARE(window_->size(), after);
    QCOMPARE(window_->mask().boundingRect(), window_->rect());
    QCOMPARE(window_->statusCaptionHtml(), captionOf(StatusText::Waiting));
    QCOMPARE(window_->progressBarCount(), 0);
    QVERIFY(!find<QTimer>("statusResetTimer")->isActive());
    QVERIFY(button("loadButton")->isEnabled());
    // The window's own focusWidget() works without the window being active, unlike
    // QApplication::focusWidget(), and this test never activates it.
    QCOMPARE(window_->focusWidget(), find("loadButton"));
  }

  void focusComesBackToTheLoadButtonAfterABatch() {
    QApplication::setActiveWindow(window_.get());
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    auto* load = button("loadButton");
    auto* edit = find<QLineEdit>("accessCodeBox");
    QTRY_COMPARE(QApplication::focusWidget(), load);

    // Space starts a batch; its folder dialog, a real modal one here, is
    // cancelled. Space again starts the next.
    script_.asFolderDialog = [](QWidget* parent) {
      QDialog dialog(parent);
      // exec() blocks, so the closing has to be arranged beforehand: the zero timer fires inside
      // the dialog's own event loop, activates it and rejects it 20 ms later. With the dialog as
      // context, neither timer can fire after it is gone.
      QTimer::singleShot(0, &dialog, [&dialog] {
        QApplication::setActiveWindow(&dialog);
        QTimer::singleShot(20, &dialog, &QDialog::reject);
      });
      dialog.exec();
      QApplication::setActiveWindow(parent->window());  // as the window system does
    };
    QSignalSpy finished(window_.get(), &MainWindow::batchFinished);
    // No folder is queued, so FakeDialogs reports a cancelled dialog and the result is an empty
    // batch. It disables and enables the load button all the same, which is where the focus could
    // get lost.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_COMPARE(finished.size(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), load);
    script_.asFolderDialog = nullptr;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(script_.asked, (QStringList{"input folder", "input folder"}));
    QCOMPARE(QApplication::focusWidget(), load);

    // While a drop batch runs, typed keys reach no control; the access code
    // box stays empty and the code typed blind opens nothing.
    batch_.hold();
    script_.questions.push_back(DialogAnswer::No);
    drop({"a.dtg"});
    QTRY_VERIFY(batch_.waitingAtFile());
    QVERIFY(QApplication::focusWidget() != edit);
    // With the load button disabled there may be no focus widget at all. The keys then go to the
    // window, as they would for someone typing blind.
    QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : window_.get();
    QTest::keyClicks(keys, QStringLiteral("mozgelti"));
    QTest::keyClick(keys, Qt::Key_Return);
    batch_.release();
    QTRY_VERIFY(!window_->batchRunning());
    QCOMPARE(QApplication::focusWidget(), load);
    QCOMPARE(edit->text(), QString());
    QVERIFY(!window_->diagnosticModeOpen());

    // Focus the operator put elsewhere stays there.
    button("closeButton")->setFocus();
    dropBatchAndWait({"a.dtg"});
    QCOMPARE(QApplication::focusWidget(), find("closeButton"));

    // The access-code box still takes the focus by Tab.
    load->setFocus();
    QTest::keyClick(load, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), edit);
  }

  // Each row names the file typed, the one already there and the one that must result. The known
  // extension is accepted in either case, and otherwise one is added and not swapped: "log.csv"
  // saved as a log becomes "log.csv.txt", which leaves the existing log.csv alone.
  void exportsAskAboutTheFileTheyWrite_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing");  // a file there before, or empty
    QTest::addColumn<bool>("replace");      // the answer to the question, if asked
    QTest::addColumn<QString>("written");   // the file written, or empty
    QTest::newRow("csv: typed name of an existing file, yes") << "saveSamplesButton" << "trip1.csv" << "trip1.csv" << true
                                                             << "trip1.csv";
    QTest::newRow("csv: typed name of an existing file, no") << "saveSamplesButton" << "trip1.csv" << "trip1.csv" << false
                                                            << "";
    QTest::newRow("csv: upper-case extension kept") << "saveSamplesButton" << "TRIP1.CSV" << "TRIP1.CSV" << true << "TRIP1.CSV";
    QTest::newRow("csv: extension added, existing file asked about") << "saveSamplesButton" << "trip1" << "trip1.csv" << true
                                                                     << "trip1.csv";
    QTest::newRow("csv: new file, no question") << "saveSamplesButton" << "trip2" << "" << false << "trip2.csv";
    QTest::newRow("log: typed name of an existing file, yes") << "saveLogButton" << "log.txt" << "log.txt" << true
                                                             << "log.txt";
    QTest::newRow("log: existing file, no") << "saveLogButton" << "log" << "log.txt" << false << "";
    QTest::newRow("log: other extension gets .txt") << "saveLogButton" << "log.csv" << "log.csv" << true
                                                   << "log.csv.txt";
  }
  void exportsAskAboutTheFileTheyWrite() {
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    QFETCH(bool, replace);
    QFETCH(QString, written);
    openDiagnosticMode();
    // Both panels are opened because each save button is visible only along with its panel. The
    // local variable button hides the method, hence this->.
    this->button("gridToggleButton")->click();
    this->button("logToggleButton")->click();
    if (button == "saveSamplesButton") {  // a trip selected, as the save needs
      dropBatchAndWait({"a.dtg"});
      window_->inspectionGrids()->showTripOfRow(0);
      QTRY_VERIFY(window_->inspectionGrids()->hasTripShown());
      // The preparing batch has recorded its own question, which would otherwise stand in front of
      // the dialogs of the export.
      script_.asked.clear();
    }
    QTemporaryDir dir;
    const QByteArray old = "old contents";
    if (!existing.isEmpty()) {
      QFile f(dir.filePath(existing));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(old);
    }
    script_.saveNames.push_back(dir.filePath(typed));
    script_.replaceAnswers.push_back(replace);
    this->button(button.toLatin1().constData())->click();

    // A plain "save" also means that the dialog was given no file types, because FakeDialogs
    // appends them to the record when there are some.
    QStringList asked{"save"};
    // The question is due when the final name, after any extension was added, is the existing
    // file. An empty written stands for a refused replacement, where the question did come. For
    // "log.csv" the final name differs, so nothing is asked although a file of the typed name
    // exists.
    const bool writesTheExistingFile = !existing.isEmpty() && (written.isEmpty() || written == existing);
    if (writesTheExistingFile) asked << "replace " + dir.filePath(existing);
    QCOMPARE(script_.asked, asked);
    QVERIFY2(script_.errors.isEmpty(), qPrintable(script_.errors.join('\n')));
    QStringList files = QDir(dir.path()).entryList(QDir::Files);
    QStringList expectedFiles;
    if (!existing.isEmpty()) expectedFiles << existing;
    if (!written.isEmpty() && !expectedFiles.contains(written)) expectedFiles << written;
    files.sort();
    expectedFiles.sort();
    QCOMPARE(files, expectedFiles);  // never a doubled extension
    if (!existing.isEmpty()) {
      QFile f(dir.filePath(existing));
      QVERIFY(f.open(QIODevice::ReadOnly));
      // The old contents must survive exactly when another file or none was written. When written
      // equals existing both sides are false, so a save that left the old contents would fail.
      QCOMPARE(f.readAll() == old, written != existing);
    }
  }

  void theLogViewFollowsNewLinesUntilScrolledUp() {
    openDiagnosticMode();
    button("logToggleButton")->click();  // log layout: 600 -> 266 -> 600 for every file
    auto* logView = find<LogView>("logView");
    QScrollBar* bar = logView->verticalScrollBar();
    auto files = [](int n) {
      QStringList paths;
      for (int i = 0; i < n; ++i) paths << QStringLiteral("f%1.dtg").arg(i);
      return paths;
    };
    // Thirty files produce more lines than the view can show; without a scroll range the rest of
    // the test would prove nothing.
    dropBatchAndWait(files(30));
    QVERIFY(bar->maximum() > 0);
    QTRY_COMPARE(bar->value(), bar->maximum());

    // Scrolled up by the operator: it stays while lines arrive.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    QTRY_VERIFY(bar->value() < bar->maximum());
    const int kept = bar->value();
    // The larger range is the sign that the new lines have been laid out. Comparing the position
    // earlier could pass merely because nothing had changed yet.
    const int rangeBefore = bar->maximum();
    dropBatchAndWait(files(3));
    QTRY_VERIFY(bar->maximum() > rangeBefore);  // the new lines are laid out
    QCoreApplication::processEvents();  // a scroll to the end queued with the new range has run
    QCOMPARE(bar->value(), kept);
    QVERIFY(!logView->followsNewLines());

    // Back at the end: it follows again, through the next size steps.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QVERIFY(logView->followsNewLines());
    button("gridToggleButton")->click();  // grid-and-log: the view is 78 high now
    dropBatchAndWait(files(3));
    QTRY_COMPARE(bar->value(), bar->maximum());
    // The view's height changes here without a new line arriving, so a view that follows must find
    // its way to the end after a mere resize too.
    button("gridToggleButton")->click();  // and back to the log layout
    QTRY_COMPARE(bar->value(), bar->maximum());
  }

  void aSizeStepKeepsTheWindowOnTheScreen() {
    const QRect area = window_->screen()->availableGeometry();
    if (area.height() < 600 || area.width() < 395) QSKIP("the screen is smaller than the log layout");
    openDiagnosticMode();
    // Placed by the operator near the bottom of the screen.
    window_->move(area.left() + 10, area.bottom() + 1 - 250);
    const QPoint placed = window_->pos();
    button("logToggleButton")->click();  // log layout, 600 high: up just enough
    QCOMPARE(window_->size(), QSize(395, 600));
    QCOMPARE(window_->pos(), QPoint(placed.x(), area.bottom() + 1 - 600));
    const QPoint moved = window_->pos();
    dropBatchAndWait({"a.dtg"});  // 266 and back to 600: it stays
    QCOMPARE(window_->pos(), moved);
    button("logToggleButton")->click();  // back to 223: keeps its place
    QCOMPARE(window_->size(), QSize(395, 223));
    // Growing may push the window up, but shrinking does not take it back down to where the
    // operator had put it.
    QCOMPARE(window_->pos(), moved);
  }

  void closingDuringABatchStopsItFirst() {
    batch_.hold();
    script_.questions.push_back(DialogAnswer::No);
    drop({"a.dtg", "b.dtg", "c.dtg"});
    QTRY_VERIFY(batch_.waitingAtFile());
    // Lets a single file through while the hold stays on, so the batch stops again at a known
    // point with one file done and two to go.
    batch_.allow(1);
    QTRY_COMPARE(batch_.filesDone(), 1);
    QTRY_VERIFY(batch_.waitingAtFile());  // at the start of the second file
    button("closeButton")->click();  // "X"
    // Closing is only requested here: the stop flag is set and the window stays until the worker
    // has ended. It then closes by itself, without a second click.
    QVERIFY(window_->isVisible());           // waits for the batch
    QVERIFY(window_->bridge().stopRequested());
    batch_.release();
    QTRY_VERIFY(!window_->isVisible());
    // The count is still 1, so the file the worker was waiting at is not finished after a stop
    // request, and the third is not either.
    QCOMPARE(batch_.filesDone(), 1);
  }

  void closeButtonClosesWhenIdle() {
    button("closeButton")->click();
    QVERIFY(!window_->isVisible());
  }

  void mainPanelSurfaceMovesTheWindowWithAnyButton() {
    auto* mainPanel = find<SmoothPanel>("mainPanel");
    QSignalSpy moves(mainPanel, &SmoothPanel::moveStarted);
    // At y 12 the press is above the top panel, which starts at 30, and at x 1 it is left of its
    // margin of 3. Both hit the main panel itself. The presses on the top panel and the load
    // button must start no move, which leaves two.
    QTest::mousePress(mainPanel, Qt::RightButton, {}, QPoint(200, 12));  // title strip
    QTest::mouseRelease(mainPanel, Qt::RightButton, {}, QPoint(200, 12));
    QTest::mousePress(mainPanel, Qt::LeftButton, {}, QPoint(1, 100));  // margin beside the top panel
    QTest::mouseRelease(mainPanel, Qt::LeftButton, {}, QPoint(1, 100));
    QTest::mousePress(find("topPanel"), Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseRelease(find("topPanel"), Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseClick(find("loadButton"), Qt::RightButton);
    QCOMPARE(moves.size(), 2);
    QCOMPARE(moves[0][0].value<Qt::MouseButton>(), Qt::RightButton);
  }

  void screenLogLinesReachTheLogView() {
    dropBatchAndWait({"a.dtg"});
    const QString text = find<QPlainTextEdit>("logView")->toPlainText();
    // One line break means two lines for a batch of a single file, the last of them reporting the
    // end.
    QCOMPARE(text.count('\n'), 1);
    QVERIFY(text.endsWith(QStringLiteral("]  전체 작업 완료")));
    QVERIFY(window_->screenLog().lines().empty());  // kept by the view alone
  }

  // The on-screen log shows what the batch did: typing and undo change
  // nothing, selecting and copying still work.
  void theLogViewTakesNoEditsAndNoUndo() {
    openDiagnosticMode();
    button("logToggleButton")->click();
    dropBatchAndWait({"a.dtg", "b.dtg"});
    auto* logView = find<QPlainTextEdit>("logView");
    QTRY_VERIFY(logView->toPlainText().endsWith(QStringLiteral("전체 작업 완료")));
    const QString before = logView->toPlainText();
    QTest::keyClicks(logView, QStringLiteral("typed"));
    QTest::keyClick(logView, Qt::Key_Return);
    QTest::keyClick(logView, Qt::Key_Backspace);
    QTest::keyClick(logView, Qt::Key_V, Qt::ControlModifier);
    // Undo takes back one step at a time, so a single press might miss an edit that a later one
    // would reveal.
    for (int i = 0; i < 6; ++i) QTest::keyClick(logView, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(logView->toPlainText(), before);
    QTest::keyClick(logView, Qt::Key_A, Qt::ControlModifier);
    // selectedText() separates lines with U+2029 where toPlainText() has a newline, so the texts
    // differ but their lengths agree.
    QCOMPARE(logView->textCursor().selectedText().size(), before.size());
  }

  // Escape or the close button of the output-folder question take the
  // batch back: nothing runs, the window waits as before.
  void closingTheQuestionCancelsTheBatch() {
    QSignalSpy finished(window_.get(), &MainWindow::batchFinished);
    script_.folders.push_back(QString("/data/in"));
    script_.questions.push_back(DialogAnswer::Closed);
    button("loadButton")->click();
    script_.questions.push_back(DialogAnswer::Closed);
    drop({"/data/a.dtg"});
    // Both starts are covered: the button asks for the input folder and then the question, the
    // drop only for the question.
    QTRY_COMPARE(script_.asked, (QStringList{"input folder", "question", "question"}));
    QTRY_VERIFY(button("loadButton")->isEnabled());
    // A closed question differs from a cancelled input folder. The latter still runs an empty
    // batch and sends batchFinished, while here no plan is made, no signal comes and the reset
    // timer stays off.
    QVERIFY(batch_.plans.empty());
    QCOMPARE(finished.size(), 0);
    QCOMPARE(window_->statusCaptionHtml(), captionOf(StatusText::Waiting));
    QVERIFY(!find<QTimer>("statusResetTimer")->isActive());
  }

  // The platform's question box: "예" and "아니요" keep their meaning;
  // Escape and its close button answer nothing.
  void theQuestionBoxTellsAClosedBoxFromNo_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<DialogAnswer>("answer");
    QTest::newRow("예") << "예" << DialogAnswer::Yes;
    QTest::newRow("아니요") << "아니요" << DialogAnswer::No;
    QTest::newRow("Escape") << "escape" << DialogAnswer::Closed;
    QTest::newRow("close button") << "close" << DialogAnswer::Closed;
  }
  void theQuestionBoxTellsAClosedBoxFromNo() {
    QFETCH(QString, how);
    QFETCH(DialogAnswer, answer);
    QTimer poll;
    poll.setInterval(10);
    // The question box blocks inside its own event loop, so the answer has to come from a timer
    // started before it. Ticks that find no visible box yet just wait for the next.
    connect(&poll, &QTimer::timeout, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      // Stopped before answering, so that no further tick can answer the same box twice.
      poll.stop();
      if (how == "escape") return QTest::keyClick(box, Qt::Key_Escape);
      if (how == "close") return void(box->close());
      // For the button rows, how is also the button's label, so the test fails if the box shows
      // other texts.
      for (QAbstractButton* b : box->buttons())
        if (b->text() == how) b->click();
    });
    poll.start();
    QCOMPARE(makeSystemDialogs()->askOutputFolderQuestion(window_.get()), answer);
  }

  // Tab reaches no control that cannot be seen but the access-code box, in
  // every layout, and comes round to where it started.
  void tabStopsAreAllInSightButTheAccessCodeBox() {
    QApplication::setActiveWindow(window_.get());
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTRY_COMPARE(QApplication::focusWidget(), find("loadButton"));
    auto walk = [&](const char* state) {
      QWidget* start = QApplication::focusWidget();
      QStringList stops;
      // The limit of 40 ends the walk when Tab never comes back to its start, for instance in a
      // cycle that leaves the start out. The check after the loop then reports the stops passed.
      for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* w = QApplication::focusWidget();
        QVERIFY2(w, state);
        stops << w->objectName() + "/" + QString::fromLatin1(w->metaObject()->className());
        if (w == start) break;
        const QRect inWindow(w->mapTo(window_.get(), QPoint(0, 0)), w->size());
        // isVisible() is also true for a widget that is clipped away, so its rectangle is mapped
        // to the window and must overlap it at least in part.
        const bool seen = w->isVisible() && window_->rect().intersects(inWindow);
        if (w != find("accessCodeBox"))
          QVERIFY2(seen, qPrintable(QString::fromLatin1(state) + ": " + stops.join(", ")));
      }
      QVERIFY2(QApplication::focusWidget() == start, qPrintable(QString::fromLatin1(state) + ": " + stops.join(", ")));
    };
    walk("start");
    dropBatchAndWait({"a.dtg"});
    walk("after a batch");
    openDiagnosticMode();
    // Gives the walk a known start that stays visible, since opening the mode has just hidden the
    // access code box.
    find("loadButton")->setFocus();
    walk("mode open");
    button("logToggleButton")->click();
    walk("log layout");
    button("gridToggleButton")->click();
    walk("grid and log layout");
  }

  // Tab reaches no hidden control but the access-code box; Enter and Space
  // both press the focused button.
  void enterAndSpacePressTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
  }
  // With an empty script the press can cause no more than a cancelled input dialog. Exactly one
  // recorded dialog also shows that one key press does not count twice.
  void enterAndSpacePressTheFocusedButton() {
    QFETCH(int, key);
    QApplication::setActiveWindow(window_.get());
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTRY_COMPARE(QApplication::focusWidget(), find("loadButton"));
    QSignalSpy finished(window_.get(), &MainWindow::batchFinished);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_COMPARE(finished.size(), 1);  // the input folder dialog, cancelled: an empty batch
    QCOMPARE(script_.asked, QStringList{"input folder"});
  }

  // Files the batch could not read are counted in the completion caption.
  void theCompletionCaptionCountsFailedFiles() {
    find<QTimer>("statusResetTimer")->setInterval(60000);
    batch_.failedFiles = 2;
    dropBatchAndWait({"a.dtg", "b.dtg"});
    // The count joins the first caption line, and the second stays as it is. The long interval
    // above keeps the waiting text from taking over before this comparison.
    QCOMPARE(window_->statusCaptionHtml(),
             statusCaptionHtml({QStringLiteral("국토부 파일을 생성하였습니다. 읽지 못한 파일 2개"),
                                QStringLiteral("폴더를 확인하여 주십시오.")}));
    QVERIFY(find<QTimer>("statusResetTimer")->isActive());
  }

  // Several recordings opened together in Explorer come one start each, a
  // moment apart: one question, one batch of them all, in their order.
  void pathsHandedTogetherMakeOneBatch() {
    script_.questions.push_back(DialogAnswer::No);
    QSignalSpy finished(window_.get(), &MainWindow::batchFinished);
    // The question is not asked at once, which leaves time for paths handed over shortly after to
    // join the same plan. The load button is disabled already during that time, so no other batch
    // can start in between.
    window_->convertPaths({QStringLiteral("a.dtg")});  // the first start's own
    window_->takeHandedPaths({QStringLiteral("b.dtg")});
    window_->takeHandedPaths({});  // a start without paths changes nothing
    window_->takeHandedPaths({QStringLiteral("c.dtg"), QStringLiteral("d.dtg")});
    QVERIFY(!button("loadButton")->isEnabled());
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(script_.asked, QStringList{QStringLiteral("question")});
    QCOMPARE(batch_.plans.size(), std::size_t(1));
    const std::vector<std::filesystem::path> all = {"a.dtg", "b.dtg", "c.dtg", "d.dtg"};
    QCOMPARE(batch_.plans[0].droppedItems, all);
  }

  // The completion caption names the batch's KS output folder on a line of
  // its own, shortened in the middle where it is wider than the caption, and
  // the link opens the whole folder; the window keeps its size.
  void theCompletionCaptionNamesTheKsFolderAndOpensIt_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("short") << QDir::rootPath() + QStringLiteral("운행기록/국토부파일/") << false;
    // Twelve repeated subfolders make the path wider than the caption, while the last folder has
    // the same name as in the short row.
    QTest::newRow("deep") << QDir::rootPath() + QStringLiteral("운행기록/") + QStringLiteral("하위 폴더/").repeated(12) +
                                 QStringLiteral("국토부파일/")
                          << true;
  }
  void theCompletionCaptionNamesTheKsFolderAndOpensIt() {
    QFETCH(QString, folder);
    QFETCH(bool, shortened);
    find<QTimer>("statusResetTimer")->setInterval(60000);
    // The folder name contains Korean letters, so the UTF-8 text goes through utf8Path and not
    // through the path constructor, whose reading of narrow strings depends on the platform.
    batch_.ksOutputFolder = vorn::utf8Path(folder.toStdString());
    dropBatchAndWait({"a.dtg"});
    QCOMPARE(window_->size(), QSize(395, 221));
    auto* topPanel = find<SmoothPanel>("topPanel");
    const QString html = window_->statusCaptionHtml();
    const QString native = QDir::toNativeSeparators(folder);
    const QStringList lines = statusLines(StatusText::Completion);
    if (!shortened) {
      QCOMPARE(html, statusCaptionHtml(lines, QList<CaptionLink>{{QStringLiteral("ks-folder"), native}}));
    } else {
      // U+2026 is the ellipsis that stands for the part left out. The last folder must still be
      // readable, and the laid-out text must fit into the panel.
      QVERIFY2(html.contains(QChar(0x2026)) && html.contains(QStringLiteral("국토부파일")), qPrintable(html));
      QVERIFY(topPanel->captionDocument().idealWidth() < topPanel->width());
    }
    // The link, found where the caption draws it, opens the folder.
    QList<QUrl> opened;
    UrlCatcher catcher(opened);
    // The handler applies to the whole process, so it is taken off again after the click; until
    // then no file address reaches the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    std::optional<QPoint> link;
    // Looks for the link in steps of 2 pixels, row by row, and both loops end at the first hit.
    // The test thus needs no fixed position, which would shift with the font.
    for (int y = 0; y < topPanel->height() && !link; y += 2)
      for (int x = 0; x < topPanel->width() && !link; x += 2)
        if (topPanel->anchorAt(QPoint(x, y)) == QLatin1String("ks-folder")) link = QPoint(x, y);
    QVERIFY(link);
    QTest::mouseClick(topPanel, Qt::LeftButton, {}, *link);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // The address must hold the full folder even where the caption shows a shortened one, so the
    // link cannot be built from the visible text.
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(native)});
  }

  // "Sec Data Save" and "Log Save" start in the KS output folder with a
  // name, the sample save wants a trip, and each save names its file.
  void savesStartInTheKsFolderAndNameWhatTheyWrote() {
    QTemporaryDir dir;
    openDiagnosticMode();
    button("gridToggleButton")->click();
    button("logToggleButton")->click();
    batch_.ksOutputFolder = dir.path().toStdString();
    dropBatchAndWait({"a.dtg"});
    script_.asked.clear();

    // Without a selected trip there is a warning and the save dialog does not open, so no name is
    // asked for that could not be used.
    button("saveSamplesButton")->click();  // no trip selected
    QCOMPARE(script_.warnings.size(), 1);
    QVERIFY(script_.asked.isEmpty());
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // The separator at the end makes startsWith prove that the name lies inside the folder, not in
    // a neighbour whose name begins the same way.
    const QString folder = QDir::toNativeSeparators(dir.path()) + QDir::separator();
    script_.saveNames.push_back(dir.filePath("mylog"));
    button("saveLogButton")->click();
    QCOMPARE(script_.suggestedNames.size(), 1);
    QVERIFY2(script_.suggestedNames[0].startsWith(folder + "Log_"), qPrintable(script_.suggestedNames[0]));
    QVERIFY(QFile::exists(dir.filePath("mylog.txt")));
    QCOMPARE(window_->statusCaptionHtml(),
             statusCaptionHtml({QStringLiteral("저장했습니다: ") + QDir::toNativeSeparators(dir.filePath("mylog.txt"))}));

    window_->inspectionGrids()->showTripOfRow(0);
    QTRY_VERIFY(window_->inspectionGrids()->hasTripShown());
    script_.saveNames.push_back(dir.filePath("seconds"));
    button("saveSamplesButton")->click();
    // This is the second save dialog, hence index 1. value() gives an empty text when there was
    // none, so the check fails with a message where operator[] would go out of range.
    QVERIFY2(script_.suggestedNames.value(1).startsWith(folder + "SecData_"), qPrintable(script_.suggestedNames.value(1)));
    QVERIFY(QFile::exists(dir.filePath("seconds.csv")));
    QVERIFY(window_->statusCaptionHtml().contains(QDir::toNativeSeparators(dir.filePath("seconds.csv"))));
    // The caption naming the saved file is temporary too and goes back to the waiting text through
    // the same timer as a finished batch.
    QVERIFY(find<QTimer>("statusResetTimer")->isActive());
  }
};

// The Q_OBJECT classes are defined in a .cpp file, so the generated moc code has to be included
// after them; without that include their meta-objects would be undefined at link time.
VORN_QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
