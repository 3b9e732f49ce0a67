// vorn-convert: converts DTG recorder files to KS files from the command line.
#include <CLI/CLI.hpp>

#include <malloc.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "cli/exit_codes.h"
#include "cli/terminal_text.h"

namespace {

std::atomic<bool> stopAsked{false};

extern "C" void onInterrupt(int) { stopAsked.store(true); }

}  // namespace

int main(int argc, char** argv) {
  using namespace vorn::cli;

  CLI::App app{
      "Converts the trips of DTG recorder files (.dtg) to KS files, sorted into \"정상\" or a fault folder\n"
      "under the KS output folder \"국토부파일\", with the result log \"결과.LOG\" beside them.",
      "vorn-convert"};
  app.set_version_flag("--version", std::string("vorn-convert ") + VORN_VERSION);
  app.footer(std::string("\nEach PATH is a DTG file (read whatever its name) or a folder, searched with all its\n"
                         "subfolders for \".dtg\" files. Without --out, \"국토부파일\" goes into the folder that\n"
                         "holds the first PATH.\n\n") +
             kExitStatusHelp);

  std::vector<std::string> paths;
  std::string outDir;
  bool verbose = false, quiet = false, noWait = false;
  app.add_option("PATH", paths, "DTG files and folders to convert, in this order")->required();
  app.add_option("--out", outDir, "put the KS output folder \"국토부파일\" into DIR")->option_text("DIR");
  auto* v = app.add_flag("-v,--verbose", verbose, "print the log lines of the batch as it goes");
  app.add_flag("-q,--quiet", quiet, "print only errors")->excludes(v);
  app.add_flag("--no-wait", noWait,
               "exit with 75 at once, instead of waiting, while another conversion writes into the KS output folder");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    std::ostringstream out, err;  // the message may quote an argument, a path perhaps
    app.exit(e, out, err);
    std::fputs(terminalText(err.str(), LineBreaks::Keep).c_str(), stderr);
    return kExitUsage;
  }

  ConvertOptions options;
  for (const std::string& p : paths) options.paths.emplace_back(p);
  if (!outDir.empty()) options.outDir = outDir;
  options.verbosity = quiet ? Verbosity::Quiet : verbose ? Verbosity::Verbose : Verbosity::Normal;
  options.waitForOutputFolder = !noWait;

  // The trips of each file are freed before the next file's are read; keeping
  // that memory for reuse instead of handing it back to the system spares a
  // page fault for every 4 KiB of every file. Peak memory stays one file's
  // trips (two while the next file is read ahead). One arena for all
  // threads: memory that one thread frees (the text of a KS file, formatted
  // on another) is then reused by every thread, not only by the one whose
  // arena it came from, which halves the page faults of a batch.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_ARENA_MAX, 1);

  std::signal(SIGINT, onInterrupt);
  return runConvert(options, stopAsked);
}
