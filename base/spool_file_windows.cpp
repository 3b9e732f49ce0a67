// The spool file on Windows: CreateFileW with CREATE_NEW (fails on any
// existing name, links included), no sharing, and FILE_FLAG_DELETE_ON_CLOSE,
// so that the system deletes it once it is closed, however the process ends.
// Reads and writes name their offset (an OVERLAPPED on a synchronous handle).
#include <system_error>

#include "base/error.h"
#include "base/spool_file.h"
#include "base/temp_file.h"
#include "base/utf8_path.h"
#include "base/windows_api.h"

namespace vorn {
namespace {

using windows::asHandle;
using windows::fromHandle;

constexpr int kNameAttempts = 16;

// At most this many bytes per ReadFile or WriteFile call, whose count is a DWORD.
constexpr std::size_t kLargestCall = 0x40000000u;

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

}  // namespace

SpoolFile::SpoolFile(const std::filesystem::path& folder, std::string_view what) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    path_ = folder / utf8Path(spoolFileName(what, randomTempLetters()));
    const HANDLE h = ::CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = fromHandle(h);
      nameRemoved_ = true;  // by the system, with the handle
      return;
    }
    const DWORD code = ::GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) break;
  }
  throw IoError(IoError::Kind::CreateOutput, path_, "cannot create the spool file",
                windows::lastError(ERROR_CANNOT_MAKE));
}

SpoolFile::~SpoolFile() { ::CloseHandle(asHandle(handle_)); }

void SpoolFile::append(std::string_view bytes) {
  std::uint64_t offset = size_;
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(bytes.size() > kLargestCall ? kLargestCall : bytes.size());
    OVERLAPPED position = at(offset);
    DWORD written = 0;
    if (!::WriteFile(asHandle(handle_), bytes.data(), chunk, &written, &position) || written == 0)
      throw IoError(IoError::Kind::WriteOutput, path_, "cannot write the spool file",
                    windows::lastError(ERROR_WRITE_FAULT));
    bytes.remove_prefix(written);
    offset += written;
  }
  size_ = offset;
}

void SpoolFile::read(std::uint64_t offset, std::span<char> buffer) const {
  while (!buffer.empty()) {
    const DWORD chunk = static_cast<DWORD>(buffer.size() > kLargestCall ? kLargestCall : buffer.size());
    OVERLAPPED position = at(offset);
    DWORD got = 0;
    if (!::ReadFile(asHandle(handle_), buffer.data(), chunk, &got, &position) || got == 0)
      throw IoError(IoError::Kind::ReadInput, path_, "cannot read the spool file",
                    windows::lastError(ERROR_READ_FAULT));
    buffer = buffer.subspan(got);
    offset += got;
  }
}

}  // namespace vorn
