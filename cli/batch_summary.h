#pragma once
// What the command-line converter tells at the end of a batch.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/driving_report.h"
#include "ks/trip_converter.h"
#include "run/output_folder_links.h"
#include "run/batch.h"

namespace vorn::cli {

struct BatchSummary {
  std::filesystem::path ksOutputFolder;
  std::vector<LinkedFolder> linkedFolders;  // links followed to where the files went
  std::int64_t filesListed = 0;
  std::int64_t filesRead = 0;
  std::int64_t bytesRead = 0;
  std::vector<std::filesystem::path> filesWithoutTrips;  // not a DTG file, or no trip in it
  std::vector<FileProblem> fileProblems;                  // could not be read, or changed while read
  ConversionTotals totals;
  BatchRunner::LedgerStart ledger;  // what the KS output folder's trip ledger found before the run
  std::size_t resultLogLines = 0;
  double seconds = 0;
  bool complete = true;  // false when an error or an interrupt ended the batch
  // With --report: where it went, the whole batch's figures and the drivers
  // with the highest rates of risky driving.
  std::optional<std::filesystem::path> reportFile;
  analysis::ReportRow reportTotal;
  std::vector<analysis::ReportRow> highestRates;
  // Drivers under the ranking's distance, and how many there are in all.
  std::vector<analysis::ReportRow> unrankedDrivers;
  std::size_t unrankedCount = 0;
  double rankingMinKm = 100;
};

// How many drivers the summary names, highest rate first.
inline constexpr std::size_t kSummaryDrivers = 3;

// "  <folder> -> <target> (a link, followed)", for -v and the summary.
std::string linkNote(const LinkedFolder& link);

// The summary as text lines, paths as UTF-8 with control characters escaped.
std::string summaryText(const BatchSummary& s);

}  // namespace vorn::cli
