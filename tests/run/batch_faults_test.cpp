// Faults that strike a batch from outside: an input that vanishes or turns
// into something unreadable between the search and its reading, and a result
// folder that cannot be created. The batch ends with an error that names the
// path and the reason, leaves no half-written KS file, keeps the findings
// gathered so far for the next save of the result log, and never changes an
// input file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dtg/error.h"
#include "dtg/utf8_path.h"
#include "run/batch.h"
#include "support/dtg_bytes.h"
#include "support/ks_tree_checks.h"
#include "support/recording_window.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using fixture::DtgBytes;
using fixture::HeaderBytes;
using fixture::SampleBytes;

// A five-minute trip: one finding (" 10분 미만") in the result log.
void writeShortTrip(const fs::path& file, std::uint8_t day) {
  DtgBytes bytes;
  bytes.header(HeaderBytes().startTime(14, 3, day, 9, 0, 0))
      .drive(SampleBytes().time(14, 3, day, 9, 0, 0).speed(60), 300)
      .trailer();
  bytes.writeTo(file);
}

class BatchFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    in = dir.path() / "in";
    out = dir.path() / utf8Path("국토부파일");
    fs::create_directories(in);
    for (int i = 0; i < 3; ++i) {
      files.push_back(in / (std::to_string(i).append(".dtg")));
      writeShortTrip(files.back(), static_cast<std::uint8_t>(10 + i));
    }
    before = tree(in);
  }

  // Runs a batch over `files`; returns the error that ended it.
  std::optional<IoError> runBatch(const std::vector<fs::path>& list, BatchHooks hooks = {}) {
    BatchRunner runner(trips, {resultLog, screenLog}, window, clock);
    runner.setHooks(std::move(hooks));
    try {
      runner.run(list, out);
    } catch (const IoError& e) {
      return e;
    }
    return std::nullopt;
  }

  std::vector<std::string> resultLogLines() const {
    std::vector<std::string> lines;
    const std::string bytes = readBytes(out / utf8Path("결과.LOG"));
    for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(bytes.substr(start, end - start));
    return lines;
  }

  TempDir dir;
  fs::path in, out;
  std::vector<fs::path> files;
  std::map<std::string, std::string> before;
  ManualClock clock{{2014, 3, 25, 14, 5, 9, 0}};
  ResultLog resultLog{clock};
  ScreenLog screenLog{clock};
  RecordingWindow window;
  TripList trips;
};

TEST_F(BatchFaults, InputThatVanishesBeforeItsTurnEndsTheBatchNamingItsPath) {
  BatchHooks hooks;
  hooks.fileStarting = [&](std::size_t i, const fs::path& f) {
    if (i == 1) fs::remove(f);
  };
  const auto error = runBatch(files, hooks);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), IoError::Kind::OpenInput);
  EXPECT_EQ(error->path(), files[1]);
  EXPECT_NE(std::string(error->what()).find(files[1].string()), std::string::npos) << error->what();
  EXPECT_EQ(error->reason(), std::errc::no_such_file_or_directory);

  // The first file's KS file and finding are there; the third file was never read.
  EXPECT_EQ(resultLogLines().size(), 1u);
  EXPECT_EQ(resultLog.lines().size(), 1u) << "the batch's findings stay for the next save";
  expectWholeKsFiles(out);
  EXPECT_EQ(tree(out).size(), 2u);  // one KS file and the result log
  EXPECT_EQ(window.steps().back().rfind("timer", 0), std::string::npos) << "the timer is not started after an error";

  // The next batch's save carries the earlier findings ahead of its own.
  ASSERT_FALSE(runBatch({files[2]}));
  const auto lines = resultLogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("20140310"), std::string::npos);
  EXPECT_NE(lines[1].find("20140312"), std::string::npos);
  EXPECT_TRUE(resultLog.lines().empty());
}

TEST_F(BatchFaults, InputThatBecomesAFolderIsAnOpenErrorAndInputsStayUnchanged) {
  BatchHooks hooks;
  hooks.fileStarting = [&](std::size_t i, const fs::path& f) {
    if (i != 2) return;
    fs::remove(f);
    fs::create_directory(f);
  };
  const auto error = runBatch(files, hooks);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), IoError::Kind::OpenInput);
  EXPECT_EQ(error->path(), files[2]);
  expectWholeKsFiles(out);
  fs::remove(files[2]);
  writeShortTrip(files[2], 12);
  EXPECT_EQ(tree(in), before);
}

TEST_F(BatchFaults, ResultFolderThatCannotBeCreatedEndsTheBatchWithItsPath) {
  fs::create_directories(out);
  {
    std::ofstream blocker(out / utf8Path("Error"));  // a file where the fault folders must go
  }
  const auto error = runBatch(files);
  ASSERT_TRUE(error);
  EXPECT_NE(std::string(error->what()).find("Error"), std::string::npos) << error->what();
  EXPECT_NE(error->kind(), IoError::Kind::OpenInput);
  expectWholeKsFiles(out / utf8Path("정상"));
  EXPECT_FALSE(fs::exists(out / utf8Path("결과.LOG"))) << "the conversion ended before the log was saved";
  EXPECT_EQ(resultLog.lines().size(), 1u) << "the finding of the failed trip waits for the next save";
  EXPECT_EQ(tree(in), before);

  fs::remove(out / utf8Path("Error"));
  ASSERT_FALSE(runBatch({files[0]}));
  EXPECT_EQ(resultLogLines().size(), 2u);
}

}  // namespace
}  // namespace vorn
