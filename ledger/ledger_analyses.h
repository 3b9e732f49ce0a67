#pragma once
// The driving analysis of each KS file in the ledger, with the threshold
// table it was made with, and the trips of a period as the fleet's report
// reads them. An analysis made with other thresholds than the ones asked
// for is stale: the KS file is analysed again from its text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/ks_text_analysis.h"
#include "analysis/period_report.h"
#include "analysis/thresholds.h"
#include "ks/ks_file.h"
#include "ledger/sqlite_db.h"
#include "ledger/trip_ledger.h"

namespace vorn::ledger {

// The thresholds file text that gives `table` (every key, in the order of
// thresholdKeys()): what the ledger keeps of the thresholds of an analysis.
std::string thresholdSettingsText(const analysis::ThresholdTable& table);

// The KS files of a period and of a set of vehicles and drivers.
struct TripQuery {
  std::optional<DateTime> from;  // trips starting at or after it
  std::optional<DateTime> to;    // and before it
  std::vector<std::string> plates, drivers;  // none: every one
};

// A KS file still in the folder whose analysis is missing or stale.
struct FileToAnalyse {
  std::int64_t id = 0;
  ks::ResultFolder folder = ks::ResultFolder::Normal;
  std::string name;
};

class LedgerAnalyses {
 public:
  explicit LedgerAnalyses(TripLedger& ledger);

  // The ledger's id of the threshold table, added when it is new.
  std::int64_t thresholdsId(const analysis::ThresholdTable& table);
  // Keeps (or replaces) the analysis of the KS file `ksFileId`.
  void store(std::int64_t ksFileId, std::int64_t thresholdsId, const analysis::KsTextAnalysis& analysis);
  std::vector<FileToAnalyse> staleFiles(std::int64_t thresholdsId);
  // Analyses again, from their text, the KS files in `ksOutputFolder` whose
  // analysis is missing or was made with other thresholds; returns how
  // many, and the bytes read. A file that cannot be read keeps what it had.
  struct Reanalysed {
    std::int64_t files = 0;
    std::uint64_t bytes = 0;
  };
  Reanalysed reanalyseStale(const std::filesystem::path& ksOutputFolder, const analysis::ThresholdTable& thresholds);
  // The events kept for a KS file, with their times and positions, in order.
  std::vector<analysis::DrivingEvent> events(std::int64_t ksFileId);
  // The same with the KS file's name and plate, for a list of a driver's trips.
  struct NamedEvents {
    std::string name, plate;
    std::vector<analysis::DrivingEvent> events;
  };
  NamedEvents namedEvents(std::int64_t ksFileId);
  // The trips of the query with their analyses (analysed false where the ledger holds none).
  std::vector<analysis::PeriodTrip> trips(const TripQuery& query);

 private:
  TripLedger& ledger_;
  std::optional<Statement> store_;
  std::optional<Statement> namedEvents_;  // asked once per KS file of a ranked driver's month
};

}  // namespace vorn::ledger
