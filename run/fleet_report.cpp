#include "run/fleet_report.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <tuple>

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

// The events of the drivers ranked down to `lastRank` in each month of the
// report, read for their trips of that month.
std::vector<RankedDriverEvents> rankedDriverEvents(ledger::LedgerAnalyses& analyses, const analysis::PeriodReport& report,
                                                   const std::vector<analysis::PeriodTrip>& trips, int lastRank) {
  std::map<std::tuple<int, int, std::string>, RankedDriverEvents> wanted;
  for (const analysis::TrainingRank& r : report.training)
    if (r.rank <= lastRank) wanted[{r.year, r.month, r.driverCode}] = RankedDriverEvents{r.year, r.month, r.driverCode, {}};
  if (wanted.empty()) return {};
  for (const analysis::PeriodTrip& t : trips) {
    if (!t.analysed) continue;
    const CivilTime c = toCivil(t.start);
    const auto month = wanted.find({c.year, c.month, t.driverCode});
    if (month == wanted.end()) continue;
    month->second.trips.push_back(TripEvents{t.ksFileName, t.plate, t.start, analyses.events(t.ksFileId)});
  }
  std::vector<RankedDriverEvents> out;
  out.reserve(wanted.size());
  for (const analysis::TrainingRank& r : report.training) {
    const auto month = wanted.find({r.year, r.month, r.driverCode});
    if (month == wanted.end()) continue;
    std::sort(month->second.trips.begin(), month->second.trips.end(),
              [](const TripEvents& a, const TripEvents& b) { return a.start < b.start; });
    out.push_back(std::move(month->second));
  }
  return out;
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
  std::vector<analysis::PeriodTrip> trips = analyses.trips(query);
  if (request.eventsDownToRank <= 0) {
    out.report = analysis::buildPeriodReport(std::move(trips), request.settings, request.fromDay, request.toDay);
    return out;
  }
  out.report = analysis::buildPeriodReport(trips, request.settings, request.fromDay, request.toDay);
  out.rankedDriverEvents = rankedDriverEvents(analyses, out.report, trips, request.eventsDownToRank);
  return out;
}

}  // namespace vorn
