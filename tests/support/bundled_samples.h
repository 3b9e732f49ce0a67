#pragma once
// The DTG files bundled in samples/, in name order. The test's target
// defines VORN_SAMPLES_DIR.
#include <algorithm>
#include <filesystem>
#include <vector>

namespace vorn {

inline std::vector<std::filesystem::path> bundledSamples() {
  std::vector<std::filesystem::path> samples;
  for (const auto& e : std::filesystem::directory_iterator(VORN_SAMPLES_DIR))
    if (e.path().extension() == ".dtg") samples.push_back(e.path());
  std::sort(samples.begin(), samples.end());
  return samples;
}

}  // namespace vorn
