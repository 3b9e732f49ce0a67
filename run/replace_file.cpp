#include "run/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "dtg/error.h"

namespace vorn {
namespace {

std::error_code lastError() { return std::error_code(errno ? errno : EIO, std::generic_category()); }

std::FILE* openForWriting(const std::filesystem::path& p) {
#ifdef _WIN32
  return _wfopen(p.c_str(), L"wb");
#else
  return std::fopen(p.c_str(), "wb");
#endif
}

}  // namespace

void replaceFile(const std::filesystem::path& target, std::initializer_list<std::string_view> parts) {
  std::filesystem::path temp = target;
  temp += ".tmp";
  std::error_code ignored;

  errno = 0;
  std::FILE* f = openForWriting(temp);
  if (!f) throw IoError(IoError::Kind::CreateOutput, target, "cannot create", lastError());

  // The parts are whole blocks in memory already: write them straight through.
  std::setvbuf(f, nullptr, _IONBF, 0);
  errno = 0;
  bool ok = true;
  for (const std::string_view part : parts)
    if (ok && !part.empty()) ok = std::fwrite(part.data(), 1, part.size(), f) == part.size();
  ok = ok && std::fflush(f) == 0;
  std::error_code reason = ok ? std::error_code() : lastError();
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    reason = lastError();
  }
  if (!ok) {
    std::filesystem::remove(temp, ignored);
    throw IoError(IoError::Kind::WriteOutput, target, "cannot write", reason);
  }

  std::error_code renameError;
  std::filesystem::rename(temp, target, renameError);
  if (renameError) {
    std::filesystem::remove(temp, ignored);
    throw IoError(IoError::Kind::CreateOutput, target, "cannot create", renameError);
  }
}

}  // namespace vorn
