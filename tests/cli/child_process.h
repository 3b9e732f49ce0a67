#pragma once
// Runs a program as a child process under conditions a test sets: another
// user, a file-size limit; collects its exit status, output and peak memory.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace vorn::test {

struct ChildLimits {
  std::optional<uid_t> runAsUser;          // drop to this user (and group) before running
  std::optional<rlim_t> maxFileSizeBytes;  // RLIMIT_FSIZE: writes beyond it fail with EFBIG
};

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
  pid_t pid = -1;
  std::filesystem::path outFile, errFile;
};

inline RunningChild startChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                               const std::filesystem::path& cwd, const ChildLimits& limits = {}) {
  const std::filesystem::path outFile = cwd / ".child-out", errFile = cwd / ".child-err";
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
  return {pid, outFile, errFile};
}

// What the child wrote to stderr so far.
inline std::string childErrorsSoFar(const RunningChild& child) { return readWhole(child.errFile); }

// Waits for the child; its exit status, output and peak memory.
inline ChildResult finishChild(const RunningChild& child) {
  ChildResult result;
  int wstatus = 0;
  rusage usage{};
  if (child.pid > 0 && ::wait4(child.pid, &wstatus, 0, &usage) == child.pid) {
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -WTERMSIG(wstatus);
    result.maxRssKiB = usage.ru_maxrss;
  }
  result.out = readWhole(child.outFile);
  result.err = readWhole(child.errFile);
  std::filesystem::remove(child.outFile);
  std::filesystem::remove(child.errFile);
  return result;
}

inline ChildResult runChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                            const std::filesystem::path& cwd, const ChildLimits& limits = {}) {
  return finishChild(startChild(program, args, cwd, limits));
}

}  // namespace vorn::test
