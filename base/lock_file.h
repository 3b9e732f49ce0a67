#pragma once
// An exclusive advisory lock on a file, the platform part of the output
// folder lock: flock(2) on POSIX (lock_file_posix.cpp), LockFileEx on Windows
// (lock_file_windows.cpp). The lock goes with the open file, so it is released
// when the file is closed, also when the process is killed.
#include <cstdint>
#include <filesystem>

namespace vorn {

class LockFile {
 public:
  // Opens the file, creating it empty when missing, never truncating it and
  // never through a link. Throws IoError (CreateOutput) naming the path when
  // it cannot be opened or is not a regular file.
  explicit LockFile(const std::filesystem::path& path);
  // Releases the lock and closes the file; the file stays.
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Takes the exclusive lock without waiting: false when someone else holds
  // it. Throws IoError naming the path on any other failure.
  bool tryLock();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::intptr_t handle_ = -1;  // a file descriptor or a Windows HANDLE
};

}  // namespace vorn
