#pragma once
// A file of this process's own in the system's temporary folder, for bytes
// that need not stay in memory (the result log of a long batch). It is
// created exclusively under a name no one can guess (never an existing path,
// never through a link), is open to this user only, and leaves nothing
// behind: on POSIX its name is removed right after the create, on Windows
// the system deletes it when it is closed, also when the process is killed.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vorn {

inline constexpr std::string_view kSpoolNameSuffix = ".vorn-spool";

// "<what>.<random letters>.vorn-spool", e.g. "결과.LOG.k3v9q0x2mz7a.vorn-spool".
std::string spoolFileName(std::string_view what, std::string_view randomLetters);

// One platform implementation each: spool_file_posix.cpp, spool_file_windows.cpp.
class SpoolFile {
 public:
  // Creates the file in `folder`, its name made of `what` (spoolFileName).
  // Throws IoError (CreateOutput) naming the path it tried.
  SpoolFile(const std::filesystem::path& folder, std::string_view what);
  ~SpoolFile();
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  // Adds the bytes at the end. Throws IoError (WriteOutput) naming the file;
  // size() then stays as it was.
  void append(std::string_view bytes);
  // Fills `buffer` with the bytes from `offset`, which with the buffer lies
  // within size(). Throws IoError (ReadInput) naming the file.
  void read(std::uint64_t offset, std::span<char> buffer) const;

  std::uint64_t size() const { return size_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::intptr_t handle_ = -1;  // a file descriptor or a Windows HANDLE
  std::uint64_t size_ = 0;
  bool nameRemoved_ = false;  // POSIX: the name went right after the create
};

}  // namespace vorn
