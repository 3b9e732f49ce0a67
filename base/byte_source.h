#pragma once
// Bytes that a writer takes piece by piece instead of as one string: a text
// too large to be kept in memory whole (the result log of a long batch,
// partly in a file of its own) is written without ever being put together.
#include <cstdint>
#include <functional>
#include <string_view>

namespace vorn {

class ByteSource {
 public:
  using Sink = std::function<void(std::string_view)>;

  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // Hands the bytes from `offset` to the end to `sink`, in order, in pieces
  // of any size (none when `offset` is at or past the end). Throws what the
  // sink throws, and IoError naming where the bytes are kept when they
  // cannot be read.
  virtual void readFrom(std::uint64_t offset, const Sink& sink) const = 0;
};

// Bytes held in memory by someone else, who keeps them while this is used.
class BytesInMemory final : public ByteSource {
 public:
  explicit BytesInMemory(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  void readFrom(std::uint64_t offset, const Sink& sink) const override {
    if (offset < bytes_.size()) sink(bytes_.substr(static_cast<std::size_t>(offset)));
  }

 private:
  std::string_view bytes_;
};

}  // namespace vorn
