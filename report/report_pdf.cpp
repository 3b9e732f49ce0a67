#include "report/report_pdf.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QFontMetricsF>
#include <QPainter>

#include "analysis/report_text.h"
#include "report/chart_painter.h"
#include "report/report_font.h"
#include "report/report_models.h"
#include "report/trip_charts.h"
#include "report/ui_text.h"
#include "texts/report_texts.h"

namespace vorn::report {

namespace {

constexpr double kLegendSpacing = 4;

using pdf::kCellPadding;
using pdf::kGap;
using pdf::kRowHeight;
using pdf::Pages;

QString text(const std::string& s) { return QString::fromStdString(s); }

// The legend on one page: a new one when it does not fit below the tables;
// one entry a line, set off from the next.
void legend(Pages& pages, const std::vector<std::string>& lines) {
  QPainter& p = pages.painter();
  const QRect wide(0, 0, int(pages.width()), 10000);
  double height = QFontMetricsF(reportFont(13)).height() + 4 + 2 * kRowHeight;
  for (const std::string& line : lines)
    height += p.fontMetrics().boundingRect(wide, Qt::TextWordWrap, text(line)).height() + kLegendSpacing;
  if (pages.y > 0 && pages.y + height > pages.bottom()) pages.newPage();
  heading(pages, ui(texts::report::kLegend));
  for (const std::string& line : lines) {
    paragraph(pages, text(line));
    pages.y += kLegendSpacing;
  }
}

void tripPage(Pages& pages, const analysis::TripAnalysis& trip, std::size_t number, std::size_t count) {
  pages.newPage();
  QPainter& p = pages.painter();
  heading(pages, ui(texts::report::kPdfTripHeading).arg(number).arg(count).arg(text(trip.ksFileName)));
  paragraph(pages, ui(texts::report::kPdfTripLine)
                       .arg(text(trip.plate), text(trip.driverCode), text(trip.driverName),
                            text(analysis::dateTimeText(trip.start)), text(analysis::dateTimeText(trip.end)),
                            text(analysis::hoursMinutesSeconds(trip.seconds)),
                            text(analysis::fixed(trip.distanceKm, 1)))
                       .arg(trip.maxSpeed)
                       .arg(trip.events.size())
                       .arg(text(trip.resultFolder)));
  pages.y += 4;
  // This trip's seconds, for its page only.
  analysis::LoadedSeries loaded = analysis::loadTripSeries(trip);
  const auto series = std::make_shared<const std::vector<analysis::SeriesPoint>>(std::move(loaded.points));
  const QString problem =
      loaded.problem ? seriesProblemText(*loaded.problem, trip.source.file->path) : QString();
  const double speedHeight = 300;
  paintChart(p, QRectF(0, pages.y, pages.width(), speedHeight),
             problem.isEmpty() ? speedChart(trip, series) : speedChartSaying(problem));
  pages.y += speedHeight + kGap;

  // The track at the left, the events beside it.
  const double rest = pages.bottom() - pages.y;
  const double trackWidth = std::min(pages.width() / 2, rest * 1.4);
  paintChart(p, QRectF(0, pages.y, trackWidth, rest),
             problem.isEmpty() ? trackChart(trip, series) : trackChartSaying(problem));
  const QRectF list(trackWidth + 2 * kGap, pages.y, pages.width() - trackWidth - 2 * kGap, rest);
  const QFontMetricsF fm(p.font());
  const QString headings[] = {ui(texts::report::kNumber), ui(texts::report::kBehaviour), ui(texts::report::kTime),
                              ui(texts::report::kDurationSeconds), ui(texts::report::kSpeedKmh), ui(texts::report::kHeadingChange),
                              ui(texts::report::kPosition), ui(texts::report::kBrake)};
  constexpr int kColumns = 8;
  const double widths[kColumns] = {0.06, 0.13, 0.11, 0.09, 0.12, 0.1, 0.31, 0.08};
  auto row = [&](double y, const QStringList& cells, bool bold) {
    double x = list.left();
    QFont f = p.font();
    f.setBold(bold);
    p.save();
    p.setFont(f);
    for (int c = 0; c < kColumns; ++c) {
      const double w = widths[c] * list.width();
      p.drawText(QRectF(x, y, w - 2 * kCellPadding, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                 fm.elidedText(cells.value(c), Qt::ElideRight, w - 2 * kCellPadding));
      x += w;
    }
    p.restore();
  };
  double y = list.top();
  row(y, QStringList(std::begin(headings), std::end(headings)), true);
  y += kRowHeight;
  if (trip.events.empty()) p.drawText(QRectF(list.left(), y, list.width(), kRowHeight), ui(texts::report::kNoEvents));
  const std::size_t fits = static_cast<std::size_t>(std::max(0.0, (list.bottom() - y) / kRowHeight - 1));
  for (std::size_t i = 0; i < trip.events.size(); ++i) {
    if (i == fits && trip.events.size() > fits + 1) {
      p.drawText(QRectF(list.left(), y, list.width(), kRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                 ui(texts::report::kMoreEvents).arg(trip.events.size() - i));
      break;
    }
    const analysis::DrivingEvent& e = trip.events[i];
    const QString position = e.latitude == 0 || e.longitude == 0
                                 ? QStringLiteral("-")
                                 : QStringLiteral("%1, %2").arg(text(analysis::fixed(analysis::degrees(e.latitude), 6)),
                                                                text(analysis::fixed(analysis::degrees(e.longitude), 6)));
    row(y,
        {QString::number(i + 1), QString::fromUtf8(analysis::behaviourName(e.behaviour)),
         text(analysis::dateTimeText(e.start)).mid(11), QString::number(e.durationSeconds),
         QStringLiteral("%1 → %2").arg(e.speedBefore).arg(e.speedAfter),
         QStringLiteral("%1°").arg(text(analysis::fixed(e.headingChange, 0))), position,
         e.braked ? ui(texts::report::kYes) : QString()},
        false);
    y += kRowHeight;
  }
}

}  // namespace

PdfResult writeReportPdf(const QString& file, const analysis::DrivingReport& report, const PdfProgress& progress,
                         std::optional<std::vector<std::size_t>> tripPages) {
  if (!tripPages) {
    tripPages.emplace(report.trips().size());
    for (std::size_t i = 0; i < tripPages->size(); ++i) (*tripPages)[i] = i;
  }
  // Said on every page, so that a page printed or handed on alone says it.
  const QString notice = QString::fromStdString(analysis::assumedLimitNotice(report.options().thresholds));
  return pdf::writePdf(file, ui(texts::report::kReportTitle), ui(texts::report::kPdfFooter), notice, [&](Pages& flow) {
    heading(flow, ui(texts::report::kReportTitle), 18);
    paragraph(flow, notice);
    ReportRowModel total(ReportRowModel::Kind::Total);
    total.setRows({report.total()});
    heading(flow, ui(texts::report::kWholeBatch));
    table(flow, total);
    // The drivers as ranked, those who drove too little to be ranked below.
    std::vector<analysis::ReportRow> driverRows = report.highestRates(static_cast<std::size_t>(-1));
    for (analysis::ReportRow& r : report.unrankedDrivers()) driverRows.push_back(std::move(r));
    ReportRowModel drivers(ReportRowModel::Kind::Drivers);
    drivers.setRows(std::move(driverRows), report.driverRanks());
    heading(flow, ui(texts::report::kPerDriverRanked)
                      .arg(QString::fromStdString(analysis::fixed(report.options().rankingMinKm, 0))));
    table(flow, drivers);
    ReportRowModel vehicles(ReportRowModel::Kind::Vehicles);
    vehicles.setRows(report.rows(analysis::Grouping::Vehicle, false));
    heading(flow, ui(texts::report::kPerVehicle));
    table(flow, vehicles);
    TripListModel trips;
    trips.setTrips(&report.trips());
    heading(flow, ui(texts::report::kTripList));
    table(flow, trips);
    legend(flow, analysis::legendLines(report.options().thresholds));

    const std::size_t count = tripPages->size();
    for (std::size_t i = 0; i < count; ++i) {
      if ((*tripPages)[i] >= report.trips().size()) continue;
      tripPage(flow, report.trips()[(*tripPages)[i]], i + 1, count);
      if (progress && !progress(i + 1, count)) return false;
    }
    return true;
  });
}

}  // namespace vorn::report
