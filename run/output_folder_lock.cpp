#include "run/output_folder_lock.h"

#include <algorithm>
#include <thread>

#include "base/open_folder.h"
#include "base/temp_file.h"
#include "base/utf8_path.h"
#include "ks/ks_file.h"

namespace vorn {

namespace fs = std::filesystem;

std::string heldByText(const std::string& holder) { return holder.empty() ? std::string() : ", held by " + holder; }

OutputFolderBusy::OutputFolderBusy(fs::path folder, std::string holder)
    : std::runtime_error("another conversion into '" + pathUtf8(folder) + "' is running" + heldByText(holder)),
      folder_(std::move(folder)), holder_(std::move(holder)) {}

std::optional<OutputFolderLock> OutputFolderLock::take(const fs::path& ksOutputFolder, const Waiting& waiting,
                                                       const OutputFolderWaitLimit& limit) {
  auto file = std::make_unique<LockFile>(ksOutputFolder / utf8Path(kOutputFolderLockName));
  if (!file->tryLock()) {
    if (!waiting.wait) throw OutputFolderBusy(ksOutputFolder, file->holder());
    if (waiting.started) waiting.started(file->holder());
    // Polled rather than blocked on, so that a stop (Ctrl-C, the window
    // closing) ends the wait at once.
    auto waitEnds = std::chrono::steady_clock::now() + limit.limit;
    do {
      if (waiting.stopRequested && waiting.stopRequested()) return std::nullopt;
      if (std::chrono::steady_clock::now() >= waitEnds) {
        const std::string holder = file->holder();
        if (!limit.keepWaiting || !limit.keepWaiting(holder)) throw OutputFolderBusy(ksOutputFolder, holder);
        waitEnds = std::chrono::steady_clock::now() + limit.limit;
      }
      std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(kRetryInterval, limit.limit));
    } while (!file->tryLock());
  }
  file->recordHolder(LockFile::thisProcessAsHolder());
  removeLeftoverTempFiles(ksOutputFolder);
  return OutputFolderLock(std::move(file));
}

std::vector<fs::path> removeLeftoverTempFiles(const fs::path& ksOutputFolder) {
  // The KS output folder itself is the one locked, link or not; below it the
  // folders this program writes into, each opened from the folder above it
  // and never through a link (a result folder that is a link may be another
  // folder's, whose batch may be writing there). Listing and removing go
  // through the opened folders: swapping one for a link meanwhile leads the
  // removals nowhere else.
  std::error_code ec;
  std::vector<std::unique_ptr<OpenFolder>> folders;
  folders.push_back(OpenFolder::open(ksOutputFolder, ec));
  if (!folders.back()) return {};
  const OpenFolder* error = nullptr;
  if (auto opened = folders.front()->openChild("Error", ec)) {
    error = opened.get();
    folders.push_back(std::move(opened));
  }
  const OpenFolder* top = folders.front().get();
  for (int i = 0; i < ks::kResultFolderCount; ++i) {
    const fs::path relative = ks::resultFolderPath(fs::path(), static_cast<ks::ResultFolder>(i));
    const OpenFolder* above = relative.has_parent_path() ? error : top;
    if (!above) continue;
    if (auto folder = above->openChild(relative.filename(), ec)) folders.push_back(std::move(folder));
  }

  std::vector<fs::path> removed;
  auto tidy = [&](const OpenFolder& folder) {
    std::error_code listing;
    for (const fs::path& name : folder.names(listing)) {
      if (!isTempFileName(pathUtf8(name))) continue;
      std::error_code entry;
      if (folder.removeFileOrLink(name, entry)) removed.push_back(folder.path() / name);
    }
    // A folder unreadable: nothing to tidy there.
  };
  for (const auto& folder : folders) tidy(*folder);
  return removed;
}

}  // namespace vorn
