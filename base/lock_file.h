#pragma once
// An exclusive advisory lock on a file, the platform part of the output
// folder lock: flock(2) on POSIX (lock_file_posix.cpp), LockFileEx on Windows
// (lock_file_windows.cpp). The lock goes with the open file, so it is released
// when the file is closed, also when the process is killed.
//
// The file also tells who holds the lock: the holder writes one line about
// itself (user, host, process, start time), which a waiting run reads to
// name it. The line follows a first byte of its own: on Windows the lock
// covers that byte, and locked bytes cannot be read there.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vorn {

class LockFile {
 public:
  // Opens the file, creating it empty when missing (readable and writable by
  // its owner and group only), never truncating it and never through a
  // link. Throws IoError (CreateOutput) naming the path when it cannot be
  // opened, is not a regular file, has more than one link (a hard link to
  // a file elsewhere), or belongs to another user than the one running and
  // the one who owns the folder it lies in.
  explicit LockFile(const std::filesystem::path& path);
  // Removes the holder line this process recorded, releases the lock and
  // closes the file; the file stays.
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Takes the exclusive lock without waiting: false when someone else holds
  // it. Throws IoError naming the path on any other failure.
  bool tryLock();

  // Records `holder` (one line) as who holds the lock; call once the lock is
  // taken. Nothing when the file could be opened for reading only.
  void recordHolder(std::string_view holder);
  // The line the holder recorded, control characters replaced by '?' and at
  // most kHolderTextMax bytes; empty when none was recorded.
  std::string holder() const;
  static constexpr std::size_t kHolderTextMax = 200;

  // "<user> on <host>, process <id>, since <yyyy-mm-dd hh:mm:ss> UTC" for
  // this process, now.
  static std::string thisProcessAsHolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::intptr_t handle_ = -1;  // a file descriptor or a Windows HANDLE
  bool writable_ = false;
  bool recorded_ = false;  // a holder line was written, and is removed on release
};

// The holder line of a lock file's bytes (from its first byte on, or from
// its second where the first cannot be read): the first line after the
// leading line break, made printable and cut to LockFile::kHolderTextMax.
std::string holderFromLockFileBytes(std::string_view bytes);
// The bytes a holder writes from the first byte of the file on.
std::string lockFileBytesFor(std::string_view holder);

}  // namespace vorn
