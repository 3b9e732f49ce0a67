/*
 * Builds a fleet report from a KS output folder's ledger and, on request, gathers the driving
 * events of the best-placed drivers of each month. Under the folder's lock the ledger is synced
 * with the folder, stale analyses are redone and the result is committed; only then are the
 * period's trips queried. The trips are moved into the report builder, so a slim copy of driver,
 * month and start is taken first. Once the ranking is known, that copy tells which KS files to
 * fetch events for.
 */
#include "run/fleet_report.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <unordered_map>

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
  // Counting months from year 0 lets January roll back over the year: January 2024 gives 2024 * 12
  // + 0 - 1 = 24287, which splits into year 2023 and month 11 + 1 = 12.
  const int months = c.year * 12 + (c.month - 1) - 1;
  return makeDateTime(months / 12, months % 12 + 1, 1, 0, 0, 0, 0);
}

// What the ranked drivers' events need of a trip, kept while the trips go
// into the report: its driver (as a number, so that a year of trips costs
// no copies of their texts) and its month.
struct TripOfDriver {
  std::int64_t ksFileId = 0;
  DateTime start;
  int driver = 0;  // index into the driver codes
  int month = 0;   // year * 12 + month - 1
};

// Must count months the same way as the keys built from year and month in rankedDriverEvents, or
// no trip would match its ranking.
int monthIndex(DateTime t) {
  const CivilTime c = toCivil(t);
  return c.year * 12 + (c.month - 1);
}

struct TripsOfDrivers {
  std::vector<std::string> drivers;
  std::vector<TripOfDriver> trips;
};

TripsOfDrivers tripsOfDrivers(const std::vector<analysis::PeriodTrip>& trips) {
  TripsOfDrivers out;
  std::unordered_map<std::string, int> driverIndex;
  out.trips.reserve(trips.size());
  for (const analysis::PeriodTrip& t : trips) {
    if (!t.analysed) continue;
    // A new driver gets the current size as its index and is appended right after, so index and
    // position in `drivers` stay equal.
    const auto [at, added] = driverIndex.try_emplace(t.driverCode, static_cast<int>(out.drivers.size()));
    if (added) out.drivers.push_back(t.driverCode);
    out.trips.push_back({t.ksFileId, t.start, at->second, monthIndex(t.start)});
  }
  return out;
}

// The events of the drivers ranked down to `lastRank` in each month of the
// report, read for their trips of that month.
std::vector<RankedDriverEvents> rankedDriverEvents(ledger::LedgerAnalyses& analyses, const analysis::PeriodReport& report,
                                                   const TripsOfDrivers& trips, int lastRank) {
  std::unordered_map<std::string, int> driverIndex;
  for (std::size_t i = 0; i < trips.drivers.size(); ++i) driverIndex.emplace(trips.drivers[i], static_cast<int>(i));
  std::map<std::pair<int, int>, std::vector<const TripOfDriver*>> wanted;  // (month, driver)
  for (const analysis::TrainingRank& r : report.training) {
    const auto driver = driverIndex.find(r.driverCode);
    // The lookup alone creates the empty trip list that marks this driver and month as wanted.
    if (r.rank <= lastRank && driver != driverIndex.end()) wanted[{r.year * 12 + r.month - 1, driver->second}];
  }
  if (wanted.empty()) return {};
  for (const TripOfDriver& t : trips.trips) {
    const auto month = wanted.find({t.month, t.driver});
    // These pointers stay good because `trips` is const here and outlives the map.
    if (month != wanted.end()) month->second.push_back(&t);
  }
  std::vector<RankedDriverEvents> out;
  out.reserve(wanted.size());
  // A second pass over the ranking, not over the map, keeps the report's order; ranks below the
  // limit have no entry and drop out.
  for (const analysis::TrainingRank& r : report.training) {
    const auto driver = driverIndex.find(r.driverCode);
    if (driver == driverIndex.end()) continue;
    const auto month = wanted.find({r.year * 12 + r.month - 1, driver->second});
    if (month == wanted.end()) continue;
    std::vector<const TripOfDriver*>& ofMonth = month->second;
    std::sort(ofMonth.begin(), ofMonth.end(), [](const auto* a, const auto* b) { return a->start < b->start; });
    RankedDriverEvents d{r.year, r.month, r.driverCode, {}};
    for (const TripOfDriver* t : ofMonth) {
      ledger::LedgerAnalyses::NamedEvents named = analyses.namedEvents(t->ksFileId);
      d.trips.push_back(TripEvents{std::move(named.name), std::move(named.plate), t->start, std::move(named.events)});
    }
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace

fs::path reportedKsOutputFolder(const fs::path& folder) {
  std::error_code ec;
  // Trailing separators are stripped only for the name test, as "a/b/" has an empty filename; the
  // folder is returned as it was given.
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
  // Declared before the ledger, so the ledger is closed before the lock is let go, also when
  // something throws.
  const std::optional<OutputFolderLock> lock = OutputFolderLock::take(folder, waiting);

  FleetReport out;
  auto ledger = ledger::TripLedger::open(folder);
  out.ksFilesRead = ledger::syncWithFolder(*ledger, folder).filesRead;
  ledger::LedgerAnalyses analyses(*ledger);
  const auto again = analyses.reanalyseStale(folder, request.thresholds);
  out.reanalysed = again.files;
  out.reanalysedBytes = again.bytes;
  // Committed before the query, so the synced files and new analyses are kept even if building the
  // report fails.
  ledger->commit();

  ledger::TripQuery query;
  // The month before the period too: its ranks stand beside the first month's.
  if (request.fromDay) query.from = previousMonthStart(*request.fromDay);
  // The last day counts whole: 31 March 00:00 becomes a limit of 1 April 00:00.
  if (request.toDay) query.to = DateTime{request.toDay->centis + kCentisPerDay};
  query.plates = request.plates;
  query.drivers = request.drivers;
  std::vector<analysis::PeriodTrip> trips = analyses.trips(query);
  TripsOfDrivers ofDrivers;
  // Has to come before the next step, which moves `trips` away.
  if (request.eventsDownToRank > 0) ofDrivers = tripsOfDrivers(trips);
  out.report = analysis::buildPeriodReport(std::move(trips), request.settings, request.fromDay, request.toDay);
  if (request.eventsDownToRank > 0)
    out.rankedDriverEvents = rankedDriverEvents(analyses, out.report, ofDrivers, request.eventsDownToRank);
  return out;
}

}  // namespace vorn
