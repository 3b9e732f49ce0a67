#pragma once
// Where a driving report may be written: never over a file the run reads
// (a DTG file, the thresholds file) and never into the KS output folder,
// whose files are what the authority receives.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorn::cli {

// Why `report` may not be written, or nothing when it may. `inputs` are the
// DTG files of the run, `ksOutputFolder` the folder the KS files go to.
std::optional<std::string> reportTargetProblem(const std::filesystem::path& report,
                                               const std::vector<std::filesystem::path>& inputs,
                                               const std::optional<std::filesystem::path>& thresholdsFile,
                                               const std::filesystem::path& ksOutputFolder);

}  // namespace vorn::cli
