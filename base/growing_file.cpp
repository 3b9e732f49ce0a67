#include "base/growing_file.h"

#include <cerrno>
#include <system_error>

#include "base/error.h"
#include "base/replace_file.h"
#include "base/write_at.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vorn {
namespace {

#ifndef _WIN32

std::error_code lastError() { return std::error_code(errno ? errno : EIO, std::generic_category()); }

// Appends the new end of `bytes` to the file `previous` left, if it is still
// there as it was left; false when it is not (nothing was written then).
bool appendNewBytes(const std::filesystem::path& target, const ByteSource& bytes, const GrowingFile& previous) {
  // The name may have been swapped meanwhile by anyone who can write the
  // folder: a link is not followed (O_NOFOLLOW), a named pipe does not block
  // the open (O_NONBLOCK), and whatever opened is written only when it is
  // the very regular file the last write left. Anything else is replaced
  // whole, through a new temporary file.
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_dev) != previous.device ||
      static_cast<std::uint64_t>(st.st_ino) != previous.inode || static_cast<std::uint64_t>(st.st_size) != previous.size) {
    ::close(fd);
    return false;
  }
  try {
    std::uint64_t at = previous.size;
    bytes.readFrom(previous.size, [&](std::string_view piece) {
      if (!writeWholeAt(fd, piece, at)) throw IoError(IoError::Kind::WriteOutput, target, "cannot write", lastError());
      at += piece.size();
    });
  } catch (...) {
    (void)::ftruncate(fd, static_cast<off_t>(previous.size));  // back to what it was
    ::close(fd);
    throw;
  }
  errno = 0;
  if (::close(fd) != 0) throw IoError(IoError::Kind::WriteOutput, target, "cannot write", lastError());
  return true;
}

GrowingFile identify(const std::filesystem::path& target, std::uint64_t size, const FileIdentity& identity) {
  GrowingFile written;
  if (!identity.known) return written;
  written.path = target;
  written.size = size;
  written.device = identity.device;
  written.inode = identity.inode;
  written.known = true;
  return written;
}

#endif

}  // namespace

GrowingFile writeGrowingFile(const std::filesystem::path& target, const ByteSource& bytes, const GrowingFile& previous) {
#ifndef _WIN32
  const std::uint64_t size = bytes.size();
  if (previous.known && previous.path == target && size >= previous.size &&
      appendNewBytes(target, bytes, previous)) {
    GrowingFile written = previous;
    written.size = size;
    return written;
  }
  // The identity is the temporary file's, taken before its rename: a file
  // put under the name after the rename is never mistaken for it.
  return identify(target, size, replaceFileKnowingIt(target, bytes));
#else
  // Without a file identity to check, every write replaces the file whole.
  (void)previous;
  replaceFileKnowingIt(target, bytes);
  return {};
#endif
}

}  // namespace vorn
