#include "base/utf8_path.h"
#include "base/activity_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>


#include "base/cp949.h"
#include "base/error.h"
#include "support/files.h"
#include "support/platform.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

TEST(LogLine, StampsDateAndTimeAndLeavesTheTimeOutAtExactMidnight) {
  ManualClock clock({2014, 3, 25, 14, 5, 9, 0});
  EXPECT_EQ(logLine(clock, "x"), "[2014-03-25 14:05:09] x");
  clock.set({2014, 3, 26, 0, 0, 0, 0});
  EXPECT_EQ(logLine(clock, " 10분 미만"), "[2014-03-26]  10분 미만");
  clock.set({2014, 3, 26, 0, 0, 0, 1});
  EXPECT_EQ(logLine(clock, ""), "[2014-03-26 00:00:00] ");
}

TEST(ResultLog, SavesCp949WithCrLfAfterEveryLineAndClears) {
  TempDir dir;
  ManualClock clock({2014, 3, 25, 14, 5, 9, 0});
  ResultLog log(clock);
  log.append("서울12가3456 차대번호 비정상");
  log.append("a");
  log.append("€");  // not in CP949's repertoire? The euro sign is, as A2 E6.
  log.save(dir.path());
  const std::string expected = "[2014-03-25 14:05:09] \xBC\xAD\xBF\xEF" "12\xB0\xA1" "3456 \xC2\xF7\xB4\xEB\xB9\xF8\xC8\xA3 "
                               "\xBA\xF1\xC1\xA4\xBB\xF3\r\n[2014-03-25 14:05:09] a\r\n[2014-03-25 14:05:09] \xA2\xE6\r\n";
  EXPECT_EQ(readBytes(dir.path() / utf8Path("결과.LOG")), expected);
  EXPECT_TRUE(log.lines().empty());

  log.save(dir.path());
  EXPECT_EQ(readBytes(dir.path() / utf8Path("결과.LOG")), "");
}

TEST(ResultLog, KeepsItsLinesWhenTheSaveFails) {
  TempDir dir;
  ManualClock clock;
  ResultLog log(clock);
  log.append("kept");
  EXPECT_THROW(log.save(dir.path() / "missing" / "folder"), IoError);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(ResultLog, AFailedSaveLeavesThePreviousFileWhole) {
  if (!test::FileSizeLimit::kSupported) GTEST_SKIP() << test::FileSizeLimit::kWhyNot;
  TempDir dir;
  ManualClock clock({2014, 3, 25, 14, 5, 9, 0});
  ResultLog log(clock);
  log.append("first");
  log.save(dir.path());
  const std::string previous = readBytes(dir.path() / utf8Path("결과.LOG"));

  // The new file cannot be written whole: the file-size limit stops it, as
  // a full disk would.
  log.append("second");
  {
    const test::FileSizeLimit limit(previous.size());
    EXPECT_THROW(log.save(dir.path()), IoError);
  }
  EXPECT_EQ(readBytes(dir.path() / utf8Path("결과.LOG")), previous);
  EXPECT_EQ(log.lines().size(), 1u);
}

// The result log with a memory bound small enough that a few lines pass it:
// the text beyond goes to a spool file in `spool`, and the file written is
// byte for byte that of a log held whole in memory.
class SpooledResultLog : public ::testing::Test {
 protected:
  std::filesystem::path log() const { return out.path() / utf8Path("결과.LOG"); }
  // Appends to the log and to the bytes expected of it.
  void append(ResultLog& to, const std::string& text) {
    to.append(text);
    expected += cp949::fromUtf8(logLine(clock, text)) + "\r\n";
  }

  TempDir out, spool;
  ManualClock clock{{2014, 3, 25, 14, 5, 9, 0}};
  std::string expected;
};

// Bounds from "every line spooled" to "nothing spooled", with writes whose
// new bytes start in the spool file, in memory, or span both.
TEST_F(SpooledResultLog, WritesTheBytesOfALogHeldInMemory) {
  for (const std::size_t bound : {std::size_t{0}, std::size_t{1}, std::size_t{70}, std::size_t{200}, kResultLogMemoryBound}) {
    SCOPED_TRACE("memory bound " + std::to_string(bound));
    expected.clear();
    ResultLog spooled(clock, bound, spool.path());
    spooled.setKeepLines(false);
    for (int n = 1; n <= 40; ++n) {
      append(spooled, std::to_string(n) + ".txt 서울12가3456 " + std::string(static_cast<std::size_t>(n % 7), 'x'));
      if (n % 3 == 0 || n % 11 == 0) {
        spooled.write(out.path());
        ASSERT_EQ(readBytes(log()), expected) << "after line " << n;
      }
    }
    EXPECT_EQ(spooled.lineCount(), 40u);
    EXPECT_TRUE(spooled.lines().empty());
    spooled.save(out.path());
    EXPECT_EQ(readBytes(log()), expected);
    EXPECT_EQ(spooled.lineCount(), 0u);
  }
}

// Someone else's file under the name, or one changed since, is replaced by
// the complete text, the spooled bytes included.
TEST_F(SpooledResultLog, AFileChangedBySomeoneElseGetsTheWholeText) {
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "grown");
    expected.clear();
    ResultLog spooled(clock, 50, spool.path());
    for (int n = 0; n < 6; ++n) append(spooled, "line " + std::to_string(n));
    spooled.write(out.path());
    if (replaced) {
      // Another file of the same size, renamed over it: only its identity
      // tells it apart.
      const auto theirs = out.path() / "theirs";
      std::ofstream(theirs, std::ios::binary) << std::string(expected.size(), '?');
      std::filesystem::rename(theirs, log());
    } else {
      std::ofstream(log(), std::ios::binary | std::ios::app) << "theirs\r\n";
    }
    append(spooled, "after");
    spooled.write(out.path());
    EXPECT_EQ(readBytes(log()), expected);
  }
}

// A write that fails throws naming the file and leaves the log as it was:
// the next write writes every line, those of the failed one too.
TEST_F(SpooledResultLog, AFailedWriteLeavesEveryLineForTheNext) {
  ResultLog spooled(clock, 50, spool.path());
  for (int n = 0; n < 4; ++n) append(spooled, "before " + std::to_string(n));
  spooled.write(out.path());

  std::filesystem::remove(log());
  std::filesystem::create_directory(log());  // a folder in the log's place
  for (int n = 0; n < 4; ++n) append(spooled, "during " + std::to_string(n));
  try {
    spooled.write(out.path());
    ADD_FAILURE() << "a folder was written as the log";
  } catch (const IoError& e) {
    EXPECT_EQ(e.path(), log());
  }

  std::filesystem::remove(log());
  append(spooled, "after");
  spooled.write(out.path());
  EXPECT_EQ(readBytes(log()), expected);
}

// A spool file that cannot be made fails the append, naming where it was
// to be; the log keeps the lines it had and takes new ones once it can.
TEST_F(SpooledResultLog, ASpoolThatCannotBeMadeFailsTheAppendAndLosesNothing) {
  const std::filesystem::path missing = spool.path() / "missing";
  ResultLog spooled(clock, 10, missing);
  append(spooled, "kept in memory");
  try {
    spooled.append("past the bound");
    ADD_FAILURE() << "appended without a spool file";
  } catch (const IoError& e) {
    EXPECT_EQ(e.kind(), IoError::Kind::CreateOutput);
    EXPECT_EQ(e.path().parent_path(), missing);
  }
  EXPECT_EQ(spooled.lineCount(), 1u);
  EXPECT_EQ(spooled.lines().size(), 1u);

  std::filesystem::create_directory(missing);
  append(spooled, "spooled now");
  spooled.save(out.path());
  EXPECT_EQ(readBytes(log()), expected);
}

// Clearing (and so saving) drops the spool: its file is gone from the
// folder, and the log starts again from nothing.
TEST_F(SpooledResultLog, ClearingRemovesTheSpool) {
  {
    ResultLog spooled(clock, 10, spool.path());
    for (int n = 0; n < 5; ++n) spooled.append("dropped " + std::to_string(n));
    spooled.clear();
    EXPECT_TRUE(std::filesystem::is_empty(spool.path()));
    EXPECT_EQ(spooled.lineCount(), 0u);
    EXPECT_TRUE(spooled.lines().empty());

    append(spooled, "first after clear");
    append(spooled, "second after clear");
    spooled.write(out.path());
    EXPECT_EQ(readBytes(log()), expected);
  }
  EXPECT_TRUE(std::filesystem::is_empty(spool.path()));  // also when the log goes
}

TEST(Cp949, ReplacesWhatTheCodePageCannotHold) {
  EXPECT_EQ(cp949::fromUtf8("A\xF0\x9F\x98\x80" "B"), "A?B");  // an emoji
  EXPECT_EQ(cp949::toUtf8("\xBC\xAD\xBF\xEF"), "서울");
  EXPECT_EQ(cp949::toUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(cp949::toUtf8("\xFF"), "?");
}

// Lines with broken UTF-8 at their ends: a replacement never reaches into
// the next line, however the lines are converted on the way to the file.
TEST(Cp949, SavedLinesGiveTheBytesOfEachLineConvertedAlone) {
  TempDir dir;
  const std::vector<std::string> lines = {"a\xEA\xB0", "\xB0" "b", "\xEC\x84\x9C\xF0\x9F", "", "\x80x"};
  std::string expected;
  for (const auto& line : lines) expected += cp949::fromUtf8(line) + "\r\n";
  saveCp949Lines(dir.path() / "lines.txt", lines);
  EXPECT_EQ(readBytes(dir.path() / "lines.txt"), expected);

  ManualClock clock({2014, 3, 25, 14, 5, 9, 0});
  ResultLog log(clock);
  std::string expectedLog;
  for (const auto& line : lines) {
    log.append(line);
    expectedLog += cp949::fromUtf8(logLine(clock, line)) + "\r\n";
  }
  log.save(dir.path());
  EXPECT_EQ(readBytes(dir.path() / utf8Path("결과.LOG")), expectedLog);
}

TEST(ScreenLog, PassesLinesToItsListenerAndKeepsThemUnlessTold) {
  ManualClock clock({2014, 3, 25, 14, 5, 9, 0});
  ScreenLog log(clock);
  std::vector<std::string> seen;
  log.setListener([&](const std::string& line) { seen.push_back(line); });
  log.append("a");
  log.setKeepLines(false);
  log.append("b");
  EXPECT_EQ(seen, (std::vector<std::string>{"[2014-03-25 14:05:09] a", "[2014-03-25 14:05:09] b"}));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"[2014-03-25 14:05:09] a"}));
}

}  // namespace
}  // namespace vorn
