// LockFile on POSIX: flock(2) on a file opened with O_NOFOLLOW.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <system_error>
#include <vector>

#include "base/error.h"
#include "base/lock_file.h"

namespace vorn {
namespace {

std::error_code lastError() { return std::error_code(errno ? errno : EIO, std::generic_category()); }

[[noreturn]] void refuse(int fd, const std::filesystem::path& path, const char* what, std::errc reason) {
  ::close(fd);
  throw IoError(IoError::Kind::CreateOutput, path, what, std::make_error_code(reason));
}

}  // namespace

LockFile::LockFile(const std::filesystem::path& path) : path_(path) {
  // Readable and writable by the owner and the group only: whoever can open
  // the file can lock it, and so hold every conversion into the folder.
  // Users who share a folder share it through its group. O_NONBLOCK: a named
  // pipe planted under the name does not hang the open; it is refused below.
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  errno = 0;
  int fd = ::open(path.c_str(), O_RDWR | kFlags | O_CREAT, 0660);
  // A lock file that another user made in a world-writable sticky folder
  // may not be opened with O_CREAT (protected_regular); it is there anyway.
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDWR | kFlags);
  writable_ = fd >= 0;
  // One that this user may only read still locks; its holder is then not told.
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | kFlags);
  if (fd < 0) throw IoError(IoError::Kind::CreateOutput, path, "cannot open the lock file", lastError());
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    refuse(fd, path, "the lock file is not a regular file", std::errc::file_exists);
  // A hard link would make the lock of this folder that of another file,
  // which somebody else may hold.
  if (st.st_nlink != 1) refuse(fd, path, "the lock file has more than one link", std::errc::too_many_links);
  // One made open to all (by an earlier version) is closed to others now.
  if (st.st_uid == ::geteuid() && (st.st_mode & S_IRWXO) != 0) (void)::fchmod(fd, st.st_mode & 0770);
  if (st.st_uid != ::geteuid()) {
    // Another user's lock file is taken only in a folder of that user.
    struct stat folder {};
    const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (::stat(parent.c_str(), &folder) != 0 || folder.st_uid != st.st_uid)
      refuse(fd, path, "the lock file belongs to another user than the folder", std::errc::permission_denied);
  }
  handle_ = fd;
}

LockFile::~LockFile() {
  if (handle_ < 0) return;
  // The holder's line goes with the holder; a killed one's stays until the next.
  if (recorded_) (void)!::ftruncate(static_cast<int>(handle_), 0);
  ::close(static_cast<int>(handle_));  // releases the lock
}

bool LockFile::tryLock() {
  for (;;) {
    errno = 0;
    if (::flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EWOULDBLOCK) return false;
    if (errno != EINTR) throw IoError(IoError::Kind::CreateOutput, path_, "cannot lock", lastError());
  }
}

void LockFile::recordHolder(std::string_view holder) {
  if (!writable_) return;
  const int fd = static_cast<int>(handle_);
  const std::string bytes = lockFileBytesFor(holder);
  // Who holds it is told only; a failure here does not stop the batch.
  if (::ftruncate(fd, 0) == 0) recorded_ = ::pwrite(fd, bytes.data(), bytes.size(), 0) > 0;
}

std::string LockFile::holder() const {
  std::vector<char> bytes(kHolderTextMax + 2);
  const ssize_t n = ::pread(static_cast<int>(handle_), bytes.data(), bytes.size(), 0);
  return n <= 0 ? std::string() : holderFromLockFileBytes(std::string_view(bytes.data(), static_cast<std::size_t>(n)));
}

std::string LockFile::thisProcessAsHolder() {
  std::string user = std::string("user ") + std::to_string(::geteuid());
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    user = found->pw_name;
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  char since[32] = "?";
  if (::gmtime_r(&now, &utc)) std::strftime(since, sizeof since, "%Y-%m-%d %H:%M:%S", &utc);
  return user + " on " + (host[0] ? host : "?") + ", process " + std::to_string(::getpid()) + ", since " + since +
         " UTC";
}

}  // namespace vorn
