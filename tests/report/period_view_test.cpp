// The report window's periods of the fleet, read from a KS output folder's
// ledger beside the window: the period choice, the pages (drivers with the
// month's ranking and a ranked driver's events, vehicles, missing
// recordings, recorder faults), the monthly PDF and the CSV. On the ledger
// of the bundled samples converted into a temporary folder, and on a small
// ledger written directly where a case needs ranked drivers, a gap and a
// recorder to check.
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>

#include "support/qtest_main.h"
#include "analysis/analysing_events.h"
#include "analysis/period_report_files.h"
#include "base/clock.h"
#include "base/utf8_path.h"
#include "ledger/ledger_analyses.h"
#include "ledger/trip_ledger.h"
#include "report/period_choice.h"
#include "report/period_models.h"
#include "report/period_view.h"
#include "report/report_models.h"
#include "report/report_window.h"
#include "run/batch.h"
#include "support/bundled_samples.h"
#include "support/pdf_page_count.h"
#include "support/temp_dir.h"

using namespace vorn;
using namespace vorn::report;

namespace {

namespace fs = std::filesystem;


// The samples converted into `ksOutputFolder` as the window's batch does:
// the batch's report, and the folder's ledger.
std::shared_ptr<const analysis::DrivingReport> convertSamples(const fs::path& ksOutputFolder) {
  ManualClock clock;
  ResultLog resultLog(clock);
  ScreenLog screenLog(clock);
  ConversionEvents window;
  auto report = std::make_shared<analysis::DrivingReport>();
  analysis::AnalysingEvents analysing(window, *report, clock);
  TripList trips;
  BatchRunner(trips, ActivityLogs{resultLog, screenLog}, analysing, clock).run(bundledSamples(), ksOutputFolder);
  analysing.finish();
  return report;
}

// A KS file of a made-up fleet, written straight into the ledger (its file
// uploaded long ago): `km` driven from the total distance `startKm`, with
// `events` hard brakes and `faultSeconds` of status code 11.
struct MadeUpTrip {
  std::string plate, driver;
  DateTime start;
  double km = 0;
  std::int64_t startKm = 0;
  int events = 0;
  int faultSeconds = 0;
};

void writeLedger(const fs::path& ksOutputFolder, const std::vector<MadeUpTrip>& trips) {
  fs::create_directories(ksOutputFolder);
  auto ledger = ledger::TripLedger::open(ksOutputFolder);
  ledger::LedgerAnalyses analyses(*ledger);
  const std::int64_t thresholds = analyses.thresholdsId(analysis::defaultThresholds());
  int sequence = 0;
  for (const MadeUpTrip& t : trips) {
    const int seconds = 3600;
    ledger::KsFileEntry e;
    e.identity = ks::KsIdentity{"KMHJN81BP7U" + t.plate.substr(t.plate.size() - 4), t.plate, t.driver};
    e.tripStart = t.start;
    e.records.firstRecord = t.start;
    e.records.lastRecord = DateTime{t.start.centis + (seconds - 1) * kCentisPerSecond};
    e.records.records = seconds;
    const CivilTime c = toCivil(t.start);
    char name[96];
    std::snprintf(name, sizeof name, "%04d%02d%02d-%s-S-%02d-%s.txt", c.year, c.month, c.day, t.plate.c_str(),
                  ++sequence % 90, t.driver.c_str());
    e.name = name;
    e.size = 79 + 68 * seconds + 2;
    e.daySequence = static_cast<std::uint32_t>(sequence % 90);
    analysis::KsTextAnalysis a;
    a.trip.vehicleTypeCode = "31";
    a.trip.seconds = a.trip.movingSeconds = seconds;
    a.trip.distanceKm = t.km;
    a.trip.speedSum = static_cast<long long>(t.km * 3600);
    a.trip.maxSpeed = 90;
    a.trip.start = t.start;
    a.firstTotalKm = t.startKm;
    a.lastTotalKm = t.startKm + static_cast<std::int64_t>(t.km);
    e.records.distanceKm = *a.lastTotalKm - *a.firstTotalKm;
    for (int k = 0; k < t.events; ++k) {
      analysis::DrivingEvent ev;
      ev.behaviour = analysis::Behaviour::HardDeceleration;
      ev.start = DateTime{t.start.centis + (60 + k) * kCentisPerSecond};
      ev.durationSeconds = 2;
      ev.speedBefore = 60;
      ev.speedAfter = 30;
      ev.latitude = 37500000;
      ev.longitude = 127000000;
      a.trip.events.push_back(ev);
    }
    a.statusSeconds[0] = seconds - t.faultSeconds;
    a.statusSeconds[1] = t.faultSeconds;
    const std::int64_t id = ledger->add(e, std::nullopt);
    ledger->markMovedAway(id);
    analyses.store(id, thresholds, a);
  }
  ledger->commit();
}

DateTime at(int y, int m, int d, int hour = 8) { return makeDateTime(y, m, d, hour, 0, 0, 0); }

// February: only driver "D1" is ranked. March: "D2" drives 200 km with 20
// events (10 a 100 km) on vehicle B, whose recorder fails on 3 days; "D1"
// 150 km with 3 (2 a 100 km) on vehicle A, whose second trip starts 40 km
// beyond where the first ended; "D3" drives too little to be ranked.
std::vector<MadeUpTrip> madeUpFleet() {
  const std::string a = "서울12가1000", b = "서울34나2000";
  return {
      {a, "D1", at(2025, 2, 10), 120, 1000, 6, 0},
      {a, "D1", at(2025, 3, 3), 70, 1120, 1, 0},
      {a, "D1", at(2025, 3, 5), 80, 1230, 2, 0},  // 1190 + 40 km unrecorded
      {b, "D2", at(2025, 3, 3), 70, 5000, 8, 120},
      {b, "D2", at(2025, 3, 4), 60, 5070, 6, 300},
      {b, "D2", at(2025, 3, 6), 70, 5130, 6, 60},
      {b, "D3", at(2025, 3, 7), 20, 5200, 0, 0},
  };
}

QTableView* view(const QWidget* window, const char* name) {
  auto* found = window->findChild<QTableView*>(QString::fromLatin1(name));
  if (!found) qFatal("no table %s", name);
  return found;
}

int columnHeaded(const QTableView* table, const QString& heading) {
  for (int c = 0; c < table->model()->columnCount(); ++c)
    if (table->model()->headerData(c, Qt::Horizontal).toString() == heading) return c;
  qFatal("no column %s", qPrintable(heading));
}

QString cell(const QTableView* table, int row, const QString& heading) {
  return table->model()->index(row, columnHeaded(table, heading)).data().toString();
}

QStringList column(const QTableView* table, const QString& heading) {
  QStringList cells;
  for (int r = 0; r < table->model()->rowCount(); ++r) cells << cell(table, r, heading);
  return cells;
}


}  // namespace

class PeriodViewTest : public QObject {
  Q_OBJECT

  TempDir dir_;
  fs::path samplesFolder_, fleetFolder_;
  std::shared_ptr<const analysis::DrivingReport> samples_;
  std::optional<QString> nextFile_;
  QStringList errors_;

  SaveDialogs dialogs() {
    return {[this](QWidget*, const QStringList&) { return std::exchange(nextFile_, std::nullopt); },
            [this](QWidget*, const QString& text) { errors_ << text; }};
  }

  // Shows the period and waits until it is read.
  static void showRange(ReportWindow& window, QDate from, QDate to) {
    window.showDateRange(from, to);
    QTRY_VERIFY(!window.periodLoading());
  }

 private slots:
  void initTestCase() {
    samplesFolder_ = ksOutputFolderInside(dir_.path() / "samples");
    samples_ = convertSamples(samplesFolder_);
    QCOMPARE(samples_->trips().size(), std::size_t(11));
    fleetFolder_ = dir_.path() / "fleet" / utf8Path("국토부파일");
    writeLedger(fleetFolder_, madeUpFleet());
  }

  void init() {
    nextFile_.reset();
    errors_.clear();
  }

  void periodDays_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QDate>("firstDay");
    QTest::addColumn<QDate>("lastDay");
    const int thisMonth = int(PeriodChoice::ThisMonth), lastMonth = int(PeriodChoice::LastMonth),
              range = int(PeriodChoice::DateRange);
    QTest::newRow("this month, mid-month") << thisMonth << QDate(2025, 3, 17) << QDate() << QDate() << QDate(2025, 3, 1)
                                           << QDate(2025, 3, 17);
    QTest::newRow("this month, its first day") << thisMonth << QDate(2025, 3, 1) << QDate() << QDate()
                                               << QDate(2025, 3, 1) << QDate(2025, 3, 1);
    QTest::newRow("last month of January: December") << lastMonth << QDate(2025, 1, 31) << QDate() << QDate()
                                                     << QDate(2024, 12, 1) << QDate(2024, 12, 31);
    QTest::newRow("last month, a leap February") << lastMonth << QDate(2024, 3, 31) << QDate() << QDate()
                                                 << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("a range") << range << QDate(2025, 3, 17) << QDate(2024, 5, 2) << QDate(2024, 6, 9)
                             << QDate(2024, 5, 2) << QDate(2024, 6, 9);
    QTest::newRow("a range the wrong way round") << range << QDate(2025, 3, 17) << QDate(2024, 6, 9)
                                                 << QDate(2024, 5, 2) << QDate(2024, 5, 2) << QDate(2024, 6, 9);
  }
  void periodDays() {
    QFETCH(int, choice);
    QFETCH(QDate, today);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QDate, firstDay);
    QFETCH(QDate, lastDay);
    const auto [first, last] = report::periodDays(static_cast<PeriodChoice>(choice), today, from, to);
    QCOMPARE(first, firstDay);
    QCOMPARE(last, lastDay);
  }

  // The window opens on the batch; once the ledger is offered, a period is
  // read beside the window (its busy bar shown meanwhile) and its pages
  // show it; the batch is a choice away.
  void thePeriodChoiceReadsTheLedgerAndTheBatchStaysAChoiceAway() {
    ReportWindow window(samples_, dialogs());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* choice = window.periodChoice();
    QCOMPARE(choice->currentText(), QStringLiteral("마지막 변환 작업"));
    QVERIFY(!choice->isVisible());  // no ledger offered yet
    QVERIFY(window.driverView()->isVisible());

    window.offerPeriods(samplesFolder_);
    QVERIFY(choice->isVisible());
    window.showDateRange(QDate(2018, 7, 1), QDate(2018, 7, 31));
    QVERIFY(window.periodLoading());
    QVERIFY(window.findChild<QProgressBar*>(QStringLiteral("periodBusy"))->isVisible());
    QTRY_VERIFY(!window.periodLoading());
    QVERIFY(!window.findChild<QProgressBar*>(QStringLiteral("periodBusy"))->isVisible());
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("periodNote"))->text(), QString());
    QVERIFY(!window.driverView()->isVisible());
    QVERIFY(window.periodView()->isVisible());
    const QString summary = window.findChild<QLabel*>(QStringLiteral("periodSummary"))->text();
    QVERIFY2(summary.startsWith(QStringLiteral("2018-07-01 ~ 2018-07-31")), qPrintable(summary));

    // July 2018: the samples' four trips of 2018-07-11, one vehicle, two of
    // them KS files in the fault folder of short trips: no recorder fault.
    QCOMPARE(column(view(&window, "periodVehicleView"), QStringLiteral("차량번호")),
             QStringList{QStringLiteral("제주22모9926")});
    QCOMPARE(cell(view(&window, "periodVehicleView"), 0, QStringLiteral("KS 파일")), QStringLiteral("4"));
    const QTableView* faults = view(&window, "faultView");
    QCOMPARE(faults->model()->rowCount(), 1);
    QCOMPARE(cell(faults, 0, QStringLiteral("날짜")), QStringLiteral("2018-07-11"));
    QVERIFY(cell(faults, 0, QStringLiteral("이상 폴더 KS 파일")).contains(QStringLiteral("(10분 미만)")));
    QCOMPARE(cell(faults, 0, QStringLiteral("단말기 이상")), QString());
    QCOMPARE(view(&window, "toCheckView")->model()->rowCount(), 0);
    QCOMPARE(view(&window, "gapView")->model()->rowCount(), 0);

    // A wider range; then this month, whose days are set and fixed.
    showRange(window, QDate(2010, 1, 1), QDate(2030, 12, 31));
    QCOMPARE(view(&window, "periodVehicleView")->model()->rowCount(), 3);
    choice->setCurrentIndex(choice->findText(QStringLiteral("이번 달")));
    QTRY_VERIFY(!window.periodLoading());
    const QDate today = QDate::currentDate();
    QCOMPARE(window.findChild<QDateEdit*>(QStringLiteral("periodFrom"))->date(), QDate(today.year(), today.month(), 1));
    QCOMPARE(window.findChild<QDateEdit*>(QStringLiteral("periodTo"))->date(), today);
    QVERIFY(!window.findChild<QDateEdit*>(QStringLiteral("periodFrom"))->isEnabled());
    QCOMPARE(view(&window, "periodVehicleView")->model()->rowCount(), 0);

    window.showLastBatch();
    QVERIFY(window.driverView()->isVisible());
    QVERIFY(!window.periodView()->isVisible());
  }

  // The drivers' page ranks each month's drivers with their distance beside
  // the rate and their rank of the month before; a ranked driver's events
  // of the month follow the selection. The other pages tell the gap and the
  // recorder to check. Without a batch the window shows periods only.
  void thePagesTellTheRankingTheGapsAndTheRecorderToCheck() {
    ReportWindow window(nullptr, dialogs());
    QCOMPARE(window.periodChoice()->findText(QStringLiteral("마지막 변환 작업")), -1);
    window.offerPeriods(fleetFolder_);
    showRange(window, QDate(2025, 3, 1), QDate(2025, 3, 31));

    QTableView* training = view(&window, "trainingView");
    QAbstractItemModelTester tester(training->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(column(training, QStringLiteral("운전자 코드")), (QStringList{"D2", "D1"}));
    QCOMPARE(column(training, QStringLiteral("순위")), (QStringList{"1", "2"}));
    QCOMPARE(column(training, QStringLiteral("거리(km)")), (QStringList{"200.0", "150.0"}));
    QCOMPARE(column(training, QStringLiteral("100km당")), (QStringList{"10.0", "2.0"}));
    QCOMPARE(column(training, QStringLiteral("전월 순위")), (QStringList{"-", "1"}));
    QCOMPARE(column(view(&window, "periodDriverView"), QStringLiteral("운전자 코드")),
             (QStringList{"D1", "D2", "D3"}));

    QTableView* events = view(&window, "rankedEventsView");
    QCOMPARE(events->model()->rowCount(), 0);  // until a driver is chosen
    training->selectRow(1);
    QCOMPARE(events->model()->rowCount(), 3);
    QCOMPARE(cell(events, 0, QStringLiteral("차량번호")), QStringLiteral("서울12가1000"));
    QCOMPARE(cell(events, 0, QStringLiteral("시각")), QStringLiteral("2025-03-03 08:01:00"));
    QCOMPARE(cell(events, 2, QStringLiteral("시각")), QStringLiteral("2025-03-05 08:01:01"));

    // Columns sort by their values: the previous month's rank with "-" lowest.
    training->sortByColumn(columnHeaded(training, QStringLiteral("전월 순위")), Qt::DescendingOrder);
    QCOMPARE(column(training, QStringLiteral("운전자 코드")), (QStringList{"D1", "D2"}));

    const QTableView* gaps = view(&window, "gapView");
    QCOMPARE(gaps->model()->rowCount(), 1);
    QCOMPARE(cell(gaps, 0, QStringLiteral("차량번호")), QStringLiteral("서울12가1000"));
    QCOMPARE(cell(gaps, 0, QStringLiteral("누락 거리(km)")), QStringLiteral("40"));
    QCOMPARE(column(view(&window, "daysWithoutTripView"), QStringLiteral("날짜")),
             (QStringList{"2025-03-04", "2025-03-05"}));  // vehicle A on the 4th, B on the 5th
    QCOMPARE(column(view(&window, "toCheckView"), QStringLiteral("차량번호")), QStringList{"서울34나2000"});
    QCOMPARE(view(&window, "faultView")->model()->rowCount(), 3);
    const auto* pages = window.periodView()->pages();
    QCOMPARE(pages->count(), int(PeriodView::PageCount));
    QCOMPARE(pages->tabText(PeriodView::FaultsPage), QStringLiteral("단말기 이상"));
  }

  // The monthly PDF: the ranking, each ranked driver's events, the vehicles
  // to check and the gaps; the CSV is the report's CSV.
  void theMonthlyPdfAndTheCsvAreSaved() {
    ReportWindow window(nullptr, dialogs());
    window.offerPeriods(fleetFolder_);
    showRange(window, QDate(2025, 2, 1), QDate(2025, 3, 31));
    QSignalSpy saved(&window, &ReportWindow::saved);
    const QString pdf = QString::fromStdString(pathUtf8(dir_.path() / "월간.pdf"));
    nextFile_ = pdf;
    window.findChild<QPushButton*>(QStringLiteral("periodPdfButton"))->click();
    QTRY_COMPARE(saved.count(), 1);
    QCOMPARE(errors_, QStringList{});
    QCOMPARE(saved[0][0].toString(), pdf);
    QVERIFY(!window.periodView()->savingPdf());
    QVERIFY(pdfPageCount(pdf) >= 1);

    const QString csv = QString::fromStdString(pathUtf8(dir_.path() / "기간.csv"));
    nextFile_ = csv;
    window.findChild<QPushButton*>(QStringLiteral("periodCsvButton"))->click();
    QCOMPARE(saved.count(), 2);
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().toStdString(), analysis::periodReportCsv(window.periodView()->period()->made.report));

    // The PDF's events: of the drivers ranked in each month.
    const auto& ranked = window.periodView()->period()->made.rankedDriverEvents;
    QCOMPARE(ranked.size(), std::size_t(3));  // February's D1, March's D2 and D1
    QCOMPARE(ranked[0].month, 2);
    QCOMPARE(ranked[0].trips.size(), std::size_t(1));
    QCOMPARE(ranked[0].trips[0].events.size(), std::size_t(6));
  }

  // A folder that is gone is said in the bar, and the pages are empty; a
  // period asked for while another is read is the one shown at the end.
  void aFolderGoneIsSaidAndTheLatestPeriodAskedForIsShown() {
    ReportWindow window(nullptr, dialogs());
    window.offerPeriods(dir_.path() / "gone");
    showRange(window, QDate(2025, 3, 1), QDate(2025, 3, 31));
    const QString note = window.findChild<QLabel*>(QStringLiteral("periodNote"))->text();
    QVERIFY2(note.contains(QStringLiteral("gone")), qPrintable(note));
    QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("periodPdfButton"))->isEnabled());
    QCOMPARE(view(&window, "faultView")->model()->rowCount(), 0);

    window.offerPeriods(fleetFolder_);
    window.showDateRange(QDate(2025, 2, 1), QDate(2025, 2, 28));
    window.showDateRange(QDate(2025, 3, 1), QDate(2025, 3, 31));
    QTRY_VERIFY(!window.periodLoading());
    QCOMPARE(window.periodView()->period()->request.from, QDate(2025, 3, 1));
    QCOMPARE(view(&window, "trainingView")->model()->rowCount(), 2);
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("periodNote"))->text(), QString());
  }
};

VORN_QTEST_MAIN(PeriodViewTest)
#include "period_view_test.moc"
