#pragma once
// The main window: a borderless rounded window with the title strip, the top
// panel (load button, status caption, the hidden diagnostic buttons and the
// access-code box), the grid panel and the log panel of the diagnostic mode,
// and the step progress bars of a running batch.
//
// A batch runs on a worker thread. The worker reaches the window only
// through WindowBridge (window_bridge.h); the trip list and the result log
// belong to this window but only the worker touches them while a batch runs.
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <QFutureWatcher>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "app/batch_job.h"
#include "app/dialogs.h"
#include "app/status_caption.h"
#include "app/window_bridge.h"
#include "app/window_geometry.h"
#include "analysis/driving_report.h"
#include "base/activity_log.h"
#include "base/clock.h"
#include "dtg/records.h"
#include "dtg/conversion_events.h"
#include "grids/trip_row.h"
#include "report/report_window.h"

class QAction;
class QLineEdit;
class QProgressBar;
class QTimer;
class QUrl;

namespace vorn::grids {
class GridPanel;
}

namespace vorn::app {

class LogView;
class SmoothButton;
class SmoothPanel;

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  // batch: what the worker runs; defaults to the core's batch.
  explicit MainWindow(std::unique_ptr<Dialogs> dialogs, BatchFunction batch = runCoreBatch,
                      QWidget* parent = nullptr);
  ~MainWindow() override;

  // --- What the batch's events come to (interface thread) ---
  // Every size change goes through here; the window shape follows.
  void setWindowSize(std::optional<int> width, std::optional<int> height);
  void applyReleaseHeight();
  void applyReadingLayout();
  void applyCompletionLayout();
  void setStatus(StatusText text);
  void startStatusTimer();
  void stopStatusTimer();

  // --- What the controls do ---
  // "데이터 불러오기": asks for the input folder and where the KS files go,
  // then converts the folder.
  void convertChosenFolder();
  void toggleGridPanel();  // "Grid Show"
  void toggleLogPanel();   // "Log Window Show"
  void saveLog();          // "Log Save": the log view's lines to a text file
  void saveSamples();      // "Sec Data Save": the sample grid to a CSV file
  // A key pressed in the access-code box: Enter with the access code in the
  // box opens the diagnostic mode.
  void openDiagnosticModeOnEnter(int key);
  void resetStatusCaption();  // the status reset timer fired
  // "운행 분석 보기" (the caption's link, the title strip's button, the
  // right-click menu, Ctrl+R): opens the report window of the last batch
  // that analysed KS files, or brings it to the front.
  void openReportWindow();
  // "운행 이력" (the right-click menu, while the folder last converted into
  // has a ledger): the report window on the fleet's months from that ledger,
  // this month first.
  void openPeriodHistory();
  // The KS output folder last converted into holds a ledger.
  bool periodHistoryOffered() const;

  // Starts a drop batch for the dropped local paths, in the order of the
  // drop (the drop handler calls this once the drop itself has returned).
  void dropBatch(const QStringList& paths);
  // Paths the window was started with, or that a later start handed over:
  // converted as a drop of them, or refused with the busy note while a
  // batch runs or asks its questions, as a drop is. Paths that arrive within
  // a moment of each other (several recordings opened at once, one start
  // each) make one batch.
  void convertPaths(const QStringList& paths);
  // A later start handed its paths to this window (none: it was started
  // without any): the window comes to the front (restored when minimised)
  // where the platform lets it, and converts them as convertPaths() does.
  void takeHandedPaths(const QStringList& paths);

  // --- State, for the tests and the render tool ---
  Layout layout() const { return layoutFor(gridShown_, logShown_); }
  bool batchRunning() const { return running_; }
  bool diagnosticModeOpen() const { return diagnosticOpen_; }
  QString statusCaptionHtml() const;
  int progressBarCount() const { return static_cast<int>(bars_.size()); }
  const ScreenLog& screenLog() const { return screenLog_; }
  grids::GridPanel* inspectionGrids() const { return inspectionGrids_; }
  WindowBridge& bridge() { return *bridge_; }
  // The driving report of the last batch that analysed at least one KS
  // file, held until the next such batch ends.
  const std::shared_ptr<const analysis::DrivingReport>& drivingReport() const { return report_; }
  report::ReportWindow* reportWindow() const { return reportWindow_; }

 signals:
  void batchFinished();
  void statusChanged(vorn::app::StatusText text);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class WindowBridge;

  void createComponents();
  void layoutPanels();
  // The output-folder question (and the folder dialog after "예"); false
  // when the operator closed it without an answer.
  bool askOutputFolder(OutputAnswer& answer);
  void cancelCollecting();  // the dialogs of a batch were closed: no batch
  void startBatch(BatchPlan plan);
  struct BatchResult;
  void finishBatch(const BatchResult& result);
  void showCompletion(const texts::BatchCounts& counts, const QString& ksFolder, bool withReportLink);
  void openKsOutputFolder();  // the completion caption's folder link
  // Holds the report of the last batch that analysed KS files, and offers it.
  void setDrivingReport(std::shared_ptr<const analysis::DrivingReport> report);
  report::SaveDialogs reportSaveDialogs();
  // The report window of the report held (made, or brought back), offering
  // the periods of the last KS output folder's ledger where it has one.
  report::ReportWindow* reportWindowShown();
  bool busy() const { return running_ || collecting_; }
  void showBusyNote();
  void showCaptionLines(const QStringList& lines);
  void updateLoadButton();
  // The file an export writes for the name chosen in the save dialog, once a
  // file of that name may be replaced; nothing when the operator declined.
  std::optional<QString> chooseExportFile(QString (*fileNameFor)(const QString&), const QString& prefix);
  // Where a save dialog starts: "<prefix>_<date>_<time>" in the last KS output folder.
  QString suggestedSaveName(const QString& prefix) const;
  void showSaved(const QString& file);  // the caption names the file written

  // Posted by the bridge.
  void createProgressBar(int id, std::int64_t maximum);
  void moveProgressBar(int id, std::int64_t position);
  void destroyProgressBar(int id);
  void tripGridStarted(bool pieceOfFile);
  void tripGridFinished(int tripCount);
  void tripsReleased(std::uint64_t generation);
  // The trips of `file` are read next; rows of the trip grid refer to it.
  void gridFileStarted(const std::filesystem::path& file);
  Trip* tripForRow(const TripRow& row);
  void appendLogLine(const QString& line);

  std::unique_ptr<Dialogs> dialogs_;
  BatchFunction batch_;

  // The window's own data: the trip list and the result log.
  SystemClock clock_;
  TripList trips_;
  // The DTG file whose trips the trip grid shows, and a trip of it read
  // again because the trip list no longer holds it whole.
  std::filesystem::path gridFile_;
  std::optional<Trip> tripReadAgain_;
  ResultLog resultLog_{clock_};
  ScreenLog screenLog_{clock_};
  std::unique_ptr<WindowBridge> bridge_;

  // Components.
  SmoothPanel* mainPanel_ = nullptr;  // fills the window: title strip, and the panels below it
  SmoothPanel* topPanel_ = nullptr;   // the load button, the status caption, the diagnostic buttons
  SmoothButton* loadButton_ = nullptr;
  SmoothButton* saveSamplesButton_ = nullptr;
  SmoothButton* gridToggleButton_ = nullptr;
  SmoothButton* logToggleButton_ = nullptr;
  SmoothButton* saveLogButton_ = nullptr;
  QLineEdit* accessCodeBox_ = nullptr;
  SmoothButton* closeButton_ = nullptr;
  SmoothPanel* gridPanel_ = nullptr;             // holds the inspection grids
  grids::GridPanel* inspectionGrids_ = nullptr;  // the four inspection grids
  SmoothPanel* logPanel_ = nullptr;              // holds the log view
  LogView* logView_ = nullptr;
  QTimer* statusResetTimer_ = nullptr;  // sets the waiting text 5 s after a batch
  QTimer* gatherTimer_ = nullptr;       // runs while the paths of a start gather (convertPaths)
  QStringList gatheredPaths_;
  // "운행 분석 보기": the right-click menu's entry and the window's shortcut,
  // and the title strip's button; both there while a report is held.
  QAction* showReportAction_ = nullptr;
  SmoothButton* reportButton_ = nullptr;
  QAction* periodHistoryAction_ = nullptr;  // "운행 이력"

  // The last batch's driving report and the window that shows it.
  std::shared_ptr<const analysis::DrivingReport> report_;
  QString ksOutputFolder_;  // of the last batch that settled one
  QPointer<report::ReportWindow> reportWindow_;

  // Layout state.
  bool diagnosticOpen_ = false;
  bool gridShown_ = false;
  bool logShown_ = false;
  bool logFills_ = false;        // log layout: the log panel fills the space below the top panel
  int dockedLogHeight_ = 148;    // as designed, until the grid panel docks it at 78

  // Status caption.
  QStringList statusLines_;

  // Step progress bars, in the order they were created.
  struct Bar {
    int id;
    QProgressBar* bar;
    std::int64_t scale;  // positions are divided by this to fit the bar's int range
  };
  std::vector<Bar> bars_;

  // Batch state.
  bool running_ = false;
  bool collecting_ = false;   // a batch's dialogs are open
  bool closePending_ = false;
  // The load button had the focus (or nothing of this window had it) when a
  // batch disabled it: it gets the focus back when the batch ends.
  bool focusBackToLoadButton_ = false;
  struct BatchResult {
    QString error;             // the error that ended the batch
    QStringList notes;         // what the batch could not do but went on without
    QString nothingConverted;  // why the batch converted nothing, for the caption
    std::shared_ptr<const analysis::DrivingReport> report;
    texts::BatchCounts counts;
    std::filesystem::path ksOutputFolder;
  };
  QFutureWatcher<BatchResult>* watcher_ = nullptr;
};

}  // namespace vorn::app
