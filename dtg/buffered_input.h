#pragma once
// Read-only byte input with a position and a 64-bit size, read through one
// large buffer: the reader asks for a few bytes at a time and moves back and
// forth by a record, so every small read and move stays inside the buffer
// and the file is read in large blocks.
//
// The same input serves bytes already in memory (fuzzing, benchmarks), so
// the scan has one code path for both.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <vector>

namespace vorn {

class BufferedInput {
 public:
  static constexpr std::size_t kDefaultBufferSize = std::size_t{1} << 20;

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
  // of the buffer's size, or up to the end of the input where that is
  // nearer. The reader calls it at a trip header so that the trip's samples
  // lie in the buffer as one run, which then sizes the trip's sample vector.
  std::span<const std::uint8_t> peekAhead();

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
  // Moves the bytes kept behind the position and those not yet used to the
  // front of the buffer, so that the rest of it can take new bytes.
  void compact();
  // Reads from the file at `offset` to fill the buffer after the window.
  void fillFromFile(std::int64_t offset);

  std::FILE* file_ = nullptr;  // null when reading from memory
  std::size_t capacity_ = 0;   // bytes of file data the buffer holds after those kept behind
  std::vector<std::uint8_t> buffer_;
  const std::uint8_t* window_ = nullptr;  // bytes windowStart_ .. windowStart_ + windowSize_ of the input
  std::int64_t windowStart_ = 0;
  std::size_t windowSize_ = 0;
  std::size_t cursor_ = 0;  // position_ - windowStart_ while inside the window
  std::int64_t position_ = 0;
  std::int64_t size_ = 0;
  std::span<const std::uint8_t> memory_;
};

}  // namespace vorn
