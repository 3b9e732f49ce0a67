// Renders the main window in each of its layouts to PNG files, for the
// README and for looking at the window without a person driving it. The
// pictures show a real batch over the bundled samples (converted into a
// temporary folder) and keep the window's rounded outline as transparency;
// the report window's period view shows the busiest month of a generated
// fleet corpus converted into a temporary folder, with its monthly PDF.
//
//   vorn-render-window SAMPLES_FOLDER OUTPUT_FOLDER
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "grids/grid_panel.h"
#include "base/clock.h"
#include "base/utf8_path.h"
#include "report/chart_widget.h"
#include "report/period_pdf.h"
#include "report/period_view.h"
#include "report/report_pdf.h"
#include "report/report_window.h"
#include "run/batch.h"
#include "tools/dtg_generator.h"

using namespace vorn::app;

namespace {

// Answers "아니요" and cancels everything else.
class AnswerNo final : public Dialogs {
 public:
  std::optional<QString> chooseFolder(QWidget*, FolderDialog) override { return std::nullopt; }
  DialogAnswer askOutputFolderQuestion(QWidget*) override { return DialogAnswer::No; }
  std::optional<QString> chooseSaveName(QWidget*, const QString&, const QStringList&) override { return std::nullopt; }
  bool confirmReplace(QWidget*, const QString&) override { return false; }
  void showError(QWidget*, const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
  void showWarning(QWidget*, const QString& text) override { std::fprintf(stderr, "warning: %s\n", qPrintable(text)); }
  bool askKeepWaiting(QWidget*, const QString&) override { return false; }
};

void settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(30);
  }
}

bool save(MainWindow& window, const QString& folder, const QString& name) {
  settle();
  QImage image = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  // Outside the window's outline nothing of the window is drawn.
  QImage shaped(image.size(), QImage::Format_ARGB32);
  shaped.fill(Qt::transparent);
  QPainter p(&shaped);
  p.setClipRegion(window.mask());
  p.drawImage(0, 0, image);
  p.end();
  const QString file = QDir(folder).filePath(QStringLiteral("window-%1.png").arg(name));
  if (!shaped.save(file)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
  }
  std::printf("%s  %dx%d\n", qPrintable(file), window.width(), window.height());
  return true;
}

void click(MainWindow& window, const char* name) {
  window.findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
}

// The period view of the busiest month (by drivers ranked) of a generated
// fleet converted into `work`, on its drivers' page with the top driver's
// events, and the month's PDF (report-periods.png, report-periods.pdf).
bool renderPeriods(const QString& work, const QString& out) {
  // Named from the work folder, so that the picture shows "fleet/국토부파일/"
  // and not where the work folder happened to be.
  QDir::setCurrent(work);
  const std::filesystem::path folder = "fleet";
  const auto corpus = vorn::gen::generateCorpus(folder / "in", std::uint64_t{40} << 20, 24);
  const std::filesystem::path ks = vorn::ksOutputFolderInside(folder);
  {
    vorn::SystemClock clock;
    vorn::ResultLog resultLog(clock);
    vorn::ScreenLog screenLog(clock);
    vorn::ConversionEvents events;
    vorn::TripList trips;
    vorn::BatchRunner(trips, vorn::ActivityLogs{resultLog, screenLog}, events, clock).run(corpus, ks);
  }
  std::map<std::pair<int, int>, int> ranked;
  for (const auto& r : vorn::report::loadPeriod({ks, {}, {}, {}})->made.report.training) ++ranked[{r.year, r.month}];
  if (ranked.empty()) {
    std::fprintf(stderr, "the generated fleet ranked no driver\n");
    return false;
  }
  const auto busiest = std::max_element(ranked.begin(), ranked.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; })->first;
  const QDate first(busiest.first, busiest.second, 1);

  vorn::report::ReportWindow window(nullptr, {});
  window.offerPeriods(ks);
  window.show();
  window.showDateRange(first, first.addMonths(1).addDays(-1));
  if (!QTest::qWaitFor([&] { return !window.periodLoading(); }, 60000)) std::fprintf(stderr, "period not read\n");
  window.findChild<QTableView*>(QStringLiteral("trainingView"))->selectRow(0);
  settle();
  const QString file = QDir(out).filePath(QStringLiteral("report-periods.png"));
  if (!window.grab().save(file)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
  }
  std::printf("%s  %dx%d\n", qPrintable(file), window.width(), window.height());
  const QString pdf = QDir(out).filePath(QStringLiteral("report-periods.pdf"));
  const vorn::report::PdfResult written = vorn::report::writePeriodPdf(pdf, *window.periodView()->period());
  if (!written.error.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(written.error));
    return false;
  }
  std::printf("%s  %d pages\n", qPrintable(pdf), written.pages);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: vorn-render-window SAMPLES_FOLDER OUTPUT_FOLDER\n");
    return 64;
  }
  const QString samples = QString::fromLocal8Bit(argv[1]);
  // Absolute: the fleet's picture is taken from inside the work folder.
  const QString out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  QDir().mkpath(out);
  QTemporaryDir work;
  const QString input = QDir(work.path()).filePath(QStringLiteral("in"));
  QDir().mkpath(input);
  for (const QString& f : QDir(samples).entryList({QStringLiteral("*.dtg")}, QDir::Files))
    QFile::copy(QDir(samples).filePath(f), QDir(input).filePath(f));

  MainWindow window(std::make_unique<AnswerNo>());
  window.show();
  bool ok = save(window, out, QStringLiteral("compact"));

  // A batch in hand: release height, the batch's bar and a step's bar.
  window.setStatus(StatusText::Analysing);
  window.applyReleaseHeight();
  window.bridge().stepStarted(vorn::BatchStep::Batch, 3);
  window.bridge().stepStarted(vorn::BatchStep::Conversion, 100);
  window.bridge().stepAdvanced(vorn::BatchStep::Batch, 1);
  window.bridge().stepAdvanced(vorn::BatchStep::Conversion, 60);
  ok = save(window, out, QStringLiteral("reading")) && ok;
  window.bridge().stepEnded(vorn::BatchStep::Conversion);
  window.bridge().stepEnded(vorn::BatchStep::Batch);
  window.setStatus(StatusText::Waiting);
  window.applyCompletionLayout();

  // A batch of one sample done: the completion caption with the KS output
  // folder and the report (into a folder of its own, so the batch below
  // finds its trips new).
  {
    const QString one = QDir(work.path()).filePath(QStringLiteral("하루/in"));
    QDir().mkpath(one);
    const QStringList files = QDir(input).entryList({QStringLiteral("*.dtg")}, QDir::Files);
    if (!files.isEmpty()) QFile::copy(QDir(input).filePath(files.front()), QDir(one).filePath(files.front()));
    QEventLoop done;
    QObject::connect(&window, &MainWindow::batchFinished, &done, &QEventLoop::quit);
    window.dropBatch({one});
    done.exec();
    ok = save(window, out, QStringLiteral("completion")) && ok;
    window.resetStatusCaption();
  }

  // The diagnostic mode with the grid and log panels, then a real batch.
  auto* edit = window.findChild<QLineEdit*>(QStringLiteral("accessCodeBox"));
  edit->setText(QStringLiteral("mozgelti"));
  window.openDiagnosticModeOnEnter(Qt::Key_Return);
  click(window, "logToggleButton");   // Log Window Show
  click(window, "gridToggleButton");  // Grid Show
  QEventLoop loop;
  QObject::connect(&window, &MainWindow::batchFinished, &loop, &QEventLoop::quit);
  window.dropBatch({input});
  loop.exec();
  vorn::grids::GridPanel* grids = window.inspectionGrids();
  grids->tripView()->setCurrentIndex(grids->tripView()->model()->index(0, 1));
  grids->showTripOfRow(0);
  ok = save(window, out, QStringLiteral("grid-and-log")) && ok;
  click(window, "logToggleButton");  // log panel away: grid layout
  ok = save(window, out, QStringLiteral("grid")) && ok;
  click(window, "logToggleButton");
  click(window, "gridToggleButton");  // grid panel away: log layout
  ok = save(window, out, QStringLiteral("log")) && ok;
  click(window, "logToggleButton");  // compact layout of the open mode
  window.setStatus(StatusText::Completion);
  ok = save(window, out, QStringLiteral("diagnostic")) && ok;

  // The report window of the batch, on the trip with the most events, the
  // mouse resting on its speed chart.
  window.openReportWindow();
  vorn::report::ReportWindow* report = window.reportWindow();
  if (!report) {
    std::fprintf(stderr, "the batch held no report\n");
    return 1;
  }
  const auto& trips = report->report()->trips();
  int busiest = 0;
  for (std::size_t i = 0; i < trips.size(); ++i)
    if (trips[i].events.size() > trips[static_cast<std::size_t>(busiest)].events.size()) busiest = static_cast<int>(i);
  report->selectTrip(busiest);
  // Its seconds are read from its DTG file.
  if (!QTest::qWaitFor([report] { return report->chartsReady(); }, 10000)) std::fprintf(stderr, "charts not ready\n");
  report->eventView()->selectRow(1);  // the second event, ringed on both charts
  settle();
  vorn::report::ChartWidget* chart = report->speedChart();
  QTest::mouseMove(chart, QPoint(chart->width() * 2 / 5, chart->height() / 2));
  settle();
  const QString file = QDir(out).filePath(QStringLiteral("report-window.png"));
  if (!report->grab().save(file)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return 1;
  }
  std::printf("%s  %dx%d\n", qPrintable(file), report->width(), report->height());

  // The PDF with that trip's page, for its pictures (tools/render-window.sh).
  const QString pdf = QDir(out).filePath(QStringLiteral("report.pdf"));
  const vorn::report::PdfResult written =
      vorn::report::writeReportPdf(pdf, *report->report(), {}, std::vector<std::size_t>{std::size_t(busiest)});
  if (!written.error.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(written.error));
    return 1;
  }
  std::printf("%s  %d pages\n", qPrintable(pdf), written.pages);
  report->close();
  return renderPeriods(work.path(), out) && ok ? 0 : 1;
}
