#pragma once
// The report window of a batch: the whole batch in one line, the drivers'
// table (sortable; a selected driver narrows the trip list to their trips),
// the trips, and for the selected trip its speed chart and its track; and
// the report saved as PDF, CSV or Excel workbook.
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include <QFutureWatcher>
#include <QWidget>

#include "analysis/driving_report.h"
#include "report/report_pdf.h"
#include "report/trip_charts.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTableWidget;

namespace vorn::report {

class ChartWidget;
class ReportRowModel;
class TripListModel;

// What the window asks of its opener when it saves: the file to write for
// an export of one of `fileTypes` (".pdf"; ".csv" or ".xlsx"), ending in
// one of them, once the operator has agreed to replace it, or nothing; and
// the error box.
struct SaveDialogs {
  std::function<std::optional<QString>(QWidget* parent, const QStringList& fileTypes)> chooseFile;
  std::function<void(QWidget* parent, const QString& text)> showError;
};

class ReportWindow : public QWidget {
  Q_OBJECT
 public:
  ReportWindow(std::shared_ptr<const analysis::DrivingReport> report, SaveDialogs dialogs, QWidget* parent = nullptr);
  ~ReportWindow() override;

  const std::shared_ptr<const analysis::DrivingReport>& report() const { return report_; }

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

  std::shared_ptr<const analysis::DrivingReport> report_;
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
};

// The report window's title.
inline constexpr const char* kReportWindowTitle = "운행 분석";

}  // namespace vorn::report
