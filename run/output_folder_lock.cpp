#include "run/output_folder_lock.h"

#include <thread>

#include "base/temp_file.h"
#include "base/utf8_path.h"
#include "ks/ks_file.h"

namespace vorn {

namespace fs = std::filesystem;

OutputFolderBusy::OutputFolderBusy(fs::path folder)
    : std::runtime_error("another conversion into '" + pathUtf8(folder) + "' is running"),
      folder_(std::move(folder)) {}

std::optional<OutputFolderLock> OutputFolderLock::take(const fs::path& ksOutputFolder, const Waiting& waiting) {
  auto file = std::make_unique<LockFile>(ksOutputFolder / utf8Path(kOutputFolderLockName));
  if (!file->tryLock()) {
    if (!waiting.wait) throw OutputFolderBusy(ksOutputFolder);
    if (waiting.started) waiting.started();
    // Polled rather than blocked on, so that a stop (Ctrl-C, the window
    // closing) ends the wait at once.
    do {
      if (waiting.stopRequested && waiting.stopRequested()) return std::nullopt;
      std::this_thread::sleep_for(kRetryInterval);
    } while (!file->tryLock());
  }
  removeLeftoverTempFiles(ksOutputFolder);
  return OutputFolderLock(std::move(file));
}

std::vector<fs::path> removeLeftoverTempFiles(const fs::path& ksOutputFolder) {
  // The KS output folder itself is the one locked, link or not; below it the
  // folders this program writes into.
  std::vector<fs::path> folders{ksOutputFolder};
  std::error_code ec;
  const bool errorIsLink = fs::is_symlink(ksOutputFolder / "Error", ec);
  if (!errorIsLink) folders.push_back(ksOutputFolder / "Error");
  for (int i = 0; i < ks::kResultFolderCount; ++i) {
    const auto result = static_cast<ks::ResultFolder>(i);
    const fs::path folder = ks::resultFolderPath(ksOutputFolder, result);
    const bool belowError = result != ks::ResultFolder::Normal;
    if (!fs::is_symlink(folder, ec) && !(belowError && errorIsLink)) folders.push_back(folder);
  }

  std::vector<fs::path> removed;
  for (const fs::path& folder : folders) {
    std::error_code listing;
    for (fs::directory_iterator it(folder, listing), end; !listing && it != end; it.increment(listing)) {
      if (!isTempFileName(pathUtf8(it->path().filename()))) continue;
      std::error_code entry;
      const fs::file_type type = it->symlink_status(entry).type();
      if (entry || (type != fs::file_type::regular && type != fs::file_type::symlink)) continue;
      if (fs::remove(it->path(), entry)) removed.push_back(it->path());
    }
    // A folder not there (yet) or unreadable: nothing to tidy there.
  }
  return removed;
}

}  // namespace vorn
