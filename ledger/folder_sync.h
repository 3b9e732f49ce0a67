#pragma once
// Brings the trip ledger into agreement with the KS files in the result
// folders before a run files anything: a KS file the ledger does not know,
// or whose size or modification time changed, is read into it (a folder
// without a ledger is read once whole); a known file no longer there counts
// as moved away and stays known. Files the ledger knows unchanged are not
// read.
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "ledger/trip_ledger.h"

namespace vorn::ledger {

struct FolderSync {
  std::int64_t filesRead = 0;  // KS files read into the ledger
  std::int64_t movedAway = 0;  // known files no longer in the folder
  struct Unreadable {
    std::filesystem::path file;
    std::error_code reason;
  };
  std::vector<Unreadable> unreadable;  // KS files that could not be read (left out of the ledger)
};

FolderSync syncWithFolder(TripLedger& ledger, const std::filesystem::path& ksOutputFolder);

// The file system's modification time of `file` in its own ticks, as the ledger keeps it; 0 when unknown.
std::int64_t modifiedTicks(const std::filesystem::path& file);

}  // namespace vorn::ledger
