#pragma once
// The fleet's period in the report window, read from the ledger of the KS
// output folder: one line for the whole period, and pages for the drivers
// (each month's training ranking; a ranked driver's events of the month
// below it, and every driver's figures), the vehicles, the missing
// recordings (with the days without a trip, for information) and the
// recorder faults (the vehicles to check first). The period is saved as the
// safety manager's monthly PDF or as the report's CSV.
#include <atomic>
#include <memory>

#include <QFutureWatcher>
#include <QWidget>

#include "report/pdf_pages.h"
#include "report/period_loader.h"
#include "report/save_dialogs.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace vorn::report {

class PeriodTableModel;

class PeriodView : public QWidget {
  Q_OBJECT
 public:
  enum Page { DriversPage, VehiclesPage, MissingPage, FaultsPage, PageCount };

  PeriodView(SaveDialogs dialogs, QWidget* parent = nullptr);
  ~PeriodView() override;

  void setPeriod(std::shared_ptr<const LoadedPeriod> period);
  const std::shared_ptr<const LoadedPeriod>& period() const { return period_; }

  void savePdf();  // "월간 PDF로 저장"
  void saveCsv();  // "CSV로 저장"
  bool savingPdf() const { return savingPdf_; }

  QTabWidget* pages() const { return tabs_; }

 signals:
  void saved(const QString& file);

 private:
  void rankedDriverSelected();
  void pdfWritten();

  SaveDialogs dialogs_;
  std::shared_ptr<const LoadedPeriod> period_;
  QLabel* summary_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  PeriodTableModel *training_ = nullptr, *rankedEvents_ = nullptr, *drivers_ = nullptr, *vehicles_ = nullptr,
                   *gaps_ = nullptr, *daysWithoutTrip_ = nullptr, *faults_ = nullptr, *toCheck_ = nullptr;
  QTableView* trainingView_ = nullptr;
  QLabel* rankedEventsTitle_ = nullptr;
  std::vector<std::pair<QLabel*, PeriodTableModel*>> captions_;  // each table's title with its row count
  QPushButton* pdfButton_ = nullptr;
  QPushButton* csvButton_ = nullptr;
  QProgressBar* pdfProgress_ = nullptr;
  QString pdfFile_;
  bool savingPdf_ = false;
  QFutureWatcher<PdfResult>* pdfWatcher_ = nullptr;
};

}  // namespace vorn::report
