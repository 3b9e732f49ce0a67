#pragma once
// The two activity logs: the result log (findings about the trips of a DTG
// file, saved as "결과.LOG") and the on-screen log (progress of a batch).
// Lines are UTF-8 in memory and CP949 on disk.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/growing_file.h"
#include "base/spooled_text.h"

namespace vorn {

// "yyyy-MM-dd HH:mm:ss", or "yyyy-MM-dd" alone at exactly midnight.
std::string defaultDateTimeText(const CivilTime& t);

// "[" + date-time text + "] " + text, the text used unchanged.
std::string logLine(const Clock& clock, std::string_view text);

// Writes lines as CP949, each followed by CR LF, no byte-order mark,
// replacing the file as a whole (a failed save leaves the previous file as
// it was). Throws IoError naming the path and the reason.
void saveCp949Lines(const std::filesystem::path& file, const std::vector<std::string>& lines);

inline constexpr std::string_view kResultLogName = "결과.LOG";

// How much of the result log's file text stays in memory (its buffer takes
// at most twice that); the rest waits in a spool file until the log is cleared. A damaged recording can give a trip,
// and with it a line, for every 256 bytes: millions of lines for one file.
inline constexpr std::size_t kResultLogMemoryBound = std::size_t{4} << 20;

class ResultLog {
 public:
  // `spoolFolder`: where the text beyond `memoryBound` goes, empty for the
  // system's temporary folder.
  explicit ResultLog(const Clock& clock, std::size_t memoryBound = kResultLogMemoryBound,
                     std::filesystem::path spoolFolder = {})
      : clock_(&clock), text_(memoryBound, std::move(spoolFolder), std::string(kResultLogName)) {}

  // Throws IoError naming the spool file when the text cannot go there; the
  // line is then not added.
  void append(std::string_view text);
  // Writes the lines to ksOutputFolder / "결과.LOG" and clears them. On an
  // error nothing is cleared, so the lines go into the next save.
  void save(const std::filesystem::path& ksOutputFolder);
  // Writes the lines without clearing them (a batch keeps them until its end).
  void write(const std::filesystem::path& ksOutputFolder);
  void clear();

  // A front end that only writes the log need not keep its lines as text
  // too: lines() then holds only those appended while they were kept.
  void setKeepLines(bool keep) { keepLines_ = keep; }
  const std::vector<std::string>& lines() const { return lines_; }
  std::size_t lineCount() const { return lineCount_; }

 private:
  const Clock* clock_;
  bool keepLines_ = true;
  std::vector<std::string> lines_;
  std::size_t lineCount_ = 0;
  // The file's bytes, each line converted once as it comes: a batch saves
  // the growing log after every DTG file, each time appending what is new.
  SpooledText text_;
  GrowingFile written_;  // what the last write left, while the lines only grew since
};

// Grows for the whole run; a listener (the log view, a terminal) sees each line.
class ScreenLog {
 public:
  explicit ScreenLog(const Clock& clock) : clock_(&clock) {}

  void append(std::string_view text);
  void setListener(std::function<void(const std::string&)> listener) { listener_ = std::move(listener); }
  // A front end that only passes the lines on (a terminal) need not keep
  // them: a long batch would otherwise grow the log with every trip.
  void setKeepLines(bool keep) { keepLines_ = keep; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  const Clock* clock_;
  std::vector<std::string> lines_;
  std::function<void(const std::string&)> listener_;
  bool keepLines_ = true;
};

// The two logs that a batch writes to.
struct ActivityLogs {
  ResultLog& result;
  ScreenLog& screen;
};

}  // namespace vorn
