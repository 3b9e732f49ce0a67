#include "cli/progress_line.h"

#include <algorithm>
#include <utility>

namespace vorn::cli {

namespace {
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

std::string megabytes(std::int64_t bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(bytes) / 1e6);
  return buf;
}
}  // namespace

ProgressLine::ProgressLine(std::FILE* progressStream, const std::atomic<bool>& stop,
                           std::vector<std::int64_t> fileSizes)
    : out_(progressStream), stop_(stop), fileSizes_(std::move(fileSizes)) {
  for (std::int64_t size : fileSizes_) bytesTotal_ += size;
}

void ProgressLine::fileStarted(std::size_t index, const std::filesystem::path&) {
  fileIndex_ = static_cast<std::int64_t>(index);
  fileBytes_ = index < fileSizes_.size() ? fileSizes_[index] : 0;
  filePosition_ = 0;
  tripsInFile_ = 0;
  draw(true);
}

void ProgressLine::fileFinished(std::size_t, const std::filesystem::path&, std::size_t trips) {
  bytesBefore_ += fileBytes_;
  fileBytes_ = filePosition_ = 0;
  tripsBefore_ += static_cast<std::int64_t>(trips);
  tripsInFile_ = 0;
  fileIndex_ += 1;
  draw(false);
}

void ProgressLine::conversionStarted(int tripCount) {
  tripsInFile_ = tripCount;
  draw(false);
}

void ProgressLine::stepStarted(BatchStep step, std::int64_t) {
  if (step == BatchStep::Batch) draw(false);  // the line shows from the batch's start
}

// The scan moves for every marker word the reader takes in, and at least
// once per 64 KiB of samples: the clock is looked at only now and then (at
// most every 16 MiB of samples), so the line still moves through a large
// file at little cost. Trips are released and converted one at a time.
void ProgressLine::stepAdvanced(BatchStep step, std::int64_t position) {
  switch (step) {
    case BatchStep::Scan:
      filePosition_ = position;
      if ((++scanMoves_ & 0xFF) == 0) draw(false);
      break;
    case BatchStep::Release:
    case BatchStep::Conversion: draw(false); break;
    case BatchStep::Batch: break;
  }
}

void ProgressLine::stepEnded(BatchStep step) {
  if (step == BatchStep::Scan) filePosition_ = fileBytes_;
}

void ProgressLine::draw(bool force) {
  if (!out_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - lastDraw_ < kRedrawEvery) return;
  lastDraw_ = now;
  const auto filesTotal = static_cast<std::int64_t>(fileSizes_.size());
  const std::string line = "vorn-convert: file " + std::to_string(std::min(fileIndex_ + 1, filesTotal)) + "/" +
                           std::to_string(filesTotal) + ", " + megabytes(bytesBefore_ + filePosition_) + "/" +
                           megabytes(bytesTotal_) + " MB, " + std::to_string(tripsBefore_ + tripsInFile_) + " trips";
  // Blanks over what is left of a longer line before: the line is ASCII, so
  // its length is its width, and no escape sequence is needed (a Windows
  // console shows them as text unless told otherwise).
  const std::string blanks(shownLength_ > line.size() ? shownLength_ - line.size() : 0, ' ');
  std::fprintf(out_, "\r%s%s", line.c_str(), blanks.c_str());
  std::fflush(out_);
  shownLength_ = line.size();
}

void ProgressLine::clearLine() {
  if (!out_ || shownLength_ == 0) return;
  std::fprintf(out_, "\r%s\r", std::string(shownLength_, ' ').c_str());
  std::fflush(out_);
  shownLength_ = 0;
}

}  // namespace vorn::cli
