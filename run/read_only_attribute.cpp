// Dropped items lose their read-only attribute on Windows, so that a batch can
// work on files copied from read-only media. Other platforms have no such
// attribute, and taking away a file's permissions bits is not ours to do.
#include "run/batch.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vorn {

void clearReadOnlyAttribute([[maybe_unused]] const std::filesystem::path& item) {
#if defined(_WIN32)
  const DWORD attributes = GetFileAttributesW(item.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(item.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
#endif
}

}  // namespace vorn
