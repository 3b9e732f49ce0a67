#pragma once
// A file rewritten again and again with more bytes at its end each time (the
// result log of a batch, saved after every DTG file): once this process has
// written it, a later write appends only what is new, instead of writing the
// whole file again beside it and renaming that over it.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/byte_source.h"

namespace vorn {

// What a write left on disk.
struct GrowingFile {
  std::filesystem::path path;
  std::uint64_t size = 0;
  std::uint64_t device = 0, inode = 0;
  bool known = false;  // false: nothing to build on, the next write replaces
};

// Makes `bytes` the content of `target`. Where `previous` is a write of the
// same target whose bytes are the start of `bytes`, and the file is still the
// one it left (same file, same size), only the rest is appended; an append
// that fails cuts the file back to what it was. Otherwise the file is
// replaced whole (replaceFile). The name is never opened through a link,
// and anything under it but that very regular file (someone swapped in a
// link, a pipe or another file) is not written into. The bytes are taken
// from their source piece by piece: only the new ones when appending.
// Throws IoError naming the target and the system's reason (or the source's
// error when it cannot be read); the file then holds what it held before.
GrowingFile writeGrowingFile(const std::filesystem::path& target, const ByteSource& bytes, const GrowingFile& previous);
inline GrowingFile writeGrowingFile(const std::filesystem::path& target, std::string_view bytes,
                                    const GrowingFile& previous) {
  return writeGrowingFile(target, BytesInMemory(bytes), previous);
}

}  // namespace vorn
