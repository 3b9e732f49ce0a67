#pragma once
// Runs the command-line converter as a child and measures its wall time and
// its own peak memory.
#include <filesystem>
#include <string>
#include <vector>

namespace vorn::bench {

struct ConverterRun {
  int status = -1;
  double seconds = 0;
  long maxRssKb = 0;
};

// Linux keeps the high-water mark of the address space that a program was
// started from in the program's max RSS. A benchmark holds generated data,
// so a small helper (the benchmark itself again, with --spawn) starts the
// converter and hands back its figures, which then are the converter's own.
// Call first thing in main(); returns true when this process was that helper
// (after it has done its work: exit then).
bool runAsSpawnHelper(int argc, char** argv);

// Runs `converter` with `args` through the helper; `work` holds a report file.
ConverterRun runConverter(const std::filesystem::path& converter, const std::vector<std::string>& args,
                          const std::filesystem::path& work);

}  // namespace vorn::bench
