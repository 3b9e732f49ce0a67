#pragma once
// The safety manager's monthly PDF of a period read from the ledger: the
// training ranking of each month, the vehicles whose recorders need
// checking and the missing recordings, then each ranked driver's events of
// the month (the drivers whose events came with the period). A4 landscape, the
// report window's font.
#include <QString>

#include "report/pdf_pages.h"
#include "report/period_loader.h"

namespace vorn::report {

// Replaces `file` whole, or leaves it as it was when writing fails. Runs on any one thread.
PdfResult writePeriodPdf(const QString& file, const LoadedPeriod& period);

}  // namespace vorn::report
