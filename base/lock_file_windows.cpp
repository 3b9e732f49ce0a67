// LockFile on Windows: LockFileEx on the first byte of a hidden file opened
// with FILE_FLAG_OPEN_REPARSE_POINT (a link under the name is opened as the
// link, not followed) and shared, so that other runs can open it too. The
// holder's line lies after that byte, where other runs can read it.
#include <cstdlib>
#include <ctime>
#include <string>
#include <system_error>

#include "base/error.h"
#include "base/lock_file.h"
#include "base/windows_api.h"

namespace vorn {
namespace {

using windows::asHandle;
using windows::fromHandle;

std::error_code lastError() { return windows::lastError(ERROR_LOCK_FAILED); }

HANDLE openLockFile(const std::filesystem::path& path, DWORD access) {
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

LockFile::LockFile(const std::filesystem::path& path) : path_(path) {
  HANDLE h = openLockFile(path, GENERIC_READ | GENERIC_WRITE);
  writable_ = h != INVALID_HANDLE_VALUE;
  if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) h = openLockFile(path, GENERIC_READ);
  if (h == INVALID_HANDLE_VALUE) throw IoError(IoError::Kind::CreateOutput, path, "cannot open the lock file", lastError());
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(h, &info) != 0;
  if (!known || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    ::CloseHandle(h);
    throw IoError(IoError::Kind::CreateOutput, path, "the lock file is not a regular file",
                  std::make_error_code(std::errc::file_exists));
  }
  // A hard link would make the lock of this folder that of another file.
  if (info.nNumberOfLinks != 1) {
    ::CloseHandle(h);
    throw IoError(IoError::Kind::CreateOutput, path, "the lock file has more than one link",
                  std::make_error_code(std::errc::too_many_links));
  }
  handle_ = fromHandle(h);
}

LockFile::~LockFile() {
  if (handle_ == -1) return;
  // The holder's line goes with the holder; a killed one's stays until the next.
  LARGE_INTEGER start{};
  if (recorded_ && ::SetFilePointerEx(asHandle(handle_), start, nullptr, FILE_BEGIN)) ::SetEndOfFile(asHandle(handle_));
  ::CloseHandle(asHandle(handle_));  // releases the lock
}

bool LockFile::tryLock() {
  OVERLAPPED at{};  // the first byte
  if (::LockFileEx(asHandle(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return true;
  if (::GetLastError() == ERROR_LOCK_VIOLATION) return false;
  throw IoError(IoError::Kind::CreateOutput, path_, "cannot lock", lastError());
}

void LockFile::recordHolder(std::string_view holder) {
  if (!writable_) return;
  const HANDLE h = asHandle(handle_);
  const std::string bytes = lockFileBytesFor(holder);
  // Who holds it is told only; a failure here does not stop the batch.
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(h, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(h)) return;
  DWORD written = 0;
  recorded_ = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written > 0;
}

std::string LockFile::holder() const {
  // From the second byte on: the first is under the holder's lock.
  std::string bytes(kHolderTextMax + 1, '\0');
  OVERLAPPED at{};
  at.Offset = 1;
  DWORD read = 0;
  if (!::ReadFile(asHandle(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &read, &at)) return {};
  bytes.resize(read);
  return holderFromLockFileBytes(bytes);
}

std::string LockFile::thisProcessAsHolder() {
  std::string user = "?";
  if (const wchar_t* name = ::_wgetenv(L"USERNAME")) user = windows::utf8FromWide(name);
  wchar_t host[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD hostSize = MAX_COMPUTERNAME_LENGTH + 1;
  const std::string hostText = ::GetComputerNameW(host, &hostSize) ? windows::utf8FromWide(host) : std::string("?");
  const std::time_t now = std::time(nullptr);
  char since[32] = "?";
  if (const std::tm* utc = std::gmtime(&now)) std::strftime(since, sizeof since, "%Y-%m-%d %H:%M:%S", utc);
  return user + " on " + hostText + ", process " + std::to_string(::GetCurrentProcessId()) + ", since " + since +
         " UTC";
}

}  // namespace vorn
