// What the lock file holds, the same on every platform.
#include "base/lock_file.h"

#include <algorithm>

namespace vorn {

std::string holderFromLockFileBytes(std::string_view bytes) {
  if (!bytes.empty() && bytes.front() == '\n') bytes.remove_prefix(1);
  bytes = bytes.substr(0, bytes.find('\n'));
  // Written by whoever could write the file: shown only as plain text.
  std::string out;
  for (const char c : bytes.substr(0, LockFile::kHolderTextMax)) {
    const auto u = static_cast<unsigned char>(c);
    out += u < 0x20 || u == 0x7F ? '?' : c;
  }
  return out;
}

std::string lockFileBytesFor(std::string_view holder) {
  std::string bytes = "\n";
  bytes += holder.substr(0, std::min(holder.find('\n'), LockFile::kHolderTextMax));
  bytes += '\n';
  return bytes;
}

}  // namespace vorn
