// The spool file on POSIX systems: open(2) with O_CREAT | O_EXCL | O_NOFOLLOW
// and mode 0600, then unlink(2) at once, so that the bytes live only as long
// as the open file and nobody else can open it by its name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/error.h"
#include "base/spool_file.h"
#include "base/temp_file.h"
#include "base/utf8_path.h"
#include "base/write_at.h"

namespace vorn {
namespace {

std::error_code lastError() { return std::error_code(errno ? errno : EIO, std::generic_category()); }

// A taken name is tried again with new letters; more than a few collisions
// mean something else is wrong.
constexpr int kNameAttempts = 16;

}  // namespace

SpoolFile::SpoolFile(const std::filesystem::path& folder, std::string_view what) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    path_ = folder / utf8Path(spoolFileName(what, randomTempLetters()));
    errno = 0;
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd >= 0) {
      handle_ = fd;
      // Should the name stay (an odd file system), the destructor removes it.
      nameRemoved_ = ::unlink(path_.c_str()) == 0;
      return;
    }
    if (errno != EEXIST) break;
  }
  throw IoError(IoError::Kind::CreateOutput, path_, "cannot create the spool file", lastError());
}

SpoolFile::~SpoolFile() {
  ::close(static_cast<int>(handle_));
  if (!nameRemoved_) ::unlink(path_.c_str());
}

void SpoolFile::append(std::string_view bytes) {
  const int fd = static_cast<int>(handle_);
  // What got written past size() on a failure is written over by the next append.
  if (!writeWholeAt(fd, bytes, size_))
    throw IoError(IoError::Kind::WriteOutput, path_, "cannot write the spool file", lastError());
  size_ += bytes.size();
}

void SpoolFile::read(std::uint64_t offset, std::span<char> buffer) const {
  const int fd = static_cast<int>(handle_);
  while (!buffer.empty()) {
    errno = 0;
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    if (n > 0) {
      buffer = buffer.subspan(static_cast<std::size_t>(n));
      offset += static_cast<std::uint64_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      throw IoError(IoError::Kind::ReadInput, path_, "cannot read the spool file", lastError());
    }
  }
}

}  // namespace vorn
