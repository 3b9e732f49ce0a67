#pragma once
// Links among the folders a batch writes into. Operators do link folders (a
// "국토부파일" or "정상" on another disk), so links are followed; a front end
// tells where the files really go.
#include <filesystem>
#include <vector>

namespace vorn {

struct LinkedFolder {
  std::filesystem::path folder;  // the KS output folder or a result folder ("Error" too)
  std::filesystem::path target;  // what the link holds, as written in it
};

// The KS output folder and those of its result folders that are links now,
// in that order.
std::vector<LinkedFolder> linkedOutputFolders(const std::filesystem::path& ksOutputFolder);

}  // namespace vorn
