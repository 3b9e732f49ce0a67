#include "dtg/buffered_input.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "dtg/error.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vorn {
namespace {

// The reader moves back at most one record after reading; keeping this many
// bytes before the position across a refill keeps such moves in the buffer.
constexpr std::size_t kKeepBehind = 4096;

std::FILE* openForReading(const std::filesystem::path& file) {
#ifdef _WIN32
  return _wfopen(file.c_str(), L"rb");
#else
  // Without O_NONBLOCK, opening a named pipe waits for a writer that may
  // never come; the pipe then reads as an input of size 0 like any device.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    const int reason = errno;
    ::close(fd);
    errno = reason;
  }
  return f;
#endif
}

bool seekFile(std::FILE* f, std::int64_t offset, int whence) {
#ifdef _WIN32
  return _fseeki64(f, offset, whence) == 0;
#else
  return fseeko(f, static_cast<off_t>(offset), whence) == 0;
#endif
}

std::int64_t tellFile(std::FILE* f) {
#ifdef _WIN32
  return _ftelli64(f);
#else
  return static_cast<std::int64_t>(ftello(f));
#endif
}

}  // namespace

BufferedInput::BufferedInput(const std::filesystem::path& file, std::size_t bufferSize) {
  errno = 0;
  file_ = openForReading(file);
  if (!file_) {
    const int reason = errno ? errno : ENOENT;
    throw IoError(IoError::Kind::OpenInput, file, "cannot open", std::error_code(reason, std::generic_category()));
  }
#ifndef _WIN32
  // A folder opens for reading here (not on Windows) but holds no bytes to read.
  struct stat st {};
  if (fstat(fileno(file_), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(file_);
    throw IoError(IoError::Kind::OpenInput, file, "cannot open", std::make_error_code(std::errc::is_a_directory));
  }
#endif
  // Our own buffer does the buffering; a second one in the stream would only copy.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  if (seekFile(file_, 0, SEEK_END)) size_ = std::max<std::int64_t>(tellFile(file_), 0);
  seekFile(file_, 0, SEEK_SET);
  capacity_ = std::max<std::size_t>(bufferSize, 1);
  buffer_.resize(kKeepBehind + capacity_);
  window_ = buffer_.data();
}

BufferedInput::BufferedInput(std::span<const std::uint8_t> bytes)
    : window_(bytes.data()), windowSize_(bytes.size()), size_(static_cast<std::int64_t>(bytes.size())),
      memory_(bytes) {}

BufferedInput::~BufferedInput() {
  if (file_) std::fclose(file_);
}

std::size_t BufferedInput::readSlow(std::span<std::uint8_t> out) {
  std::size_t delivered = 0;
  while (delivered < out.size()) {
    if (cursor_ == windowSize_ && !refill()) break;
    const std::size_t n = std::min(out.size() - delivered, windowSize_ - cursor_);
    std::memcpy(out.data() + delivered, window_ + cursor_, n);
    cursor_ += n;
    position_ += static_cast<std::int64_t>(n);
    delivered += n;
  }
  return delivered;
}

// Called when every byte of the window has been used: the window then moves
// on to start at the position (less the bytes kept behind it).
bool BufferedInput::refill() {
  if (!file_) {
    if (position_ >= size_) return false;
    window_ = memory_.data();
    windowStart_ = 0;
    windowSize_ = memory_.size();
    cursor_ = static_cast<std::size_t>(position_);
    return true;
  }
  compact();
  fillFromFile(position_);
  return cursor_ < windowSize_;
}

void BufferedInput::compact() {
  const std::size_t keep = std::min(cursor_, kKeepBehind);
  const std::size_t unused = windowSize_ - cursor_;
  if (cursor_ - keep > 0) std::memmove(buffer_.data(), window_ + cursor_ - keep, keep + unused);
  windowStart_ = position_ - static_cast<std::int64_t>(keep);
  windowSize_ = keep + unused;
  cursor_ = keep;
}

void BufferedInput::fillFromFile(std::int64_t offset) {
  // Position the stream only when it is not already there: a seek would
  // throw away what the system has read ahead.
  if (tellFile(file_) != offset && !seekFile(file_, offset, SEEK_SET)) return;
  // The input ends at the size it had when it was opened: a device such as
  // /dev/zero (size 0) never ends by itself, and a file that grows while it
  // is read must not move the end that the scan's skip tests were made with.
  while (windowSize_ < buffer_.size()) {
    const std::int64_t left = size_ - (windowStart_ + static_cast<std::int64_t>(windowSize_));
    if (left <= 0) return;
    const std::size_t want = std::min<std::size_t>(buffer_.size() - windowSize_, static_cast<std::size_t>(left));
    const std::size_t n = std::fread(buffer_.data() + windowSize_, 1, want, file_);
    if (n == 0) {
      std::clearerr(file_);  // a failed read counts as the end; a later read may try again
      return;
    }
    windowSize_ += n;
  }
}

std::span<const std::uint8_t> BufferedInput::peekAhead() {
  // Moving the unused bytes to the front costs a copy of them, so it is done
  // only when less than a quarter of the buffer is left.
  if (file_ && windowSize_ - cursor_ < capacity_ / 4 &&
      windowStart_ + static_cast<std::int64_t>(windowSize_) < size_) {
    const std::int64_t end = position_ + static_cast<std::int64_t>(windowSize_ - cursor_);
    compact();
    fillFromFile(end);
  } else if (!file_ && cursor_ == windowSize_) {
    refill();
  }
  return {window_ + cursor_, windowSize_ - cursor_};
}

}  // namespace vorn
