#include "run/fleet_report.h"

#include <system_error>

#include "base/error.h"
#include "base/utf8_path.h"
#include "ledger/folder_sync.h"
#include "ledger/ledger_analyses.h"
#include "ledger/trip_ledger.h"
#include "run/batch.h"
#include "run/output_folder_lock.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

// Midnight of the first day of the month before `day`'s month.
DateTime previousMonthStart(DateTime day) {
  const CivilTime c = toCivil(day);
  const int months = c.year * 12 + (c.month - 1) - 1;
  return makeDateTime(months / 12, months % 12 + 1, 1, 0, 0, 0, 0);
}

}  // namespace

fs::path reportedKsOutputFolder(const fs::path& folder) {
  std::error_code ec;
  fs::path named = folder;
  while (!named.has_filename() && named.has_relative_path()) named = named.parent_path();
  if (pathUtf8(named.filename()) == kKsOutputFolderName || fs::exists(folder / utf8Path(ledger::kLedgerFileName), ec))
    return folder;
  return ksOutputFolderInside(folder);
}

FleetReport makeFleetReport(const FleetReportRequest& request) {
  const fs::path& folder = request.ksOutputFolder;
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    throw IoError(IoError::Kind::OpenInput, folder, "no KS output folder here",
                  ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
  OutputFolderLock::Waiting waiting;
  waiting.wait = request.waitForOutputFolder;
  if (request.waiting) waiting.started = [told = request.waiting](const std::string&) { told(); };
  const std::optional<OutputFolderLock> lock = OutputFolderLock::take(folder, waiting);

  FleetReport out;
  auto ledger = ledger::TripLedger::open(folder);
  out.ksFilesRead = ledger::syncWithFolder(*ledger, folder).filesRead;
  ledger::LedgerAnalyses analyses(*ledger);
  const auto again = analyses.reanalyseStale(folder, request.thresholds);
  out.reanalysed = again.files;
  out.reanalysedBytes = again.bytes;
  ledger->commit();

  ledger::TripQuery query;
  // The month before the period too: its ranks stand beside the first month's.
  if (request.fromDay) query.from = previousMonthStart(*request.fromDay);
  if (request.toDay) query.to = DateTime{request.toDay->centis + kCentisPerDay};
  query.plates = request.plates;
  query.drivers = request.drivers;
  out.report = analysis::buildPeriodReport(analyses.trips(query), request.settings, request.fromDay, request.toDay);
  return out;
}

}  // namespace vorn
