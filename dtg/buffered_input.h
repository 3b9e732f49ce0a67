#pragma once
// Read-only byte input with a position and a 64-bit size, read through large
// blocks: the reader asks for a few bytes at a time and moves back and forth
// by a record, so every small read and move stays in memory and the file is
// read in large pieces.
//
// A file is read straight into blocks of memory that stay alive for as long
// as anything refers to them: the reader lets a trip see its samples where
// they were read instead of copying them once more (see owner()).
//
// The same input serves bytes already in memory (fuzzing, benchmarks), so
// the scan has one code path for both.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

namespace vorn {

class BufferedInput {
 public:
  // The file is read this many bytes at a time (small enough for the scan
  // to find them still in the cache), into blocks of kBlocksPerRead times as
  // many: 16 MiB, which the C library hands out again from freed memory
  // rather than as fresh pages from the system, which cost more to fill
  // than the read itself.
  static constexpr std::size_t kDefaultBufferSize = std::size_t{1} << 18;
  static constexpr std::size_t kBlocksPerRead = 64;

  // Opens `file` for reading. Throws IoError (OpenInput) naming the path and
  // the system's reason when it cannot be opened.
  explicit BufferedInput(const std::filesystem::path& file, std::size_t bufferSize = kDefaultBufferSize);
  // Reads from `bytes`, which must outlive the input.
  explicit BufferedInput(std::span<const std::uint8_t> bytes);
  ~BufferedInput();
  BufferedInput(const BufferedInput&) = delete;
  BufferedInput& operator=(const BufferedInput&) = delete;

  std::int64_t size() const { return size_; }
  std::int64_t position() const { return position_; }

  // True when the file's size or modification time differ from what they
  // were when it was opened: it was written meanwhile, so what was read may
  // mix old and new bytes. Always false for bytes in memory and for inputs
  // that are not regular files (devices, pipes).
  bool changedSinceOpened() const;

  // Moves the read position; a position before the start is taken as 0, one
  // past the end simply delivers no bytes.
  void seek(std::int64_t position) {
    position_ = position < 0 ? 0 : position;
    if (position_ >= windowStart_ && position_ <= windowStart_ + static_cast<std::int64_t>(windowSize_)) {
      cursor_ = static_cast<std::size_t>(position_ - windowStart_);
    } else {
      windowSize_ = 0;  // outside the buffered window: refill on the next read
      windowStart_ = position_;
      cursor_ = 0;
    }
  }
  void skip(std::int64_t delta) { seek(position_ + delta); }

  // Copies up to out.size() bytes from the position on and returns how many
  // were delivered: fewer only at the end of the input, or when reading the
  // file fails (which the reader takes as its end).
  std::size_t read(std::span<std::uint8_t> out) {
    if (windowSize_ - cursor_ >= out.size()) {
      std::memcpy(out.data(), window_ + cursor_, out.size());
      cursor_ += out.size();
      position_ += static_cast<std::int64_t>(out.size());
      return out.size();
    }
    return readSlow(out);
  }

  // The bytes from the position on, without moving it: at least a quarter
  // of the size read at a time, or up to the end of the input where that is
  // nearer. The reader calls it at a trip header: the block then has room
  // for an eighth of its size or more after the position, so that the
  // trip's samples will usually lie in it as one run.
  std::span<const std::uint8_t> peekAhead();

  // What keeps the bytes of available() alive once the input is gone, or
  // null where the caller's memory is read (which may not outlive it).
  std::shared_ptr<const void> owner() const { return block_; }

  // The bytes from the position to the end of the buffer, and moving past
  // some of them: lets the reader take a run of records straight from the
  // buffer. `advance` takes at most available().size().
  std::span<const std::uint8_t> available() const { return {window_ + cursor_, windowSize_ - cursor_}; }
  void advance(std::size_t n) {
    cursor_ += n;
    position_ += static_cast<std::int64_t>(n);
  }

  // One byte, or -1 at the end of the input.
  int readByte() {
    if (cursor_ < windowSize_) {
      ++position_;
      return window_[cursor_++];
    }
    std::uint8_t b = 0;
    return readSlow(std::span<std::uint8_t>(&b, 1)) == 1 ? b : -1;
  }

 private:
  std::size_t readSlow(std::span<std::uint8_t> out);
  bool refill();
  // Moves the window to the start of a block, with the bytes kept behind the
  // position and those not yet used: a fresh block when anything still
  // refers to the current one, the same block otherwise.
  void startBlock();
  // Reads up to one read's size from the file into the block after the
  // window, as far as the block has room.
  void fillFromFile();

  std::FILE* file_ = nullptr;  // null when reading from memory
  std::int64_t fileOffset_ = 0;  // where the next read from the file starts
  std::size_t readSize_ = 0;      // bytes read from the file at a time
  std::size_t blockSize_ = 0;
  std::shared_ptr<std::uint8_t[]> block_;
  const std::uint8_t* window_ = nullptr;  // bytes windowStart_ .. windowStart_ + windowSize_ of the input
  std::int64_t windowStart_ = 0;
  std::size_t windowSize_ = 0;
  std::size_t cursor_ = 0;  // position_ - windowStart_ while inside the window
  std::int64_t position_ = 0;
  std::int64_t size_ = 0;
  std::span<const std::uint8_t> memory_;
  // Size and modification time (nanoseconds) of a regular file when it was opened.
  struct Stamp {
    std::int64_t size = 0;
    std::int64_t modified = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  std::optional<Stamp> openedStamp_;
};

}  // namespace vorn
