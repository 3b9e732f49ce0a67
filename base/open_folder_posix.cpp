// OpenFolder on POSIX: an O_DIRECTORY descriptor; children opened with
// openat(O_NOFOLLOW | O_DIRECTORY), listed through fdopendir of a duplicate,
// removed with unlinkat after fstatat without following links.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/open_folder.h"

namespace vorn {
namespace {

std::error_code lastError() { return std::error_code(errno ? errno : EIO, std::generic_category()); }

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

}  // namespace

std::unique_ptr<OpenFolder> OpenFolder::open(const std::filesystem::path& path, std::error_code& ec) {
  errno = 0;
  const int fd = ::open(path.c_str(), kFolderFlags);
  if (fd < 0) {
    ec = lastError();
    return nullptr;
  }
  ec.clear();
  return std::unique_ptr<OpenFolder>(new OpenFolder(path, fd));
}

OpenFolder::~OpenFolder() { ::close(static_cast<int>(handle_)); }

std::unique_ptr<OpenFolder> OpenFolder::openChild(const std::filesystem::path& name, std::error_code& ec) const {
  errno = 0;
  const int fd = ::openat(static_cast<int>(handle_), name.c_str(), kFolderFlags | O_NOFOLLOW);
  if (fd < 0) {
    ec = lastError();  // ELOOP for a link, ENOTDIR for a file
    return nullptr;
  }
  ec.clear();
  return std::unique_ptr<OpenFolder>(new OpenFolder(path_ / name, fd));
}

std::vector<std::filesystem::path> OpenFolder::names(std::error_code& ec) const {
  std::vector<std::filesystem::path> out;
  ec.clear();
  // fdopendir takes over its descriptor; this one stays for the removals.
  const int fd = ::openat(static_cast<int>(handle_), ".", kFolderFlags);
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!dir) {
    ec = lastError();
    if (fd >= 0) ::close(fd);
    return out;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      if (errno != 0) ec = lastError();
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    out.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return out;
}

bool OpenFolder::removeFileOrLink(const std::filesystem::path& name, std::error_code& ec) const {
  struct stat st {};
  errno = 0;
  if (::fstatat(static_cast<int>(handle_), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    ec = lastError();
    return false;
  }
  ec.clear();
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return false;
  if (::unlinkat(static_cast<int>(handle_), name.c_str(), 0) != 0) {
    ec = lastError();
    return false;
  }
  return true;
}

}  // namespace vorn
