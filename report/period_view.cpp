/*
 * Shows a loaded period on tabbed pages of tables and saves it as PDF or CSV. The constructor
 * builds the pages and their empty models once; setPeriod later swaps the tables inside those
 * models and refreshes captions, buttons and summary. Selecting a row of the ranking fills the
 * events table below it from the same period. The PDF is written on a pool thread and ends in
 * pdfWritten, while the CSV is written directly in saveCsv.
 */
#include "report/period_view.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "analysis/period_report_files.h"
#include "analysis/report_text.h"
#include "base/utf8_path.h"
#include "report/period_models.h"
#include "report/period_pdf.h"
#include "report/report_models.h"
#include "report/report_table_view.h"
#include "report/ui_text.h"
#include "texts/report_texts.h"
#include "texts/user_texts.h"

namespace vorn::report {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

QTableView* tableView(QAbstractItemModel* model, const char* name, QWidget* parent) {
  // Sorting happens in this proxy, so the model's own rows stay in the report's order. Row numbers
  // from the view must be mapped back before they index the report.
  auto* sorted = new QSortFilterProxyModel(parent);
  sorted->setSourceModel(model);
  sorted->setSortRole(kSortRole);
  // The rows come in the report's order (month and rank, vehicle and day):
  // no column is sorted until the operator clicks one.
  return makeReportTable(sorted, name, parent, true);
}

QString summaryText(const LoadedPeriod& period) {
  const analysis::PeriodReport& r = period.made.report;
  const analysis::PeriodFigures& t = r.total;
  // The rate may be absent, in which case the line ends its figures with "-".
  const auto rate = t.per100km();
  QString line = ui(texts::report::kPeriodSummary)
                     .arg(text(analysis::periodText(r)), text(pathUtf8(period.request.ksOutputFolder)))
                     .arg(t.trips)
                     .arg(text(analysis::hoursMinutesSeconds(t.seconds)), text(analysis::fixed(t.distanceKm, 1)))
                     .arg(t.totalEvents())
                     .arg(rate ? text(analysis::fixed(*rate, 1)) : QStringLiteral("-"));
  // The note is added only when some trips were left without analysis.
  if (r.notAnalysed) line += ui(texts::report::kNotAnalysedNote).arg(r.notAnalysed);
  return line;
}

}  // namespace

PeriodView::PeriodView(SaveDialogs dialogs, QWidget* parent) : QWidget(parent), dialogs_(std::move(dialogs)) {
  setObjectName(QStringLiteral("periodView"));
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("periodSummary"));
  summary_->setWordWrap(true);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("periodPages"));

  // A page of tables one below the other, each with its caption; `stretch` per table.
  auto page = [&](const char* title, std::initializer_list<std::tuple<PeriodTableModel**, const char*, int>> tables) {
    auto* box = new QSplitter(Qt::Vertical, tabs_);
    std::vector<QTableView*> views;
    // Each entry carries the address of a model field, because the model is created inside the
    // loop and stored through it.
    for (const auto& [model, name, stretch] : tables) {
      auto* part = new QWidget(box);
      auto* layout = new QVBoxLayout(part);
      layout->setContentsMargins(0, 4, 0, 0);
      *model = new PeriodTableModel(this);
      QLabel* caption = boldCaption(QString(), part);
      // setPeriod writes the caption's text from the model paired with it here.
      captions_.emplace_back(caption, *model);
      layout->addWidget(caption);
      QTableView* view = tableView(*model, name, part);
      layout->addWidget(view);
      box->addWidget(part);
      // The part just added is the last one, hence count() - 1.
      box->setStretchFactor(box->count() - 1, stretch);
      views.push_back(view);
    }
    tabs_->addTab(box, ui(title));
    return views;
  };
  // The order of this list matters: front() must be the ranking's view, and the caption at index 1
  // below must belong to the ranked driver's events.
  trainingView_ = page(texts::report::kDriversPage, {{&training_, "trainingView", 3},
                                                     {&rankedEvents_, "rankedEventsView", 2},
                                                     {&drivers_, "periodDriverView", 2}})
                      .front();
  rankedEventsTitle_ = captions_[1].first;
  // Taken out of the list so that setPeriod does not overwrite it; rankedDriverSelected sets its
  // text.
  captions_.erase(captions_.begin() + 1);  // its caption names the driver
  page(texts::report::kVehiclesPage, {{&vehicles_, "periodVehicleView", 1}});
  page(texts::report::kMissingPage, {{&gaps_, "gapView", 2}, {&daysWithoutTrip_, "daysWithoutTripView", 1}});
  page(texts::report::kFaultsPage, {{&toCheck_, "toCheckView", 1}, {&faults_, "faultView", 3}});

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  pdfProgress_ = new QProgressBar(this);
  pdfProgress_->setObjectName(QStringLiteral("periodPdfProgress"));
  // An empty range makes the bar run without a percentage, as writePeriodPdf reports no progress.
  pdfProgress_->setRange(0, 0);
  pdfProgress_->setMaximumWidth(160);
  pdfProgress_->hide();
  buttons->addWidget(pdfProgress_);
  pdfButton_ = new QPushButton(ui(texts::report::kSaveMonthlyPdf), this);
  pdfButton_->setObjectName(QStringLiteral("periodPdfButton"));
  csvButton_ = new QPushButton(ui(texts::report::kSavePeriodCsv), this);
  csvButton_->setObjectName(QStringLiteral("periodCsvButton"));
  buttons->addWidget(pdfButton_);
  buttons->addWidget(csvButton_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(summary_);
  layout->addWidget(tabs_, 1);
  layout->addLayout(buttons);

  pdfWatcher_ = new QFutureWatcher<PdfResult>(this);
  connect(pdfWatcher_, &QFutureWatcherBase::finished, this, &PeriodView::pdfWritten);
  connect(pdfButton_, &QPushButton::clicked, this, &PeriodView::savePdf);
  connect(csvButton_, &QPushButton::clicked, this, &PeriodView::saveCsv);
  // The view must keep its model from here on: setModel() would give it a new selection model
  // without this connection. setPeriod changes only the table inside the model.
  connect(trainingView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &PeriodView::rankedDriverSelected);
  // Comes last because it uses the models, captions, buttons and views made above. Null puts the
  // window in its empty state.
  setPeriod(nullptr);
}

// Blocks while a PDF is still being written. The job itself holds no pointer to the view.
PeriodView::~PeriodView() { pdfWatcher_->waitForFinished(); }

// Null empties the view. A PDF in progress keeps its own share of the old period, so replacing it
// here does not disturb the writing.
void PeriodView::setPeriod(std::shared_ptr<const LoadedPeriod> period) {
  period_ = std::move(period);
  // A new period may arrive during a save, and the button must then stay off until pdfWritten.
  pdfButton_->setEnabled(period_ && !savingPdf_);
  csvButton_->setEnabled(period_ != nullptr);
  summary_->setText(period_ ? summaryText(*period_) : QString());
  const PreparedTable none;
  training_->setTable(period_ ? period_->training : none);
  drivers_->setTable(period_ ? period_->drivers : none);
  vehicles_->setTable(period_ ? period_->vehicles : none);
  gaps_->setTable(period_ ? period_->gaps : none);
  daysWithoutTrip_->setTable(period_ ? period_->daysWithoutTrip : none);
  faults_->setTable(period_ ? period_->faults : none);
  toCheck_->setTable(period_ ? period_->toCheck : none);
  for (const auto& [caption, model] : captions_)
    caption->setText(model->rowCount() ? ui(texts::report::kRowsCount).arg(model->table().title).arg(model->rowCount())
                                       : model->table().title + QStringLiteral(" · ") + ui(texts::report::kNone));
  // Done after the tables are filled, since the column widths come from their contents.
  for (QTableView* view : findChildren<QTableView*>()) {
    // Section -1 stands for no column: the arrow goes, and where sorting is on the proxy returns
    // to the report's order.
    view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    view->resizeColumnsToContents();
  }
  // A model reset clears the selection without sending selectionChanged, so the events table is
  // brought up to date by hand.
  rankedDriverSelected();
}

void PeriodView::rankedDriverSelected() {
  const QModelIndexList rows = trainingView_->selectionModel()->selectedRows();
  // Relies on the view's model being the proxy that tableView made; another model there would make
  // the cast invalid.
  const auto* sorted = static_cast<const QSortFilterProxyModel*>(trainingView_->model());
  const RankedDriverEvents* driver = nullptr;
  const analysis::TrainingRank* rank = nullptr;
  if (period_ && !rows.isEmpty()) {
    // Relies on the training table having one row per rank, in the order of the report's list. If
    // the view is sorted, its first row may be row 7 of the source, and 7 is the index needed.
    rank = &period_->made.report.training.at(static_cast<std::size_t>(sorted->mapToSource(rows.front()).row()));
    for (const RankedDriverEvents& d : period_->made.rankedDriverEvents)
      if (d.year == rank->year && d.month == rank->month && d.driverCode == rank->driverCode) driver = &d;
  }
  // A driver is found only through a rank, so rank is not null in this branch.
  if (driver) {
    rankedEventsTitle_->setText(ui(texts::report::kRankedDriverEvents)
                                    .arg(text(analysis::monthText(rank->year, rank->month)))
                                    .arg(rank->rank)
                                    .arg(text(rank->driverCode)));
    rankedEvents_->setTable(rankedEventsTable(*driver));
  } else {
    // Two cases are left: a rank is chosen but its events did not come with the period, or nothing
    // is chosen at all.
    rankedEventsTitle_->setText(rank ? ui(texts::report::kEventsOnlyForTop).arg(kRankedDriversWithEvents)
                                     : ui(texts::report::kChooseRankedDriver).arg(kRankedDriversWithEvents));
    rankedEvents_->setTable({});
  }
  // The name must be the one given to page() in the constructor.
  findChild<QTableView*>(QStringLiteral("rankedEventsView"))->resizeColumnsToContents();
}

void PeriodView::savePdf() {
  if (!period_ || savingPdf_) return;
  const auto file = dialogs_.chooseFile(this, {QStringLiteral(".pdf")});
  // Without a chosen file nothing has changed yet, so there is nothing to undo.
  if (!file) return;
  // Kept for the saved signal, as PdfResult does not carry the file's name.
  pdfFile_ = *file;
  savingPdf_ = true;
  pdfButton_->setEnabled(false);
  pdfProgress_->show();
  // The job holds its own copy of the name and a share of the period, so it does not depend on
  // period_ staying the same. setPeriod can replace that while the pages are drawn.
  pdfWatcher_->setFuture(
      QtConcurrent::run([file = *file, period = period_] { return writePeriodPdf(file, *period); }));
}

void PeriodView::pdfWritten() {
  savingPdf_ = false;
  pdfProgress_->hide();
  // The period may have been taken away during the writing, so the button is not simply switched
  // back on.
  pdfButton_->setEnabled(period_ != nullptr);
  const PdfResult result = pdfWatcher_->result();
  // An error ends here, so saved goes out only for a file that was written.
  if (!result.error.isEmpty()) return dialogs_.showError(this, result.error);
  emit saved(pdfFile_);
}

// Runs on the window's thread and returns when the file is done, so it needs neither the progress
// bar nor a flag like savingPdf_.
void PeriodView::saveCsv() {
  if (!period_) return;
  const auto file = dialogs_.chooseFile(this, {QStringLiteral(".csv")});
  if (!file) return;
  try {
    // The name goes through UTF-8 so that Korean file names survive the step from QString to a
    // path.
    analysis::writePeriodReport(utf8Path(file->toUtf8().toStdString()), analysis::ReportFormat::Csv,
                                period_->made.report);
  } catch (const std::exception& e) {
    // A failure comes as an exception and is shown as a message; the return keeps saved from being
    // sent.
    return dialogs_.showError(this, QString::fromStdString(texts::errorMessage(e)));
  }
  emit saved(*file);
}

}  // namespace vorn::report
