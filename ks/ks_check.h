#pragma once
// Checks a KS file, whoever wrote it, against the layout this converter
// writes: the header and its fields, whole records with every field in its
// shape and range, the records' times and distances following on, one CR LF
// at the end, the file name built from the header, and the result folder
// that the classification of its records gives.
//
// Lines are counted as the authority reads the file: line 1 is the 79-byte
// header, line 2 the first record and so on, although the file holds no line
// break before its end; columns count bytes within that line from 1.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::ks {

// The kind of a problem, one word each.
enum class ProblemClass {
  Structure,  // byte-order mark, header and its fields, record length, the end of the file
  Field,      // a record field out of its shape or range, a distance going back
  Time,       // a record's time not following the one before it
  Name,       // the file name does not match the header
  Folder,     // the file lies in another folder than its classification gives
};
inline constexpr std::size_t kProblemClassCount = 5;
// "structure", "field", "time", "name", "folder".
std::string_view problemClassName(ProblemClass problemClass);

struct KsProblem {
  ProblemClass problemClass;
  std::size_t line;         // 1 the header, 2.. the records; the name and the folder are told at 1:1
  std::size_t firstColumn;  // 1-based byte columns of the line, both included
  std::size_t lastColumn;
  std::string subject;   // what was checked: "speed", "end of file", "file name", ...
  std::string expected;  // UTF-8
  std::string found;     // UTF-8, CP949 bytes of the file decoded
  friend bool operator==(const KsProblem&, const KsProblem&) = default;
};

// "speed: expected ..., found ...".
std::string problemMessage(const KsProblem& problem);

// A file with many broken records (a record lost in the middle shifts all
// later ones) lists this many problems; its check stops after the record
// that brought them to this number (problems beyond it in that record, and
// of the file name, are counted). The end of the file and its result folder
// are then not checked.
inline constexpr std::size_t kMaxListedProblems = 100;

struct KsCheck {
  std::vector<KsProblem> problems;  // in the order of the checks: header, records, end, name, folder
  std::size_t unlistedProblems = 0;
  std::size_t stoppedAtLine = 0;  // the line after which the check stopped; 0 when it read the whole file
  std::array<bool, kProblemClassCount> classes{};  // every class found, listed or not

  bool passed() const { return problems.empty() && unlistedProblems == 0 && stoppedAtLine == 0; }
  bool has(ProblemClass c) const { return classes[static_cast<std::size_t>(c)]; }
};

// Checks the bytes of a KS file lying at `path`: its file name and the folder
// it lies in are checked too. Nothing is read from the disk.
KsCheck checkKsFile(std::string_view bytes, const std::filesystem::path& path);

// Reads the file at `path` piece by piece and checks it, in memory that does
// not grow with the file. Throws IoError (OpenInput, ReadInput) naming the
// path when it cannot be opened or read or is not a regular file.
KsCheck checkKsFileAt(const std::filesystem::path& path);

// How the hundredths of a record's time, which the KS file does not hold,
// can lie: the converter writes a record only when its sample lies at least
// one and less than two whole seconds from the sample before it (tripCutBefore),
// and prints its time without the hundredths. A sequence of whole seconds
// was written by the converter exactly when some hundredths make every step
// pass; the window carries the hundredths the record before can have.
struct HundredthsWindow {
  int lowest = 0, highest = 99;
  bool empty() const { return lowest > highest; }
};
// The hundredths the next record can have when its whole second lies
// `stepSeconds` from the one before (either way); empty when none.
HundredthsWindow nextHundredthsWindow(HundredthsWindow previous, std::int64_t stepSeconds);

}  // namespace vorn::ks
