#include "base/spooled_text.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "base/error.h"
#include "base/utf8_path.h"

namespace vorn {
namespace {

// The spooled bytes are handed on through a buffer of this size.
constexpr std::size_t kReadPiece = std::size_t{256} << 10;

}  // namespace

SpooledText::SpooledText(std::size_t memoryBound, std::filesystem::path spoolFolder, std::string spoolName)
    : memoryBound_(memoryBound), spoolFolder_(std::move(spoolFolder)), spoolName_(std::move(spoolName)) {}

void SpooledText::append(std::string_view bytes) {
  // Spilled before the bound is passed, so the buffer never grows past it
  // (but for a single piece larger than the bound).
  if (!memory_.empty() && memory_.size() + bytes.size() > memoryBound_) spill();
  memory_ += bytes;
}

void SpooledText::spill() {
  if (!spool_) spool_ = std::make_unique<SpoolFile>(spoolFolder(), spoolName_);
  spool_->append(memory_);
  memory_.clear();  // its buffer is kept for the bytes to come
}

std::filesystem::path SpooledText::spoolFolder() const {
  if (!spoolFolder_.empty()) return spoolFolder_;
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec)
    throw IoError(IoError::Kind::CreateOutput, utf8Path(spoolName_), "no temporary folder for the spool file of", ec);
  return folder;
}

void SpooledText::clear() {
  spool_.reset();
  std::string().swap(memory_);  // a long batch's buffer is not held until the next one
}

std::uint64_t SpooledText::size() const { return (spool_ ? spool_->size() : 0) + memory_.size(); }

void SpooledText::readFrom(std::uint64_t offset, const Sink& sink) const {
  const std::uint64_t spooled = spool_ ? spool_->size() : 0;
  if (offset < spooled) {
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kReadPiece, spooled - offset)));
    while (offset < spooled) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), spooled - offset));
      spool_->read(offset, {buffer.data(), n});
      sink({buffer.data(), n});
      offset += n;
    }
  }
  if (offset - spooled < memory_.size()) sink(std::string_view(memory_).substr(static_cast<std::size_t>(offset - spooled)));
}

}  // namespace vorn
