#pragma once
// Runs a program as a child process under conditions a test sets: another
// user, a file-size limit (POSIX); collects its exit status, output and peak
// memory (POSIX). On Windows through CreateProcessW, its arguments quoted as
// the C runtime splits them.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace vorn::test {

#ifndef _WIN32
struct ChildLimits {
  std::optional<uid_t> runAsUser;          // drop to this user (and group) before running
  std::optional<rlim_t> maxFileSizeBytes;  // RLIMIT_FSIZE: writes beyond it fail with EFBIG
};
#else
struct ChildLimits {
  bool ownConsole = false;  // a console of its own (CREATE_NEW_CONSOLE), for sendCtrlC
};
#endif

struct ChildResult {
  int status = -1;  // exit status, or -signal when killed
  std::string out, err;
  std::int64_t maxRssKiB = 0;
};

inline std::string readWhole(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A child started and not yet waited for.
struct RunningChild {
#ifdef _WIN32
  HANDLE process = nullptr;
#else
  pid_t pid = -1;
#endif
  std::filesystem::path outFile, errFile;
  bool keepOutFile = false;  // a file the test named for standard output
};

#ifdef _WIN32

// One argument as CommandLineToArgvW and the C runtime read it back.
inline std::wstring quotedArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

inline HANDLE inheritableFile(const std::filesystem::path& p) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(p.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Arguments are UTF-8, as the program reads them back.
inline RunningChild startChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                               const std::filesystem::path& cwd, const ChildLimits& limits = {},
                               const std::filesystem::path& stdoutTo = {}) {
  RunningChild child;
  child.outFile = stdoutTo.empty() ? cwd / ".child-out" : stdoutTo;
  child.errFile = cwd / ".child-err";
  child.keepOutFile = !stdoutTo.empty();
  std::wstring commandLine = quotedArgument(program.wstring());
  for (const std::string& a : args)
    commandLine += L" " + quotedArgument(std::filesystem::path(std::u8string(a.begin(), a.end())).wstring());
  const HANDLE out = inheritableFile(child.outFile), err = inheritableFile(child.errFile);
  const DWORD flags = limits.ownConsole ? CREATE_NEW_CONSOLE : 0;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION info{};
  if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
      ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, cwd.c_str(), &startup,
                       &info)) {
    ::CloseHandle(info.hThread);
    child.process = info.hProcess;
  }
  if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
  if (err != INVALID_HANDLE_VALUE) ::CloseHandle(err);
  return child;
}

// Ctrl-C in the console of a child started with ownConsole: this process
// joins that console to send it. It ignores Ctrl-C from then on, since its
// own copy of the event may come at any later time.
inline bool sendCtrlC(const RunningChild& child) {
  ::FreeConsole();
  const bool sent = ::AttachConsole(::GetProcessId(child.process)) && ::SetConsoleCtrlHandler(nullptr, TRUE) &&
                    ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  ::FreeConsole();
  ::AttachConsole(ATTACH_PARENT_PROCESS);
  return sent;
}

#else

inline RunningChild startChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                               const std::filesystem::path& cwd, const ChildLimits& limits = {},
                               const std::filesystem::path& stdoutTo = {}) {
  const std::filesystem::path outFile = stdoutTo.empty() ? cwd / ".child-out" : stdoutTo, errFile = cwd / ".child-err";
  std::vector<std::string> argStore{program.string()};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(125);
    // Signals the test runner ignores (run in the background, under nohup) are
    // not ignored by the child: a test may send them.
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
    if (limits.maxFileSizeBytes) {
      ::signal(SIGXFSZ, SIG_IGN);  // an ignored signal stays ignored across exec: writes fail with EFBIG instead
      const rlimit lim{*limits.maxFileSizeBytes, *limits.maxFileSizeBytes};
      if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(125);
    }
    if (limits.runAsUser) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(*limits.runAsUser) != 0 || ::setuid(*limits.runAsUser) != 0)
        ::_exit(125);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return {pid, outFile, errFile, !stdoutTo.empty()};
}

#endif

// What the child wrote to stderr so far.
inline std::string childErrorsSoFar(const RunningChild& child) { return readWhole(child.errFile); }

// Waits for the child; its exit status, output and peak memory.
inline ChildResult finishChild(const RunningChild& child) {
  ChildResult result;
#ifdef _WIN32
  DWORD code = 0;
  if (child.process && ::WaitForSingleObject(child.process, INFINITE) == WAIT_OBJECT_0 &&
      ::GetExitCodeProcess(child.process, &code))
    result.status = static_cast<int>(code);
  if (child.process) ::CloseHandle(child.process);
#else
  int wstatus = 0;
  rusage usage{};
  if (child.pid > 0 && ::wait4(child.pid, &wstatus, 0, &usage) == child.pid) {
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -WTERMSIG(wstatus);
    result.maxRssKiB = usage.ru_maxrss;
  }
#endif
  if (!child.keepOutFile) {
    result.out = readWhole(child.outFile);
    std::filesystem::remove(child.outFile);
  }
  result.err = readWhole(child.errFile);
  std::filesystem::remove(child.errFile);
  return result;
}

inline ChildResult runChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                            const std::filesystem::path& cwd, const ChildLimits& limits = {},
                            const std::filesystem::path& stdoutTo = {}) {
  return finishChild(startChild(program, args, cwd, limits, stdoutTo));
}

}  // namespace vorn::test
