#include "dtg/buffered_input.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "base/error.h"

#include <sys/stat.h>
#include <sys/types.h>

#ifdef __linux__
#include <sys/mman.h>
#endif
#ifndef _WIN32
#include <fcntl.h>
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

// A block of memory for file bytes, not cleared. On Linux it asks for large
// pages (2 MiB) where it spans them: the first use of fresh memory costs a
// fault per page, which for small pages can cost more than the read. (The
// block is not aligned to them: aligned allocations of this size left the
// reader several times slower, the C library reusing freed blocks poorly.)
std::shared_ptr<std::uint8_t[]> newBlock(std::size_t size) {
  auto block = std::make_shared_for_overwrite<std::uint8_t[]>(size);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(block.get());
  const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t last = (begin + size) & ~(kLargePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
  return block;
}

// Size and modification time of an open regular file; nothing for other kinds.
template <class Stamp>
std::optional<Stamp> stampOf(std::FILE* f) {
#ifdef _WIN32
  struct _stat64 st {};
  if (_fstat64(_fileno(f), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return std::nullopt;
  return Stamp{static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtime) * 1'000'000'000};
#else
  struct stat st {};
  if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return Stamp{static_cast<std::int64_t>(st.st_size),
               static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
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
  // Taken before the size is asked, so that a change during the whole read shows.
  openedStamp_ = stampOf<Stamp>(file_);
  // Our own buffer does the buffering; a second one in the stream would only copy.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  if (seekFile(file_, 0, SEEK_END)) size_ = std::max<std::int64_t>(tellFile(file_), 0);
  seekFile(file_, 0, SEEK_SET);
  fileOffset_ = tellFile(file_);
  readSize_ = std::max<std::size_t>(bufferSize, 1);
  blockSize_ = std::max(readSize_ * kBlocksPerRead, kKeepBehind + 4 * readSize_);
  // A small file takes a block of about its size, not a whole one.
  const auto wholeFile = static_cast<std::size_t>(std::min<std::int64_t>(size_, static_cast<std::int64_t>(blockSize_)));
  blockSize_ = std::min(blockSize_, std::max(wholeFile + kKeepBehind, kKeepBehind + 4 * readSize_));
  block_ = newBlock(blockSize_);
  window_ = block_.get();
}

BufferedInput::BufferedInput(std::span<const std::uint8_t> bytes)
    : window_(bytes.data()), windowSize_(bytes.size()), size_(static_cast<std::int64_t>(bytes.size())),
      memory_(bytes) {}

bool BufferedInput::changedSinceOpened() const {
  if (!file_ || !openedStamp_) return false;
  const std::optional<Stamp> now = stampOf<Stamp>(file_);
  return !now || *now != *openedStamp_;
}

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

// Called when every byte of the window has been used, or after a move out of
// it: the window then grows by another read, or moves on to a block of its
// own when the current one is full (or was left by the move).
bool BufferedInput::refill() {
  if (!file_) {
    if (position_ >= size_) return false;
    window_ = memory_.data();
    windowStart_ = 0;
    windowSize_ = memory_.size();
    cursor_ = static_cast<std::size_t>(position_);
    return true;
  }
  // A new block only when this one has no room for what is still to read.
  const std::int64_t unread = size_ - (windowStart_ + static_cast<std::int64_t>(windowSize_));
  if (unread <= 0) return false;
  const auto wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(unread, 1, static_cast<std::int64_t>(readSize_)));
  if (windowSize_ == 0 || blockSize_ - windowSize_ < wanted) startBlock();
  fillFromFile();
  return cursor_ < windowSize_;
}

void BufferedInput::startBlock() {
  // Bytes that a trip refers to are never written again: they move to a
  // fresh block instead.
  const std::size_t keep = std::min(cursor_, kKeepBehind);
  const std::size_t carried = windowSize_ - cursor_ + keep;
  const std::uint8_t* from = window_ + cursor_ - keep;
  if (block_.use_count() > 1) {
    auto fresh = newBlock(blockSize_);
    if (carried > 0) std::memcpy(fresh.get(), from, carried);
    block_ = std::move(fresh);
  } else if (carried > 0 && from != block_.get()) {
    std::memmove(block_.get(), from, carried);
  }
  window_ = block_.get();
  windowStart_ = position_ - static_cast<std::int64_t>(keep);
  windowSize_ = carried;
  cursor_ = keep;
}

void BufferedInput::fillFromFile() {
  const std::int64_t offset = windowStart_ + static_cast<std::int64_t>(windowSize_);
  // Position the stream only when it is not already there: a seek would
  // throw away what the system has read ahead.
  if (fileOffset_ != offset) {
    if (!seekFile(file_, offset, SEEK_SET)) return;
    fileOffset_ = offset;
  }
  // The input ends at the size it had when it was opened: a device such as
  // /dev/zero (size 0) never ends by itself, and a file that grows while it
  // is read must not move the end that the scan's skip tests were made with.
  const std::size_t limit = std::min(blockSize_, windowSize_ + readSize_);
  while (windowSize_ < limit) {
    const std::int64_t left = size_ - (windowStart_ + static_cast<std::int64_t>(windowSize_));
    if (left <= 0) return;
    const std::size_t want = std::min<std::size_t>(limit - windowSize_, static_cast<std::size_t>(left));
    const std::size_t n = std::fread(block_.get() + windowSize_, 1, want, file_);
    if (n == 0) {
      std::clearerr(file_);  // a failed read counts as the end; a later read may try again
      fileOffset_ = tellFile(file_);
      return;
    }
    windowSize_ += n;
    fileOffset_ += static_cast<std::int64_t>(n);
  }
}

std::span<const std::uint8_t> BufferedInput::peekAhead() {
  if (file_) {
    if (windowStart_ + static_cast<std::int64_t>(windowSize_) < size_) {
      // Carrying the unused bytes to a new block costs a copy of them, so
      // it is done only when the block is nearly full, and never when the
      // rest of the file fits.
      const std::int64_t rest = size_ - position_;
      const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(rest, static_cast<std::int64_t>(blockSize_ / 8)));
      if (blockSize_ - cursor_ < wanted) startBlock();
      if (windowSize_ - cursor_ < readSize_ / 4) fillFromFile();
    }
  } else if (cursor_ == windowSize_) {
    refill();
  }
  return {window_ + cursor_, windowSize_ - cursor_};
}

}  // namespace vorn
