// The report window over the bundled samples, analysed as the window's
// batch analyses them (each trip's seconds read again from its DTG file when
// it is charted), and over small made-up reports where a case needs figures
// of their own.
#include <QAbstractItemModelTester>
#include <QFile>
#include <QHeaderView>
#include <QProgressBar>
#include <QComboBox>
#include <QFontMetricsF>
#include <QPushButton>
#include <QWheelEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QProcess>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fstream>

#include "support/qtest_main.h"
#include "analysis/analysing_events.h"
#include "analysis/report_files.h"
#include "analysis/report_text.h"
#include "base/clock.h"
#include "base/utf8_path.h"
#include "run/batch.h"
#include "report/chart_painter.h"
#include "report/chart_widget.h"
#include "report/report_font.h"
#include "report/report_models.h"
#include "report/report_pdf.h"
#include "report/report_window.h"
#include "report/trip_charts.h"
#include "support/golden.h"
#include "support/bundled_samples.h"
#include "support/pdf_page_count.h"
#include "support/temp_dir.h"

using namespace vorn;
using namespace vorn::report;
using analysis::DrivingReport;
using analysis::TripAnalysis;

namespace {

// The seconds of every KS file as the batch had them in memory, in the
// order the KS files were written.
class SeriesAtBatchTime final : public ConversionEvents {
 public:
  explicit SeriesAtBatchTime(const Clock& clock) : clock_(clock) {}
  void tripConverted(const Trip& trip, int, const std::string&, std::string_view) override {
    series.push_back(std::make_shared<const std::vector<analysis::SeriesPoint>>(
        analysis::collectKsSeries(trip, clock_.now().year)));
  }
  std::vector<TripSeries> series;

 private:
  const Clock& clock_;
};

struct AnalysedSamples {
  std::shared_ptr<const DrivingReport> report;
  std::vector<TripSeries> seriesAtBatchTime;
};

// `samples` are the DTG files to convert; `out` the folder to convert into.
AnalysedSamples analyse(const std::vector<std::filesystem::path>& samples, const std::filesystem::path& out) {
  ManualClock clock;
  ResultLog resultLog(clock);
  ScreenLog screenLog(clock);
  SeriesAtBatchTime front(clock);
  auto report = std::make_shared<DrivingReport>();
  analysis::AnalysingEvents analysing(front, *report, clock);
  TripList trips;
  BatchRunner(trips, ActivityLogs{resultLog, screenLog}, analysing, clock).run(samples, ksOutputFolderInside(out));
  analysing.finish();
  return {report, std::move(front.series)};
}


// A KS file of `km` kilometres driven in `seconds` by `driver`, with
// `events` hard starts.
TripAnalysis madeUpTrip(const std::string& driver, double km, long long seconds, int events) {
  TripAnalysis t;
  t.ksFileName = "20150812-서울12가3456-S-01-" + driver + ".txt";
  t.resultFolder = "정상";
  t.plate = "서울12가3456";
  t.vehicleTypeCode = "31";
  t.vehicleClass = analysis::VehicleClass::Truck;
  t.driverCode = driver;
  t.driverName = "홍길동";
  t.day = makeDateTime(2015, 8, 12, 0, 0, 0, 0);
  t.start = makeDateTime(2015, 8, 12, 7, 0, 0, 0);
  t.end = makeDateTime(2015, 8, 12, 7, 0, 0, 0);
  t.end.centis += seconds * kCentisPerSecond;
  t.seconds = t.movingSeconds = seconds;
  t.speedSum = 40 * seconds;
  t.distanceKm = km;
  t.maxSpeed = 60;
  analysis::DrivingEvent start;
  start.behaviour = analysis::Behaviour::HardStart;
  t.events.assign(static_cast<std::size_t>(events), start);
  return t;
}

// Rates per 100 km: A 10.5, B 0.0, C 2.0, D none (no distance). Text order
// and number order differ for distance, driving time and rate.
std::shared_ptr<const DrivingReport> madeUpDrivers() {
  auto report = std::make_shared<DrivingReport>();
  report->add(madeUpTrip("A", 9.5, 36000, 1));
  report->add(madeUpTrip("B", 10.2, 7200, 0));
  report->add(madeUpTrip("C", 100.0, 59, 2));
  report->add(madeUpTrip("D", 0, 30, 0));
  return report;
}

int columnHeaded(const QTableView* view, const QString& heading) {
  for (int c = 0; c < view->model()->columnCount(); ++c)
    if (view->model()->headerData(c, Qt::Horizontal).toString() == heading) return c;
  qFatal("no column %s", qPrintable(heading));
}

QString cell(const QTableView* view, int row, int column) {
  return view->model()->index(row, column).data().toString();
}


}  // namespace

class ReportWindowTest : public QObject {
  Q_OBJECT

  std::shared_ptr<const DrivingReport> samples_;
  std::vector<TripSeries> seriesAtBatchTime_;
  QTemporaryDir dir_;
  std::optional<QString> nextFile_;  // the answer of the next save dialog
  QStringList asked_, errors_;

  SaveDialogs dialogs() {
    return {[this](QWidget*, const QStringList& fileTypes) {
              asked_ << fileTypes.join(QLatin1Char(' '));
              return std::exchange(nextFile_, std::nullopt);
            },
            [this](QWidget*, const QString& text) { errors_ << text; }};
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    TempDir out;
    AnalysedSamples analysed = analyse(bundledSamples(), out.path());
    samples_ = analysed.report;
    seriesAtBatchTime_ = std::move(analysed.seriesAtBatchTime);
    QCOMPARE(samples_->trips().size(), std::size_t(11));
  }

  void init() {
    nextFile_.reset();
    asked_.clear();
    errors_.clear();
  }

  void theDriverTableHoldsTheReportsDriverRows() {
    ReportWindow window(samples_, dialogs());
    const QTableView* view = window.driverView();
    QAbstractItemModelTester tester(view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const std::vector<analysis::ReportRow> rows = samples_->rows(analysis::Grouping::Driver, false);
    QCOMPARE(view->model()->rowCount(), static_cast<int>(rows.size()));
    const std::vector<std::string> headings = analysis::rowHeadings();
    for (int r = 0; r < view->model()->rowCount(); ++r) {
      const QString code = cell(view, r, columnHeaded(view, QStringLiteral("운전자 코드")));
      const auto row = std::find_if(rows.begin(), rows.end(),
                                    [&](const auto& x) { return QString::fromStdString(x.driverCode) == code; });
      QVERIFY(row != rows.end());
      const std::vector<std::string> cells = analysis::rowCells({}, *row);
      QCOMPARE(cell(view, r, columnHeaded(view, QStringLiteral("결과 폴더"))),
               QString::fromStdString(analysis::foldersText(*row)));
      const std::size_t folders = analysis::folderColumns().size();
      for (std::size_t h = 3; h < headings.size(); ++h) {
        if (h == 5) continue;                      // the day: the table is over the whole batch
        if (h >= 11 && h < 11 + folders) continue;  // the result folders: in one column
        QCOMPARE(cell(view, r, columnHeaded(view, QString::fromStdString(headings[h]))),
                 QString::fromStdString(cells[h]));
      }
    }
    QCOMPARE(window.tripView()->model()->rowCount(), 11);
  }

  void columnsSortByTheirValues_data() {
    QTest::addColumn<QString>("heading");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QString>("drivers");
    QTest::newRow("distance") << QStringLiteral("거리(km)") << Qt::DescendingOrder << QStringLiteral("CBAD");
    QTest::newRow("driving time") << QStringLiteral("운행 시간") << Qt::AscendingOrder << QStringLiteral("DCBA");
    QTest::newRow("rate, none lowest") << QStringLiteral("100km당") << Qt::DescendingOrder << QStringLiteral("ACBD");
    QTest::newRow("driver code") << QStringLiteral("운전자 코드") << Qt::DescendingOrder << QStringLiteral("DCBA");
    // Only C drove 100 km: ranked; the others below it, unranked, in code order.
    QTest::newRow("rank") << QStringLiteral("순위") << Qt::AscendingOrder << QStringLiteral("CABD");
  }
  void columnsSortByTheirValues() {
    QFETCH(QString, heading);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QString, drivers);
    ReportWindow window(madeUpDrivers(), dialogs());
    QTableView* view = window.driverView();
    view->horizontalHeader()->setSortIndicator(columnHeaded(view, heading), order);
    QString sorted;
    for (int r = 0; r < view->model()->rowCount(); ++r) sorted += cell(view, r, 0);
    QCOMPARE(sorted, drivers);
  }

  // The driver table: the rank, the rate with its kilometres and the total
  // right after the driver, the ranked drivers first, every driver's row in
  // sight, and a number column's first click puts the most at the top.
  void theDriverTableShowsRateAndTotalFirstAndAllItsRows() {
    auto nine = std::make_shared<DrivingReport>();
    for (int d = 0; d < 9; ++d) nine->add(madeUpTrip(std::string(1, char('A' + d)), 10.0 + d * 20, 3600, (d * 5) % 9));
    ReportWindow window(nine, dialogs());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableView* view = window.driverView();
    QStringList headings;
    for (int c = 0; c < 6; ++c) headings << view->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headings, (QStringList{"운전자 코드", "운전자", "순위", "100km당", "거리(km)", "합계"}));
    const int rows = view->model()->rowCount();
    QCOMPARE(rows, 9);
    // F to I drove 110 km or more: ranked by rate, the others below with no rank.
    QStringList order, ranks;
    for (int r = 0; r < rows; ++r) order << cell(view, r, 0), ranks << cell(view, r, 2);
    QCOMPARE(ranks, (QStringList{"1", "2", "3", "4", "-", "-", "-", "-", "-"}));
    QCOMPARE(order.mid(4), (QStringList{"A", "B", "C", "D", "E"}));
    for (int r = 1; r < 4; ++r) QVERIFY(cell(view, r - 1, 3).toDouble() >= cell(view, r, 3).toDouble());
    QVERIFY2(view->viewport()->height() >= rows * view->rowHeight(0),
             qPrintable(QString("%1 rows of %2 in %3").arg(rows).arg(view->rowHeight(0)).arg(view->viewport()->height())));
    QVERIFY(view->columnViewportPosition(5) + view->columnWidth(5) <= view->viewport()->width());

    QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(view->columnViewportPosition(5) + view->columnWidth(5) / 2, 5));
    QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), 5);
    int most = 0;
    for (int r = 0; r < rows; ++r) most = std::max(most, cell(view, r, 5).toInt());
    QCOMPARE(cell(view, 0, 5).toInt(), most);
    // A name column's first click stays in name order.
    QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(view->columnViewportPosition(1) + view->columnWidth(1) / 2, 5));
    QCOMPARE(view->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
  }

  // Beside the charts, the trip's events in a table, numbered as their
  // markers: selecting a row rings its marker on both charts, a click on a
  // marker selects its row. The track marks its start and end and names
  // both axes.
  void theEventTableAndTheMarkersFollowEachOther() {
    const auto most = std::max_element(samples_->trips().begin(), samples_->trips().end(),
                                       [](const auto& a, const auto& b) { return a.events.size() < b.events.size(); });
    QVERIFY(most->events.size() >= 2);
    ReportWindow window(samples_, dialogs());
    window.resize(1180, 860);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.selectTrip(static_cast<int>(most - samples_->trips().begin()));
    QTRY_VERIFY(window.chartsReady());
    QTableWidget* events = window.eventView();
    QCOMPARE(events->rowCount(), static_cast<int>(most->events.size()));
    QCOMPARE(events->item(1, 0)->text(), QStringLiteral("2"));
    QCOMPARE(events->item(1, 2)->text(), QString::fromUtf8(analysis::behaviourName(most->events[1].behaviour)));

    events->selectRow(1);
    auto ringed = [](const ChartWidget* chart) {
      QList<int> numbers;
      for (const ChartMarker& m : chart->data().markers)
        if (m.highlighted) numbers << m.number;
      return numbers;
    };
    QCOMPARE(ringed(window.speedChart()), QList<int>{2});
    const bool hasPosition = most->events[1].latitude != 0;
    QCOMPARE(ringed(window.trackChart()), hasPosition ? QList<int>{2} : QList<int>{});

    // A click on the first event's dot selects its row.
    ChartWidget* speed = window.speedChart();
    const ChartGeometry g(speed->data(), QRectF(speed->rect()));
    const auto first = std::find_if(speed->data().markers.begin(), speed->data().markers.end(),
                                    [](const ChartMarker& m) { return m.number == 1; });
    QVERIFY(first != speed->data().markers.end());
    QTest::mouseClick(speed, Qt::LeftButton, {}, g.toPixel(first->at).toPoint());
    QCOMPARE(events->selectedRanges().value(0).topRow(), 0);
    QCOMPARE(ringed(speed), QList<int>{1});

    const ChartData& track = window.trackChart()->data();
    QCOMPARE(track.leftTitle, QStringLiteral("위도"));
    QCOMPARE(track.bottomTitle, QStringLiteral("경도"));
    QCOMPARE(track.markers.at(0).label, QStringLiteral("출발"));
    QCOMPARE(track.markers.at(1).label, QStringLiteral("도착"));
  }

  // A long trip is read through: the wheel zooms the time axis about the
  // mouse, a drag pans it, "전체 시간 보기" and a double click show it all
  // again; the track draws the stretch in view over itself. While a trip's
  // seconds are read a bar moves.
  void theSpeedChartZoomsAndPansAndTheTrackFollows() {
    const auto longest = std::max_element(samples_->trips().begin(), samples_->trips().end(),
                                          [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    ReportWindow window(samples_, dialogs());
    window.resize(1180, 860);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* progress = window.findChild<QProgressBar*>(QStringLiteral("seriesProgress"));
    QVERIFY(progress);
    window.selectTrip(static_cast<int>(longest - samples_->trips().begin()));
    if (!window.chartsReady()) QVERIFY(progress->isVisible());
    QTRY_VERIFY(window.chartsReady());
    QVERIFY(!progress->isVisible());
    ChartWidget* speed = window.speedChart();
    ChartWidget* track = window.trackChart();
    QCOMPARE(track->data().lines.size(), std::size_t(1));
    auto* reset = window.findChild<QPushButton*>(QStringLiteral("zoomResetButton"));
    QVERIFY(!reset->isEnabled());

    const ChartGeometry before(speed->data(), QRectF(speed->rect()));
    const QPointF middle = before.plot().center();
    for (int notch = 0; notch < 3; ++notch) {
      QWheelEvent wheel(middle, speed->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(speed, &wheel);
    }
    QVERIFY(speed->xSpan());
    const auto zoomed = *speed->xSpan();
    const double full = before.xMax() - before.xMin();
    QVERIFY2(zoomed.second - zoomed.first < full * 0.6, qPrintable(QString::number(zoomed.second - zoomed.first)));
    QVERIFY(reset->isEnabled());
    QCOMPARE(track->data().lines.size(), std::size_t(2));
    QVERIFY(track->data().lines[1].emphasised);
    QVERIFY(track->data().lines[1].points.size() < track->data().lines[0].points.size());
    QVERIFY(!track->data().lines[1].points.empty());

    // Dragged to the left by a tenth of the plot: later seconds come into view.
    // (Sent straight to the chart, so the test's own idea of the mouse stays as it was.)
    auto mouse = [speed](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
      QMouseEvent e(type, at, speed->mapToGlobal(at), button, buttons, Qt::NoModifier);
      QCoreApplication::sendEvent(speed, &e);
    };
    const QPoint from = middle.toPoint() + QPoint(0, 40);
    const QPoint to = from - QPoint(int(before.plot().width() / 10), 0);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QVERIFY(speed->xSpan());
    QVERIFY2(speed->xSpan()->first > zoomed.first, qPrintable(QString::number(speed->xSpan()->first)));
    QCOMPARE(speed->xSpan()->second - speed->xSpan()->first, zoomed.second - zoomed.first);

    reset->click();
    QVERIFY(!speed->xSpan());
    QCOMPARE(track->data().lines.size(), std::size_t(1));
    QWheelEvent wheel(middle, speed->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(speed, &wheel);
    QVERIFY(speed->xSpan());
    mouse(QEvent::MouseButtonDblClick, from, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!speed->xSpan());
  }

  void aSelectedDriverNarrowsTheTripList() {
    ReportWindow window(samples_, dialogs());
    QTableView* drivers = window.driverView();
    QTableView* trips = window.tripView();
    QAbstractItemModelTester tester(trips->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const int codeColumn = columnHeaded(trips, QStringLiteral("운전자 코드"));
    for (int r = 0; r < drivers->model()->rowCount(); ++r) {
      drivers->selectRow(r);
      const QString code = cell(drivers, r, 0);
      const int expected = cell(drivers, r, columnHeaded(drivers, QStringLiteral("KS 파일"))).toInt();
      QCOMPARE(trips->model()->rowCount(), expected);
      for (int t = 0; t < trips->model()->rowCount(); ++t) QCOMPARE(cell(trips, t, codeColumn), code);
      // The charts show a trip of the list.
      QVERIFY(window.shownTrip());
      QCOMPARE(QString::fromStdString(samples_->trips()[std::size_t(*window.shownTrip())].driverCode), code);
    }
    window.findChild<QPushButton*>(QStringLiteral("allTripsButton"))->click();
    QCOMPARE(trips->model()->rowCount(), 11);
  }

  void aSelectedTripIsCharted() {
    ReportWindow window(samples_, dialogs());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The first trip is shown from the start; then the one with the most events.
    QCOMPARE(window.shownTrip(), std::optional<int>(0));
    int busiest = 0;
    for (std::size_t i = 0; i < samples_->trips().size(); ++i)
      if (samples_->trips()[i].events.size() > samples_->trips()[std::size_t(busiest)].events.size()) busiest = int(i);
    window.selectTrip(busiest);
    QCOMPARE(window.shownTrip(), std::optional<int>(busiest));
    // The seconds are read from the DTG file beside the window; meanwhile the chart says so.
    QCOMPARE(window.speedChart()->data().message, seriesLoadingText());
    QTRY_VERIFY(window.chartsReady());
    const TripAnalysis& trip = samples_->trips()[std::size_t(busiest)];
    QVERIFY(!trip.events.empty());
    const std::vector<analysis::SeriesPoint>& series = *seriesAtBatchTime_[std::size_t(busiest)];

    const ChartData& speed = window.speedChart()->data();
    QCOMPARE(speed.lines.size(), std::size_t(2));  // speed, and RPM on the right axis
    QCOMPARE(speed.lines[0].points.size(), series.size());
    QVERIFY(speed.lines[1].rightAxis);
    QCOMPARE(speed.lines[1].points.back().y(), double(series.back().rpm));
    QCOMPARE(speed.markers.size(), trip.events.size());
    for (std::size_t i = 0; i < trip.events.size(); ++i) {
      const analysis::SeriesPoint& at = series[trip.events[i].firstPoint];
      QCOMPARE(speed.markers[i].at, QPointF(double(at.time.centis - series[0].time.centis) / 100, at.speed));
      QCOMPARE(speed.markers[i].label, QString::fromUtf8(analysis::behaviourName(trip.events[i].behaviour)));
    }
    // One shaded span per run of braking seconds.
    std::size_t brakeRuns = 0;
    for (std::size_t i = 0; i < series.size(); ++i)
      if (series[i].brake && (i == 0 || !series[i - 1].brake)) ++brakeRuns;
    QCOMPARE(speed.spans.size(), brakeRuns);

    const ChartData& track = window.trackChart()->data();
    // The start and the end, then every event (every sample event has a position).
    QCOMPARE(track.markers.size(), trip.events.size() + 2);
    QCOMPARE(track.markers[0].at, track.lines[0].points.front());
    QCOMPARE(track.markers[1].at, track.lines[0].points.back());
    QCOMPARE(track.markers[2].at, QPointF(trip.events[0].longitude / 1e6, trip.events[0].latitude / 1e6));
    QCOMPARE(track.markers[2].number, 1);
    QVERIFY(track.sameScale);

    // The mouse over an event's marker: the hover mark lands on (or next to) the event's second.
    ChartWidget* chart = window.speedChart();
    const QPoint over = ChartGeometry(speed, QRectF(chart->rect())).toPixel(speed.markers[0].at).toPoint();
    QTest::mouseMove(chart, over);
    QTRY_VERIFY(chart->hoverPoint().has_value());
    const auto off = static_cast<long long>(*chart->hoverPoint()) - static_cast<long long>(trip.events[0].firstPoint);
    QVERIFY2(std::llabs(off) <= 2, qPrintable(QString::number(off)));
    QVERIFY(chart->hoverTextAt(over).contains(QStringLiteral("속도 ")));
    QVERIFY(chart->hoverTextAt(QPoint(1, 1)).isEmpty());  // off the plot
  }

  // Every trip's charts, read again from its DTG file, are those the
  // seconds the batch had give: every point, span and marker.
  void everyTripIsChartedFromTheSecondsTheBatchHad() {
    ReportWindow window(samples_, dialogs());
    for (int t = 0; t < int(samples_->trips().size()); ++t) {
      window.selectTrip(t);
      QTRY_VERIFY(window.chartsReady());
      const TripAnalysis& trip = samples_->trips()[std::size_t(t)];
      const TripSeries& atBatchTime = seriesAtBatchTime_[std::size_t(t)];
      for (const auto& [shown, expected] : {std::pair{&window.speedChart()->data(), speedChart(trip, atBatchTime)},
                                            std::pair{&window.trackChart()->data(), trackChart(trip, atBatchTime)}}) {
        QCOMPARE(shown->message, QString());
        QCOMPARE(shown->lines.size(), expected.lines.size());
        for (std::size_t l = 0; l < expected.lines.size(); ++l) QVERIFY(shown->lines[l].points == expected.lines[l].points);
        QCOMPARE(shown->spans.size(), expected.spans.size());
        for (std::size_t i = 0; i < expected.spans.size(); ++i) {
          QCOMPARE(shown->spans[i].from, expected.spans[i].from);
          QCOMPARE(shown->spans[i].to, expected.spans[i].to);
        }
        QCOMPARE(shown->markers.size(), expected.markers.size());
        for (std::size_t i = 0; i < expected.markers.size(); ++i) {
          QCOMPARE(shown->markers[i].at, expected.markers[i].at);
          QCOMPARE(shown->markers[i].label, expected.markers[i].label);
        }
        QCOMPARE(shown->timeOrigin, expected.timeOrigin);
      }
    }
  }

  // A DTG file removed or written since the batch: the charts say so, with
  // the file's path, in place of a chart; the PDF's trip pages too.
  void aDtgFileGoneOrChangedSinceTheBatchIsSaidNotCharted_data() {
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("says");
    QTest::newRow("removed") << true << QStringLiteral("DTG 파일이 없어");
    QTest::newRow("written") << false << QStringLiteral("DTG 파일이 변환 후에 바뀌어");
  }
  void aDtgFileGoneOrChangedSinceTheBatchIsSaidNotCharted() {
    QFETCH(bool, remove);
    QFETCH(QString, says);
    TempDir dir;
    const std::filesystem::path copy = dir.path() / "운행.dtg";
    std::filesystem::copy_file(bundledSamples().front(), copy);
    const AnalysedSamples analysed = analyse({copy}, dir.path() / "out");
    QVERIFY(!analysed.report->trips().empty());
    if (remove) {
      std::filesystem::remove(copy);
    } else {
      std::ofstream(copy, std::ios::binary | std::ios::app) << "more";
    }
    ReportWindow window(analysed.report, dialogs());
    QTRY_VERIFY(window.chartsReady());
    for (const ChartWidget* chart : {window.speedChart(), window.trackChart()}) {
      QVERIFY(chart->data().empty());
      QVERIFY2(chart->data().message.startsWith(says), qPrintable(chart->data().message));
      QVERIFY(chart->data().message.contains(QString::fromStdString(pathUtf8(std::filesystem::absolute(copy)))));
    }
    // The PDF's trip page says the same.
    const QString pdf = dir_.filePath(QStringLiteral("changed.pdf"));
    const PdfResult result = writeReportPdf(pdf, *analysed.report);
    QCOMPARE(result.error, QString());
    QCOMPARE(pdfPageCount(pdf), result.pages);
  }

  void thePdfHasTheTablesAndAPagePerTrip() {
    ReportWindow window(samples_, dialogs());
    QSignalSpy saved(&window, &ReportWindow::saved);
    const QString file = dir_.filePath(QStringLiteral("보고서.pdf"));
    nextFile_ = file;
    window.findChild<QPushButton*>(QStringLiteral("pdfButton"))->click();
    QCOMPARE(asked_, QStringList{QStringLiteral(".pdf")});
    QTRY_COMPARE(saved.count(), 1);  // written beside the window
    QCOMPARE(errors_, QStringList{});
    QVERIFY(!window.savingPdf());
    // Two pages of tables and the legend, then one page per KS file.
    QCOMPARE(pdfPageCount(file), 2 + 11);
    // Every page says that 과속 counts against assumed limits (a page may be
    // printed alone); the text is read back with poppler's pdftotext.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) return;
    for (int page = 1; page <= 13; ++page) {
      QProcess text;
      text.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                               QString::number(page), file, QStringLiteral("-")});
      QVERIFY(text.waitForFinished(20000));
      const QString said = QString::fromUtf8(text.readAllStandardOutput()).simplified();
      QVERIFY2(said.contains(QStringLiteral("차종마다 가정한 제한속도로 셉니다")), qPrintable(QString::number(page) + ": " + said));
    }
  }

  void pdfTablesRunOnToMorePages_data() {
    QTest::addColumn<int>("drivers");
    QTest::addColumn<int>("pages");
    // The legend, with every class's rules, takes a page of its own when it
    // does not fit below the tables.
    QTest::newRow("no KS file") << 0 << 1 + 1;
    QTest::newRow("one") << 1 << 1 + 1 + 1;
    QTest::newRow("many drivers") << 60 << 4 + 1 + 60;
  }
  void pdfTablesRunOnToMorePages() {
    QFETCH(int, drivers);
    QFETCH(int, pages);
    DrivingReport report;
    for (int d = 0; d < drivers; ++d) {
      std::string code = "D";
      code += std::to_string(d);  // appended: GCC 12 warns falsely about "D" + text
      report.add(madeUpTrip(code, 10 + d, 600, d % 3));
    }
    const QString file = dir_.filePath(QStringLiteral("made-up.pdf"));
    const PdfResult result = writeReportPdf(file, report);
    QCOMPARE(result.error, QString());
    QCOMPARE(result.pages, pages);
    QCOMPARE(pdfPageCount(file), pages);
  }

  // Each trip page is told as it is written; calling the writing off (the
  // window closing) leaves no file.
  // Headings break between words, never inside one; every cell has room
  // on both sides.
  void pdfColumnsHoldTheirHeadingsWordsAndCells() {
    ReportRowModel drivers(ReportRowModel::Kind::Drivers);
    drivers.setRows(samples_->rows(analysis::Grouping::Driver, false));
    const QFontMetricsF fm(reportFont(10));
    for (double page : {1047.0, 700.0}) {
      const std::vector<double> widths = pdfColumnWidths(drivers, fm, page);
      double total = 0;
      for (int c = 0; c < drivers.columnCount(); ++c) {
        const double w = widths[std::size_t(c)];
        total += w;
        for (const QString& word : headingWords(drivers.headerData(c, Qt::Horizontal).toString()))
          QVERIFY2(w >= fm.horizontalAdvance(word) + 10 - 1e-6, qPrintable(word));
        if (page > 1000)
          for (int r = 0; r < drivers.rowCount(); ++r)
            QVERIFY2(w >= fm.horizontalAdvance(drivers.index(r, c).data().toString()) + 10 - 1e-6,
                     qPrintable(drivers.index(r, c).data().toString()));
      }
      if (page > 1000) QVERIFY2(std::abs(total - page) < 1, qPrintable(QString::number(total)));
    }
  }

  // The PDF gives pages to all trips, the selected driver's, or the selected
  // ones; while it is written its bar shows its text whole and "취소" calls
  // it off.
  void thePdfScopeChoosesTheTripPagesAndCanBeCancelled() {
    ReportWindow window(samples_, dialogs());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy saved(&window, &ReportWindow::saved);
    auto* scope = window.findChild<QComboBox*>(QStringLiteral("pdfScope"));
    auto* pdf = window.findChild<QPushButton*>(QStringLiteral("pdfButton"));
    auto write = [&](const QString& name) {
      nextFile_ = dir_.filePath(name);
      pdf->click();
      if (!QTest::qWaitFor([&] { return !window.savingPdf(); }, 20000)) return -1;  // still writing
      return pdfPageCount(dir_.filePath(name));
    };
    window.driverView()->selectRow(0);
    const int driverTrips = cell(window.driverView(), 0, columnHeaded(window.driverView(), QStringLiteral("KS 파일"))).toInt();
    scope->setCurrentIndex(1);
    QCOMPARE(write(QStringLiteral("driver.pdf")), 2 + driverTrips);
    window.findChild<QPushButton*>(QStringLiteral("allTripsButton"))->click();
    QItemSelectionModel* trips = window.tripView()->selectionModel();
    trips->select(window.tripView()->model()->index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    trips->select(window.tripView()->model()->index(5, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    scope->setCurrentIndex(2);
    QCOMPARE(write(QStringLiteral("two.pdf")), 2 + 2);
    QCOMPARE(saved.count(), 2);

    scope->setCurrentIndex(0);
    nextFile_ = dir_.filePath(QStringLiteral("cancelled.pdf"));
    pdf->click();
    auto* progress = window.findChild<QProgressBar*>(QStringLiteral("pdfProgress"));
    auto* cancel = window.findChild<QPushButton*>(QStringLiteral("pdfCancelButton"));
    QVERIFY(progress->isVisible() && cancel->isVisible());
    QVERIFY(progress->height() >= progress->fontMetrics().height() + 8);
    cancel->click();
    QTRY_VERIFY(!window.savingPdf());
    QCOMPARE(saved.count(), 2);
    QCOMPARE(errors_, QStringList{});
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("cancelled.pdf"))));
    QVERIFY(!cancel->isVisible());
  }

  void thePdfTellsItsTripPagesAndCanBeCalledOff() {
    const QString file = dir_.filePath(QStringLiteral("called-off.pdf"));
    std::vector<std::size_t> told;
    const PdfResult result = writeReportPdf(file, *samples_, [&](std::size_t done, std::size_t trips) {
      told.push_back(done);
      return trips == 11 && done < 3;
    });
    QVERIFY(result.calledOff);
    QCOMPARE(result.error, QString());
    QVERIFY(told == (std::vector<std::size_t>{1, 2, 3}));
    QVERIFY(!QFile::exists(file));
  }

  // One button saves CSV or an Excel workbook, as the file's ending says.
  void theCsvOrExcelIsTheReportsOwn() {
    ReportWindow window(samples_, dialogs());
    const QString file = dir_.filePath(QStringLiteral("보고서.csv"));
    nextFile_ = file;
    window.findChild<QPushButton*>(QStringLiteral("csvButton"))->click();
    QCOMPARE(asked_, QStringList{QStringLiteral(".csv .xlsx")});
    QCOMPARE(errors_, QStringList{});
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const auto golden = matchesGoldenFile(goldenPath("report/samples-report.csv"), bytes.toStdString());
    QVERIFY2(golden, golden.message());

    const QString workbook = dir_.filePath(QStringLiteral("보고서.XLSX"));
    nextFile_ = workbook;
    window.findChild<QPushButton*>(QStringLiteral("csvButton"))->click();
    QCOMPARE(errors_, QStringList{});
    QFile w(workbook);
    QVERIFY(w.open(QIODevice::ReadOnly));
    QCOMPARE(w.read(4), QByteArray("PK\x03\x04", 4));  // a zip, as every workbook is
  }

  void aSaveThatIsCancelledOrFailsWritesNothing_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("pdf cancelled") << QStringLiteral("pdfButton") << true;
    QTest::newRow("csv cancelled") << QStringLiteral("csvButton") << true;
    QTest::newRow("pdf into a missing folder") << QStringLiteral("pdfButton") << false;
    QTest::newRow("csv into a missing folder") << QStringLiteral("csvButton") << false;
  }
  void aSaveThatIsCancelledOrFailsWritesNothing() {
    QFETCH(QString, button);
    QFETCH(bool, cancel);
    ReportWindow window(samples_, dialogs());
    QSignalSpy saved(&window, &ReportWindow::saved);
    const QString file = dir_.filePath(QStringLiteral("없는 폴더/보고서"));
    if (!cancel) nextFile_ = file;
    window.findChild<QPushButton*>(button)->click();
    QTRY_VERIFY(!window.savingPdf());
    QCOMPARE(saved.count(), 0);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(errors_.size(), cancel ? 0 : 1);
    if (!cancel) QVERIFY2(errors_[0].contains(QStringLiteral("없는 폴더")), qPrintable(errors_[0]));
  }
};

VORN_QTEST_MAIN(ReportWindowTest)
#include "report_window_test.moc"
