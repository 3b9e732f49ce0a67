// The progress line follows the batch's events: files, megabytes and trips.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/command_line.h"
#include "cli/progress_line.h"

namespace vorn::cli {
namespace {

// The text written to a temporary file, and the last line drawn on it.
class DrawnLines {
 public:
  DrawnLines() : stream_(std::tmpfile()) {}
  ~DrawnLines() { std::fclose(stream_); }
  std::FILE* stream() { return stream_; }
  std::string text() {
    std::fflush(stream_);
    const long end = std::ftell(stream_);
    std::string t(static_cast<std::size_t>(end), '\0');
    std::rewind(stream_);
    t.resize(std::fread(t.data(), 1, t.size(), stream_));
    std::fseek(stream_, 0, SEEK_END);
    return t;
  }
  // What a terminal shows after the last carriage return, without the
  // blanks that cover the rest of an earlier line.
  std::string lastLine() {
    const std::string t = text();
    const std::size_t start = t.rfind('\r');
    if (start == std::string::npos) return {};
    const std::string line = t.substr(start + 1);
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }

 private:
  std::FILE* stream_;
};

TEST(ProgressLine, CountsFilesBytesAndTripsOfTheFilesFinished) {
  DrawnLines out;
  std::atomic<bool> stop{false};
  ProgressLine line(out.stream(), stop, {1'000'000, 500'000, 2'000'000});
  line.stepStarted(BatchStep::Batch, 3);
  line.fileStarted(0, "a.dtg");
  EXPECT_EQ(out.lastLine(), "vorn-convert: file 1/3, 0.0/3.5 MB, 0 trips");
  line.conversionStarted(4);
  line.fileFinished(0, "a.dtg", 4);
  // The second file cannot be read: it is started but never finished.
  line.fileStarted(1, "b.dtg");
  line.fileStarted(2, "c.dtg");
  EXPECT_EQ(out.lastLine(), "vorn-convert: file 3/3, 1.0/3.5 MB, 4 trips");
  // Cleared with blanks over the whole line, the cursor back at its start:
  // plain text, which a Windows console shows as a terminal does.
  line.clearLine();
  const std::string shown = "vorn-convert: file 3/3, 1.0/3.5 MB, 4 trips";
  EXPECT_TRUE(out.text().ends_with("\r" + shown + "\r" + std::string(shown.size(), ' ') + "\r"));
  EXPECT_EQ(out.text().find('\x1b'), std::string::npos);
}

TEST(ProgressLine, DrawsNothingWithoutAStreamAndPassesOnTheStopRequest) {
  std::atomic<bool> stop{false};
  ProgressLine line(nullptr, stop, {100});
  line.stepStarted(BatchStep::Batch, 1);
  line.fileStarted(0, "a.dtg");
  line.clearLine();
  EXPECT_FALSE(line.stopRequested());
  stop = true;
  EXPECT_TRUE(line.stopRequested());
}

// The line is drawn only on a terminal a person watches: never into a file,
// nor into Windows' NUL device, which the C library calls a terminal too.
TEST(ProgressLine, FilesAndTheNullDeviceAreNoTerminals) {
  DrawnLines file;
  EXPECT_FALSE(isLineRedrawingTerminal(file.stream()));
#ifdef _WIN32
  std::FILE* nul = std::fopen("NUL", "w");
  ASSERT_NE(nul, nullptr);
  EXPECT_FALSE(isLineRedrawingTerminal(nul));
  std::fclose(nul);
#endif
}

}  // namespace
}  // namespace vorn::cli
