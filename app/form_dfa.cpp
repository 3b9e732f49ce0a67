#include "app/form_dfa.h"

#include <limits>

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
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
#include "dtg/utf8_path.h"
#include "grids/error_message.h"
#include "grids/grid_panel.h"
#include "grids/log_save.h"
#include "grids/save_name.h"
#include "grids/trip_row.h"

namespace vorn::app {
namespace {

constexpr int kMargin = 3;
constexpr int kTitleStrip = 30;     // the top panel's top margin
constexpr int kBarHeight = 16;      // two stacked bars fit into the release height
constexpr int kLogCaptionGap = 24;  // Memo1's top margin, below the caption "Log"

std::filesystem::path toPath(const QString& text) { return utf8Path(text.toUtf8().toStdString()); }

QFont formFont() {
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

// ---------------------------------------------------------------- bridge

template <class F>
void WindowBridge::post(F&& call) {
  QMetaObject::invokeMethod(&form_, std::forward<F>(call), Qt::QueuedConnection);
}

void WindowBridge::setStatus(StatusText text) {
  post([f = &form_, text] { f->setStatus(text); });
}

void WindowBridge::waitingForOutputFolder(const std::filesystem::path& ksOutputFolder) {
  post([f = &form_, lines = outputFolderWaitLines(QString::fromStdString(pathUtf8(ksOutputFolder)))] {
    f->statusLines_ = lines;
    f->AdvSmoothExpanderPanel1->setCaptionHtml(app::statusCaptionHtml(lines));
  });
}

WindowServices::ProgressId WindowBridge::createProgress(ProgressStep, std::int64_t maximum) {
  const ProgressId id = nextProgressId_.fetch_add(1);
  post([f = &form_, id, maximum] { f->createProgressBar(id, maximum); });
  return id;
}

void WindowBridge::setProgress(ProgressId id, std::int64_t position) {
  {
    std::lock_guard lock(pendingMutex_);
    PendingPosition& pending = pending_[id];
    pending.position = position;
    if (pending.posted) return;
    pending.posted = true;
  }
  post([this, id] {
    std::int64_t position;
    {
      std::lock_guard lock(pendingMutex_);
      auto it = pending_.find(id);
      if (it == pending_.end()) return;
      position = it->second.position;
      it->second.posted = false;
    }
    form_.moveProgressBar(id, position);
  });
}

void WindowBridge::destroyProgress(ProgressId id) {
  post([this, id] {
    {
      std::lock_guard lock(pendingMutex_);
      pending_.erase(id);
    }
    form_.destroyProgressBar(id);
  });
}

void WindowBridge::applyReleaseHeight() {
  // The reader releases the previous file's trips here: rows written for
  // them must never be read again.
  const std::uint64_t generation = ++generation_;
  post([f = &form_, generation] {
    f->tripsReleased(generation);
    f->applyReleaseHeight();
  });
}

void WindowBridge::applyReadingLayout() {
  post([f = &form_] { f->applyReadingLayout(); });
}

void WindowBridge::applyCompletionLayout() {
  post([f = &form_] { f->applyCompletionLayout(); });
}

void WindowBridge::stopStatusTimer() {
  post([f = &form_] { f->stopStatusTimer(); });
}

void WindowBridge::startStatusTimer() {
  post([f = &form_] { f->startStatusTimer(); });
}

void WindowBridge::tripGridStart() {
  post([f = &form_] { f->tripGridStarted(); });
}

void WindowBridge::tripGridRow(const tstTrip& trip, int index) {
  // The row's texts are made here, where the trip is; the grid gets plain data.
  post([f = &form_, row = tripRowFor(trip, index, generation_.load())] { f->gridPanel_->tripGridRow(row); });
}

void WindowBridge::tripGridFinish(int tripCount) {
  post([f = &form_, tripCount] { f->tripGridFinished(tripCount); });
}

// ---------------------------------------------------------------- window

TForm_DFA::TForm_DFA(std::unique_ptr<Dialogs> dialogs, BatchFunction batch, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      dialogs_(std::move(dialogs)),
      batch_(std::move(batch)),
      bridge_(std::make_unique<WindowBridge>(*this)) {
  installKoreanFontFallback();
  setObjectName(QStringLiteral("Form_DFA"));
  setWindowTitle(QString::fromUtf8(kWindowTitle));  // what the taskbar shows
  setFont(formFont());
  setAutoFillBackground(true);
  setPalette(QPalette(palette().color(QPalette::Button)));  // the system's button face

  // FormCreate: the trip list and the result log exist (members), the window
  // takes drops, gets its start size and is placed on the work area.
  createComponents();
  setAcceptDrops(true);
  setWindowSize(kStartSize.width(), kStartSize.height());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(startPosition(screen->geometry().topLeft(), screen->availableGeometry().size(), size()));

  screenLog_.setListener([this](const std::string& line) {
    // Called on the worker: the line travels to the log view as a queued call.
    QMetaObject::invokeMethod(this, [this, text = QString::fromStdString(line)] { appendLogLine(text); },
                              Qt::QueuedConnection);
  });
}

TForm_DFA::~TForm_DFA() {
  if (watcher_ && watcher_->isRunning()) {
    bridge_->requestStop();
    watcher_->waitForFinished();  // the worker uses the trip list and logs owned here
  }
  screenLog_.setListener(nullptr);
}

void TForm_DFA::createComponents() {
  AdvSmoothPanel1 = new SmoothPanel(mainPanelLook(), this);
  AdvSmoothPanel1->setObjectName(QStringLiteral("AdvSmoothPanel1"));
  AdvSmoothPanel1->setMovesWindow(true);
  AdvSmoothPanel1->addCaptionImage(QStringLiteral("logo"), makeLogo());
  AdvSmoothPanel1->setCaptionPlace(SmoothPanel::CaptionPlace::TopLeft, QPoint(4, 8));
  AdvSmoothPanel1->setCaptionHtml(
      QStringLiteral("<img src=\"logo\" width=\"60\" height=\"20\" style=\"vertical-align:middle\">&nbsp;&nbsp;"
                     "<font face=\"%1\" style=\"font-size:12pt\">%2</font>")
          .arg(QString::fromUtf8(kCaptionFontFace), QString::fromUtf8(kWindowTitle)));

  AdvSmoothExpanderPanel1 = new SmoothPanel(innerPanelLook(), AdvSmoothPanel1);
  AdvSmoothExpanderPanel1->setObjectName(QStringLiteral("AdvSmoothExpanderPanel1"));
  AdvSmoothExpanderPanel1->setCaptionPlace(SmoothPanel::CaptionPlace::BottomLeft, QPoint(0, 0));
  {
    QFont captionFont = AdvSmoothExpanderPanel1->font();
    captionFont.setPixelSize(12);
    AdvSmoothExpanderPanel1->setFont(captionFont);
  }

  auto button = [](const char* name, const QString& text, QWidget* parent, QRect place, bool visible) {
    auto* b = new SmoothButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(place);
    b->setVisible(visible);
    return b;
  };
  AdvSmoothButton1 = button("AdvSmoothButton1", QStringLiteral("데이터 불러오기"), AdvSmoothExpanderPanel1,
                            QRect(28, 18, 313, 25), true);
  ASB_SDS = button("ASB_SDS", QStringLiteral("Sec Data Save"), AdvSmoothExpanderPanel1, QRect(57, 74, 120, 25), false);
  AdvSmoothButton3 =
      button("AdvSmoothButton3", QStringLiteral("Grid Show"), AdvSmoothExpanderPanel1, QRect(57, 49, 120, 25), false);
  AdvSmoothButton4 = button("AdvSmoothButton4", QStringLiteral("Log Window Show"), AdvSmoothExpanderPanel1,
                            QRect(201, 49, 120, 25), false);
  AdvSmoothButton5 =
      button("AdvSmoothButton5", QStringLiteral("Log Save"), AdvSmoothExpanderPanel1, QRect(199, 74, 120, 25), false);

  // Beyond the top panel's right edge: it takes the focus by Tab and the
  // keys typed, but it cannot be seen.
  Edit1 = new QLineEdit(AdvSmoothExpanderPanel1);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(877, 108, 24, 21);
  Edit1->installEventFilter(this);

  AdvSmoothButton2 = button("AdvSmoothButton2", QStringLiteral("X"), AdvSmoothPanel1, QRect(360, 3, 22, 21), true);
  AdvSmoothButton2->setColor(QColor(0xE0, 0xE5, 0xED));

  AdvSmoothPanel_Grid = new SmoothPanel(innerPanelLook(), AdvSmoothPanel1);
  AdvSmoothPanel_Grid->setObjectName(QStringLiteral("AdvSmoothPanel_Grid"));
  AdvSmoothPanel_Grid->hide();
  gridPanel_ = new grids::GridPanel(AdvSmoothPanel_Grid);
  gridPanel_->setObjectName(QStringLiteral("GridPanel"));
  gridPanel_->setTripSource(
      [this](int tripIndex, quint64 generation) { return tripForRow(tripIndex, generation); });

  AdvSmoothExpanderPanel7 = new SmoothPanel(innerPanelLook(), AdvSmoothPanel1);
  AdvSmoothExpanderPanel7->setObjectName(QStringLiteral("AdvSmoothExpanderPanel7"));
  AdvSmoothExpanderPanel7->setCaptionPlace(SmoothPanel::CaptionPlace::TopLeft, QPoint(8, 5));
  AdvSmoothExpanderPanel7->setCaptionHtml(QStringLiteral("<b>Log</b>"));
  AdvSmoothExpanderPanel7->hide();
  Memo1 = new LogView(AdvSmoothExpanderPanel7);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setTabChangesFocus(true);
  Memo1->setFont(formFont());
  {
    // The system's window-text colour as background and its window (edit
    // field) colour as text: white on black with the usual colours.
    QPalette p = Memo1->palette();
    const QColor text = p.color(QPalette::Text);
    const QColor base = p.color(QPalette::Base);
    p.setColor(QPalette::Base, text);
    p.setColor(QPalette::Text, base);
    Memo1->setPalette(p);
  }

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setSingleShot(true);  // fires at most once per start
  Timer1->setInterval(5000);
  connect(Timer1, &QTimer::timeout, this, &TForm_DFA::Timer1Timer);

  connect(AdvSmoothButton1, &QAbstractButton::clicked, this, &TForm_DFA::AdvSmoothButton1Click);
  connect(AdvSmoothButton2, &QAbstractButton::clicked, this, &TForm_DFA::AdvSmoothButton2Click);
  connect(AdvSmoothButton3, &QAbstractButton::clicked, this, &TForm_DFA::AdvSmoothButton3Click);
  connect(AdvSmoothButton4, &QAbstractButton::clicked, this, &TForm_DFA::AdvSmoothButton4Click);
  connect(AdvSmoothButton5, &QAbstractButton::clicked, this, &TForm_DFA::AdvSmoothButton5Click);
  connect(ASB_SDS, &QAbstractButton::clicked, this, &TForm_DFA::ASB_SDSClick);

  // Tab order: the load button, the hidden diagnostic buttons (skipped while
  // hidden), the access-code box, "X", then the log view of the diagnostic mode.
  QWidget* order[] = {AdvSmoothButton1, AdvSmoothButton3, AdvSmoothButton4, ASB_SDS, AdvSmoothButton5,
                      Edit1,            AdvSmoothButton2, Memo1};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  AdvSmoothButton1->setFocus();  // taken when the window is first activated

  setStatus(StatusText::Waiting);
}

// ---------------------------------------------------------------- sizes and layouts

void TForm_DFA::setWindowSize(std::optional<int> width, std::optional<int> height) {
  const QSize target(width.value_or(this->width()), height.value_or(this->height()));
  const QRect before = geometry();
  resize(target);
  // A size step that would run past the edge of the screen moves the window
  // back onto it (up and left only); a shrinking step keeps its place.
  if (const QScreen* s = screen()) {
    const QPoint place = placeAfterResize(before, target, s->availableGeometry());
    if (place != before.topLeft()) move(place);
  }
  AdvSmoothPanel1->setGeometry(kMargin, kMargin, target.width() - 2 * kMargin, target.height() - 2 * kMargin);
  layoutPanels();
  setMask(roundedOutline(target));  // the new shape replaces the old one
}

void TForm_DFA::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Sizes normally come through setWindowSize; whatever else resizes the
  // window still gets the panel and the shape to match.
  if (AdvSmoothPanel1->size() != size() - QSize(2 * kMargin, 2 * kMargin)) {
    AdvSmoothPanel1->setGeometry(kMargin, kMargin, width() - 2 * kMargin, height() - 2 * kMargin);
    layoutPanels();
  }
  setMask(roundedOutline(size()));
}

void TForm_DFA::layoutPanels() {
  // Docking as the designer set it: the top panel at the top, the progress
  // bars and the log panel at the bottom, the grid panel in what is left.
  // Neighbouring docked panels keep both their margins.
  const int w = AdvSmoothPanel1->width();
  const int innerWidth = w - 2 * kMargin;
  AdvSmoothExpanderPanel1->setGeometry(kMargin, kTitleStrip, innerWidth, kTopPanelHeight);
  const int top = kTitleStrip + kTopPanelHeight + kMargin;
  int bottom = AdvSmoothPanel1->height();

  for (const Bar& b : bars_) {  // the first bar lies lowest
    bottom -= kMargin + kBarHeight;
    b.bar->setGeometry(kMargin, bottom, innerWidth, kBarHeight);
    b.bar->raise();
    bottom -= kMargin;
  }
  if (logShown_) {
    if (logFills_) {
      AdvSmoothExpanderPanel7->setGeometry(kMargin, top + kMargin, innerWidth, bottom - kMargin - (top + kMargin));
    } else {
      bottom -= kMargin + dockedLogHeight_;
      AdvSmoothExpanderPanel7->setGeometry(kMargin, bottom, innerWidth, dockedLogHeight_);
      bottom -= kMargin;
    }
  }
  if (gridShown_)
    AdvSmoothPanel_Grid->setGeometry(kMargin, top + kMargin, innerWidth, bottom - kMargin - (top + kMargin));

  const QSize log = AdvSmoothExpanderPanel7->size();
  Memo1->setGeometry(kMargin, kLogCaptionGap, log.width() - 2 * kMargin, log.height() - kLogCaptionGap - kMargin);
  gridPanel_->setGeometry(AdvSmoothPanel_Grid->rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
}

void TForm_DFA::applyReleaseHeight() { setWindowSize(std::nullopt, kReleaseHeight); }

void TForm_DFA::applyReadingLayout() {
  const SizeChange s = readingLayoutSize(layout());
  setWindowSize(s.width, s.height);
}

void TForm_DFA::applyCompletionLayout() {
  const SizeChange s = completionLayoutSize(layout());
  setWindowSize(s.width, s.height);
}

// ---------------------------------------------------------------- status caption and timer

void TForm_DFA::setStatus(StatusText text) {
  statusLines_ = statusLines(text);
  AdvSmoothExpanderPanel1->setCaptionHtml(app::statusCaptionHtml(statusLines_));
  emit statusChanged(text);
}

QString TForm_DFA::statusCaptionHtml() const { return AdvSmoothExpanderPanel1->captionHtml(); }

void TForm_DFA::showBusyNote() {
  // The current status stays; one more line says why nothing happened.
  AdvSmoothExpanderPanel1->setCaptionHtml(
      app::statusCaptionHtml(statusLines_ + QStringList{QStringLiteral("변환이 끝난 뒤에 다시 놓아 주십시오.")}));
}

void TForm_DFA::showCaptionLines(const QStringList& lines) {
  statusLines_ = lines;
  AdvSmoothExpanderPanel1->setCaptionHtml(app::statusCaptionHtml(statusLines_));
}

void TForm_DFA::startStatusTimer() {
  if (!Timer1->isActive()) Timer1->start();  // a running timer keeps its pending reset
}

void TForm_DFA::stopStatusTimer() { Timer1->stop(); }

void TForm_DFA::Timer1Timer() {
  Timer1->stop();
  setStatus(StatusText::Waiting);
}

// ---------------------------------------------------------------- progress bars

void TForm_DFA::createProgressBar(int id, std::int64_t maximum) {
  auto* bar = new QProgressBar(AdvSmoothPanel1);
  bar->setObjectName(QStringLiteral("ProgressBar%1").arg(id));
  bar->setTextVisible(false);
  std::int64_t scale = 1;
  while (maximum / scale > std::numeric_limits<int>::max()) scale *= 2;
  bar->setRange(0, static_cast<int>(std::max<std::int64_t>(0, maximum) / scale));
  bar->show();
  bars_.push_back({id, bar, scale});
  layoutPanels();
}

void TForm_DFA::moveProgressBar(int id, std::int64_t position) {
  for (const Bar& b : bars_)
    if (b.id == id) b.bar->setValue(static_cast<int>(std::clamp<std::int64_t>(position / b.scale, 0, b.bar->maximum())));
}

void TForm_DFA::destroyProgressBar(int id) {
  for (auto it = bars_.begin(); it != bars_.end(); ++it) {
    if (it->id != id) continue;
    delete it->bar;
    bars_.erase(it);
    layoutPanels();
    return;
  }
}

// ---------------------------------------------------------------- trip grid

void TForm_DFA::tripGridStarted() { gridPanel_->tripGridStart(); }

void TForm_DFA::tripGridFinished(int tripCount) { gridPanel_->tripGridFinish(tripCount); }

void TForm_DFA::tripsReleased(std::uint64_t generation) { gridPanel_->tripsReleased(generation); }

tstTrip* TForm_DFA::tripForRow(int tripIndex, std::uint64_t generation) {
  // The worker owns the trip list while a batch runs; afterwards only rows
  // written for the trips now in the list can reach them.
  if (running_ || generation != bridge_->generation()) return nullptr;
  if (tripIndex < 0 || static_cast<std::size_t>(tripIndex) >= trips_.size()) return nullptr;
  return &trips_[static_cast<std::size_t>(tripIndex)];
}

// ---------------------------------------------------------------- log view

void TForm_DFA::appendLogLine(const QString& line) { Memo1->appendLine(line); }

// ---------------------------------------------------------------- batches

void TForm_DFA::updateLoadButton() {
  const bool enable = !busy();
  if (enable == AdvSmoothButton1->isEnabled()) return;
  if (!enable) {
    // A disabled button hands its focus on to the next control in the tab
    // chain, the hidden access-code box, which would then take the keys
    // typed during the batch. The window itself holds the focus instead.
    const QWidget* focus = focusWidget();
    focusBackToLoadButton_ = !focus || focus == AdvSmoothButton1 || focus == this;
    if (focusBackToLoadButton_) setFocus(Qt::OtherFocusReason);
    AdvSmoothButton1->setEnabled(false);
    return;
  }
  AdvSmoothButton1->setEnabled(true);
  // Unless the operator has put the focus on another control meanwhile.
  const QWidget* focus = focusWidget();
  if (focusBackToLoadButton_ && (!focus || focus == this)) AdvSmoothButton1->setFocus(Qt::OtherFocusReason);
  focusBackToLoadButton_ = false;
}

void TForm_DFA::AdvSmoothButton1Click() {
  if (busy()) return;
  collecting_ = true;
  updateLoadButton();
  BatchPlan plan;
  plan.source = BatchPlan::Source::Button;
  if (const auto input = dialogs_->chooseFolder(this, FolderDialog::Input)) {
    plan.inputFolder = toPath(*input);
    plan.answer.yes = dialogs_->askOutputFolderQuestion(this) == DialogAnswer::Yes;
    if (plan.answer.yes)
      if (const auto output = dialogs_->chooseFolder(this, FolderDialog::Output)) plan.answer.chosenFolder = toPath(*output);
  }
  collecting_ = false;
  startBatch(std::move(plan));  // a cancelled input folder runs an empty batch
}

void TForm_DFA::dropBatch(const QStringList& paths) {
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
  plan.answer.yes = dialogs_->askOutputFolderQuestion(this) == DialogAnswer::Yes;
  if (plan.answer.yes)
    if (const auto output = dialogs_->chooseFolder(this, FolderDialog::Output)) plan.answer.chosenFolder = toPath(*output);
  collecting_ = false;
  startBatch(std::move(plan));
}

void TForm_DFA::startBatch(BatchPlan plan) {
  running_ = true;
  updateLoadButton();
  gridPanel_->setBatchRunning(true);
  bridge_->beginBatch();
  watcher_ = new QFutureWatcher<BatchResult>(this);
  connect(watcher_, &QFutureWatcher<BatchResult>::finished, this, [this] {
    const BatchResult result = watcher_->result();
    watcher_->deleteLater();
    watcher_ = nullptr;
    finishBatch(result.error, result.notes, result.nothingConverted);
  });
  watcher_->setFuture(QtConcurrent::run([this, plan = std::move(plan)]() -> BatchResult {
    BatchResult result;
    try {
      const BatchOutcome outcome = batch_(plan, trips_, ActivityLogs{resultLog_, screenLog_}, *bridge_, clock_);
      for (const std::string& note : outcome.notes) result.notes << QString::fromStdString(note);
      result.nothingConverted = QString::fromStdString(outcome.nothingConverted);
    } catch (const std::exception& e) {
      result.error = grids::errorMessage(e);
    } catch (...) {
      result.error = QStringLiteral("변환 중 알 수 없는 오류가 발생했습니다.");
    }
    return result;
  }));
}

void TForm_DFA::finishBatch(const QString& error, const QStringList& notes, const QString& nothingConverted) {
  // Every queued call of the worker ran before this: whatever bars are left
  // belong to a step that an error cut short, and a trip-grid fill without
  // its finish is ended by the grids when the batch ends.
  while (!bars_.empty()) destroyProgressBar(bars_.front().id);
  running_ = false;
  gridPanel_->setBatchRunning(false);
  updateLoadButton();
  if (!error.isEmpty()) {
    dialogs_->showError(this, error);
    // The error cut a step short at the release height with its caption: the
    // window goes back to its layout and waits for the next batch.
    stopStatusTimer();
    setStatus(StatusText::Waiting);
    applyCompletionLayout();
    AdvSmoothButton1->setFocus(Qt::OtherFocusReason);
  } else if (!nothingConverted.isEmpty()) {
    // Instead of the completion text (or no word at all), until the status reset.
    showCaptionLines({nothingConverted});
    stopStatusTimer();
    startStatusTimer();
  }
  if (!notes.isEmpty()) dialogs_->showError(this, notes.join(QStringLiteral("\n\n")));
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

void TForm_DFA::dragEnterEvent(QDragEnterEvent* event) {
  if (localPaths(event->mimeData()).isEmpty()) return event->ignore();
  if (busy()) {
    showBusyNote();
    return event->ignore();
  }
  event->acceptProposedAction();
}

void TForm_DFA::dragMoveEvent(QDragMoveEvent* event) {
  if (busy() || localPaths(event->mimeData()).isEmpty()) return event->ignore();
  event->acceptProposedAction();
}

void TForm_DFA::dropEvent(QDropEvent* event) {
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

// ---------------------------------------------------------------- diagnostic mode

bool TForm_DFA::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    Edit1KeyDown(key);
  }
  return QWidget::eventFilter(watched, event);  // the key reaches the box as usual
}

void TForm_DFA::Edit1KeyDown(int key) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
  if (diagnosticOpen_ || Edit1->text() != accessCode()) return;  // whole text, case-sensitive
  diagnosticOpen_ = true;
  Edit1->hide();
  AdvSmoothButton3->show();
  AdvSmoothButton4->show();
  AdvSmoothButton1->move(41, 18);
  setWindowSize(std::nullopt, kDiagnosticCompactHeight);
}

void TForm_DFA::AdvSmoothButton3Click() {
  if (gridShown_) {
    ASB_SDS->hide();
    gridShown_ = false;
    AdvSmoothPanel_Grid->hide();
    setWindowSize(kCompactWidth, std::nullopt);
    if (logShown_) {
      logFills_ = true;
      setWindowSize(std::nullopt, kLogLayoutHeight);
    } else {
      setWindowSize(std::nullopt, kDiagnosticCompactHeight);
    }
  } else {
    setWindowSize(kWideWidth, kGridLayoutHeight);
    ASB_SDS->show();
    gridShown_ = true;
    AdvSmoothPanel_Grid->show();
    logFills_ = false;
    dockedLogHeight_ = kDockedLogHeight;
    layoutPanels();
  }
  bridge_->setGridShown(gridShown_);
}

void TForm_DFA::AdvSmoothButton4Click() {
  if (logShown_) {
    logShown_ = false;
    AdvSmoothExpanderPanel7->hide();
    AdvSmoothButton5->hide();
    if (!gridShown_) {
      logFills_ = false;
      setWindowSize(std::nullopt, kDiagnosticCompactHeight);
    }
    layoutPanels();  // the grid panel takes the freed space
  } else {
    AdvSmoothButton5->show();
    logShown_ = true;
    AdvSmoothExpanderPanel7->show();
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

std::optional<QString> TForm_DFA::chooseExportFile(QString (*fileNameFor)(const QString&)) {
  const auto name = dialogs_->chooseSaveName(this);
  if (!name) return std::nullopt;  // cancelled: nothing is written
  const QString file = fileNameFor(*name);
  if (QFileInfo::exists(file) && !dialogs_->confirmReplace(this, file)) return std::nullopt;
  return file;
}

void TForm_DFA::ASB_SDSClick() {
  const auto file = chooseExportFile(grids::csvFileName);
  if (!file) return;
  QString error;
  if (!gridPanel_->saveSamplesCsv(*file, &error)) dialogs_->showError(this, error);
}

void TForm_DFA::AdvSmoothButton5Click() {
  const auto file = chooseExportFile(grids::logFileName);
  if (!file) return;
  try {
    saveDisplayedLines(*Memo1, *file);
  } catch (const std::exception& e) {
    dialogs_->showError(this, grids::errorMessage(e));  // the log view keeps its lines
  }
}

// ---------------------------------------------------------------- close

void TForm_DFA::AdvSmoothButton2Click() { close(); }

void TForm_DFA::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The batch stops at its next trip boundary and keeps its result log;
    // the window closes once it has returned.
    closePending_ = true;
    bridge_->requestStop();
    event->ignore();
    return;
  }
  // FormClose: the result log goes with the window.
  resultLog_.clear();
  event->accept();
}

}  // namespace vorn::app
