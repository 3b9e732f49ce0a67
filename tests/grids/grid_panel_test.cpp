#include "grids/grid_panel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "grids/detail_grid_models.h"
#include "grids/trip_grid_model.h"
#include "support/fixture_trip.h"

namespace vorn::grids {
namespace {

QString cell(const QAbstractItemModel& m, int row, int column) { return m.data(m.index(row, column)).toString(); }

// A window's trip list with the generation counter that names its fillings.
class GridPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto* m : std::initializer_list<QAbstractItemModel*>{panel.tripModel(), panel.headerModel(),
                                                              panel.trailerModel(), panel.sampleModel()})
      testers.push_back(std::make_unique<QAbstractItemModelTester>(
          m, QAbstractItemModelTester::FailureReportingMode::Fatal));
    panel.setTripSource([this](const TripRow& row) -> Trip* {
      const int index = row.tripIndex;
      if (row.generation != generation || index < 0 || index >= static_cast<int>(trips.size())) return nullptr;
      return &trips[static_cast<std::size_t>(index)];
    });
    panel.resize(900, 600);
    panel.show();
  }

  // Releases the old trips and reads three new ones, as a file start does.
  void loadFile() {
    trips.clear();
    ++generation;
    panel.tripsReleased(generation);
    Trip a = test::fixtureTrip();
    Trip b = test::fixtureTrip();
    b.trailer = {};  // no trailer
    b.samples.clear();
    std::memcpy(b.header.data() + hdr::Time, test::recordTime(14, 3, 25, 11, 0, 0).bytes.data(), kRecordTimeSize);
    Trip c = test::fixtureTrip();
    le::put_u16(c.header, hdr::K_Factor, 5096);
    trips = {a, b, c};
  }

  void convertWithPanelShown() {
    panel.tripGridStart();
    for (int i = 0; i < static_cast<int>(trips.size()); ++i) panel.tripGridRow(tripRowFor(trips[i], i, generation));
    panel.tripGridFinish(static_cast<int>(trips.size()));
  }

  void clickTripCell(int row, int column) {
    QTableView* view = panel.tripView();
    const QRect r = view->visualRect(panel.tripModel()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
  }

  GridPanel panel;
  std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
  TripList trips;
  quint64 generation = 0;
};

TEST_F(GridPanelTest, GridsCarryTheirNamesAndSettings) {
  EXPECT_EQ(panel.tripView()->objectName(), "tripGrid");
  EXPECT_EQ(panel.sampleView()->objectName(), "sampleGrid");
  EXPECT_EQ(panel.headerView()->objectName(), "headerGrid");
  EXPECT_EQ(panel.trailerView()->objectName(), "trailerGrid");
  EXPECT_TRUE(panel.headerView()->horizontalHeader()->sectionsMovable());
  EXPECT_FALSE(panel.trailerView()->horizontalHeader()->sectionsMovable());
  for (QTableView* v : {panel.tripView(), panel.sampleView(), panel.headerView(), panel.trailerView()}) {
    EXPECT_TRUE(v->verticalHeader()->sectionsMovable());
    EXPECT_EQ(v->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(v->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(v->horizontalHeader()->height(), 22);
    EXPECT_EQ(v->model()->rowCount(), 0);  // the header row alone
  }
  EXPECT_EQ(panel.headerModel()->columnCount(), 34);
  EXPECT_EQ(panel.trailerModel()->columnCount(), 20);
  EXPECT_EQ(panel.sampleModel()->columnCount(), 12);
  EXPECT_EQ(panel.tripModel()->headerData(1, Qt::Horizontal).toString(), "기록시작 시간");
}

TEST_F(GridPanelTest, ConversionFillsTheTripGridAndSelectionShowsTheTrip) {
  loadFile();
  convertWithPanelShown();
  const TripGridModel& m = *panel.tripModel();
  ASSERT_EQ(m.rowCount(), 3);
  ASSERT_EQ(m.columnCount(), 3);
  EXPECT_EQ(cell(m, 0, 0), "1");
  EXPECT_EQ(cell(m, 1, 1), "14-03-25 11:00:00.00");
  EXPECT_EQ(cell(m, 1, 2), "종료 데이터 없음");
  EXPECT_EQ(cell(m, 2, 2), "14-03-25 10:30:00.50");
  EXPECT_GT(panel.tripView()->columnWidth(1), panel.tripView()->fontMetrics().horizontalAdvance("14-03-25"));

  QSignalSpy filled(&panel, &GridPanel::selectionFilled);
  clickTripCell(0, 2);  // any column of the row
  ASSERT_EQ(filled.count(), 1);
  EXPECT_EQ(panel.headerModel()->rowCount(), 1);
  EXPECT_EQ(cell(*panel.headerModel(), 0, 33), "1000");
  EXPECT_EQ(cell(*panel.trailerModel(), 0, 1), "120047");
  EXPECT_EQ(panel.sampleModel()->rowCount(), 2);
  EXPECT_EQ(cell(*panel.sampleModel(), 0, 11), "  1.500");
  // Dist_Percent 0 is kept as 1000 in the trip itself.
  EXPECT_EQ(trips[0].Dist_Percent(), 1000);

  clickTripCell(0, 2);  // the same cell again rebuilds the details
  EXPECT_EQ(filled.count(), 2);

  clickTripCell(1, 0);  // no trailer, no samples
  ASSERT_EQ(filled.count(), 3);
  EXPECT_EQ(cell(*panel.trailerModel(), 0, 0), "00-00-00 00:00:00.00");
  EXPECT_EQ(panel.sampleModel()->rowCount(), 0);
  EXPECT_EQ(panel.sampleModel()->columnCount(), 1);

  clickTripCell(2, 1);  // the sample grid gets its twelve columns back
  EXPECT_EQ(panel.sampleModel()->columnCount(), 12);
  EXPECT_EQ(panel.sampleModel()->headerData(11, Qt::Horizontal).toString(), "연료사용량");
  EXPECT_EQ(cell(*panel.headerModel(), 0, 11), "5096");
}

TEST_F(GridPanelTest, AMovedRowStillShowsTheTripItWasWrittenFor) {
  loadFile();
  convertWithPanelShown();
  QHeaderView* rows = panel.tripView()->verticalHeader();
  rows->moveSection(0, 2);  // drag the first trip's row to the bottom
  const int logicalAtBottom = rows->logicalIndex(2);
  ASSERT_EQ(logicalAtBottom, 0);
  QSignalSpy filled(&panel, &GridPanel::selectionFilled);
  clickTripCell(logicalAtBottom, 1);
  ASSERT_EQ(filled.count(), 1);
  EXPECT_EQ(cell(*panel.headerModel(), 0, 0), "14-03-25 09:30:00.00");
  EXPECT_EQ(cell(*panel.headerModel(), 0, 11), "5000");  // trip 1, not trip 3 (5096)
  // What now sits in the first place is trip 2.
  clickTripCell(rows->logicalIndex(0), 0);
  EXPECT_EQ(cell(*panel.headerModel(), 0, 0), "14-03-25 11:00:00.00");
}

TEST_F(GridPanelTest, ReleasedTripsCanNeverBeRead) {
  loadFile();
  convertWithPanelShown();
  QSignalSpy filled(&panel, &GridPanel::selectionFilled);

  // The next file starts: its release leaves the rows' texts but empties the
  // detail grids, which showed nothing yet.
  panel.setBatchRunning(true);
  loadFile();
  EXPECT_EQ(panel.tripModel()->rowCount(), 3);
  // A row queued for the old trips arrives late and is dropped.
  panel.tripGridRow(tripRowFor(trips[0], 0, generation - 1));
  convertWithPanelShown();
  EXPECT_EQ(panel.tripModel()->rowCount(), 3);
  // During the batch a selection shows nothing.
  clickTripCell(0, 0);
  panel.showTripOfRow(1);
  EXPECT_EQ(filled.count(), 0);
  panel.setBatchRunning(false);
  clickTripCell(1, 1);
  EXPECT_EQ(filled.count(), 1);

  EXPECT_EQ(cell(*panel.headerModel(), 0, 0), "14-03-25 11:00:00.00");

  // The trips go without the grid being rewritten (panel hidden during the
  // next conversion): the rows keep the texts of the last conversion shown,
  // a stale row is never looked up, and the detail grids of its trip are
  // emptied, so the panel never shows one file's rows with another's details.
  ++generation;
  trips.clear();
  trips.resize(5);  // the next file's trips, at the same places
  panel.tripsReleased(generation);
  ASSERT_EQ(panel.tripModel()->rowCount(), 3);
  EXPECT_EQ(cell(*panel.tripModel(), 1, 1), "14-03-25 11:00:00.00");
  EXPECT_EQ(cell(*panel.tripModel(), 1, 2), "종료 데이터 없음");
  EXPECT_EQ(panel.headerModel()->rowCount(), 0);
  EXPECT_EQ(panel.trailerModel()->rowCount(), 0);
  EXPECT_EQ(panel.sampleModel()->rowCount(), 0);
  clickTripCell(0, 1);
  panel.showTripOfRow(2);
  EXPECT_EQ(filled.count(), 1);
  EXPECT_EQ(panel.headerModel()->rowCount(), 0);
}

TEST_F(GridPanelTest, ColumnsKeepTheirWidthsWhenThereIsNothingToMeasure) {
  loadFile();
  convertWithPanelShown();
  QTableView* samples = panel.sampleView();
  const int timeWidth = samples->columnWidth(1);
  EXPECT_GE(timeWidth, samples->fontMetrics().horizontalAdvance("15-08-12 07:41:00.00"));
  clickTripCell(0, 0);
  samples->setColumnWidth(3, 123);  // the operator widens a column
  clickTripCell(1, 0);              // a trip without samples: the "No" column alone
  ASSERT_EQ(panel.sampleModel()->columnCount(), 1);
  clickTripCell(2, 0);              // the columns come back as they were
  ASSERT_EQ(panel.sampleModel()->columnCount(), 12);
  EXPECT_EQ(samples->columnWidth(1), timeWidth);
  EXPECT_EQ(samples->columnWidth(3), 123);

  // An empty trip list leaves the trip grid its "No" column; the time
  // columns keep their widths when they return without rows to measure.
  QTableView* tripView = panel.tripView();
  const int endWidth = tripView->columnWidth(2);
  EXPECT_GE(endWidth, tripView->fontMetrics().horizontalAdvance("14-03-25 10:30:00.50"));
  panel.tripGridStart();
  panel.tripGridFinish(0);
  ASSERT_EQ(panel.tripModel()->columnCount(), 1);
  panel.tripModel()->clear();
  ASSERT_EQ(panel.tripModel()->columnCount(), 3);
  EXPECT_EQ(tripView->columnWidth(2), endWidth);
}

TEST_F(GridPanelTest, TheTripGridShowsItsEndTimeWholeAtTheLayoutsSize) {
  // The grid panel's size in the grid layout (950 x 770).
  panel.resize(932, 525);
  QCoreApplication::processEvents();
  auto endTimeWhole = [this] {
    QTableView* view = panel.tripView();
    const int right = view->horizontalHeader()->sectionViewportPosition(2) + view->columnWidth(2);
    return right <= view->viewport()->width() && view->horizontalScrollBar()->maximum() == 0;
  };
  EXPECT_TRUE(endTimeWhole());  // before the first conversion
  loadFile();
  convertWithPanelShown();
  QCoreApplication::processEvents();
  EXPECT_TRUE(endTimeWhole());
  EXPECT_EQ(panel.tripView()->textElideMode(), Qt::ElideMiddle);
}

TEST_F(GridPanelTest, TheBulkUpdateIsEndedOnEveryPath) {
  loadFile();
  panel.setBatchRunning(true);
  // A conversion that ends in an error after two rows never finishes its fill.
  panel.tripGridStart();
  EXPECT_TRUE(panel.tripGridFilling());
  EXPECT_FALSE(panel.tripView()->updatesEnabled());
  panel.tripGridRow(tripRowFor(trips[0], 0, generation));
  panel.tripGridRow(tripRowFor(trips[1], 1, generation));
  panel.setBatchRunning(false);  // the batch ends
  EXPECT_FALSE(panel.tripGridFilling());
  EXPECT_TRUE(panel.tripView()->updatesEnabled());
  EXPECT_EQ(panel.tripModel()->rowCount(), 2);  // the rows written

  // Start twice (the first conversion left its fill open), one finish.
  panel.tripGridStart();
  panel.tripGridRow(tripRowFor(trips[0], 0, generation));
  panel.tripGridStart();
  panel.tripGridRow(tripRowFor(trips[2], 2, generation));
  panel.tripGridRow(tripRowFor(trips[1], 1, generation));
  panel.tripGridFinish(5);  // a count that does not match the rows written
  EXPECT_FALSE(panel.tripGridFilling());
  EXPECT_TRUE(panel.tripView()->updatesEnabled());
  ASSERT_EQ(panel.tripModel()->rowCount(), 2);
  EXPECT_EQ(cell(*panel.tripModel(), 0, 0), "2");
  EXPECT_EQ(cell(*panel.tripModel(), 1, 0), "3");

  // The panel shown only after the start: rows and finish without start.
  panel.tripGridRow(tripRowFor(trips[0], 0, generation));
  EXPECT_TRUE(panel.tripGridFilling());
  panel.tripGridFinish(3);
  EXPECT_FALSE(panel.tripGridFilling());
  EXPECT_EQ(panel.tripModel()->rowCount(), 1);

  // An empty trip list: one row (the header) and one column.
  panel.tripGridStart();
  panel.tripGridFinish(0);
  EXPECT_EQ(panel.tripModel()->rowCount(), 0);
  EXPECT_EQ(panel.tripModel()->columnCount(), 1);
  EXPECT_TRUE(panel.tripView()->updatesEnabled());
}

TEST_F(GridPanelTest, TheCurrentCellHighlightsItsHeaderSections) {
  loadFile();
  convertWithPanelShown();
  clickTripCell(1, 2);
  const TripGridModel& m = *panel.tripModel();
  EXPECT_TRUE(m.headerData(2, Qt::Horizontal, Qt::BackgroundRole).isValid());
  EXPECT_FALSE(m.headerData(1, Qt::Horizontal, Qt::BackgroundRole).isValid());
  EXPECT_TRUE(m.headerData(1, Qt::Vertical, Qt::BackgroundRole).isValid());
  EXPECT_TRUE(m.headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
  // The fixed "No" cell of the current row too.
  EXPECT_NE(m.data(m.index(1, 0), Qt::BackgroundRole), m.data(m.index(0, 0), Qt::BackgroundRole));

  panel.headerView()->setCurrentIndex(panel.headerModel()->index(0, 5));
  EXPECT_TRUE(panel.headerModel()->headerData(5, Qt::Horizontal, Qt::BackgroundRole).isValid());
  EXPECT_FALSE(panel.headerModel()->headerData(4, Qt::Horizontal, Qt::BackgroundRole).isValid());
}

}  // namespace
}  // namespace vorn::grids
