#include "run/output_folder_links.h"

#include "ks/ks_file.h"

namespace vorn {

namespace fs = std::filesystem;

std::vector<LinkedFolder> linkedOutputFolders(const fs::path& ksOutputFolder) {
  // The KS output folder ends in a separator, which would make the test
  // look through a link at what it leads to.
  const fs::path folder = ksOutputFolder.has_filename() ? ksOutputFolder : ksOutputFolder.parent_path();
  std::vector<fs::path> candidates{folder, folder / "Error"};
  for (int i = 0; i < ks::kResultFolderCount; ++i)
    candidates.push_back(ks::resultFolderPath(folder, static_cast<ks::ResultFolder>(i)));

  std::vector<LinkedFolder> links;
  for (const fs::path& candidate : candidates) {
    std::error_code ec;
    if (!fs::is_symlink(candidate, ec)) continue;
    fs::path target = fs::read_symlink(candidate, ec);
    links.push_back({candidate, ec ? fs::path() : std::move(target)});
  }
  return links;
}

}  // namespace vorn
