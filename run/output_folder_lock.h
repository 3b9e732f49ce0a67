#pragma once
// One batch at a time in a KS output folder. Two runs into the same
// "국토부파일" at once (two command-line runs, or the window and a run)
// would otherwise write the same KS names and "결과.LOG" over each other.
//
// The lock is the file kOutputFolderLockName inside the KS output folder,
// locked exclusively for the whole batch. It is never removed: removing it
// while another run waits on it would let a third run lock a new file of
// the same name, and two runs would hold "the" lock. The holder writes who it
// is into it (base/lock_file.h), so that a waiting run can name it; a wait
// has a limit, after which the front end decides whether to wait on.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/lock_file.h"

namespace vorn {

inline constexpr std::string_view kOutputFolderLockName = ".vorn.lock";

// Another batch holds the folder, and this one was told not to wait or
// gave up waiting.
class OutputFolderBusy : public std::runtime_error {
 public:
  // `holder`: who holds it, as its lock file tells (empty when unknown).
  OutputFolderBusy(std::filesystem::path folder, std::string holder);
  const std::filesystem::path& folder() const { return folder_; }
  const std::string& holder() const { return holder_; }

 private:
  std::filesystem::path folder_;
  std::string holder_;
};

// ", held by <holder>", or nothing for an unknown holder.
std::string heldByText(const std::string& holder);

// How long a wait lasts: after each `limit`, keepWaiting is asked with the
// holder as it is then (so that a window can show it and offer to wait
// on): true waits another `limit`; false, or none given, gives up with
// OutputFolderBusy.
struct OutputFolderWaitLimit {
  std::chrono::milliseconds limit{std::chrono::minutes(10)};
  std::function<bool(const std::string& holder)> keepWaiting;
};

class OutputFolderLock {
 public:
  struct Waiting {
    bool wait = true;  // false: throw OutputFolderBusy instead of waiting
    // Called once when the wait begins, with who holds the folder (as its
    // lock file tells; empty when it does not).
    std::function<void(const std::string& holder)> started;
    std::function<bool()> stopRequested;  // checked while waiting; true ends the wait
  };
  static constexpr std::chrono::milliseconds kRetryInterval{100};

  // Locks `ksOutputFolder` (which must exist), records this process as the
  // holder and then removes the leftover temporary files of a killed run
  // (removeLeftoverTempFiles). Nothing when the wait was stopped. Throws
  // OutputFolderBusy (see Waiting), or IoError naming the lock file when it
  // cannot be opened or locked or is refused (see LockFile).
  static std::optional<OutputFolderLock> take(const std::filesystem::path& ksOutputFolder, const Waiting& waiting,
                                              const OutputFolderWaitLimit& limit = {});

  OutputFolderLock(OutputFolderLock&&) = default;
  OutputFolderLock& operator=(OutputFolderLock&&) = default;

 private:
  explicit OutputFolderLock(std::unique_ptr<LockFile> file) : file_(std::move(file)) {}
  std::unique_ptr<LockFile> file_;
};

// Removes the temporary files (temp_file.h's name pattern) that a killed run
// left in the KS output folder and in its result folders; result folders that
// are links are left alone, since another folder's batch may be writing
// there. Only while the folder's lock is held. Returns the files removed.
std::vector<std::filesystem::path> removeLeftoverTempFiles(const std::filesystem::path& ksOutputFolder);

}  // namespace vorn
