#pragma once
// A fleet's year in a KS output folder's ledger, for the benchmarks of the
// fleet's report: about 1,800 KS files a vehicle with their analyses, made
// directly in the ledger (the KS files themselves uploaded long ago).
#include <cstdint>
#include <filesystem>

namespace vorn::bench {

// `vehicles` vehicles over `days` days from 1 January 2025; returns the KS
// files written into the ledger of `ksOutputFolder` (created if missing).
std::int64_t seedFleetYear(const std::filesystem::path& ksOutputFolder, int vehicles, int days);

}  // namespace vorn::bench
