#include "cli/check_command.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "base/error.h"
#include "base/error_text.h"
#include "base/utf8_path.h"
#include "cli/exit_codes.h"
#include "cli/json_text.h"
#include "cli/messages.h"
#include "cli/terminal_text.h"
#include "ks/ks_check.h"
#include "run/batch.h"

namespace vorn::cli {

namespace fs = std::filesystem;

namespace {

struct CheckedFile {
  fs::path path;
  ks::KsCheck check;
};

struct CheckReport {
  std::vector<CheckedFile> files;
  std::vector<std::pair<fs::path, std::string>> unreadable;  // path, reason
  std::size_t withProblems = 0;
  std::array<std::size_t, ks::kProblemClassCount> withProblemsPerClass{};
};

constexpr std::array<ks::ProblemClass, ks::kProblemClassCount> kClasses = {
    ks::ProblemClass::Structure, ks::ProblemClass::Field, ks::ProblemClass::Time, ks::ProblemClass::Name,
    ks::ProblemClass::Folder};

// "structure 1, field 0, time 0, name 0, folder 1"
std::string perClassText(const CheckReport& r) {
  std::string s;
  for (const ks::ProblemClass c : kClasses) {
    if (!s.empty()) s += ", ";
    s += std::string(ks::problemClassName(c)) + " " + std::to_string(r.withProblemsPerClass[static_cast<std::size_t>(c)]);
  }
  return s;
}

std::string filesText(std::size_t n) { return std::to_string(n) + (n == 1 ? " KS file" : " KS files"); }

// "<path>:<line>:<column>: <class>: <subject>: expected ..., found ... (columns a-b)"
std::string problemLine(const fs::path& file, const ks::KsProblem& p) {
  std::string line = pathUtf8(file) + ":" + std::to_string(p.line) + ":" + std::to_string(p.firstColumn) + ": " +
                     std::string(ks::problemClassName(p.problemClass)) + ": " + ks::problemMessage(p);
  if (p.lastColumn > p.firstColumn)
    line += " (columns " + std::to_string(p.firstColumn) + "-" + std::to_string(p.lastColumn) + ")";
  return line;
}

std::string reportText(const CheckReport& r) {
  std::string out;
  for (const CheckedFile& f : r.files) {
    for (const ks::KsProblem& p : f.check.problems) out += terminalText(problemLine(f.path, p)) + "\n";
    if (f.check.unlistedProblems != 0)
      out += terminalText(pathUtf8(f.path)) + ": " + std::to_string(f.check.unlistedProblems) +
             " more problems not listed\n";
    if (f.check.stoppedAtLine != 0)
      out += terminalText(pathUtf8(f.path)) + ": check stopped after line " + std::to_string(f.check.stoppedAtLine) +
             " at " + std::to_string(ks::kMaxListedProblems) + " problems; the rest of the file is not checked\n";
  }
  if (r.withProblems != 0) out += "\n";
  out += filesText(r.files.size()) + " checked, " + std::to_string(r.withProblems) + " with problems\n";
  out += "files with problems per class: " + perClassText(r) + "\n";
  if (!r.unreadable.empty())
    out += std::to_string(r.unreadable.size()) + (r.unreadable.size() == 1 ? " file" : " files") +
           " could not be read\n";
  return out;
}

std::string reportJson(const CheckReport& r) {
  auto number = [](std::size_t n) { return std::to_string(n); };
  std::string out = "{\n";
  out += "  \"files_checked\": " + number(r.files.size()) + ",\n";
  out += "  \"files_with_problems\": " + number(r.withProblems) + ",\n";
  out += "  \"files_with_problems_per_class\": {";
  for (std::size_t i = 0; i < kClasses.size(); ++i)
    out += std::string(i ? ", " : "") + jsonString(ks::problemClassName(kClasses[i])) + ": " +
           number(r.withProblemsPerClass[static_cast<std::size_t>(kClasses[i])]);
  out += "},\n";
  out += "  \"files\": [";
  for (std::size_t i = 0; i < r.files.size(); ++i) {
    const CheckedFile& f = r.files[i];
    out += std::string(i ? "," : "") + "\n    {" + jsonPathMembers(pathUtf8(f.path)) +
           ", \"passed\": " + (f.check.passed() ? "true" : "false") + ", \"problems\": [";
    for (std::size_t k = 0; k < f.check.problems.size(); ++k) {
      const ks::KsProblem& p = f.check.problems[k];
      out += std::string(k ? "," : "") + "\n      {\"line\": " + number(p.line) +
             ", \"first_column\": " + number(p.firstColumn) + ", \"last_column\": " + number(p.lastColumn) +
             ", \"class\": " + jsonString(ks::problemClassName(p.problemClass)) +
             ", \"subject\": " + jsonString(p.subject) + ", \"expected\": " + jsonString(p.expected) +
             ", \"found\": " + jsonString(p.found) + ", \"message\": " + jsonString(ks::problemMessage(p)) + "}";
    }
    out += std::string(f.check.problems.empty() ? "" : "\n    ") +
           "], \"unlisted_problems\": " + number(f.check.unlistedProblems) +
           ", \"stopped_at_line\": " + number(f.check.stoppedAtLine) + "}";
  }
  out += std::string(r.files.empty() ? "" : "\n  ") + "],\n";
  out += "  \"unreadable\": [";
  for (std::size_t i = 0; i < r.unreadable.size(); ++i)
    out += std::string(i ? ", " : "") + "{" + jsonPathMembers(pathUtf8(r.unreadable[i].first)) +
           ", \"reason\": " + jsonString(r.unreadable[i].second) + "}";
  out += "]\n}\n";
  return out;
}

}  // namespace

int runCheck(const CheckOptions& options) {
  // Every PATH must be there before anything is checked.
  if (!everyPathExists(options.paths)) return kExitNoInput;

  std::vector<FolderSearchProblem> searchProblems;
  const std::vector<fs::path> files = collectKsFiles(options.paths, &searchProblems);
  for (const FolderSearchProblem& p : searchProblems)
    printError("cannot search folder " + quoted(p.folder) + ": " + errorText(p.reason) + " (its files are left out)");

  CheckReport report;
  for (const fs::path& file : files) {
    try {
      CheckedFile checked{file, ks::checkKsFileAt(file)};
      if (!checked.check.passed()) {
        ++report.withProblems;
        for (const ks::ProblemClass c : kClasses)
          if (checked.check.has(c)) ++report.withProblemsPerClass[static_cast<std::size_t>(c)];
      }
      report.files.push_back(std::move(checked));
    } catch (const IoError& e) {
      printError(e.what());
      report.unreadable.emplace_back(file, errorText(e.reason()));
    }
  }

  const std::string out = options.json ? reportJson(report) : reportText(report);
  std::fputs(out.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    printError(std::string("cannot write the report to standard output: ") + std::strerror(errno));
    return kExitIoError;
  }
  if (!searchProblems.empty() || !report.unreadable.empty()) return kExitIoError;
  return report.withProblems == 0 ? kExitOk : kExitDataError;
}

}  // namespace vorn::cli
