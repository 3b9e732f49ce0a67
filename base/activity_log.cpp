#include "base/activity_log.h"

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "base/cp949.h"
#include "base/error.h"
#include "base/replace_file.h"
#include "base/utf8_path.h"

namespace vorn {

std::string defaultDateTimeText(const CivilTime& t) {
  char buf[48];
  if (t.hour == 0 && t.minute == 0 && t.second == 0 && t.millisecond == 0)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
  return buf;
}

std::string logLine(const Clock& clock, std::string_view text) {
  std::string line = "[";
  line += defaultDateTimeText(clock.now());
  line += "] ";
  line += text;
  return line;
}

void saveCp949Lines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  // Converted as one text: no replaced sequence reaches past a line's end,
  // since CR and LF end any UTF-8 sequence, so the bytes are those of the
  // lines converted one by one.
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  replaceFile(file, {cp949::fromUtf8(text)});
}

void ResultLog::append(std::string_view text) {
  std::string line = logLine(*clock_, text);
  text_.append(cp949::fromUtf8(line) + "\r\n");
  ++lineCount_;
  if (keepLines_) lines_.push_back(std::move(line));
}

void ResultLog::write(const std::filesystem::path& ksOutputFolder) {
  written_ = writeGrowingFile(ksOutputFolder / utf8Path(kResultLogName), text_, written_);
}

void ResultLog::clear() {
  lines_.clear();
  lineCount_ = 0;
  text_.clear();
  written_ = {};
}

void ResultLog::save(const std::filesystem::path& ksOutputFolder) {
  write(ksOutputFolder);
  clear();
}

void ScreenLog::append(std::string_view text) {
  if (!keepLines_) {
    if (listener_) listener_(logLine(*clock_, text));
    return;
  }
  lines_.push_back(logLine(*clock_, text));
  if (listener_) listener_(lines_.back());
}

}  // namespace vorn
