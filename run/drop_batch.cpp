// The steps of a button batch and of a drop before their files are read.
#include "run/batch.h"

namespace vorn {

BatchInput prepareButtonBatch(const std::filesystem::path& inputFolder, const OutputFolderAnswer& answer) {
  BatchInput batch;
  batch.ksOutputFolder = buttonBatchOutputFolder(inputFolder, answer);
  searchFolder(inputFolder, batch.files, &batch.problems);
  return batch;
}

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
