#include "report/report_window.h"

#include <algorithm>

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QSignalBlocker>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "analysis/report_files.h"
#include "analysis/report_text.h"
#include "base/utf8_path.h"
#include "report/chart_widget.h"
#include "report/period_view.h"
#include "report/report_font.h"
#include "report/report_models.h"
#include "report/report_pdf.h"
#include "report/report_table_view.h"
#include "report/trip_charts.h"
#include "texts/user_texts.h"
#include "report/ui_text.h"
#include "texts/report_texts.h"

namespace vorn::report {

namespace {

constexpr int kDriverRowsInSight = 12;

QString text(const std::string& s) { return QString::fromStdString(s); }

QString summary(const analysis::DrivingReport& report) {
  const analysis::ReportRow t = report.total();
  return ui(texts::report::kSummary)
      .arg(t.trips)
      .arg(report.rows(analysis::Grouping::Driver, false).size())
      .arg(text(analysis::hoursMinutesSeconds(t.seconds)), text(analysis::fixed(t.distanceKm, 1)))
      .arg(t.totalEvents())
      .arg(text(analysis::rateText(t)));
}

}  // namespace

ReportWindow::ReportWindow(std::shared_ptr<const analysis::DrivingReport> report, SaveDialogs dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window),
      batchReport_(std::move(report)),
      report_(batchReport_ ? batchReport_ : std::make_shared<const analysis::DrivingReport>()),
      dialogs_(std::move(dialogs)) {
  setObjectName(QStringLiteral("reportWindow"));
  setWindowTitle(QString::fromUtf8(kReportWindowTitle));
  setFont(reportFont(12));
  resize(1180, 860);

  drivers_ = new ReportRowModel(ReportRowModel::Kind::Drivers, this);
  drivers_->setRows(report_->rows(analysis::Grouping::Driver, false), report_->driverRanks());
  driverSort_ = new QSortFilterProxyModel(this);
  driverSort_->setSourceModel(drivers_);
  driverSort_->setSortRole(kSortRole);
  trips_ = new TripListModel(this);
  trips_->setTrips(&report_->trips());
  tripSort_ = new QSortFilterProxyModel(this);
  tripSort_->setSourceModel(trips_);
  tripSort_->setSortRole(kSortRole);
  tripSort_->setFilterKeyColumn(TripListModel::DriverCode);

  batchView_ = new QWidget(this);
  auto* summaryLabel = new QLabel(summary(*report_), batchView_);
  summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
  // Said before any figure, as every report says it: 과속 counts against an
  // assumed limit, not the road's.
  auto* notice = new QLabel(ui(texts::report::kSpeedLimitNote)
                                .arg(text(analysis::assumedLimitNotice(report_->options().thresholds))),
                            this);
  notice->setObjectName(QStringLiteral("speedLimitNotice"));
  notice->setWordWrap(true);
  notice->setStyleSheet(QStringLiteral("QLabel{border:1px solid #b70;background:#fff6e0;padding:3px 6px}"));

  auto* splitter = new QSplitter(Qt::Vertical, batchView_);
  auto* driverBox = new QWidget(splitter);
  auto* driverLayout = new QVBoxLayout(driverBox);
  driverLayout->setContentsMargins(0, 0, 0, 0);
  driverLayout->addWidget(boldCaption(
      ui(texts::report::kPerDriverRanked).arg(text(analysis::fixed(report_->options().rankingMinKm, 0))), driverBox));
  driverView_ = makeReportTable(driverSort_, "driverView", driverBox);
  driverView_->sortByColumn(ReportRowModel::kRankColumn, Qt::AscendingOrder);  // ranked first, the others below
  driverLayout->addWidget(driverView_);

  auto* tripBox = new QWidget(splitter);
  auto* tripLayout = new QVBoxLayout(tripBox);
  tripLayout->setContentsMargins(0, 0, 0, 0);
  auto* tripHeader = new QHBoxLayout;
  tripHeader->addWidget(boldCaption(ui(texts::report::kTripList), tripBox));
  tripHeader->addStretch();
  allTripsButton_ = new QPushButton(ui(texts::report::kAllTrips), tripBox);
  allTripsButton_->setObjectName(QStringLiteral("allTripsButton"));
  allTripsButton_->setEnabled(false);
  tripHeader->addWidget(allTripsButton_);
  tripLayout->addLayout(tripHeader);
  tripView_ = makeReportTable(tripSort_, "tripView", tripBox);
  tripView_->setSelectionMode(QAbstractItemView::ExtendedSelection);  // several trips for the PDF
  tripView_->sortByColumn(TripListModel::Start, Qt::AscendingOrder);
  tripLayout->addWidget(tripView_);

  auto* chartBox = new QWidget(splitter);
  auto* chartLayout = new QVBoxLayout(chartBox);
  chartLayout->setContentsMargins(0, 0, 0, 0);
  tripTitle_ = boldCaption(QString(), chartBox);
  tripTitle_->setObjectName(QStringLiteral("tripTitle"));
  auto* chartHeader = new QHBoxLayout;
  chartHeader->addWidget(tripTitle_, 1);
  // A long trip's seconds take a few seconds to read: the bar moves meanwhile.
  seriesProgress_ = new QProgressBar(chartBox);
  seriesProgress_->setObjectName(QStringLiteral("seriesProgress"));
  seriesProgress_->setRange(0, 0);
  seriesProgress_->setMaximumWidth(160);
  seriesProgress_->hide();
  chartHeader->addWidget(seriesProgress_);
  auto* zoomHint = new QLabel(ui(texts::report::kZoomHint), chartBox);
  chartHeader->addWidget(zoomHint);
  zoomResetButton_ = new QPushButton(ui(texts::report::kZoomReset), chartBox);
  zoomResetButton_->setObjectName(QStringLiteral("zoomResetButton"));
  zoomResetButton_->setEnabled(false);
  chartHeader->addWidget(zoomResetButton_);
  chartLayout->addLayout(chartHeader);
  auto* charts = new QSplitter(Qt::Horizontal, chartBox);
  speedChart_ = new ChartWidget(charts);
  speedChart_->setObjectName(QStringLiteral("speedChart"));
  trackChart_ = new ChartWidget(charts);
  trackChart_->setObjectName(QStringLiteral("trackChart"));
  eventView_ = new QTableWidget(0, static_cast<int>(eventTableHeadings().size()), charts);
  eventView_->setObjectName(QStringLiteral("eventView"));
  eventView_->setHorizontalHeaderLabels(eventTableHeadings());
  eventView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  eventView_->setSelectionMode(QAbstractItemView::SingleSelection);
  eventView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  eventView_->verticalHeader()->hide();
  eventView_->verticalHeader()->setDefaultSectionSize(eventView_->fontMetrics().height() + 6);
  eventView_->setAlternatingRowColors(true);
  charts->addWidget(speedChart_);
  charts->addWidget(eventView_);
  charts->addWidget(trackChart_);
  charts->setStretchFactor(0, 3);
  charts->setStretchFactor(1, 0);
  charts->setStretchFactor(2, 2);
  chartLayout->addWidget(charts, 1);
  splitter->addWidget(driverBox);
  splitter->addWidget(tripBox);
  splitter->addWidget(chartBox);
  splitter->setStretchFactor(2, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  pdfProgress_ = new QProgressBar(batchView_);
  pdfProgress_->setObjectName(QStringLiteral("pdfProgress"));
  pdfProgress_->setFormat(ui(texts::report::kPdfSaving));
  pdfProgress_->setAlignment(Qt::AlignCenter);
  // Room for its text whole, whatever the platform's bar would take.
  pdfProgress_->setMinimumSize(fontMetrics().horizontalAdvance(
                                   ui(texts::report::kPdfSaving).replace(QLatin1String("%v"), QLatin1String("00000")).replace(QLatin1String("%m"), QLatin1String("00000"))) + 40,
                               fontMetrics().height() + 10);
  pdfProgress_->hide();
  buttons->addWidget(pdfProgress_);
  pdfCancelButton_ = new QPushButton(ui(texts::report::kCancel), batchView_);
  pdfCancelButton_->setObjectName(QStringLiteral("pdfCancelButton"));
  pdfCancelButton_->hide();
  buttons->addWidget(pdfCancelButton_);
  // A batch of hundreds of trips is hundreds of pages: the operator says
  // whose trips get a page of their own.
  pdfScope_ = new QComboBox(batchView_);
  pdfScope_->setObjectName(QStringLiteral("pdfScope"));
  pdfScope_->addItem(ui(texts::report::kPdfWholeReport), int(PdfScope::Whole));
  pdfScope_->addItem(ui(texts::report::kPdfDriversTrips), int(PdfScope::SelectedDriver));
  pdfScope_->addItem(ui(texts::report::kPdfSelectedTrips), int(PdfScope::SelectedTrips));
  buttons->addWidget(pdfScope_);
  pdfButton_ = new QPushButton(ui(texts::report::kSavePdf), batchView_);
  pdfButton_->setObjectName(QStringLiteral("pdfButton"));
  auto* csvButton = new QPushButton(ui(texts::report::kSaveCsv), batchView_);
  csvButton->setObjectName(QStringLiteral("csvButton"));
  buttons->addWidget(pdfButton_);
  buttons->addWidget(csvButton);
  pdfWatcher_ = new QFutureWatcher<PdfResult>(this);
  connect(pdfWatcher_, &QFutureWatcherBase::finished, this, &ReportWindow::pdfWritten);

  auto* batchLayout = new QVBoxLayout(batchView_);
  batchLayout->setContentsMargins(0, 0, 0, 0);
  batchLayout->addWidget(summaryLabel);
  batchLayout->addWidget(notice);
  batchLayout->addWidget(splitter, 1);
  batchLayout->addLayout(buttons);

  // The period bar: shown once a ledger is offered.
  periodBar_ = new QWidget(this);
  auto* bar = new QHBoxLayout(periodBar_);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->addWidget(new QLabel(ui(texts::report::kPeriod), periodBar_));
  periodChoice_ = new QComboBox(periodBar_);
  periodChoice_->setObjectName(QStringLiteral("periodChoice"));
  if (batchReport_) periodChoice_->addItem(ui(texts::report::kLastBatch), -1);
  periodChoice_->addItem(ui(texts::report::kThisMonth), int(PeriodChoice::ThisMonth));
  periodChoice_->addItem(ui(texts::report::kLastMonth), int(PeriodChoice::LastMonth));
  periodChoice_->addItem(ui(texts::report::kDateRange), int(PeriodChoice::DateRange));
  bar->addWidget(periodChoice_);
  for (QDateEdit** edit : {&periodFrom_, &periodTo_}) {
    *edit = new QDateEdit(QDate::currentDate(), periodBar_);
    (*edit)->setCalendarPopup(true);
    (*edit)->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    (*edit)->setEnabled(false);
    if (edit == &periodTo_) bar->addWidget(new QLabel(ui(texts::report::kDateRangeTo), periodBar_));
    bar->addWidget(*edit);
  }
  periodFrom_->setObjectName(QStringLiteral("periodFrom"));
  periodTo_->setObjectName(QStringLiteral("periodTo"));
  periodBusy_ = new QProgressBar(periodBar_);
  periodBusy_->setObjectName(QStringLiteral("periodBusy"));
  periodBusy_->setRange(0, 0);
  periodBusy_->setMaximumWidth(120);
  periodBusy_->hide();
  bar->addWidget(periodBusy_);
  periodNote_ = new QLabel(periodBar_);
  periodNote_->setObjectName(QStringLiteral("periodNote"));
  periodNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  bar->addWidget(periodNote_, 1);
  periodBar_->hide();

  periodView_ = new PeriodView(dialogs_, this);
  views_ = new QStackedWidget(this);
  views_->addWidget(batchView_);
  views_->addWidget(periodView_);
  if (!batchReport_) views_->setCurrentWidget(periodView_);
  periodLoader_ = new PeriodLoader(this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(periodBar_);
  // On a screen smaller than the pages need (1366 x 768 at 125 %) the
  // window still fits the work area: the pages scroll instead.
  auto* pageScroll = new QScrollArea(this);
  pageScroll->setObjectName(QStringLiteral("pageScroll"));
  pageScroll->setFrameShape(QFrame::NoFrame);
  pageScroll->setWidgetResizable(true);
  pageScroll->setWidget(views_);
  layout->addWidget(pageScroll, 1);

  driverView_->resizeColumnsToContents();
  tripView_->resizeColumnsToContents();
  // The driver table shows every driver without a scroll, up to a dozen:
  // its rows are what the report is read for.
  const int driverRows = std::min(driverSort_->rowCount(), kDriverRowsInSight);
  const int driverHeight = driverBox->layout()->spacing() + driverLayout->itemAt(0)->sizeHint().height() +
                           driverView_->horizontalHeader()->sizeHint().height() +
                           driverRows * driverView_->verticalHeader()->defaultSectionSize() +
                           driverView_->horizontalScrollBar()->sizeHint().height() + 2 * driverView_->frameWidth();
  driverBox->setMinimumHeight(driverHeight);
  splitter->setSizes({driverHeight, 230, std::max(300, 800 - driverHeight - 230)});

  connect(pdfButton_, &QPushButton::clicked, this, [this] { savePdf(); });
  connect(pdfCancelButton_, &QPushButton::clicked, this, [this] { *callPdfOff_ = true; });
  connect(csvButton, &QPushButton::clicked, this, &ReportWindow::saveCsv);
  connect(driverView_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ReportWindow::driverSelected);
  connect(tripView_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ReportWindow::tripSelected);
  connect(allTripsButton_, &QPushButton::clicked, this, [this] { driverView_->clearSelection(); });
  connect(eventView_, &QTableWidget::itemSelectionChanged, this, &ReportWindow::highlightSelectedEvent);
  // The track follows the stretch of time in view on the speed chart.
  connect(speedChart_, &ChartWidget::xSpanChanged, this, [this](std::optional<std::pair<double, double>> span) {
    zoomResetButton_->setEnabled(span.has_value());
    if (!shownTrip_ || !shownSeries_) return;
    trackChart_->setData(report::trackChart(trips_->trip(*shownTrip_), shownSeries_, span));
    highlightSelectedEvent();
  });
  connect(zoomResetButton_, &QPushButton::clicked, speedChart_, &ChartWidget::resetZoom);
  connect(periodChoice_, &QComboBox::currentIndexChanged, this, &ReportWindow::periodChosen);
  for (QDateEdit* edit : {periodFrom_, periodTo_})
    connect(edit, &QDateEdit::dateChanged, this, [this] {
      if (periodChoice_->currentData().toInt() == int(PeriodChoice::DateRange)) readPeriod();
    });
  connect(periodView_, &PeriodView::saved, this, &ReportWindow::saved);
  connect(periodLoader_, &PeriodLoader::busyChanged, this, [this](bool busy) {
    periodBusy_->setVisible(busy);
    periodView_->setEnabled(!busy);
    if (busy) periodNote_->setText(ui(texts::report::kReadingLedger));
  });
  connect(periodLoader_, &PeriodLoader::waitingForOutputFolder, this,
          [this] { periodNote_->setText(QString::fromUtf8(texts::kWaitingForOutputFolder)); });
  connect(periodLoader_, &PeriodLoader::loaded, this, [this](std::shared_ptr<const LoadedPeriod> period) {
    periodNote_->clear();
    periodView_->setPeriod(std::move(period));
  });
  connect(periodLoader_, &PeriodLoader::failed, this, [this](const QString& error) {
    periodView_->setPeriod(nullptr);
    periodNote_->setText(QString(error).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  });
  for (ChartWidget* chart : {speedChart_, trackChart_})
    connect(chart, &ChartWidget::eventClicked, this, [this](int number) {
      eventView_->selectRow(number - 1);
      eventView_->scrollToItem(eventView_->item(number - 1, 0));
    });

  if (!report_->trips().empty()) tripView_->selectRow(0);
  else showTrip(std::nullopt);
}

void ReportWindow::offerPeriods(const std::filesystem::path& ksOutputFolder) {
  const bool again = !ledgerFolder_.empty() && ledgerFolder_ != ksOutputFolder;
  ledgerFolder_ = ksOutputFolder;
  periodBar_->show();
  if (again && views_->currentWidget() == periodView_) readPeriod();
}

void ReportWindow::showPeriod(PeriodChoice choice) {
  const int at = periodChoice_->findData(int(choice));
  if (at == periodChoice_->currentIndex()) return periodChosen();  // read again
  periodChoice_->setCurrentIndex(at);
}

void ReportWindow::showDateRange(QDate from, QDate to) {
  {
    const QSignalBlocker quietFrom(periodFrom_), quietTo(periodTo_);
    periodFrom_->setDate(from);
    periodTo_->setDate(to);
  }
  showPeriod(PeriodChoice::DateRange);
}

void ReportWindow::showLastBatch() {
  const int at = periodChoice_->findData(-1);
  if (at >= 0) periodChoice_->setCurrentIndex(at);
}

bool ReportWindow::periodLoading() const { return periodLoader_->busy(); }

void ReportWindow::periodChosen() {
  const int choice = periodChoice_->currentData().toInt();
  periodFrom_->setEnabled(choice == int(PeriodChoice::DateRange));
  periodTo_->setEnabled(choice == int(PeriodChoice::DateRange));
  if (choice < 0) {
    views_->setCurrentWidget(batchView_);
    periodNote_->clear();
    return;
  }
  if (choice != int(PeriodChoice::DateRange)) {
    const auto [from, to] = periodDays(static_cast<PeriodChoice>(choice), QDate::currentDate());
    const QSignalBlocker quietFrom(periodFrom_), quietTo(periodTo_);
    periodFrom_->setDate(from);
    periodTo_->setDate(to);
  }
  views_->setCurrentWidget(periodView_);
  readPeriod();
}

void ReportWindow::readPeriod() {
  if (ledgerFolder_.empty()) return;
  const auto [from, to] = periodDays(PeriodChoice::DateRange, {}, periodFrom_->date(), periodTo_->date());
  periodLoader_->load(PeriodRequest{ledgerFolder_, from, to, {}});
}

ReportWindow::~ReportWindow() {
  // The PDF being written reads the report and tells this window its progress.
  *callPdfOff_ = true;
  pdfWatcher_->waitForFinished();
}

void ReportWindow::driverSelected() {
  const QModelIndexList rows = driverView_->selectionModel()->selectedRows();
  if (rows.isEmpty()) {
    tripSort_->setFilterRegularExpression(QRegularExpression());
    allTripsButton_->setEnabled(false);
  } else {
    const QString code = text(drivers_->row(driverSort_->mapToSource(rows.front()).row()).driverCode);
    tripSort_->setFilterRegularExpression(
        QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(code))));
    allTripsButton_->setEnabled(true);
  }
  // The trip shown stays selected while the list still holds it; otherwise the list's first trip is shown.
  if (shownTrip_) {
    const QModelIndex shown = tripSort_->mapFromSource(trips_->index(*shownTrip_, 0));
    if (shown.isValid()) return tripView_->selectRow(shown.row());
  }
  if (tripSort_->rowCount() > 0) tripView_->selectRow(0);
}

void ReportWindow::tripSelected() {
  const QModelIndexList rows = tripView_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;  // the charts keep the trip they show
  // Of several selected (for the PDF), the one clicked last is charted.
  QModelIndex at = tripView_->selectionModel()->currentIndex();
  if (!at.isValid() || !tripView_->selectionModel()->isRowSelected(at.row(), at.parent())) at = rows.front();
  const int trip = tripSort_->mapToSource(at).row();
  if (trip == shownTrip_ && rows.size() > 1) return;  // another row added to the selection
  showTrip(trip);
}

void ReportWindow::selectTrip(int tripIndex) {
  QModelIndex at = tripSort_->mapFromSource(trips_->index(tripIndex, 0));
  if (!at.isValid()) {  // hidden by the driver filter
    driverView_->clearSelection();
    at = tripSort_->mapFromSource(trips_->index(tripIndex, 0));
  }
  if (at.isValid()) tripView_->selectRow(at.row());
}

void ReportWindow::showTrip(std::optional<int> tripIndex) {
  shownTrip_ = tripIndex;
  shownSeries_.reset();
  zoomResetButton_->setEnabled(false);
  fillEventTable(tripIndex ? &trips_->trip(*tripIndex) : nullptr);
  if (!tripIndex) {
    seriesProgress_->hide();
    tripTitle_->setText(ui(texts::report::kNoTripAnalysed));
    speedChart_->setData({});
    trackChart_->setData({});
    return;
  }
  const analysis::TripAnalysis& trip = trips_->trip(*tripIndex);
  tripTitle_->setText(ui(texts::report::kTripTitle)
                          .arg(text(trip.ksFileName), text(trip.plate), text(trip.driverCode), text(trip.driverName))
                          .arg(trip.events.size()));
  const auto kept = std::find_if(seriesKept_.begin(), seriesKept_.end(),
                                 [&](const auto& k) { return k.first == *tripIndex; });
  if (kept != seriesKept_.end()) return showSeries(*tripIndex, kept->second);
  chartsReady_ = false;
  seriesProgress_->show();
  speedChart_->setData(speedChartSaying(seriesLoadingText()));
  trackChart_->setData(trackChartSaying(seriesLoadingText()));
  readSeries(*tripIndex);
}

void ReportWindow::readSeries(int tripIndex) {
  if (!seriesReading_.insert(tripIndex).second) return;  // already on its way
  // Read beside the window: a long trip of a large file takes a moment.
  auto* reading = new QFutureWatcher<analysis::LoadedSeries>(this);
  connect(reading, &QFutureWatcherBase::finished, this, [this, reading, tripIndex] {
    reading->deleteLater();
    seriesRead(tripIndex, reading->result());
  });
  reading->setFuture(QtConcurrent::run([report = report_, tripIndex] {
    return analysis::loadTripSeries(report->trips()[static_cast<std::size_t>(tripIndex)]);
  }));
}

void ReportWindow::seriesRead(int tripIndex, analysis::LoadedSeries loaded) {
  seriesReading_.erase(tripIndex);
  if (loaded.problem) {
    // Not kept: the file may be put back before the trip is shown again.
    if (shownTrip_ != tripIndex) return;
    const QString why = seriesProblemText(*loaded.problem, trips_->trip(tripIndex).source.file->path);
    speedChart_->setData(speedChartSaying(why));
    trackChart_->setData(trackChartSaying(why));
    chartsReady_ = true;
    seriesProgress_->hide();
    return;
  }
  auto series = std::make_shared<const std::vector<analysis::SeriesPoint>>(std::move(loaded.points));
  seriesKept_.emplace_front(tripIndex, series);
  if (seriesKept_.size() > kSeriesKept) seriesKept_.pop_back();
  if (shownTrip_ == tripIndex) showSeries(tripIndex, series);
}

void ReportWindow::showSeries(int tripIndex, const TripSeries& series) {
  const analysis::TripAnalysis& trip = trips_->trip(tripIndex);
  speedChart_->setData(report::speedChart(trip, series));
  trackChart_->setData(report::trackChart(trip, series));
  shownSeries_ = series;
  zoomResetButton_->setEnabled(false);
  highlightSelectedEvent();
  chartsReady_ = true;
  seriesProgress_->hide();
}

void ReportWindow::fillEventTable(const analysis::TripAnalysis* trip) {
  const QSignalBlocker quiet(eventView_);
  eventView_->clearContents();
  const std::vector<QStringList> rows = trip ? eventTableRows(*trip) : std::vector<QStringList>{};
  eventView_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < rows[static_cast<std::size_t>(r)].size(); ++c) {
      auto* item = new QTableWidgetItem(rows[static_cast<std::size_t>(r)][c]);
      if (c != 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);  // all but the behaviour are figures
      if (c == 2) item->setForeground(behaviourColour(trip->events[static_cast<std::size_t>(r)].behaviour).darker(120));
      eventView_->setItem(r, c, item);
    }
  eventView_->resizeColumnsToContents();
  int width = 2 * eventView_->frameWidth() + eventView_->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < eventView_->columnCount(); ++c) width += eventView_->columnWidth(c);
  eventView_->setMinimumWidth(width);
}

void ReportWindow::highlightSelectedEvent() {
  const QList<QTableWidgetSelectionRange> ranges = eventView_->selectedRanges();
  const int number = ranges.isEmpty() ? 0 : ranges.front().topRow() + 1;
  speedChart_->highlightEvent(number);
  trackChart_->highlightEvent(number);
}

std::vector<std::size_t> ReportWindow::pdfTripPages() const {
  std::vector<std::size_t> pages;
  const auto scope = static_cast<PdfScope>(pdfScope_->currentData().toInt());
  if (scope == PdfScope::SelectedTrips) {
    for (const QModelIndex& row : tripView_->selectionModel()->selectedRows())
      pages.push_back(static_cast<std::size_t>(tripSort_->mapToSource(row).row()));
    std::sort(pages.begin(), pages.end());
    return pages;
  }
  // The whole report, or the trips the list shows for the selected driver
  // (all of them when none is selected), in the report's order.
  const bool filtered = scope == PdfScope::SelectedDriver;
  for (std::size_t i = 0; i < report_->trips().size(); ++i)
    if (!filtered || tripSort_->mapFromSource(trips_->index(static_cast<int>(i), 0)).isValid()) pages.push_back(i);
  return pages;
}

void ReportWindow::savePdf() {
  if (savingPdf()) return;
  std::vector<std::size_t> tripPages = pdfTripPages();
  const auto file = dialogs_.chooseFile(this, {QStringLiteral(".pdf")});
  if (!file) return;
  // A page per KS file, each with its seconds read again: a batch of many
  // takes a while, and the window goes on meanwhile.
  pdfFile_ = *file;
  savingPdf_ = true;
  pdfButton_->setEnabled(false);
  pdfProgress_->setRange(0, static_cast<int>(tripPages.size()));
  pdfProgress_->setValue(0);
  pdfProgress_->show();
  pdfCancelButton_->show();
  callPdfOff_ = std::make_shared<std::atomic_bool>(false);  // this save's own
  pdfWatcher_->setFuture(QtConcurrent::run(
      [this, file = *file, report = report_, off = callPdfOff_, pages = std::move(tripPages)]() mutable {
        return writeReportPdf(
            file, *report,
            [this, off](std::size_t done, std::size_t) {
              QMetaObject::invokeMethod(pdfProgress_, "setValue", Qt::QueuedConnection,
                                        Q_ARG(int, static_cast<int>(done)));
              return !*off;
            },
            std::move(pages));
      }));
}

void ReportWindow::pdfWritten() {
  savingPdf_ = false;
  pdfProgress_->hide();
  pdfCancelButton_->hide();
  pdfButton_->setEnabled(true);
  const PdfResult result = pdfWatcher_->result();
  if (result.calledOff) return;
  if (!result.error.isEmpty()) return dialogs_.showError(this, result.error);
  emit saved(pdfFile_);
}

void ReportWindow::saveCsv() {
  const auto file = dialogs_.chooseFile(this, {QStringLiteral(".csv"), QStringLiteral(".xlsx")});
  if (!file) return;
  try {
    const std::filesystem::path path = utf8Path(file->toUtf8().toStdString());
    const analysis::ReportFormat format =
        analysis::reportFormatFor(path) == analysis::ReportFormat::Xlsx ? analysis::ReportFormat::Xlsx : analysis::ReportFormat::Csv;
    analysis::writeReport(path, format, *report_);
  } catch (const std::exception& e) {
    return dialogs_.showError(this, QString::fromStdString(texts::errorMessage(e)));
  }
  emit saved(*file);
}

}  // namespace vorn::report
