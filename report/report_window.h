#pragma once
// The report window of a batch: the whole batch in one line, the drivers'
// table (sortable; a selected driver narrows the trip list to their trips),
// the trips, and for the selected trip its speed chart and its track; and
// the report saved as PDF, CSV or Excel workbook. Where the KS output
// folder has a ledger, the period choice above switches to the fleet's
// months read from it (this month, last month, a date range: period_view.h).
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include <QFutureWatcher>
#include <QWidget>

#include "analysis/driving_report.h"
#include "report/period_choice.h"
#include "report/period_loader.h"
#include "report/report_pdf.h"
#include "report/save_dialogs.h"
#include "report/trip_charts.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QStackedWidget;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTableWidget;

namespace vorn::report {

class ChartWidget;
class PeriodView;
class ReportRowModel;
class TripListModel;

class ReportWindow : public QWidget {
  Q_OBJECT
 public:
  // report: the last batch's, or none (the window then shows periods only).
  ReportWindow(std::shared_ptr<const analysis::DrivingReport> report, SaveDialogs dialogs, QWidget* parent = nullptr);
  ~ReportWindow() override;

  const std::shared_ptr<const analysis::DrivingReport>& report() const { return batchReport_; }

  // --- The fleet's periods ---
  // Offers the periods of the ledger of `ksOutputFolder` (the folder last
  // converted into); the period shown is read again from it.
  void offerPeriods(const std::filesystem::path& ksOutputFolder);
  const std::filesystem::path& ledgerFolder() const { return ledgerFolder_; }
  // Shows the period, read beside the window (periodLoading() meanwhile).
  void showPeriod(PeriodChoice choice);
  void showDateRange(QDate from, QDate to);
  void showLastBatch();  // back to the batch, where there is one
  bool periodLoading() const;
  PeriodView* periodView() const { return periodView_; }
  QComboBox* periodChoice() const { return periodChoice_; }

  // "PDF로 저장": written beside the window, its progress shown in it with
  // "취소"; saved() or the error box follows. The scope box beside it says
  // which trips get pages: all, the selected driver's, or the selected ones.
  enum class PdfScope { Whole, SelectedDriver, SelectedTrips };
  void savePdf();
  bool savingPdf() const { return savingPdf_; }
  void saveCsv();  // "CSV·Excel로 저장": the file's ending says which

  // Selects the trip of this index in report().trips() (shown in the trip
  // list if a driver filter hid it); its charts follow.
  void selectTrip(int tripIndex);
  // The index in report().trips() of the trip the charts show.
  std::optional<int> shownTrip() const { return shownTrip_; }
  // True once the charts show the shown trip's seconds (or why they cannot
  // be read), false while they are being read from its DTG file.
  bool chartsReady() const { return chartsReady_; }

  QTableView* driverView() const { return driverView_; }
  QTableView* tripView() const { return tripView_; }
  ChartWidget* speedChart() const { return speedChart_; }
  ChartWidget* trackChart() const { return trackChart_; }
  // The shown trip's events, numbered as their markers on the charts.
  QTableWidget* eventView() const { return eventView_; }

 signals:
  void saved(const QString& file);

 private:
  void driverSelected();
  void tripSelected();
  void showTrip(std::optional<int> tripIndex);
  void readSeries(int tripIndex);
  void seriesRead(int tripIndex, analysis::LoadedSeries loaded);
  void showSeries(int tripIndex, const TripSeries& series);
  void fillEventTable(const analysis::TripAnalysis* trip);
  // The event selected in the table is ringed on both charts.
  void highlightSelectedEvent();
  void pdfWritten();
  void periodChosen();
  void readPeriod();

  std::shared_ptr<const analysis::DrivingReport> batchReport_;
  std::shared_ptr<const analysis::DrivingReport> report_;  // the batch's, or an empty one
  SaveDialogs dialogs_;
  ReportRowModel* drivers_ = nullptr;
  QSortFilterProxyModel* driverSort_ = nullptr;
  TripListModel* trips_ = nullptr;
  QSortFilterProxyModel* tripSort_ = nullptr;
  QTableView* driverView_ = nullptr;
  QTableView* tripView_ = nullptr;
  QPushButton* allTripsButton_ = nullptr;
  QLabel* tripTitle_ = nullptr;
  ChartWidget* speedChart_ = nullptr;
  ChartWidget* trackChart_ = nullptr;
  QTableWidget* eventView_ = nullptr;
  QProgressBar* seriesProgress_ = nullptr;  // while the shown trip's seconds are read
  QPushButton* zoomResetButton_ = nullptr;  // "전체 시간 보기"
  TripSeries shownSeries_;                  // the seconds the charts show, once read
  std::optional<int> shownTrip_;
  bool chartsReady_ = false;

  // The seconds of the trips shown last, newest first: a trip's seconds are
  // read from its DTG file when it is shown, and only a few are kept.
  static constexpr std::size_t kSeriesKept = 4;
  std::deque<std::pair<int, TripSeries>> seriesKept_;
  std::set<int> seriesReading_;

  std::vector<std::size_t> pdfTripPages() const;  // by the scope chosen
  QPushButton* pdfButton_ = nullptr;
  QPushButton* pdfCancelButton_ = nullptr;
  QComboBox* pdfScope_ = nullptr;
  QProgressBar* pdfProgress_ = nullptr;
  QString pdfFile_;
  bool savingPdf_ = false;  // until its outcome is told
  QFutureWatcher<PdfResult>* pdfWatcher_ = nullptr;
  std::shared_ptr<std::atomic_bool> callPdfOff_ = std::make_shared<std::atomic_bool>(false);

  // The period bar and the two views: the batch, or the period.
  QWidget* periodBar_ = nullptr;
  QComboBox* periodChoice_ = nullptr;
  QDateEdit* periodFrom_ = nullptr;
  QDateEdit* periodTo_ = nullptr;
  QProgressBar* periodBusy_ = nullptr;  // while the ledger is read
  QLabel* periodNote_ = nullptr;        // reading, waiting for a conversion, or why it failed
  QStackedWidget* views_ = nullptr;
  QWidget* batchView_ = nullptr;
  PeriodView* periodView_ = nullptr;
  PeriodLoader* periodLoader_ = nullptr;
  std::filesystem::path ledgerFolder_;
};

// The report window's title.
inline constexpr const char* kReportWindowTitle = "운행 분석";

}  // namespace vorn::report
