#include "grids/grid_panel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

#include <algorithm>
#include <memory>

#include "dtg/byte_reader.h"
#include "grids/csv_export.h"
#include "grids/detail_grid_models.h"
#include "grids/grid_view_setup.h"
#include "grids/trip_grid_model.h"

namespace vorn::grids {

namespace {

constexpr std::uint16_t kDistPercentForZero = 1000;
constexpr int kSampleColumnWidth = 90;
constexpr int kSampleTimeColumnWidth = 150;
// What a record time column must hold before there are rows to measure.
constexpr const char* kRecordTimeSample = "00-00-00 00:00:00.00";

// Height of a grid of the header row and one data row with a scroll bar.
int oneRowGridHeight(const QTableView& view) {
  return view.horizontalHeader()->height() + view.verticalHeader()->defaultSectionSize() +
         view.horizontalScrollBar()->sizeHint().height() + 2 * view.frameWidth() + 2;
}

}  // namespace

GridPanel::GridPanel(QWidget* parent)
    : QWidget(parent),
      tripModel_(new TripGridModel(this)),
      headerModel_(new HeaderGridModel(this)),
      trailerModel_(new TrailerGridModel(this)),
      sampleModel_(new SampleGridModel(this)),
      tripView_(new QTableView(this)),
      headerView_(new QTableView(this)),
      trailerView_(new QTableView(this)),
      sampleView_(new QTableView(this)),
      splitter_(new QSplitter(Qt::Horizontal, this)) {
  qRegisterMetaType<vorn::grids::TripRow>();

  applyGridSettings(*tripView_, *tripModel_, {QStringLiteral("tripGrid"), false});
  applyGridSettings(*sampleView_, *sampleModel_, {QStringLiteral("sampleGrid"), false});
  applyGridSettings(*headerView_, *headerModel_, {QStringLiteral("headerGrid"), true});
  applyGridSettings(*trailerView_, *trailerModel_, {QStringLiteral("trailerGrid"), false});

  // The sample grid is never auto-sized: it may hold tens of thousands of rows.
  sampleView_->horizontalHeader()->setDefaultSectionSize(kSampleColumnWidth);
  sampleView_->setColumnWidth(1, kSampleTimeColumnWidth);
  for (QTableView* v : {headerView_, trailerView_}) v->setFixedHeight(oneRowGridHeight(*v));
  fitColumnsToHeaders(*tripView_);
  fitColumnsToHeaders(*headerView_);
  fitColumnsToHeaders(*trailerView_);
  {
    // The trip grid's times take their full width from the start.
    const int timeWidth = tripView_->fontMetrics().horizontalAdvance(QString::fromLatin1(kRecordTimeSample)) +
                          2 * tripView_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tripView_) + 4;
    for (int c : {1, 2}) tripView_->setColumnWidth(c, std::max(tripView_->columnWidth(c), timeWidth));
  }
  // Where a time column is narrower than its text (dragged by the operator),
  // the text keeps both ends: date and seconds.
  tripView_->setTextElideMode(Qt::ElideMiddle);
  sampleView_->setTextElideMode(Qt::ElideMiddle);

  // Trip grid on the left; header, trailer and samples of its selected trip on the right.
  auto* details = new QWidget(this);
  auto* detailLayout = new QVBoxLayout(details);
  detailLayout->setContentsMargins(0, 0, 0, 0);
  detailLayout->addWidget(headerView_);
  detailLayout->addWidget(trailerView_);
  detailLayout->addWidget(sampleView_, 1);
  splitter_->addWidget(tripView_);
  splitter_->addWidget(details);
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  splitter_->setChildrenCollapsible(false);
  splitter_->setSizes({tripGridWidthNeeded(), 640});
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter_);

  connect(tripView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { onTripCurrentChanged(current); });
  // A click on the cell that is already current selects it again and rebuilds the details.
  connect(tripView_, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
    if (index == selectedByPress_) {
      selectedByPress_ = QPersistentModelIndex();  // this press made the selection, already shown
      return;
    }
    if (index.isValid() && index == tripView_->currentIndex()) showTripOfRow(index.row());
  });
}

GridPanel::~GridPanel() = default;

void GridPanel::setTripSource(TripSource source) { source_ = std::move(source); }

void GridPanel::tripGridStart(bool pieceOfFile) {
  // A fill left open by a conversion that ended early is replaced.
  pendingRows_.clear();
  keepShownRows_ = pieceOfFile;
  if (!filling_) {
    filling_ = true;
    tripView_->setUpdatesEnabled(false);
  }
}

void GridPanel::tripGridRow(const TripRow& row) {
  if (row.generation < generation_) return;  // written for trips already released
  if (row.generation > generation_) tripsReleased(row.generation);
  if (!filling_) tripGridStart();  // the panel was shown after the conversion began
  pendingRows_.push_back(row);
}

void GridPanel::tripGridFinish(int /*tripCount*/) {
  if (!filling_) tripGridStart();
  endTripGridFill();
}

void GridPanel::endTripGridFill() {
  // A file converted in pieces fills the grid piece by piece: the rows of
  // the pieces before stay.
  std::vector<TripRow> rows;
  if (std::exchange(keepShownRows_, false))
    for (const TripRow& r : tripModel_->rows())
      if (r.generation == generation_) rows.push_back(r);
  rows.insert(rows.end(), std::make_move_iterator(pendingRows_.begin()), std::make_move_iterator(pendingRows_.end()));
  pendingRows_.clear();
  // In the order of their numbers; a row written twice keeps its last texts.
  std::stable_sort(rows.begin(), rows.end(), [](const TripRow& a, const TripRow& b) { return a.number < b.number; });
  std::vector<TripRow> unique;
  unique.reserve(rows.size());
  for (auto& r : rows) {
    if (!unique.empty() && unique.back().number == r.number)
      unique.back() = std::move(r);
    else
      unique.push_back(std::move(r));
  }
  tripModel_->setRows(std::move(unique));
  autoSizeColumns(*tripView_);
  fitTripGridWidth();
  filling_ = false;
  tripView_->setUpdatesEnabled(true);
}

void GridPanel::tripsReleased(quint64 newGeneration) {
  if (newGeneration <= generation_) return;
  generation_ = newGeneration;
  std::erase_if(pendingRows_, [&](const TripRow& r) { return r.generation < generation_; });
  if (detailsShown_) showDetails(nullptr);
}

int GridPanel::tripGridWidthNeeded() const {
  const int columns = tripView_->horizontalHeader()->length();
  // Right after new rows the row header has not been laid out yet: its
  // width is the one it had for the rows before, its size hint already the
  // one for the new rows.
  const QHeaderView* rows = tripView_->verticalHeader();
  const int rowHeader = rows->isVisible() ? std::max(rows->width(), rows->sizeHint().width()) : rows->sizeHint().width();
  return 2 * tripView_->frameWidth() + rowHeader + columns + tripView_->verticalScrollBar()->sizeHint().width() + 2;
}

void GridPanel::fitTripGridWidth() {
  const int needed = tripGridWidthNeeded();
  QList<int> sizes = splitter_->sizes();
  if (sizes.size() != 2 || sizes[0] >= needed) return;
  const int total = sizes[0] + sizes[1];
  // The detail grids keep at least half the panel.
  const int width = std::min(needed, std::max(sizes[0], total / 2));
  splitter_->setSizes({width, total - width});
}

void GridPanel::setBatchRunning(bool running) {
  batchRunning_ = running;
  if (!running && filling_) endTripGridFill();  // the conversion never finished its fill
}

void GridPanel::onTripCurrentChanged(const QModelIndex& current) {
  // Within a mouse press, the pressed() that follows belongs to this selection.
  selectedByPress_ = QGuiApplication::mouseButtons() != Qt::NoButton ? QPersistentModelIndex(current)
                                                                     : QPersistentModelIndex();
  if (current.isValid()) showTripOfRow(current.row());
}

void GridPanel::showTripOfRow(int row) {
  if (batchRunning_ || filling_ || !source_) return;
  const TripRow* tripRow = tripModel_->rowAt(row);
  if (!tripRow || tripRow->generation != generation_) return;
  Trip* trip = source_(*tripRow);
  if (!trip) return;

  // The trailer grid counts a Dist_Percent of 0 as 1000 and keeps it so in the trip.
  if (trip->Dist_Percent() == 0) le::put_u16(trip->header, hdr::Dist_Percent, kDistPercentForZero);
  showDetails(std::make_shared<const Trip>(*trip));
  emit selectionFilled();
}

void GridPanel::showDetails(std::shared_ptr<const Trip> trip) {
  detailsShown_ = trip != nullptr;
  headerModel_->setTrip(trip);
  autoSizeColumns(*headerView_);
  trailerModel_->setTrip(trip);
  autoSizeColumns(*trailerView_);
  sampleModel_->setTrip(std::move(trip));
}

bool GridPanel::saveSamplesCsv(const QString& fileName, QString* error) const {
  return writeCsvFile(fileName,
                      csvBytes(*sampleModel_, sampleView_->verticalHeader(), sampleView_->horizontalHeader()), error);
}

}  // namespace vorn::grids
