#include "cli/report_target.h"

#include <system_error>

#include "cli/messages.h"

namespace vorn::cli {

namespace {

namespace fs = std::filesystem;

// The path with links and ".." resolved as far as it exists.
fs::path resolved(const fs::path& p) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
  return ec ? fs::absolute(p).lexically_normal() : r;
}

bool sameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;  // also through hard links
  return resolved(a) == resolved(b);
}

bool inside(const fs::path& file, const fs::path& folder) {
  const fs::path f = resolved(file), d = resolved(folder);
  auto fi = f.begin();
  for (auto di = d.begin(); di != d.end(); ++di, ++fi) {
    if (di->empty()) continue;  // a trailing separator
    if (fi == f.end() || *fi != *di) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> reportTargetProblem(const fs::path& report, const std::vector<fs::path>& inputs,
                                               const std::optional<fs::path>& thresholdsFile,
                                               const fs::path& ksOutputFolder) {
  for (const fs::path& input : inputs)
    if (sameFile(report, input)) return "the report FILE is a DTG file of the run: " + quoted(report);
  if (thresholdsFile && sameFile(report, *thresholdsFile))
    return "the report FILE is the thresholds file: " + quoted(report);
  if (inside(report, ksOutputFolder))
    return "the report FILE lies in the KS output folder " + quoted(ksOutputFolder) + ": " + quoted(report);
  return std::nullopt;
}

}  // namespace vorn::cli
