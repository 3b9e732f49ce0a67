#pragma once
// Bytes that only grow at their end, of which at most a bound stays in
// memory: what would pass the bound goes, with what memory holds, to a spool
// file (spool_file.h), made the first time it is needed. Read back piece by
// piece as a ByteSource, so the whole text is never put together.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/byte_source.h"
#include "base/spool_file.h"

namespace vorn {

class SpooledText final : public ByteSource {
 public:
  // `spoolFolder` empty: the system's temporary folder. `spoolName` is what
  // the spool file's name starts with.
  SpooledText(std::size_t memoryBound, std::filesystem::path spoolFolder, std::string spoolName);

  // Throws IoError naming the spool file when it cannot be made or written;
  // the text is then as it was before.
  void append(std::string_view bytes);
  // Empties the text; the spool file goes with it.
  void clear();

  std::uint64_t size() const override;
  void readFrom(std::uint64_t offset, const Sink& sink) const override;

 private:
  void spill();
  std::filesystem::path spoolFolder() const;

  std::size_t memoryBound_;
  std::filesystem::path spoolFolder_;
  std::string spoolName_;
  std::unique_ptr<SpoolFile> spool_;  // the start of the text, once it outgrew memory
  std::string memory_;                // the rest
};

}  // namespace vorn
