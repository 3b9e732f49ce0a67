#include "app/main_window.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeySequence>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "app/access_code.h"
#include "app/log_view.h"
#include "app/logo.h"
#include "app/smooth_widgets.h"
#include "app/status_caption.h"
#include "base/error.h"
#include "base/utf8_path.h"
#include "grids/grid_panel.h"
#include "grids/log_save.h"
#include "grids/save_name.h"
#include "ks/trip_read_again.h"
#include "ledger/trip_ledger.h"
#include "report/report_window.h"
#include "texts/user_texts.h"

namespace vorn::app {
namespace {

constexpr int kMargin = 3;
constexpr int kTitleStrip = 30;     // the top panel's top margin
constexpr int kBarHeight = 16;      // two stacked bars fit into the release height
constexpr int kLogCaptionGap = 24;  // the log view's top margin, below the caption "Log"
// How long paths from the command line or a later start wait for more:
// Explorer's starts for one selection arrive well within it, and the
// question still follows the double-click at once to the eye.
constexpr int kGatherPathsMs = 600;
constexpr int kCaptionSideRoom = 20;  // the status caption's 10-pixel indent, and as much kept free on the right

// Qt's dialogs and drops spell paths with "/", also on Windows; the core
// shows paths in its messages and logs as it gets them, and a Windows user
// reads them with backslashes, as the command line gets them.
std::filesystem::path toPath(const QString& text) {
  return utf8Path(QDir::toNativeSeparators(text).toUtf8().toStdString());
}

QFont windowFont() {
  // Hangul that Tahoma lacks comes from the Korean UI font, as on Korean systems.
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QString::fromUtf8(kCaptionFontFace)});
  font.setPixelSize(11);  // height -11: 8 points at 96 dpi
  return font;
}

PanelLook mainPanelLook() {
  return {QColor(0xFF, 0xFF, 0xFF), QColor(0xE0, 0xE5, 0xED), std::nullopt, std::nullopt, QColor(0xC8, 0xCD, 0xD2),
          10, 1, true};
}

PanelLook innerPanelLook() {
  return {QColor(0xE9, 0xF1, 0xFA), QColor(0xC7, 0xD8, 0xED), QColor(0xC7, 0xD8, 0xED), QColor(0xE7, 0xF2, 0xFF),
          QColor(0x8D, 0xB2, 0xE3), 10, 0, false};
}

}  // namespace

// ---------------------------------------------------------------- window

MainWindow::MainWindow(std::unique_ptr<Dialogs> dialogs, BatchFunction batch, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      dialogs_(std::move(dialogs)),
      batch_(std::move(batch)),
      bridge_(std::make_unique<WindowBridge>(*this)) {
  installKoreanFontFallback();
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(QString::fromUtf8(kWindowTitle));  // what the taskbar shows
  setFont(windowFont());
  setAutoFillBackground(true);
  setPalette(QPalette(palette().color(QPalette::Button)));  // the system's button face

  // The trip list and the result log exist (members); the window takes
  // drops, gets its start size and is placed on the work area.
  createComponents();
  setAcceptDrops(true);
  setWindowSize(kStartSize.width(), kStartSize.height());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(startPosition(screen->geometry().topLeft(), screen->availableGeometry().size(), size()));

  // The result log is only written to "결과.LOG"; its lines are not shown.
  resultLog_.setKeepLines(false);
  // The on-screen log's lines live in the log view alone (which "Log Save" writes).
  screenLog_.setKeepLines(false);
  screenLog_.setListener([this](const std::string& line) {
    // Called on the worker: the line travels to the log view as a queued call.
    QMetaObject::invokeMethod(this, [this, text = QString::fromStdString(line)] { appendLogLine(text); },
                              Qt::QueuedConnection);
  });
}

MainWindow::~MainWindow() {
  if (watcher_ && watcher_->isRunning()) {
    bridge_->requestStop();
    watcher_->waitForFinished();  // the worker uses the trip list and logs owned here
  }
  screenLog_.setListener(nullptr);
}

void MainWindow::createComponents() {
  mainPanel_ = new SmoothPanel(mainPanelLook(), this);
  mainPanel_->setObjectName(QStringLiteral("mainPanel"));
  mainPanel_->setMovesWindow(true);
  mainPanel_->addCaptionImage(QStringLiteral("logo"), makeLogo());
  mainPanel_->setCaptionPlace(SmoothPanel::CaptionPlace::TopLeft, QPoint(4, 8));
  mainPanel_->setCaptionHtml(
      QStringLiteral("<img src=\"logo\" width=\"60\" height=\"20\" style=\"vertical-align:middle\">&nbsp;&nbsp;"
                     "<font face=\"%1\" style=\"font-size:12pt\">%2</font>")
          .arg(QString::fromUtf8(kCaptionFontFace), QString::fromUtf8(kWindowTitle)));

  topPanel_ = new SmoothPanel(innerPanelLook(), mainPanel_);
  topPanel_->setObjectName(QStringLiteral("topPanel"));
  topPanel_->setCaptionPlace(SmoothPanel::CaptionPlace::BottomLeft, QPoint(0, 0));
  {
    QFont captionFont = topPanel_->font();
    captionFont.setPixelSize(12);
    topPanel_->setFont(captionFont);
  }

  auto button = [](const char* name, const QString& text, QWidget* parent, QRect place, bool visible) {
    auto* b = new SmoothButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(place);
    b->setVisible(visible);
    return b;
  };
  loadButton_ = button("loadButton", QStringLiteral("데이터 불러오기"), topPanel_, QRect(28, 18, 313, 25), true);
  saveSamplesButton_ =
      button("saveSamplesButton", QStringLiteral("Sec Data Save"), topPanel_, QRect(57, 74, 120, 25), false);
  gridToggleButton_ =
      button("gridToggleButton", QStringLiteral("Grid Show"), topPanel_, QRect(57, 49, 120, 25), false);
  logToggleButton_ =
      button("logToggleButton", QStringLiteral("Log Window Show"), topPanel_, QRect(201, 49, 120, 25), false);
  saveLogButton_ = button("saveLogButton", QStringLiteral("Log Save"), topPanel_, QRect(199, 74, 120, 25), false);

  // Beyond the top panel's right edge: it takes the focus by Tab and the
  // keys typed, but it cannot be seen.
  accessCodeBox_ = new QLineEdit(topPanel_);
  accessCodeBox_->setObjectName(QStringLiteral("accessCodeBox"));
  accessCodeBox_->setGeometry(877, 108, 24, 21);
  accessCodeBox_->installEventFilter(this);

  closeButton_ = button("closeButton", QStringLiteral("X"), mainPanel_, QRect(360, 3, 22, 21), true);
  closeButton_->setColor(QColor(0xE0, 0xE5, 0xED));
  // In the title strip beside "X", where it changes none of the window's
  // sizes: the last batch's report stays a click away after the caption's reset.
  reportButton_ = button("reportButton", QString::fromUtf8(texts::kShowReport), mainPanel_, QRect(262, 3, 94, 21), false);
  reportButton_->setColor(QColor(0xE0, 0xE5, 0xED));

  gridPanel_ = new SmoothPanel(innerPanelLook(), mainPanel_);
  gridPanel_->setObjectName(QStringLiteral("gridPanel"));
  gridPanel_->hide();
  inspectionGrids_ = new grids::GridPanel(gridPanel_);
  inspectionGrids_->setObjectName(QStringLiteral("inspectionGrids"));
  inspectionGrids_->setTripSource(
      [this](const TripRow& row) { return tripForRow(row); });

  logPanel_ = new SmoothPanel(innerPanelLook(), mainPanel_);
  logPanel_->setObjectName(QStringLiteral("logPanel"));
  logPanel_->setCaptionPlace(SmoothPanel::CaptionPlace::TopLeft, QPoint(8, 5));
  logPanel_->setCaptionHtml(QStringLiteral("<b>Log</b>"));
  logPanel_->hide();
  logView_ = new LogView(logPanel_);
  logView_->setObjectName(QStringLiteral("logView"));
  logView_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  logView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  logView_->setTabChangesFocus(true);
  logView_->setFont(windowFont());
  {
    // The system's window-text colour as background and its window (edit
    // field) colour as text: white on black with the usual colours.
    QPalette p = logView_->palette();
    const QColor text = p.color(QPalette::Text);
    const QColor base = p.color(QPalette::Base);
    p.setColor(QPalette::Base, text);
    p.setColor(QPalette::Text, base);
    logView_->setPalette(p);
  }

  statusResetTimer_ = new QTimer(this);
  statusResetTimer_->setObjectName(QStringLiteral("statusResetTimer"));
  statusResetTimer_->setSingleShot(true);  // fires at most once per start
  statusResetTimer_->setInterval(5000);
  connect(statusResetTimer_, &QTimer::timeout, this, &MainWindow::resetStatusCaption);

  gatherTimer_ = new QTimer(this);
  gatherTimer_->setObjectName(QStringLiteral("gatherTimer"));
  gatherTimer_->setSingleShot(true);
  gatherTimer_->setInterval(kGatherPathsMs);
  connect(gatherTimer_, &QTimer::timeout, this, [this] {
    collecting_ = false;
    dropBatch(std::exchange(gatheredPaths_, {}));
  });

  showReportAction_ = new QAction(QString::fromUtf8(texts::kShowReport), this);
  showReportAction_->setObjectName(QStringLiteral("showReportAction"));
  showReportAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  showReportAction_->setShortcutContext(Qt::WindowShortcut);
  showReportAction_->setEnabled(false);  // until a batch has a report
  addAction(showReportAction_);
  connect(showReportAction_, &QAction::triggered, this, &MainWindow::openReportWindow);
  connect(reportButton_, &QAbstractButton::clicked, this, &MainWindow::openReportWindow);
  periodHistoryAction_ = new QAction(QString::fromUtf8(texts::kShowPeriodHistory), this);
  periodHistoryAction_->setObjectName(QStringLiteral("periodHistoryAction"));
  connect(periodHistoryAction_, &QAction::triggered, this, &MainWindow::openPeriodHistory);
  connect(topPanel_, &SmoothPanel::linkActivated, this, [this](const QString& href) {
    if (href == QLatin1String(kShowReportHref)) openReportWindow();
    if (href == QLatin1String(kOpenKsFolderHref)) openKsOutputFolder();
  });

  connect(loadButton_, &QAbstractButton::clicked, this, &MainWindow::convertChosenFolder);
  connect(closeButton_, &QAbstractButton::clicked, this, &QWidget::close);
  connect(gridToggleButton_, &QAbstractButton::clicked, this, &MainWindow::toggleGridPanel);
  connect(logToggleButton_, &QAbstractButton::clicked, this, &MainWindow::toggleLogPanel);
  connect(saveLogButton_, &QAbstractButton::clicked, this, &MainWindow::saveLog);
  connect(saveSamplesButton_, &QAbstractButton::clicked, this, &MainWindow::saveSamples);

  // Tab order: the load button, the hidden diagnostic buttons (skipped while
  // hidden), the access-code box, "X", then the log view of the diagnostic mode.
  QWidget* order[] = {loadButton_,    gridToggleButton_, logToggleButton_, saveSamplesButton_, saveLogButton_,
                      accessCodeBox_, reportButton_,     closeButton_,      logView_};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  loadButton_->setFocus();  // taken when the window is first activated

  setStatus(StatusText::Waiting);
}

// ---------------------------------------------------------------- sizes and layouts

void MainWindow::setWindowSize(std::optional<int> width, std::optional<int> height) {
  const QSize target(width.value_or(this->width()), height.value_or(this->height()));
  const QRect before = geometry();
  resize(target);
  // A size step that would run past the edge of the screen moves the window
  // back onto it (up and left only); a shrinking step keeps its place.
  if (const QScreen* s = screen()) {
    const QPoint place = placeAfterResize(before, target, s->availableGeometry());
    if (place != before.topLeft()) move(place);
  }
  mainPanel_->setGeometry(kMargin, kMargin, target.width() - 2 * kMargin, target.height() - 2 * kMargin);
  layoutPanels();
  setMask(roundedOutline(target));  // the new shape replaces the old one
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Sizes normally come through setWindowSize; whatever else resizes the
  // window still gets the panel and the shape to match.
  if (mainPanel_->size() != size() - QSize(2 * kMargin, 2 * kMargin)) {
    mainPanel_->setGeometry(kMargin, kMargin, width() - 2 * kMargin, height() - 2 * kMargin);
    layoutPanels();
  }
  setMask(roundedOutline(size()));
}

void MainWindow::layoutPanels() {
  // Docking as the designer set it: the top panel at the top, the progress
  // bars and the log panel at the bottom, the grid panel in what is left.
  // Neighbouring docked panels keep both their margins.
  const int w = mainPanel_->width();
  const int innerWidth = w - 2 * kMargin;
  topPanel_->setGeometry(kMargin, kTitleStrip, innerWidth, kTopPanelHeight);
  const int top = kTitleStrip + kTopPanelHeight + kMargin;
  int bottom = mainPanel_->height();

  for (const Bar& b : bars_) {  // the first bar lies lowest
    bottom -= kMargin + kBarHeight;
    b.bar->setGeometry(kMargin, bottom, innerWidth, kBarHeight);
    b.bar->raise();
    bottom -= kMargin;
  }
  if (logShown_) {
    if (logFills_) {
      logPanel_->setGeometry(kMargin, top + kMargin, innerWidth, bottom - kMargin - (top + kMargin));
    } else {
      bottom -= kMargin + dockedLogHeight_;
      logPanel_->setGeometry(kMargin, bottom, innerWidth, dockedLogHeight_);
      bottom -= kMargin;
    }
  }
  if (gridShown_)
    gridPanel_->setGeometry(kMargin, top + kMargin, innerWidth, bottom - kMargin - (top + kMargin));

  const QSize log = logPanel_->size();
  logView_->setGeometry(kMargin, kLogCaptionGap, log.width() - 2 * kMargin, log.height() - kLogCaptionGap - kMargin);
  inspectionGrids_->setGeometry(gridPanel_->rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
}

void MainWindow::applyReleaseHeight() { setWindowSize(std::nullopt, kReleaseHeight); }

void MainWindow::applyReadingLayout() {
  const SizeChange s = readingLayoutSize(layout());
  setWindowSize(s.width, s.height);
}

void MainWindow::applyCompletionLayout() {
  const SizeChange s = completionLayoutSize(layout());
  setWindowSize(s.width, s.height);
}

// ---------------------------------------------------------------- status caption and timer

void MainWindow::setStatus(StatusText text) {
  statusLines_ = statusLines(text);
  topPanel_->setCaptionHtml(app::statusCaptionHtml(statusLines_));
  emit statusChanged(text);
}

QString MainWindow::statusCaptionHtml() const { return topPanel_->captionHtml(); }

void MainWindow::showBusyNote() {
  // The current status stays; one more line says why nothing happened.
  topPanel_->setCaptionHtml(
      app::statusCaptionHtml(statusLines_ + QStringList{QString::fromUtf8(texts::kDropWhileBusy)}));
}

void MainWindow::showCaptionLines(const QStringList& lines) {
  statusLines_ = lines;
  topPanel_->setCaptionHtml(app::statusCaptionHtml(statusLines_));
}

void MainWindow::startStatusTimer() {
  if (!statusResetTimer_->isActive()) statusResetTimer_->start();  // a running timer keeps its pending reset
}

void MainWindow::stopStatusTimer() { statusResetTimer_->stop(); }

void MainWindow::resetStatusCaption() {
  statusResetTimer_->stop();
  setStatus(StatusText::Waiting);
}

// ---------------------------------------------------------------- progress bars

void MainWindow::createProgressBar(int id, std::int64_t maximum) {
  auto* bar = new QProgressBar(mainPanel_);
  bar->setObjectName(QStringLiteral("progressBar%1").arg(id));
  bar->setTextVisible(false);
  std::int64_t scale = 1;
  while (maximum / scale > std::numeric_limits<int>::max()) scale *= 2;
  bar->setRange(0, static_cast<int>(std::max<std::int64_t>(0, maximum) / scale));
  bar->show();
  bars_.push_back({id, bar, scale});
  layoutPanels();
}

void MainWindow::moveProgressBar(int id, std::int64_t position) {
  for (const Bar& b : bars_)
    if (b.id == id) b.bar->setValue(static_cast<int>(std::clamp<std::int64_t>(position / b.scale, 0, b.bar->maximum())));
}

void MainWindow::destroyProgressBar(int id) {
  for (auto it = bars_.begin(); it != bars_.end(); ++it) {
    if (it->id != id) continue;
    delete it->bar;
    bars_.erase(it);
    layoutPanels();
    return;
  }
}

// ---------------------------------------------------------------- trip grid

void MainWindow::tripGridStarted(bool pieceOfFile) { inspectionGrids_->tripGridStart(pieceOfFile); }

void MainWindow::tripGridFinished(int tripCount) { inspectionGrids_->tripGridFinish(tripCount); }

void MainWindow::tripsReleased(std::uint64_t generation) { inspectionGrids_->tripsReleased(generation); }

Trip* MainWindow::tripForRow(const TripRow& row) {
  // The worker owns the trip list while a batch runs; afterwards only rows
  // written for the file whose trips are now in the list can reach them.
  if (running_ || row.generation != bridge_->generation()) return nullptr;
  // The list holds the last piece of a file converted in pieces, and of a
  // trip read in parts only its last part: any other trip is read again.
  if (row.headerOffset < 0) {  // a trip not read from a file: found by its place
    if (row.tripIndex < 0 || static_cast<std::size_t>(row.tripIndex) >= trips_.size()) return nullptr;
    return &trips_[static_cast<std::size_t>(row.tripIndex)];
  }
  for (Trip& trip : trips_)
    if (trip.headerOffset == row.headerOffset && trip.samplesBefore == 0 && !trip.continues) return &trip;
  if (gridFile_.empty()) return nullptr;
  try {
    tripReadAgain_ = ks::readConvertedTripAgain(gridFile_, row.headerOffset);
  } catch (const IoError&) {
    tripReadAgain_.reset();
  }
  return tripReadAgain_ ? &*tripReadAgain_ : nullptr;
}

void MainWindow::gridFileStarted(const std::filesystem::path& file) {
  gridFile_ = file;
  tripReadAgain_.reset();
}

// ---------------------------------------------------------------- log view

void MainWindow::appendLogLine(const QString& line) { logView_->appendLine(line); }

// ---------------------------------------------------------------- batches

void MainWindow::updateLoadButton() {
  const bool enable = !busy();
  if (enable == loadButton_->isEnabled()) return;
  if (!enable) {
    // A disabled button hands its focus on to the next control in the tab
    // chain, the hidden access-code box, which would then take the keys
    // typed during the batch. The window itself holds the focus instead.
    const QWidget* focus = focusWidget();
    focusBackToLoadButton_ = !focus || focus == loadButton_ || focus == this;
    if (focusBackToLoadButton_) setFocus(Qt::OtherFocusReason);
    loadButton_->setEnabled(false);
    return;
  }
  loadButton_->setEnabled(true);
  // Unless the operator has put the focus on another control meanwhile.
  const QWidget* focus = focusWidget();
  if (focusBackToLoadButton_ && (!focus || focus == this)) loadButton_->setFocus(Qt::OtherFocusReason);
  focusBackToLoadButton_ = false;
}

void MainWindow::convertChosenFolder() {
  if (busy()) return;
  collecting_ = true;
  updateLoadButton();
  BatchPlan plan;
  plan.source = BatchPlan::Source::Button;
  if (const auto input = dialogs_->chooseFolder(this, FolderDialog::Input)) {
    plan.inputFolder = toPath(*input);
    if (!askOutputFolder(plan.answer)) return cancelCollecting();
  }
  collecting_ = false;
  startBatch(std::move(plan));  // a cancelled input folder runs an empty batch
}

bool MainWindow::askOutputFolder(OutputAnswer& answer) {
  // Escape or the dialog's close button take the question back, and the
  // batch with it; only "예" and "아니요" answer it.
  const DialogAnswer reply = dialogs_->askOutputFolderQuestion(this);
  if (reply == DialogAnswer::Closed) return false;
  answer.yes = reply == DialogAnswer::Yes;
  if (answer.yes)
    if (const auto output = dialogs_->chooseFolder(this, FolderDialog::Output)) answer.chosenFolder = toPath(*output);
  return true;
}

void MainWindow::cancelCollecting() {
  collecting_ = false;
  updateLoadButton();
}

void MainWindow::dropBatch(const QStringList& paths) {
  if (busy()) {
    showBusyNote();
    return;
  }
  if (paths.isEmpty()) return updateLoadButton();
  collecting_ = true;
  updateLoadButton();
  BatchPlan plan;
  plan.source = BatchPlan::Source::Drop;
  for (const QString& p : paths) plan.droppedItems.push_back(toPath(p));
  if (!askOutputFolder(plan.answer)) return cancelCollecting();
  collecting_ = false;
  startBatch(std::move(plan));
}

void MainWindow::startBatch(BatchPlan plan) {
  running_ = true;
  updateLoadButton();
  inspectionGrids_->setBatchRunning(true);
  bridge_->beginBatch();
  watcher_ = new QFutureWatcher<BatchResult>(this);
  connect(watcher_, &QFutureWatcher<BatchResult>::finished, this, [this] {
    const BatchResult result = watcher_->result();
    watcher_->deleteLater();
    watcher_ = nullptr;
    finishBatch(result);
  });
  watcher_->setFuture(QtConcurrent::run([this, plan = std::move(plan)]() -> BatchResult {
    BatchResult result;
    try {
      const BatchOutcome outcome = batch_(plan, trips_, ActivityLogs{resultLog_, screenLog_}, *bridge_, clock_);
      for (const std::string& note : outcome.notes) result.notes << QString::fromStdString(note);
      result.nothingConverted = QString::fromStdString(outcome.nothingConverted);
      result.report = outcome.report;
      result.counts = outcome.counts;
      result.ksOutputFolder = outcome.ksOutputFolder;
    } catch (const std::exception& e) {
      // The box tells the operator; the on-screen log keeps it with the rest.
      result.error = QString::fromStdString(texts::errorMessage(e));
      screenLog_.append(texts::errorLine(e));
    } catch (...) {
      result.error = QString::fromUtf8(texts::kUnknownError);
      screenLog_.append(texts::kUnknownError);
    }
    return result;
  }));
}

void MainWindow::finishBatch(const BatchResult& result) {
  const QString& error = result.error;
  // Every queued call of the worker ran before this: whatever bars are left
  // belong to a step that an error cut short, and a trip-grid fill without
  // its finish is ended by the grids when the batch ends.
  while (!bars_.empty()) destroyProgressBar(bars_.front().id);
  running_ = false;
  // A batch that ran to its end (or was stopped) with a KS file analysed
  // replaces the report held; any other keeps it open to the operator.
  const bool newReport = result.report && !result.report->trips().empty();
  if (newReport) setDrivingReport(result.report);
  if (!result.ksOutputFolder.empty()) ksOutputFolder_ = QString::fromStdString(pathUtf8(result.ksOutputFolder));
  inspectionGrids_->setBatchRunning(false);
  updateLoadButton();
  if (!error.isEmpty()) {
    dialogs_->showError(this, error);
    // The error cut a step short at the release height with its caption: the
    // window goes back to its layout and waits for the next batch.
    stopStatusTimer();
    setStatus(StatusText::Waiting);
    applyCompletionLayout();
    loadButton_->setFocus(Qt::OtherFocusReason);
  } else if (!result.nothingConverted.isEmpty()) {
    // Instead of the completion text (or no word at all), until the status reset.
    showCaptionLines({result.nothingConverted});
    stopStatusTimer();
    startStatusTimer();
  } else if (statusLines_ == statusLines(StatusText::Completion) || result.counts.failedFiles > 0 ||
             result.counts.alreadyConverted > 0) {
    showCompletion(result.counts, QString::fromStdString(pathUtf8(result.ksOutputFolder)), newReport);
  }
  if (!result.notes.isEmpty()) dialogs_->showError(this, result.notes.join(QStringLiteral("\n\n")));
  emit batchFinished();
  if (closePending_) close();
}

// ---------------------------------------------------------------- drops

namespace {
QStringList localPaths(const QMimeData* mime) {
  QStringList paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) paths << QDir::toNativeSeparators(url.toLocalFile());
  return paths;
}
}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (localPaths(event->mimeData()).isEmpty()) return event->ignore();
  if (busy()) {
    showBusyNote();
    return event->ignore();
  }
  event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (busy() || localPaths(event->mimeData()).isEmpty()) return event->ignore();
  event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QStringList paths = localPaths(event->mimeData());
  if (paths.isEmpty()) return event->ignore();
  if (busy()) {
    showBusyNote();
    return event->ignore();
  }
  event->acceptProposedAction();
  // The dialogs of the batch open once the drop has returned to the shell,
  // so the program the items came from is not held up.
  collecting_ = true;
  updateLoadButton();
  QTimer::singleShot(0, this, [this, paths] {
    collecting_ = false;
    dropBatch(paths);
  });
}

void MainWindow::convertPaths(const QStringList& paths) {
  // Explorer opens each of several selected recordings with a start of its
  // own, a moment apart: what arrives while the first paths gather joins
  // their batch instead of being refused by its question.
  if (gatherTimer_->isActive()) {
    gatheredPaths_ += paths;
    gatherTimer_->start();  // counted from the last arrival
    return;
  }
  if (busy()) return showBusyNote();
  if (paths.isEmpty()) return;
  collecting_ = true;
  updateLoadButton();
  gatheredPaths_ = paths;
  gatherTimer_->start();
}

void MainWindow::takeHandedPaths(const QStringList& paths) {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  convertPaths(paths);
}

// ---------------------------------------------------------------- diagnostic mode

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == accessCodeBox_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    openDiagnosticModeOnEnter(key);
  }
  return QWidget::eventFilter(watched, event);  // the key reaches the box as usual
}

void MainWindow::openDiagnosticModeOnEnter(int key) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
  if (diagnosticOpen_ || accessCodeBox_->text() != accessCode()) return;  // whole text, case-sensitive
  diagnosticOpen_ = true;
  accessCodeBox_->hide();
  gridToggleButton_->show();
  logToggleButton_->show();
  loadButton_->move(41, 18);
  setWindowSize(std::nullopt, kDiagnosticCompactHeight);
}

void MainWindow::toggleGridPanel() {
  if (gridShown_) {
    saveSamplesButton_->hide();
    gridShown_ = false;
    gridPanel_->hide();
    setWindowSize(kCompactWidth, std::nullopt);
    if (logShown_) {
      logFills_ = true;
      setWindowSize(std::nullopt, kLogLayoutHeight);
    } else {
      setWindowSize(std::nullopt, kDiagnosticCompactHeight);
    }
  } else {
    setWindowSize(kWideWidth, kGridLayoutHeight);
    saveSamplesButton_->show();
    gridShown_ = true;
    gridPanel_->show();
    logFills_ = false;
    dockedLogHeight_ = kDockedLogHeight;
    layoutPanels();
  }
  bridge_->setGridShown(gridShown_);
}

void MainWindow::toggleLogPanel() {
  if (logShown_) {
    logShown_ = false;
    logPanel_->hide();
    saveLogButton_->hide();
    if (!gridShown_) {
      logFills_ = false;
      setWindowSize(std::nullopt, kDiagnosticCompactHeight);
    }
    layoutPanels();  // the grid panel takes the freed space
  } else {
    saveLogButton_->show();
    logShown_ = true;
    logPanel_->show();
    if (gridShown_) {
      logFills_ = false;
      dockedLogHeight_ = kDockedLogHeight;
      setWindowSize(std::nullopt, kGridLayoutHeight);
    } else {
      logFills_ = true;
      setWindowSize(std::nullopt, kLogLayoutHeight);
    }
  }
}

QString MainWindow::suggestedSaveName(const QString& prefix) const {
  // In the folder the last batch wrote its KS files to, named by what it
  // holds and when it was saved, so two saves do not meet.
  const QString name = prefix + QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMdd_HHmmss"));
  if (ksOutputFolder_.isEmpty()) return name;
  return QDir::toNativeSeparators(QDir(ksOutputFolder_).filePath(name));
}

std::optional<QString> MainWindow::chooseExportFile(QString (*fileNameFor)(const QString&), const QString& prefix) {
  const auto name = dialogs_->chooseSaveName(this, suggestedSaveName(prefix));
  if (!name) return std::nullopt;  // cancelled: nothing is written
  const QString file = fileNameFor(*name);
  if (QFileInfo::exists(file) && !dialogs_->confirmReplace(this, file)) return std::nullopt;
  return file;
}

void MainWindow::showSaved(const QString& file) {
  // Until the status reset, unless a batch has its own word meanwhile.
  showCaptionLines({QString::fromStdString(texts::savedText(QDir::toNativeSeparators(file).toStdString()))});
  if (!running_) {
    stopStatusTimer();
    startStatusTimer();
  }
}

void MainWindow::saveSamples() {
  if (!inspectionGrids_->hasTripShown()) return dialogs_->showWarning(this, QString::fromUtf8(texts::kNoTripSelected));
  const auto file = chooseExportFile(grids::csvFileName, QStringLiteral("SecData"));
  if (!file) return;
  QString error;
  if (!inspectionGrids_->saveSamplesCsv(*file, &error)) return dialogs_->showError(this, error);
  showSaved(*file);
}

void MainWindow::saveLog() {
  const auto file = chooseExportFile(grids::logFileName, QStringLiteral("Log"));
  if (!file) return;
  try {
    saveDisplayedLines(*logView_, *file);
  } catch (const std::exception& e) {
    dialogs_->showError(this, QString::fromStdString(texts::errorMessage(e)));  // the log view keeps its lines
    return;
  }
  showSaved(*file);
}

// ---------------------------------------------------------------- driving report

void MainWindow::showCompletion(const texts::BatchCounts& counts, const QString& ksFolder, bool withReportLink) {
  // The completion text with what the batch counted, then on a line of
  // their own the KS output folder (a link that opens it) and the link to
  // the batch's report; the status reset replaces them all (the report
  // stays open through the title strip's button).
  QStringList lines;
  for (const std::string& line : texts::completionLines(counts)) lines << QString::fromStdString(line);
  statusLines_ = lines;
  QList<CaptionLink> links;
  if (!ksFolder.isEmpty()) {
    // Shortened in the middle where it is wider than the caption: the drive
    // and the folder's own name stay in sight; the link opens the whole path.
    QFont face = topPanel_->font();
    face.setFamilies({QString::fromUtf8(kCaptionFontFace)});
    const QFontMetrics metrics(face);
    int room = topPanel_->width() - kCaptionSideRoom;
    if (withReportLink)
      room -= metrics.horizontalAdvance(QString::fromUtf8(kCaptionLinkSeparator) + QString::fromUtf8(texts::kShowReport));
    links.append({QString::fromLatin1(kOpenKsFolderHref),
                  metrics.elidedText(QDir::toNativeSeparators(ksFolder), Qt::ElideMiddle, room)});
  }
  if (withReportLink) links.append({QString::fromLatin1(kShowReportHref), QString::fromUtf8(texts::kShowReport)});
  topPanel_->setCaptionHtml(app::statusCaptionHtml(statusLines_, links));
}

void MainWindow::openKsOutputFolder() {
  if (!ksOutputFolder_.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(ksOutputFolder_));
}

void MainWindow::setDrivingReport(std::shared_ptr<const analysis::DrivingReport> report) {
  report_ = std::move(report);
  reportButton_->show();
  showReportAction_->setEnabled(true);
}

// The report while one is held, the fleet's months while the last KS output
// folder has a ledger, and always the program's version, which
// the window shows nowhere else (a clerk reads it out to whoever helps).
void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("windowMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (report_) menu->addAction(showReportAction_);
  if (periodHistoryOffered()) menu->addAction(periodHistoryAction_);
  if (report_ || periodHistoryOffered()) menu->addSeparator();
  QAction* version = menu->addAction(QString::fromUtf8(kVersionText).arg(QStringLiteral(VORN_VERSION)));
  version->setObjectName(QStringLiteral("versionAction"));
  version->setEnabled(false);
  menu->popup(event->globalPos());
  event->accept();
}

report::SaveDialogs MainWindow::reportSaveDialogs() {
  report::SaveDialogs d;
  d.chooseFile = [this](QWidget* parent, const QStringList& fileTypes) -> std::optional<QString> {
    const auto name = dialogs_->chooseSaveName(parent, suggestedSaveName(QStringLiteral("운행분석")), fileTypes);
    if (!name) return std::nullopt;  // cancelled: nothing is written
    const bool typed = std::any_of(fileTypes.begin(), fileTypes.end(),
                                   [&](const QString& t) { return name->endsWith(t, Qt::CaseInsensitive); });
    const QString file = typed ? *name : *name + fileTypes.value(0);
    if (QFileInfo::exists(file) && !dialogs_->confirmReplace(parent, file)) return std::nullopt;
    return file;
  };
  d.showError = [this](QWidget* parent, const QString& text) { dialogs_->showError(parent, text); };
  return d;
}

bool MainWindow::periodHistoryOffered() const {
  if (ksOutputFolder_.isEmpty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(
      utf8Path(ksOutputFolder_.toUtf8().toStdString()) / utf8Path(ledger::kLedgerFileName), ec);
}

report::ReportWindow* MainWindow::reportWindowShown() {
  if (reportWindow_ && reportWindow_->report() != report_) {
    reportWindow_->close();  // an older batch's: it deletes itself
    reportWindow_ = nullptr;
  }
  if (!reportWindow_) {
    reportWindow_ = new report::ReportWindow(report_, reportSaveDialogs(), this);
    reportWindow_->setAttribute(Qt::WA_DeleteOnClose);
    // Its saves are confirmed where the window's are: in the caption.
    connect(reportWindow_, &report::ReportWindow::saved, this, &MainWindow::showSaved);
    // Centred on this window as before, but its buttons never under the taskbar or off a small screen.
    if (const QScreen* s = screen())
      placeInsideWorkArea(*reportWindow_, frameGeometry().center(), s->availableGeometry());
  }
  if (periodHistoryOffered()) reportWindow_->offerPeriods(utf8Path(ksOutputFolder_.toUtf8().toStdString()));
  reportWindow_->show();
  reportWindow_->raise();
  reportWindow_->activateWindow();
  return reportWindow_;
}

void MainWindow::openReportWindow() {
  if (!report_) return;
  reportWindowShown()->showLastBatch();
}

void MainWindow::openPeriodHistory() {
  if (!periodHistoryOffered()) return;
  reportWindowShown()->showPeriod(report::PeriodChoice::ThisMonth);
}

// ---------------------------------------------------------------- close

void MainWindow::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The batch stops at its next trip boundary and keeps its result log;
    // the window closes once it has returned.
    closePending_ = true;
    bridge_->requestStop();
    event->ignore();
    return;
  }
  // The result log goes with the window, and so does the report window.
  resultLog_.clear();
  if (reportWindow_) reportWindow_->close();
  event->accept();
}

}  // namespace vorn::app
