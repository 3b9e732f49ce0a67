#pragma once
// The driving report as a PDF, written through QPdfWriter: A4 landscape;
// first the batch, the drivers, the vehicles and the trips as tables (paged,
// headings repeated on every page) with the legend; then one page per trip
// with its speed chart, its track and its events.
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "analysis/driving_report.h"
#include "report/pdf_pages.h"

namespace vorn::report {

// Told after each trip page with the pages written of `trips`; returns false
// to call the writing off.
using PdfProgress = std::function<bool(std::size_t tripPagesDone, std::size_t trips)>;

// Replaces `file` whole, or leaves it as it was when writing fails or is
// called off. The trip pages are written one at a time, each trip's seconds
// read again from its DTG file (loadTripSeries) for its page only, so that
// a report of years of recordings takes no more memory than one trip's.
// `tripPages`: the indices in report.trips() that get a page of their own,
// in order; none: every trip (a batch of hundreds of trips gives hundreds of
// pages, so the window lets the operator choose). Runs on any one thread.
PdfResult writeReportPdf(const QString& file, const analysis::DrivingReport& report,
                         const PdfProgress& progress = {},
                         std::optional<std::vector<std::size_t>> tripPages = std::nullopt);

}  // namespace vorn::report
