#include "cli/terminal_window.h"

#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace vorn::cli {

namespace {
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

std::string megabytes(std::int64_t bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(bytes) / 1e6);
  return buf;
}
}  // namespace

bool isSmartTerminal(std::FILE* stream) {
  if (!::isatty(::fileno(stream))) return false;
  const char* term = std::getenv("TERM");
  return term && *term && std::strcmp(term, "dumb") != 0;
}

TerminalWindow::TerminalWindow(std::FILE* progressStream, const std::atomic<bool>& stop)
    : out_(progressStream), stop_(stop) {}

void TerminalWindow::setTotals(std::int64_t files, std::int64_t bytes) {
  filesTotal_ = files;
  bytesTotal_ = bytes;
}

void TerminalWindow::fileStarting(std::int64_t index, std::int64_t fileBytes) {
  fileIndex_ = index;
  fileBytes_ = fileBytes;
  filePosition_ = 0;
  tripsInFile_ = 0;
  draw(true);
}

void TerminalWindow::fileDone(std::int64_t tripsInFile) {
  bytesBefore_ += fileBytes_;
  fileBytes_ = filePosition_ = 0;
  tripsBefore_ += tripsInFile;
  tripsInFile_ = 0;
  fileIndex_ += 1;
  draw(false);
}

WindowServices::ProgressId TerminalWindow::createProgress(ProgressStep step, std::int64_t maximum) {
  const ProgressId id = nextId_++;
  if (step == ProgressStep::Scan) scanId_ = id;
  if (step == ProgressStep::Conversion) {
    conversionId_ = id;
    tripsInFile_ = maximum;
  }
  return id;
}

// Called for every word the reader takes in: it only notes the position.
void TerminalWindow::setProgress(ProgressId id, std::int64_t position) {
  if (id != scanId_) return;
  filePosition_ = position;
  // The scan lets no events run in a well-formed file; look at the clock
  // now and then so the line still moves through a large file.
  if ((++scanCalls_ & 0xFFFF) == 0) draw(false);
}

void TerminalWindow::destroyProgress(ProgressId id) {
  if (id == scanId_) {
    scanId_ = 0;
    filePosition_ = fileBytes_;
  }
  if (id == conversionId_) conversionId_ = 0;
}

void TerminalWindow::processEvents() { draw(false); }

void TerminalWindow::draw(bool force) {
  if (!out_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - lastDraw_ < kRedrawEvery) return;
  lastDraw_ = now;
  const std::string line = "vorn-convert: file " + std::to_string(std::min(fileIndex_ + 1, filesTotal_)) + "/" +
                           std::to_string(filesTotal_) + ", " + megabytes(bytesBefore_ + filePosition_) + "/" +
                           megabytes(bytesTotal_) + " MB, " + std::to_string(tripsBefore_ + tripsInFile_) + " trips";
  std::fprintf(out_, "\r%s\x1b[K", line.c_str());
  std::fflush(out_);
  lineShown_ = true;
}

void TerminalWindow::clearLine() {
  if (!out_ || !lineShown_) return;
  std::fputs("\r\x1b[K", out_);
  std::fflush(out_);
  lineShown_ = false;
}

}  // namespace vorn::cli
