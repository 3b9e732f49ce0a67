// vorn-convert: converts DTG recorder files to KS files from the command line.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/report_files.h"
#include "analysis/thresholds.h"
#include "base/allocator_tuning.h"
#include "base/command_line.h"
#include "base/stop_requests.h"
#include "base/utf8_path.h"
#include "cli/check_command.h"
#include "cli/convert_command.h"
#include "cli/exit_codes.h"
#include "cli/report_command.h"
#include "cli/terminal_text.h"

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
             kExitStatusHelp + "\nvorn-convert check [--json] PATH... checks KS files; see vorn-convert check --help.\n"
                                   "vorn-convert report ... FILE FOLDER reports a period from the KS output folder's\n"
                                   "ledger; see vorn-convert report --help.\n");

  std::vector<std::string> paths;
  std::string outDir, reportFile, thresholdsFile;
  bool verbose = false, quiet = false, noWait = false, again = false;
  unsigned waitSeconds = 600;
  // Required unless the check runs; told as CLI11 tells a required option.
  app.add_option("PATH", paths, "DTG files and folders to convert, in this order");
  app.add_option("--out", outDir, "put the KS output folder \"국토부파일\" into DIR")->option_text("DIR");
  auto* v = app.add_flag("-v,--verbose", verbose, "print the log lines of the batch as it goes");
  app.add_flag("-q,--quiet", quiet, "print only errors")->excludes(v);
  auto* report = app.add_option("--report", reportFile,
                                "write the driving report of the converted trips to FILE: CSV when it ends in .csv,\n"
                                "one HTML page when it ends in .html, an Excel workbook when it ends in .xlsx")
                     ->option_text("FILE")
                     ->check(CLI::Validator(
                         [](std::string& name) -> std::string {
                           if (vorn::analysis::reportFormatFor(vorn::utf8Path(name))) return {};
                           return "the report FILE must end in .csv, .html or .xlsx: " + name;
                         },
                         "", ""));
  app.add_option("--thresholds", thresholdsFile,
                 "take the risky-driving thresholds of the report from the settings FILE (key = value lines)")
      ->option_text("FILE")
      ->needs(report);
  app.add_flag("--again", again,
               "write again the trips whose KS files were moved out of the KS output folder (the folder's\n"
               "ledger counts them as already converted otherwise)");
  double rankingMinKm = 100;
  app.add_option("--rank-from", rankingMinKm,
                 "rank drivers by their rate per 100 km only from KM driven on (the others are listed unranked)")
      ->option_text("KM")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 1e6))
      ->needs(report);
  app.add_flag("--no-wait", noWait,
               "exit with 75 at once, instead of waiting, while another conversion writes into the KS output folder");
  app.add_option("--wait", waitSeconds,
                 "wait at most SECONDS (default 600) for another conversion into the KS output folder to end,\n"
                 "then exit with 75 naming it")
      ->option_text("SECONDS")
      ->check(CLI::Range(0u, 7u * 24 * 3600));

  // The arguments as UTF-8 (on Windows from the UTF-16 command line), for
  // CLI11 to parse as it would argv.
  std::vector<std::string> args = vorn::utf8Arguments(argc, argv);
  std::vector<char*> utf8Argv;
  for (std::string& arg : args) utf8Argv.push_back(arg.data());
  vorn::useUtf8Console();

  // "check" as the first argument runs the KS checker. Anywhere else it is
  // a PATH to convert, as it always was.
  CheckOptions check;
  std::vector<std::string> checkPaths;
  CLI::App* checkCommand = app.add_subcommand(
      "check", "Checks KS files: the layout, every record, the file name and the result folder.");
  checkCommand->add_option("PATH", checkPaths,
                           "KS files, and folders searched for \".txt\" files (only those in a \"국토부파일\" tree\n"
                           "when the folder holds one)")
      ->required();
  checkCommand->add_flag("--json", check.json, "print the report as one JSON object");
  checkCommand->footer(std::string("\nEach problem is printed as \"file:line:column: class: message\", line 1 being the\n"
                                   "header and line 2 the first record; then a summary.\n\n") +
                       kCheckExitStatusHelp);

  // "report" as the first argument reports a period from a folder's ledger.
  ReportOptions reportOptions;
  std::string reportTo, reportFolder, reportFrom, reportUntil, reportThresholds;
  CLI::App* reportCommand = app.add_subcommand(
      "report",
      "Writes the report of a period from the trip ledger of a KS output folder, without reading a DTG file:\n"
      "the figures per vehicle and driver, the drivers to train each month, missing recordings, recorder faults.");
  reportCommand->add_option("FILE", reportTo, "the report: CSV when it ends in .csv, one HTML page when in .html")
      ->required()
      ->check(CLI::Validator(
          [](std::string& name) -> std::string {
            if (vorn::analysis::reportFormatFor(vorn::utf8Path(name))) return {};
            return "the report FILE must end in .csv or .html: " + name;
          },
          "", ""));
  reportCommand->add_option("FOLDER", reportFolder,
                            "the KS output folder \"국토부파일\", or the folder that holds it (as --out names it)")
      ->required();
  const auto dayCheck = CLI::Validator(
      [](std::string& text) -> std::string {
        return parseDay(text) ? std::string() : "not a date (yyyy-mm-dd): " + text;
      },
      "", "");
  reportCommand->add_option("--from", reportFrom, "the trips starting on DATE (yyyy-mm-dd) or later")
      ->option_text("DATE")
      ->check(dayCheck);
  reportCommand->add_option("--to", reportUntil, "the trips starting on DATE or earlier")
      ->option_text("DATE")
      ->check(dayCheck);
  reportCommand->add_option("--vehicle", reportOptions.plates, "only this vehicle (plate); may be given again")
      ->option_text("PLATE");
  reportCommand->add_option("--driver", reportOptions.drivers, "only this driver (driver code); may be given again")
      ->option_text("CODE");
  reportCommand->add_option("--thresholds", reportThresholds,
                            "the risky-driving thresholds from the settings FILE (KS files analysed with others\n"
                            "are analysed again)")
      ->option_text("FILE");
  reportCommand->add_option("--min-km", reportOptions.settings.minimumTrainingKm,
                            "the distance a driver's month needs to be ranked (default 100)")
      ->option_text("KM")
      ->check(CLI::NonNegativeNumber);
  reportCommand->add_option("--gap-km", reportOptions.settings.gapAllowanceKm,
                            "the distance between trips that is no missing recording (default 2) ...")
      ->option_text("KM")
      ->check(CLI::NonNegativeNumber);
  double gapPercent = reportOptions.settings.gapAllowanceShare * 100;
  reportCommand->add_option("--gap-percent", gapPercent,
                            "... plus this share of the trip before, in percent (default 5)")
      ->option_text("PERCENT")
      ->check(CLI::NonNegativeNumber);
  reportCommand->footer(
      "\nA trip counts on the day and in the month of its start. Exit status: 0 written; 64 usage error;\n"
      "66 the folder is not there; 73/74 the report or the ledger cannot be written or read; 75 with\n"
      "--no-wait: a conversion is writing into the folder; 78 a wrong --thresholds file.\n");
  bool reportNoWait = false, reportQuiet = false;
  reportCommand->add_flag("--no-wait", reportNoWait, "exit with 75 at once while a conversion writes into the folder");
  reportCommand->add_flag("-q,--quiet", reportQuiet, "print only errors");

  const std::string firstArgument = args.size() > 1 ? args[1] : "";
  const bool helpFirst = firstArgument == "--help" || firstArgument == "-h";
  checkCommand->disabled(firstArgument != "check" && !helpFirst);
  reportCommand->disabled(firstArgument != "report" && !helpFirst);

  try {
    app.parse(static_cast<int>(utf8Argv.size()), utf8Argv.data());
    if (!checkCommand->parsed() && !reportCommand->parsed() && paths.empty()) throw CLI::RequiredError("PATH");
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    std::ostringstream out, err;  // the message may quote an argument, a path perhaps
    app.exit(e, out, err);
    std::fputs(terminalText(err.str(), LineBreaks::Keep).c_str(), stderr);
    return kExitUsage;
  }

  if (checkCommand->parsed()) {
    for (const std::string& p : checkPaths) check.paths.push_back(vorn::utf8Path(p));
    return runCheck(check);
  }

  if (reportCommand->parsed()) {
    reportOptions.reportFile = vorn::utf8Path(reportTo);
    reportOptions.folder = vorn::utf8Path(reportFolder);
    if (!reportFrom.empty()) reportOptions.fromDay = parseDay(reportFrom);
    if (!reportUntil.empty()) reportOptions.toDay = parseDay(reportUntil);
    reportOptions.waitForOutputFolder = !reportNoWait;
    reportOptions.quiet = reportQuiet;
    reportOptions.settings.gapAllowanceShare = gapPercent / 100;
    if (!reportThresholds.empty()) {
      try {
        reportOptions.thresholds = vorn::analysis::loadThresholds(vorn::utf8Path(reportThresholds));
      } catch (const vorn::analysis::ThresholdsFileError& e) {
        std::fputs(terminalText(std::string("vorn-convert: ") + e.what() + "\n", LineBreaks::Keep).c_str(), stderr);
        return kExitConfig;
      }
    }
    return runReport(reportOptions);
  }

  ConvertOptions options;
  for (const std::string& p : paths) options.paths.push_back(vorn::utf8Path(p));
  if (!outDir.empty()) options.outDir = vorn::utf8Path(outDir);
  options.verbosity = quiet ? Verbosity::Quiet : verbose ? Verbosity::Verbose : Verbosity::Normal;
  options.waitForOutputFolder = !noWait;
  options.writeMovedAgain = again;
  options.waitLimit = std::chrono::seconds(waitSeconds);
  if (!reportFile.empty()) options.reportFile = vorn::utf8Path(reportFile);
  options.rankingMinKm = rankingMinKm;
  if (!thresholdsFile.empty()) {
    options.thresholdsFile = vorn::utf8Path(thresholdsFile);
    try {
      options.thresholds = vorn::analysis::loadThresholds(vorn::utf8Path(thresholdsFile));
    } catch (const vorn::analysis::ThresholdsFileError& e) {
      std::fputs(terminalText(std::string("vorn-convert: ") + e.what() + "\n", LineBreaks::Keep).c_str(), stderr);
      return kExitConfig;
    }
  }

  vorn::keepFreedMemoryForReuse();

  // The first Ctrl-C (or SIGTERM, SIGHUP, a closed console window) asks the
  // batch to stop after the trip in hand (within 64 KiB while a file is
  // read); a second one ends the program at once. Even then only whole KS
  // files are left: each is written under a temporary name and renamed when
  // complete.
  static vorn::StopRequests stop;
  stop.exitStatusForSecond = exitStatusFor;
  vorn::catchStopRequests(stop);
  const int status = runConvert(options, stop.asked);
  // A stopped run tells what stopped it.
  if (status == kExitInterrupted && stop.reason.load() != vorn::StopReason::None) return exitStatusFor(stop.reason.load());
  return status;
}
