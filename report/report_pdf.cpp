#include "report/report_pdf.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

#include "analysis/report_text.h"
#include "report/chart_painter.h"
#include "report/report_font.h"
#include "report/report_models.h"
#include "report/trip_charts.h"
#include "report/ui_text.h"
#include "texts/report_texts.h"

namespace vorn::report {

namespace {

// Drawn in pixels of 1/96 inch, as on screen: A4 landscape less its
// margins is about 1047 x 718 of them.
constexpr int kResolution = 96;
constexpr double kMarginMm = 10;
constexpr int kFontPixels = 10;
constexpr double kRowHeight = 16;
constexpr double kFooterHeight = 18;
constexpr double kGap = 10;
constexpr double kCellPadding = 5;  // on each side of a cell's text
constexpr double kLegendSpacing = 4;

QString text(const std::string& s) { return QString::fromStdString(s); }

// The pages as they fill: where the next line goes, and a new page with its
// footer when it does not fit. The footer holds `notice` at its left, so
// that a page printed or handed on alone still says it.
class Pages {
 public:
  Pages(QPdfWriter& writer, QPainter& painter, QString notice)
      : writer_(writer), p_(painter), width_(writer.width()), bottom_(writer.height() - kFooterHeight),
        notice_(std::move(notice)) {
    footer();
  }

  QPainter& painter() { return p_; }
  double width() const { return width_; }
  double bottom() const { return bottom_; }
  double y = 0;
  int count() const { return count_; }

  void newPage() {
    writer_.newPage();
    ++count_;
    y = 0;
    footer();
  }
  // Starts a new page unless `height` still fits below y (a fresh page always takes it).
  bool makeRoom(double height) {
    if (y == 0 || y + height <= bottom_) return false;
    newPage();
    return true;
  }

 private:
  void footer() {
    p_.save();
    p_.setPen(QColor(0x77, 0x77, 0x77));
    const QString page = ui(texts::report::kPdfFooter).arg(count_);
    p_.drawText(QRectF(0, bottom_, width_, kFooterHeight), Qt::AlignRight | Qt::AlignBottom, page);
    const double room = width_ - p_.fontMetrics().horizontalAdvance(page) - 2 * kGap;
    p_.drawText(QRectF(0, bottom_, room, kFooterHeight), Qt::AlignLeft | Qt::AlignBottom,
                p_.fontMetrics().elidedText(notice_, Qt::ElideRight, int(room)));
    p_.restore();
  }

  QPdfWriter& writer_;
  QPainter& p_;
  double width_;
  double bottom_;
  QString notice_;
  int count_ = 1;
};

void heading(Pages& pages, const QString& title, int pixelSize = 13) {
  QPainter& p = pages.painter();
  QFont f = reportFont(pixelSize);
  f.setBold(true);
  const double h = QFontMetricsF(f).height() + 4;
  pages.makeRoom(h + 2 * kRowHeight);  // never a heading alone at the foot of a page
  p.save();
  p.setFont(f);
  p.drawText(QRectF(0, pages.y, pages.width(), h), Qt::AlignLeft | Qt::AlignVCenter, title);
  p.restore();
  pages.y += h;
}

}  // namespace

QStringList headingWords(const QString& heading) {
  static const QRegularExpression breaks(QStringLiteral(" +|(?=\\()"));
  return heading.split(breaks, Qt::SkipEmptyParts);
}

std::vector<double> pdfColumnWidths(const QAbstractItemModel& model, const QFontMetricsF& fm, double pageWidth) {
  const int columns = model.columnCount();
  // Each column as wide as its widest cell and its heading on one line when
  // the page allows; a heading breaks only between words, so its longest
  // word always fits. What is left of the page goes to the columns whose
  // headings need it most; a page too narrow for every cell squeezes the
  // cells (they are elided), never a heading's word.
  std::vector<double> widths(static_cast<std::size_t>(columns)), wanted(widths.size()), words(widths.size());
  double least = 0, more = 0, wordsTotal = 0;
  for (int c = 0; c < columns; ++c) {
    const QString heading = model.headerData(c, Qt::Horizontal).toString();
    double word = 0;
    for (const QString& w : headingWords(heading))
      word = std::max(word, fm.horizontalAdvance(w) + 2 * kCellPadding);
    double cells = 0;
    for (int r = 0; r < model.rowCount(); ++r)
      cells = std::max(cells, fm.horizontalAdvance(model.index(r, c).data().toString()) + 2 * kCellPadding);
    const auto i = static_cast<std::size_t>(c);
    words[i] = word;
    wordsTotal += word;
    widths[i] = std::max(cells, word);
    wanted[i] = std::max(widths[i], fm.horizontalAdvance(heading) + 2 * kCellPadding);
    least += widths[i];
    more += wanted[i] - widths[i];
  }
  const double room = pageWidth - least;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (room <= 0) {
      // Shrink what the cells take beyond the heading's words, in proportion.
      const double squeeze = least > wordsTotal ? std::max(0.0, pageWidth - wordsTotal) / (least - wordsTotal) : 0;
      widths[i] = words[i] + (widths[i] - words[i]) * std::min(1.0, squeeze);
    } else if (room < more) {
      widths[i] += (wanted[i] - widths[i]) * room / more;
    } else {
      widths[i] = wanted[i] + (room - more) / static_cast<double>(widths.size());
    }
  }
  return widths;
}

namespace {

// A heading's unit stays on one line: "(km/h)" is not broken after its
// slash; it may go to a line of its own (a zero-width space before it).
QString unbrokenUnits(QString heading) {
  return heading.replace(QLatin1Char('/'), QStringLiteral("/\u2060")).replace(QLatin1Char('('), QStringLiteral("\u200B("));
}

// A model's rows as a table across the page: the headings wrapped between
// words onto up to three lines and repeated on every page; cells elided to
// their column, with room on both sides.
void table(Pages& pages, const QAbstractItemModel& model) {
  QPainter& p = pages.painter();
  const QFontMetricsF fm(p.font());
  const int columns = model.columnCount();
  if (columns == 0) return;
  const std::vector<double> widths = pdfColumnWidths(model, fm, pages.width());
  const double headerHeight = 3 * fm.height() + 4;

  auto header = [&] {
    double x = 0;
    p.fillRect(QRectF(0, pages.y, pages.width(), headerHeight), QColor(0xE9, 0xEE, 0xF5));
    for (int c = 0; c < columns; ++c) {
      const double w = widths[static_cast<std::size_t>(c)];
      p.drawText(QRectF(x + kCellPadding, pages.y + 2, w - 2 * kCellPadding, headerHeight - 4),
                 Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, unbrokenUnits(model.headerData(c, Qt::Horizontal).toString()));
      x += w;
    }
    pages.y += headerHeight;
  };
  pages.makeRoom(headerHeight + kRowHeight);
  header();
  for (int r = 0; r < model.rowCount(); ++r) {
    if (pages.makeRoom(kRowHeight)) header();
    if (r % 2) p.fillRect(QRectF(0, pages.y, pages.width(), kRowHeight), QColor(0xF6, 0xF8, 0xFB));
    double x = 0;
    for (int c = 0; c < columns; ++c) {
      const double w = widths[static_cast<std::size_t>(c)];
      const QModelIndex i = model.index(r, c);
      const auto align = Qt::Alignment(i.data(Qt::TextAlignmentRole).toInt());
      p.drawText(QRectF(x + kCellPadding, pages.y, w - 2 * kCellPadding, kRowHeight), align | Qt::AlignVCenter,
                 fm.elidedText(i.data().toString(), Qt::ElideRight, w - 2 * kCellPadding));
      x += w;
    }
    pages.y += kRowHeight;
  }
  p.save();
  p.setPen(QColor(0xC8, 0xCD, 0xD2));
  p.drawLine(QPointF(0, pages.y), QPointF(pages.width(), pages.y));
  p.restore();
  pages.y += kGap;
}

void paragraph(Pages& pages, const QString& line) {
  QPainter& p = pages.painter();
  const QRectF bounds = p.fontMetrics().boundingRect(QRect(0, 0, int(pages.width()), 10000), Qt::TextWordWrap, line);
  pages.makeRoom(bounds.height());
  p.drawText(QRectF(0, pages.y, pages.width(), bounds.height()), Qt::TextWordWrap, line);
  pages.y += bounds.height() + 2;
}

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
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return {0, QStringLiteral("%1: %2").arg(file, out.errorString())};
  int pages = 0;
  {
    QPdfWriter writer(&out);
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    writer.setTitle(ui(texts::report::kReportTitle));
    writer.setCreator(QStringLiteral("VORN"));
    QPainter painter;
    if (!painter.begin(&writer)) {
      out.cancelWriting();
      return {0, ui(texts::report::kCannotWritePdf).arg(file)};
    }
    painter.setFont(reportFont(kFontPixels));
    const QString notice = text(analysis::assumedLimitNotice(report.options().thresholds));
    Pages flow(writer, painter, notice);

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
    heading(flow, ui(texts::report::kPerDriverRanked).arg(text(analysis::fixed(report.options().rankingMinKm, 0))));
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
      if (progress && !progress(i + 1, count)) {
        painter.end();
        out.cancelWriting();
        return {0, {}, true};
      }
    }
    pages = flow.count();
    painter.end();
  }
  if (!out.commit()) return {0, QStringLiteral("%1: %2").arg(file, out.errorString())};
  return {pages, {}};
}

}  // namespace vorn::report
