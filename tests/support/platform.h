#pragma once
// What the tests need of the operating system where POSIX and Windows differ.
// A test that needs something Windows does not have skips there, saying why.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#ifdef _WIN32
#include <process.h>

#include <cstdlib>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#endif

namespace vorn::test {

#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// Why a test of permission bits cannot run on Windows.
inline constexpr const char* kNoPermissionBits =
    "Windows has no permission bits: std::filesystem::permissions sets the read-only attribute only";

inline long currentProcessId() {
#ifdef _WIN32
  return static_cast<long>(_getpid());
#else
  return static_cast<long>(::getpid());
#endif
}

inline bool runsAsRoot() {
#ifdef _WIN32
  return false;
#else
  return ::geteuid() == 0;
#endif
}

inline void setEnvironment(const char* name, const char* value) {
#ifdef _WIN32
  ::_putenv_s(name, value);
#else
  ::setenv(name, value, 1);
#endif
}

inline void unsetEnvironment(const char* name) {
#ifdef _WIN32
  ::_putenv_s(name, "");  // an empty value removes the variable
#else
  ::unsetenv(name);
#endif
}

// A path the test program itself can open whatever its length: on Windows
// with the prefix \\?\ (the test programs are not marked as taking long
// paths); elsewhere as it is.
inline std::filesystem::path anyLength(const std::filesystem::path& p) {
#ifdef _WIN32
  return std::filesystem::path(L"\\\\?\\" + std::filesystem::absolute(p).make_preferred().wstring());
#else
  return p;
#endif
}

// Symbolic links: std::filesystem of the MinGW library cannot make them, and
// on Windows they need a privilege; Wine makes none. Tests of links run on
// POSIX.
inline constexpr bool kHasSymlinks = !kWindows;
inline constexpr const char* kNoSymlinks = "no symbolic links to test with in the Windows build";

// Named pipes (and sockets) in the file system are POSIX's: on Windows the
// cases of them are left out.
inline constexpr bool kHasNamedPipeFiles = !kWindows;

inline void makeNamedPipe([[maybe_unused]] const std::filesystem::path& p) {
#ifdef _WIN32
  FAIL() << "no named pipes in the file system on Windows: " << p;
#else
  ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0) << p;
#endif
}

// An open that blocked on a planted named pipe would hang the test program:
// for the life of the object, an alarm ends it after 20 s instead. Without
// named pipe files (Windows) nothing can block so.
class NoHang {
 public:
#ifdef _WIN32
  NoHang() {}
#else
  NoHang() { ::alarm(20); }
  ~NoHang() { ::alarm(0); }
#endif
};

// For its life, writes of this process past `bytes` in any file fail, as on
// a full disk: the file-size limit RLIMIT_FSIZE (with SIGXFSZ ignored, so a
// write fails with EFBIG instead of ending the process).
class FileSizeLimit {
 public:
  static constexpr bool kSupported = !kWindows;
  static constexpr const char* kWhyNot = "Windows has no file-size limit for a process (RLIMIT_FSIZE)";

  explicit FileSizeLimit([[maybe_unused]] std::uint64_t bytes) {
#ifndef _WIN32
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
#endif
  }
  ~FileSizeLimit() {
#ifndef _WIN32
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
#endif
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
#ifndef _WIN32
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
#endif
};

}  // namespace vorn::test
