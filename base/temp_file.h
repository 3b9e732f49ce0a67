#pragma once
// A new file beside a target, written and then renamed over the target, so
// that the target is either the complete new file or left as it was.
//
// The temporary file gets a name no one can guess, is created exclusively
// (never an existing path, never through a link), and is the only path this
// program opens for writing in an output folder. Anyone who can write the
// folder (a shared upload folder, a "국토부파일" made beforehand in /tmp)
// can therefore no longer plant a link or a named pipe under the name and
// make a conversion overwrite another file or hang.
//
// Name pattern, the one place it is defined: "." + target file name + "." +
// kTempNameRandomLength letters [0-9a-z] + ".vorn-tmp", e.g.
// ".결과.LOG.k3v9q0x2mz7a.vorn-tmp". Hidden on POSIX; a run killed before its
// rename leaves such a file, which the next batch into the folder removes
// (see output_folder_lock.h).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vorn {

inline constexpr std::string_view kTempNameSuffix = ".vorn-tmp";
inline constexpr std::size_t kTempNameRandomLength = 12;

// The temporary name for `targetName` with the given random letters.
std::string tempFileName(std::string_view targetName, std::string_view randomLetters);
// kTempNameRandomLength fresh random letters [0-9a-z].
std::string randomTempLetters();
// 64 bits from the system's random source (per platform, beside
// TempFileBeside): the name only has to be unguessable and unlikely to be
// taken; the exclusive create catches the rest.
std::uint64_t unpredictableBits();
// True for a name that tempFileName() makes (any target name).
bool isTempFileName(std::string_view name);

// Throws IoError (CreateOutput) naming `target` when it exists and is neither
// a regular file nor a link: a folder, a named pipe, a socket or a device is
// never replaced. A link is replaced itself, never followed.
void refuseNonRegularTarget(const std::filesystem::path& target);

// What identifies a file on disk (POSIX device and inode; zero elsewhere).
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  bool known = false;
};

// One platform implementation each: temp_file_posix.cpp, temp_file_windows.cpp.
class TempFileBeside {
 public:
  // Creates the temporary file in the target's folder. Throws IoError
  // (CreateOutput) naming the target when it cannot be created or when the
  // target is refused (refuseNonRegularTarget).
  explicit TempFileBeside(const std::filesystem::path& target);
  // Removes the temporary file unless it was renamed over the target.
  ~TempFileBeside();
  TempFileBeside(const TempFileBeside&) = delete;
  TempFileBeside& operator=(const TempFileBeside&) = delete;

  // Throws IoError (WriteOutput) naming the target.
  void write(std::string_view bytes);
  // Closes the file and renames it over the target. Throws IoError naming the
  // target; the target is then left as it was. Returns the identity of the
  // file now under the target's name.
  FileIdentity replaceTarget();

  const std::filesystem::path& path() const { return path_; }

 private:
  void closeHandle();

  std::filesystem::path target_, path_;
  std::intptr_t handle_ = -1;  // a file descriptor or a Windows HANDLE
  bool renamed_ = false;
};

}  // namespace vorn
