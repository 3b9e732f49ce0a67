#include "cli/report_command.h"

#include <cstdio>

#include "analysis/period_report_files.h"
#include "base/error.h"
#include "cli/exit_codes.h"
#include "cli/messages.h"
#include "cli/terminal_text.h"
#include "run/fleet_report.h"
#include "run/output_folder_lock.h"

namespace vorn::cli {

std::optional<DateTime> parseDay(const std::string& text) {
  int y = 0, m = 0, d = 0;
  char end = 0;
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &end) != 3) return std::nullopt;
  if (!isValidDate(y, m, d)) return std::nullopt;
  return makeDateTime(y, m, d, 0, 0, 0, 0);
}

int runReport(const ReportOptions& options) {
  FleetReportRequest request;
  request.ksOutputFolder = reportedKsOutputFolder(options.folder);
  request.fromDay = options.fromDay;
  request.toDay = options.toDay;
  request.plates = options.plates;
  request.drivers = options.drivers;
  request.thresholds = options.thresholds;
  request.settings = options.settings;
  request.waitForOutputFolder = options.waitForOutputFolder;
  if (!options.quiet)
    request.waiting = [&] {
      printError("waiting for another conversion into " + quoted(request.ksOutputFolder) + " to finish ...");
    };
  try {
    const FleetReport made = makeFleetReport(request);
    analysis::writePeriodReport(options.reportFile, *analysis::reportFormatFor(options.reportFile), made.report);
    if (!options.quiet) {
      const analysis::PeriodReport& r = made.report;
      std::string line = "report: " + std::to_string(r.total.trips) + " trips, " +
                         std::to_string(r.training.size()) + " ranked driver-months, " +
                         std::to_string(r.gaps.size()) + " gaps, " + std::to_string(r.toCheck.size()) +
                         " vehicles to check";
      if (made.reanalysed) line += "; " + std::to_string(made.reanalysed) + " KS files analysed again";
      if (r.notAnalysed) line += "; " + std::to_string(r.notAnalysed) + " without analysis (KS file moved away)";
      std::printf("%s\n%s\n", terminalText(line).c_str(), terminalPath(options.reportFile).c_str());
    }
    return kExitOk;
  } catch (const OutputFolderBusy& e) {
    printError(std::string(e.what()) + "; not waiting (--no-wait)");
    return kExitTempFail;
  } catch (const IoError& e) {
    printError(e.what());
    return exitStatusFor(e.kind());
  } catch (const std::exception& e) {
    printError(std::string("internal error: ") + e.what());
    return kExitSoftware;
  }
}

}  // namespace vorn::cli
