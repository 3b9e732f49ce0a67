/*
 * Decides how a trip's KS text relates to the files the ledger knows, and records it once it is
 * written. decide() compares digests and leaves the id of the matching row in storedId_; filed()
 * then replaces that row or adds a new one, so it has to follow the decide() of the same trip.
 * With thresholds set, filed() also hands the text to the analysis queue and stores whatever
 * analyses are finished, and keepAnalyses() waits for the rest.
 */
#include "ledger/ledger_filing.h"

#include <fstream>
#include <string>
#include <system_error>

#include "base/digest.h"
#include "base/utf8_path.h"
#include "ks/ks_file_facts.h"
#include "ledger/folder_sync.h"

namespace vorn::ledger {

namespace fs = std::filesystem;

namespace {

// The digest of the KS file of `ksText`: its bytes and the CR LF that ends it.
Digest fileDigest(std::string_view ksText) {
  // The text passed around lacks the final CR LF, which is also why sizes here are the text's plus
  // 2.
  Hasher h;
  h.update(ksText);
  h.update("\r\n");
  return h.digest();
}

}  // namespace

// A file that is missing or shorter than the text fails the read and gives false.
bool LedgerFiling::storedFileBegins(const StoredKsFile& f, std::string_view ksText) const {
  std::ifstream in(ks::resultFolderPath(ksOutputFolder_, f.folder) / utf8Path(f.name), std::ios::binary);
  std::string head(ksText.size(), '\0');
  return in.read(head.data(), static_cast<std::streamsize>(head.size())) && head == ksText;
}

LedgerFiling::LedgerFiling(TripLedger& ledger, const fs::path& ksOutputFolder, std::int64_t run)
    : ledger_(ledger), ksOutputFolder_(ksOutputFolder), run_(run), analyses_(ledger) {}

void LedgerFiling::setAnalysisThresholds(const analysis::ThresholdTable& thresholds) {
  // Finished analyses are stored under thresholdsId_, so the old queue is emptied before that id
  // changes.
  keepAnalyses();
  analysing_.reset();
  thresholdsId_ = analyses_.thresholdsId(thresholds);
  analysing_.emplace(thresholds);
}

void LedgerFiling::keepAnalyses() {
  if (!analysing_) return;
  for (AnalysisQueue::Done& d : analysing_->finish()) analyses_.store(d.ksFileId, thresholdsId_, d.analysis);
}

void LedgerFiling::setSource(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // The header offset differs by trip: -1 holds its place until filed() sets it.
  source_ = SourceFile{file, ec ? 0 : static_cast<std::int64_t>(size), modifiedTicks(file), -1};
}

// A number is free when its name is neither in keptNames_ nor taken in the ledger.
std::uint32_t LedgerFiling::freeNumber(const ks::KsFileStem& stem, std::uint32_t from) {
  std::uint32_t number = from;
  for (;; ++number) {
    const std::string name = stem.withNumber(number);
    if (!keptNames_.contains(name) && !ledger_.nameTaken(name)) return number;
  }
}

ks::FilingDecision LedgerFiling::decide(const ks::TripToFile& trip) {
  const ks::KsIdentity identity = ks::ksIdentity(trip.ksText.substr(0, ks::kHeaderSize));
  const ks::KsRecordFacts records = ks::ksTextFacts(trip.ksText);
  const std::vector<StoredKsFile> stored = ledger_.filesOfTrip(identity, trip.start, records.firstRecord);
  const std::uint64_t size = trip.ksText.size() + 2;

  ks::FilingDecision decision;
  auto about = [&](const StoredKsFile& f, ks::Filing filing) {
    decision.filing = filing;
    decision.number = f.daySequence;
    decision.storedName = f.name;
    decision.storedFolder = f.folder;
    decision.storedPresent = f.present;
    storedId_ = f.id;
    return decision;
  };
  if (!stored.empty()) {
    const Digest whole = fileDigest(trip.ksText);
    for (const StoredKsFile& f : stored)
      if (f.size == size && f.digest == whole)
        return about(f, !f.present && writeMovedAgain_ ? ks::Filing::Again : ks::Filing::AlreadyFiled);
    // The longest known file whose bytes, the CR LF aside, begin the new ones.
    const StoredKsFile* longest = nullptr;
    for (const StoredKsFile& f : stored) {
      // The lower bound keeps f.size - 2 at a full header or more. For a new file of 8002 bytes
      // and a known one of 5002, the first 5000 bytes plus CR LF are digested, so the stored file
      // need not be read or even be present.
      if (f.size < ks::kHeaderSize + 2 || f.size >= size || (longest && longest->size >= f.size)) continue;
      if (fileDigest(trip.ksText.substr(0, f.size - 2)) == f.digest) longest = &f;
    }
    if (longest) return about(*longest, ks::Filing::Longer);
    // A shorter recording of a trip whose longer one is in the folder: that
    // file holds it already.
    for (const StoredKsFile& f : stored)
      if (f.present && f.size > size && storedFileBegins(f, trip.ksText)) return about(f, ks::Filing::AlreadyFiled);
    // The decision names the first stored file but goes on to get a free number, and storedId_ is
    // cleared so that filed() adds a row.
    about(stored.front(), ks::Filing::BesideOther);
  }
  storedId_ = 0;
  decision.number = freeNumber(trip.stem, trip.dayNumber);
  return decision;
}

void LedgerFiling::filed(const ks::TripToFile& trip, const ks::FilingDecision& decision, const std::string& fileName) {
  KsFileEntry e;
  e.name = fileName;
  e.folder = trip.folder;
  e.size = trip.ksText.size() + 2;
  e.modified = modifiedTicks(ks::resultFolderPath(ksOutputFolder_, trip.folder) / utf8Path(fileName));
  e.digest = fileDigest(trip.ksText);
  e.identity = ks::ksIdentity(trip.ksText.substr(0, ks::kHeaderSize));
  e.tripStart = trip.start;
  e.records = ks::ksTextFacts(trip.ksText);
  e.daySequence = decision.number;
  if (source_) {
    e.source = source_;
    e.source->headerOffset = trip.trip.headerOffset;
  }
  // A replaced row keeps its id, so the new analysis is stored for the same file.
  std::int64_t id = storedId_;
  if ((decision.filing == ks::Filing::Longer || decision.filing == ks::Filing::Again) && storedId_ != 0)
    ledger_.replace(storedId_, e, run_);
  else
    id = ledger_.add(e, run_);
  storedId_ = 0;
  if (analysing_) {
    analysing_->add(id, trip.ksText, fileName, std::string(ks::resultFolderName(trip.folder)));
    // The analyses taken here may belong to files filed earlier, so each carries its own id.
    for (AnalysisQueue::Done& d : analysing_->takeDone()) analyses_.store(d.ksFileId, thresholdsId_, d.analysis);
  }
}

}  // namespace vorn::ledger
