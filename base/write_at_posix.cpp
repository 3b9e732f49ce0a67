#include "base/write_at.h"

#include <cerrno>

#include <unistd.h>

namespace vorn {

bool writeWholeAt(int fd, std::string_view bytes, std::uint64_t at) {
  while (!bytes.empty()) {
    errno = 0;
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at));
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      at += static_cast<std::uint64_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace vorn
