/*
 * Writes a loaded period as a PDF in the order it is read: title and notice, the ranking, the
 * recorders to check, the gaps, then a section for each ranked driver. writePeriodPdf supplies the
 * body that pdf::writePdf runs. Each table passes through a short-lived PeriodTableModel, so the
 * PDF shows the same cells and alignment as the model gives a view.
 */
#include "report/period_pdf.h"

#include <algorithm>

#include "analysis/report_text.h"
#include "report/period_models.h"
#include "report/ui_text.h"
#include "texts/report_texts.h"

namespace vorn::report {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// A table with its title, or its title and "없음".
void titledTable(pdf::Pages& pages, const PreparedTable& prepared) {
  pdf::heading(pages, prepared.title);
  // Without this case pdf::table would draw a row of headings with nothing below.
  if (prepared.rows.empty()) {
    pdf::paragraph(pages, ui(texts::report::kNone));
    pages.y += pdf::kGap;
    return;
  }
  PeriodTableModel model;
  model.setTable(prepared);
  pdf::table(pages, model);
}

}  // namespace

PdfResult writePeriodPdf(const QString& file, const LoadedPeriod& period) {
  using namespace texts::report;
  const analysis::PeriodReport& r = period.made.report;
  // The window reads the ledger with the shipped thresholds; their assumed
  // limits are said on every page, as in every report.
  const QString notice = text(analysis::assumedLimitNotice(FleetReportRequest{}.thresholds));
  // The body runs inside this call, so capturing the locals by reference is sound.
  return pdf::writePdf(file, ui(kMonthlyReportTitle), ui(kMonthlyPdfFooter), notice, [&](pdf::Pages& pages) {
    pdf::heading(pages, ui(kMonthlyReportTitle), 18);
    // Written out in full here, since the footer cuts the same notice to a single line.
    pdf::paragraph(pages, notice);
    pdf::paragraph(pages, ui(kMonthlyPdfPeriod)
                              .arg(text(analysis::periodText(r)), text(analysis::fixed(r.settings.minimumTrainingKm, 0))));
    pages.y += pdf::kGap;
    titledTable(pages, period.training);
    titledTable(pages, period.toCheck);
    titledTable(pages, period.gaps);
    // Each ranked driver's events of the month, in the ranking's order.
    for (const RankedDriverEvents& driver : period.made.rankedDriverEvents) {
      // A driver can be ranked in several months, so year, month and code must all match.
      const auto rank = std::find_if(r.training.begin(), r.training.end(), [&](const analysis::TrainingRank& t) {
        return t.year == driver.year && t.month == driver.month && t.driverCode == driver.driverCode;
      });
      // A driver with no row in the ranking has no rank or figures for the heading and is left
      // out.
      if (rank == r.training.end()) continue;
      // The rate may be absent; the heading then shows "-".
      const auto rate = rank->figures.per100km();
      // Each arg() call fills the lowest-numbered markers still left, so the calls must keep the
      // order of the numbers in the text: month, rank, code and distance, events, rate.
      pdf::heading(pages, ui(kPdfDriverEventsHeading)
                              .arg(text(analysis::monthText(driver.year, driver.month)))
                              .arg(rank->rank)
                              .arg(text(driver.driverCode), text(analysis::fixed(rank->figures.distanceKm, 1)))
                              .arg(rank->figures.totalEvents())
                              .arg(rate ? text(analysis::fixed(*rate, 1)) : QStringLiteral("-")),
                   11);
      PeriodTableModel events;
      events.setTable(rankedEventsTable(driver));
      if (events.rowCount() == 0) pdf::paragraph(pages, ui(kNoEvents));
      else pdf::table(pages, events);
    }
    // This body does not call the writing off, so the result is either a page count or an error.
    return true;
  });
}

}  // namespace vorn::report
