#pragma once
// Where a report writer puts its text: a string (for the tests and callers
// that want the text), or a temporary file beside the report, written in
// pieces as the text grows, so that a report of any number of trips takes
// no more memory than one piece.
#include <string>
#include <string_view>

#include "analysis/driving_report.h"
#include "base/temp_file.h"

namespace vorn::analysis {

class ReportOutput {
 public:
  explicit ReportOutput(std::string& text) : text_(text) {}
  explicit ReportOutput(TempFileBeside& file) : text_(piece_), file_(&file) {}
  ReportOutput(const ReportOutput&) = delete;
  ReportOutput& operator=(const ReportOutput&) = delete;

  ReportOutput& operator+=(std::string_view s) {
    text_.append(s);
    if (file_ && text_.size() >= kPieceSize) flush();
    return *this;
  }
  ReportOutput& operator+=(char c) { return *this += std::string_view(&c, 1); }

  // Writes what is held to the file (nothing for a string). Throws IoError
  // naming the report file.
  void flush() {
    if (!file_ || text_.empty()) return;
    file_->write(text_);
    text_.clear();
  }

 private:
  static constexpr std::size_t kPieceSize = std::size_t{1} << 16;
  std::string piece_;
  std::string& text_;
  TempFileBeside* file_ = nullptr;
};

// The report's text in each format, written piece by piece to `out`.
void writeCsv(ReportOutput& out, const DrivingReport& report);
void writeHtml(ReportOutput& out, const DrivingReport& report);

}  // namespace vorn::analysis
