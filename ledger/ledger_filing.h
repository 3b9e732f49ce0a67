#pragma once
// Files a batch's trips by the KS output folder's trip ledger, so that across
// runs as within one no trip replaces another and none is filed twice:
// - the same trip again (its identity and the same bytes as a KS file the
//   ledger knows): nothing is written;
// - the same trip recorded further (the known file's bytes are the start of
//   the new ones): written over the known file, under its name; a shorter
//   recording of a trip whose longer file is in the folder is that trip
//   again;
// - a trip whose file was moved away: known as converted, written again
//   only when asked for;
// - the same start with other records, or a new trip: a new KS file under
//   the first day-sequence number whose name no known file has.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>

#include "analysis/ks_text_analysis.h"
#include "analysis/thresholds.h"
#include "ks/ks_filing.h"
#include "ledger/analysis_queue.h"
#include "ledger/ledger_analyses.h"
#include "ledger/trip_ledger.h"

namespace vorn::ledger {

class LedgerFiling final : public ks::KsFiling {
 public:
  LedgerFiling(TripLedger& ledger, const std::filesystem::path& ksOutputFolder, std::int64_t run);

  // Trips whose KS file was moved out of the folder are written again.
  void setWriteMovedAgain(bool again) { writeMovedAgain_ = again; }
  // A name in the folder that the ledger could not read: never written over.
  void keepName(std::string name) { keptNames_.insert(std::move(name)); }
  // Each KS file filed is analysed from its text with these thresholds (on
  // a thread of its own) and its analysis kept beside it (none set: not analysed).
  void setAnalysisThresholds(const analysis::ThresholdTable& thresholds);
  // Keeps the analyses not kept yet: before the ledger commits.
  void keepAnalyses();
  // The DTG file whose trips are filed next.
  void setSource(const std::filesystem::path& file);

  ks::FilingDecision decide(const ks::TripToFile& trip) override;
  void filed(const ks::TripToFile& trip, const ks::FilingDecision& decision, const std::string& fileName) override;

 private:
  // True when the known file, still in the folder, begins with `ksText`.
  bool storedFileBegins(const StoredKsFile& f, std::string_view ksText) const;
  std::uint32_t freeNumber(const ks::KsFileStem& stem, std::uint32_t from);
  TripLedger& ledger_;
  std::filesystem::path ksOutputFolder_;
  std::int64_t run_;
  bool writeMovedAgain_ = false;
  std::optional<SourceFile> source_;
  std::unordered_set<std::string> keptNames_;
  LedgerAnalyses analyses_;
  std::int64_t thresholdsId_ = 0;
  std::optional<AnalysisQueue> analysing_;
  // The stored file a decision was about, until the trip is filed.
  std::int64_t storedId_ = 0;
};

}  // namespace vorn::ledger
