#include "support/converter_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

extern char** environ;

namespace vorn::bench {
namespace {

ConverterRun spawnAndWait(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ConverterRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return run;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.maxRssKb = usage.ru_maxrss;
  return run;
}

}  // namespace

bool runAsSpawnHelper(int argc, char** argv) {
  if (argc <= 2 || std::strcmp(argv[1], "--spawn") != 0) return false;
  const ConverterRun run = spawnAndWait(std::vector<std::string>(argv + 2, argv + argc));
  std::printf("%d %.6f %ld\n", run.status, run.seconds, run.maxRssKb);
  return true;
}

ConverterRun runConverter(const std::filesystem::path& converter, const std::vector<std::string>& args,
                          const std::filesystem::path& work) {
  const std::filesystem::path report = work / "helper.txt";
  std::vector<std::string> all = {std::filesystem::read_symlink("/proc/self/exe").string(), "--spawn",
                                  converter.string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ConverterRun run;
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return run;
  int status = 0;
  waitpid(pid, &status, 0);
  // The figures are the helper's last line; what the converter printed comes before it.
  if (std::FILE* f = std::fopen(report.c_str(), "r")) {
    char line[4096];
    std::string last;
    while (std::fgets(line, sizeof line, f)) last = line;
    if (std::sscanf(last.c_str(), "%d %lf %ld", &run.status, &run.seconds, &run.maxRssKb) != 3) run.status = -1;
    std::fclose(f);
  }
  return run;
}

}  // namespace vorn::bench
