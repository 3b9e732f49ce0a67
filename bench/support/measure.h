#pragma once
// Timing and memory figures for the benchmark programs (Linux).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorn::bench {

class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Resident memory of this process now, and the most it has had (VmRSS and
// VmHWM of /proc/self/status), in bytes; -1 where they cannot be read.
std::int64_t currentRssBytes();
std::int64_t peakRssBytes();

// Runs a program (argv[0] is its path) in a fresh process, waits for it and
// returns its exit code and the peak resident memory it printed as a line
// "peak-rss <bytes>" (see printPeakRss). The child reports its own figure:
// the kernel's figure for a child also counts the parent's memory before
// the new program replaced it.
struct ChildRun {
  int exitCode = -1;
  std::int64_t peakRssBytes = -1;
  double seconds = 0;
};
ChildRun runChild(const std::vector<std::string>& argv);
// Prints "peak-rss <bytes>" with this process's peak resident memory.
void printPeakRss();

// Lets freed memory stay with the process for the next allocations instead
// of going back to the system (glibc: no separate mappings below 32 MiB, no
// trimming of the heap). A batch frees each file's trips before reading the
// next, so the next file's trips then reuse pages already in place rather
// than fault in fresh ones; one arena lets every thread reuse what another
// freed.
void keepFreedMemoryForReuse();

// Path of the running program, for running it again as a child.
std::filesystem::path selfPath();

// Reads every file once from start to end through a 1 MiB buffer, the
// plain read the reader is measured against; returns the bytes read.
std::uint64_t readPlain(const std::vector<std::filesystem::path>& files);

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline double mib(double bytes) { return bytes / (1024.0 * 1024.0); }

}  // namespace vorn::bench
