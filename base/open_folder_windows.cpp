// OpenFolder on Windows: the folder opened as itself (a link under its name
// is refused where the caller asks so) and held without FILE_SHARE_DELETE,
// so that nobody can rename, remove or replace it while it is held; names
// below it then lead into that same folder.
#include "base/open_folder.h"
#include "base/windows_api.h"

namespace vorn {
namespace {

using windows::asHandle;
using windows::fromHandle;

std::error_code lastError() { return windows::lastError(ERROR_ACCESS_DENIED); }

// Opens a folder without sharing its deletion; `asItself` opens a link
// under the name as the link, which is then refused.
HANDLE openFolderHandle(const std::filesystem::path& path, bool asItself, std::error_code& ec) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (asItself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  const HANDLE h = ::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    ec = lastError();
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (asItself && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
    ::CloseHandle(h);
    ec = std::make_error_code(std::errc::not_a_directory);
    return nullptr;
  }
  ec.clear();
  return h;
}

}  // namespace

std::unique_ptr<OpenFolder> OpenFolder::open(const std::filesystem::path& path, std::error_code& ec) {
  const HANDLE h = openFolderHandle(path, false, ec);
  if (!h) return nullptr;
  return std::unique_ptr<OpenFolder>(new OpenFolder(path, fromHandle(h)));
}

OpenFolder::~OpenFolder() { ::CloseHandle(asHandle(handle_)); }

std::unique_ptr<OpenFolder> OpenFolder::openChild(const std::filesystem::path& name, std::error_code& ec) const {
  const HANDLE h = openFolderHandle(path_ / name, true, ec);
  if (!h) return nullptr;
  return std::unique_ptr<OpenFolder>(new OpenFolder(path_ / name, fromHandle(h)));
}

std::vector<std::filesystem::path> OpenFolder::names(std::error_code& ec) const {
  std::vector<std::filesystem::path> out;
  ec.clear();
  for (std::filesystem::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec))
    out.push_back(it->path().filename());
  return out;
}

bool OpenFolder::removeFileOrLink(const std::filesystem::path& name, std::error_code& ec) const {
  const std::filesystem::path entry = path_ / name;
  const DWORD attributes = ::GetFileAttributesW(entry.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    ec = lastError();
    return false;
  }
  ec.clear();
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  // DeleteFileW removes a link itself, never what it leads to.
  if (!::DeleteFileW(entry.c_str())) {
    ec = lastError();
    return false;
  }
  return true;
}

}  // namespace vorn
