// The steps of a drop before its files are read.
#include "run/batch.h"

namespace vorn {

DropBatch prepareDropBatch(const std::vector<std::filesystem::path>& items, const OutputFolderAnswer& answer) {
  DropBatch batch;
  for (const std::filesystem::path& item : items) {
    clearReadOnlyAttribute(item);
    // The first item settles the folder; it is created at once, so that a
    // drop of a folder without DTG files still leaves its KS output folder.
    if (batch.ksOutputFolder.empty()) batch.ksOutputFolder = dropBatchOutputFolder(item, answer);
    ensureKsOutputFolder(batch.ksOutputFolder);
    std::vector<std::filesystem::path> found = collectDroppedItems({item}, &batch.problems);
    batch.files.insert(batch.files.end(), found.begin(), found.end());
  }
  return batch;
}

}  // namespace vorn
