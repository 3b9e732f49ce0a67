// The batch loop with the real reader and converter on DTG files written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/cp949.h"
#include "base/error.h"
#include "base/utf8_path.h"
#include "ledger/trip_ledger.h"
#include "run/batch.h"
#include "run/output_folder_lock.h"
#include "support/dtg_bytes.h"
#include "support/platform.h"
#include "support/files.h"
#include "support/recording_events.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using fixture::DtgBytes;
using fixture::HeaderBytes;
using fixture::SampleBytes;

// The names of the files in a folder, sorted, as UTF-8.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(pathUtf8(e.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// A trip long enough and moving: it goes into "정상" without a finding.
DtgBytes& normalTrip(DtgBytes& file, std::uint8_t day, std::uint8_t hour) {
  return file.header(HeaderBytes().startTime(14, 3, day, hour, 0, 0))
      .drive(SampleBytes().time(14, 3, day, hour, 0, 0).speed(72), 600)
      .trailer();
}

// Five minutes: "Error/이상_10분미만" with the line name + " 10분 미만".
DtgBytes& shortTrip(DtgBytes& file, std::uint8_t day, std::uint8_t hour) {
  return file.header(HeaderBytes().startTime(14, 3, day, hour, 0, 0))
      .drive(SampleBytes().time(14, 3, day, hour, 0, 0).speed(72), 300)
      .trailer();
}

class BatchRunnerTest : public ::testing::Test {
 protected:
  fs::path write(const char* name, const DtgBytes& bytes) {
    const fs::path p = dir.path() / "in" / name;
    fs::create_directories(p.parent_path());
    bytes.writeTo(p);
    return p;
  }
  fs::path normalFolder() const { return ks / utf8Path("정상"); }
  fs::path shortFolder() const { return ks / "Error" / utf8Path("이상_10분미만"); }

  TempDir dir;
  fs::path ks = ksOutputFolderInside(dir.path() / "out" / "deeper");
  ManualClock clock;
  ResultLog resultLog{clock};
  ScreenLog screenLog{clock};
  RecordingEvents events;
  TripList trips;
  BatchRunner runner{trips, ActivityLogs{resultLog, screenLog}, events, clock};
};

TEST_F(BatchRunnerTest, TheSameTripInTwoFilesIsFiledOnceAndNumbersRunOn) {
  DtgBytes first, second;
  normalTrip(first, 25, 9);
  normalTrip(second, 25, 9);  // the very same trip again
  normalTrip(second, 25, 11);
  const fs::path a = write("a.dtg", first), b = write("b.dtg", second);

  runner.run({a, b}, ks);

  const std::vector<std::string> names = namesIn(normalFolder());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(names[0].find("-S-01-"), std::string::npos);
  EXPECT_NE(names[1].find("-S-02-"), std::string::npos);
  // The trips left in memory are the last file's, with the numbers in their names.
  ASSERT_EQ(trips.size(), 2u);
  EXPECT_EQ(trips[1].daySequence, 2);
  EXPECT_EQ(runner.totals().files, 2);
  EXPECT_EQ(runner.totals().ksFiles, 2);
  EXPECT_EQ(runner.totals().alreadyConverted, 1);
}

TEST_F(BatchRunnerTest, ResultLogHoldsTheWholeBatchAndIsClearedAfterItsLastFile) {
  DtgBytes withFinding, clean;
  shortTrip(withFinding, 25, 9);
  normalTrip(clean, 26, 9);
  runner.run({write("a.dtg", withFinding), write("b.dtg", clean)}, ks);

  const std::string log = cp949::toUtf8(readBytes(ks / utf8Path("결과.LOG")));
  ASSERT_EQ(namesIn(shortFolder()).size(), 1u);
  EXPECT_EQ(log, "[2014-03-25 14:05:09] " + namesIn(shortFolder())[0] + " 10분 미만\r\n");
  EXPECT_TRUE(resultLog.lines().empty());

  // The next batch starts from an empty log: its clean file gives 0 bytes.
  DtgBytes another;
  normalTrip(another, 27, 9);
  runner.run({write("c.dtg", another)}, ks);
  EXPECT_EQ(readBytes(ks / utf8Path("결과.LOG")), "");
}

TEST_F(BatchRunnerTest, AnInputThatCannotBeOpenedIsReportedAndTheBatchGoesOn) {
  DtgBytes withFinding, clean;
  shortTrip(withFinding, 25, 9);
  normalTrip(clean, 26, 9);
  const fs::path a = write("a.dtg", withFinding), missing = dir.path() / "in" / "missing.dtg",
                 c = write("c.dtg", clean);
  runner.run({a, missing, c}, ks);
  EXPECT_EQ(namesIn(normalFolder()).size(), 1u) << "the file after the unreadable one is converted";
  EXPECT_TRUE(events.openSteps.empty());
  EXPECT_NE(std::find(events.calls.begin(), events.calls.end(), "progress 3"), events.calls.end());
  EXPECT_EQ(std::count(events.calls.begin(), events.calls.end(), "batch-finished"), 1);
  // The unreadable file is started but never finished.
  EXPECT_NE(std::find(events.calls.begin(), events.calls.end(), "file-started 1"), events.calls.end());
  EXPECT_EQ(std::find(events.calls.begin(), events.calls.end(), "file-finished 1 0"), events.calls.end());
  EXPECT_EQ(runner.filesDone(), 2u);
  ASSERT_EQ(runner.fileProblems().size(), 1u);
  EXPECT_EQ(runner.fileProblems()[0].file, missing);
  EXPECT_EQ(runner.fileProblems()[0].reason, std::errc::no_such_file_or_directory);
  const std::string log = cp949::toUtf8(readBytes(ks / utf8Path("결과.LOG")));
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
  EXPECT_NE(log.find(pathUtf8(missing) + " 읽기 실패: "), std::string::npos) << log;
}

TEST_F(BatchRunnerTest, AnEmptyBatchFinishesAndWritesNothing) {
  runner.run({}, ks);
  EXPECT_EQ(events.steps(), (std::vector<std::string>{"progress+ batch 0", "batch-finished", "progress-"}));
  EXPECT_FALSE(fs::exists(ks));
}

TEST_F(BatchRunnerTest, CreatesTheFolderWithItsParentsAndReportsEachFile) {
  DtgBytes clean;
  normalTrip(clean, 25, 9);
  const fs::path a = write("a.dtg", clean);
  runner.run({a, a}, ks);
  EXPECT_TRUE(fs::is_directory(ks));
  EXPECT_EQ(namesIn(normalFolder()).size(), 1u);  // the duplicate is the same trip, already converted
  EXPECT_EQ(runner.totals().alreadyConverted, 1);

  std::vector<std::string> batchCalls;
  for (const auto& c : events.calls)
    if (c.rfind("file-", 0) == 0 || c.rfind("batch-", 0) == 0 || c == "progress+ batch 2") batchCalls.push_back(c);
  EXPECT_EQ(batchCalls,
            (std::vector<std::string>{"progress+ batch 2", "file-started 0", "file-converted", "file-finished 0 1",
                                      "file-started 1", "file-converted", "file-finished 1 1", "batch-finished"}));
  EXPECT_NE(std::find(events.calls.begin(), events.calls.end(), "progress 2"), events.calls.end());
  EXPECT_TRUE(events.openSteps.empty());
}

TEST_F(BatchRunnerTest, AStopRequestEndsTheBatchAfterTheFileInHand) {
  struct StoppingEvents : RecordingEvents {
    bool stop = false;
    bool stopRequested() const override { return stop; }
  } stopping;
  BatchRunner stoppable(trips, ActivityLogs{resultLog, screenLog}, stopping, clock);
  stopping.onFileFinished = [&](std::size_t) { stopping.stop = true; };
  DtgBytes clean;
  normalTrip(clean, 25, 9);
  const fs::path a = write("a.dtg", clean);
  stoppable.run({a, a}, ks);
  EXPECT_TRUE(stoppable.stopped());
  EXPECT_EQ(stoppable.filesDone(), 1u);
  EXPECT_EQ(namesIn(normalFolder()).size(), 1u);
  EXPECT_EQ(std::count(stopping.calls.begin(), stopping.calls.end(), "batch-finished"), 0);
  EXPECT_EQ(stopping.calls.back(), "batch-stopped");
}

// Another batch holds the KS output folder: this one tells that it waits, writes nothing meanwhile, and runs once the folder is free; told
// not to wait it refuses at once, and a stop ends the wait.
TEST_F(BatchRunnerTest, ABatchWaitsForTheOutputFolderThatAnotherHolds) {
  struct WaitingEvents : RecordingEvents {
    std::atomic<int> waits{0};
    std::atomic<bool> stop{false};
    void waitingForOutputFolder(const fs::path& folder) override {
      calls.push_back("waiting " + pathUtf8(folder));
      ++waits;
    }
    bool stopRequested() const override { return stop; }
  } waiting;
  BatchRunner waiter(trips, ActivityLogs{resultLog, screenLog}, waiting, clock);
  DtgBytes clean;
  normalTrip(clean, 25, 9);
  const fs::path a = write("a.dtg", clean);
  fs::create_directories(ks);
  auto other = OutputFolderLock::take(ks, {false, nullptr, nullptr});

  waiter.setWaitForOutputFolder(false);
  EXPECT_THROW(waiter.run({a}, ks), OutputFolderBusy);
  EXPECT_TRUE(tree(ks).empty());
  EXPECT_EQ(waiting.waits, 0);

  waiter.setWaitForOutputFolder(true);
  std::thread batch([&] { waiter.run({a}, ks); });
  while (waiting.waits == 0) std::this_thread::yield();
  EXPECT_TRUE(tree(ks).empty());
  other.reset();
  batch.join();
  EXPECT_EQ(waiting.calls.at(0), "waiting " + pathUtf8(ks));
  EXPECT_EQ(waiter.filesDone(), 1u);
  EXPECT_EQ(namesIn(normalFolder()).size(), 1u);

  other = OutputFolderLock::take(ks, {false, nullptr, nullptr});
  waiting.stop = true;
  waiter.run({a, a}, ks);
  EXPECT_TRUE(waiter.stopped());
  EXPECT_EQ(waiter.filesDone(), 0u);
  EXPECT_EQ(waiting.waits, 2);
}

TEST_F(BatchRunnerTest, ReadingAheadGivesTheSameFilesLogsEventsAndErrorsAsOneThread) {
  DtgBytes big, shortOne, other;
  for (std::uint8_t hour = 6; hour < 18; hour += 2) normalTrip(big, 25, hour);
  shortTrip(shortOne, 25, 19);
  normalTrip(other, 26, 9);
  shortTrip(other, 26, 12);
  const std::vector<fs::path> files = {write("big.dtg", big), write("short.dtg", shortOne), write("big.dtg", big),
                                       write("other.dtg", other), dir.path() / "in" / "missing.dtg",
                                       write("after.dtg", other)};

  struct Outcome {
    std::map<std::string, std::string> tree;
    std::vector<std::string> screen, result, problems, events;
    std::size_t filesDone;
    std::string error;
  };
  const auto runWith = [&](bool readAhead, const char* out) {
    ResultLog result(clock);
    ScreenLog screen(clock);
    RecordingEvents w;
    TripList t;
    BatchRunner r(t, ActivityLogs{result, screen}, w, clock);
    r.setReadAhead(readAhead);
    Outcome o;
    try {
      r.run(files, ksOutputFolderInside(dir.path() / out));
    } catch (const IoError& e) {
      o.error = e.what();
    }
    o.tree = tree(dir.path() / out);
    o.screen = screen.lines();
    o.result = result.lines();
    o.filesDone = r.filesDone();
    for (const FileProblem& p : r.fileProblems()) o.problems.push_back(fileProblemText(p));
    o.events = w.steps();
    EXPECT_TRUE(w.openSteps.empty());
    return o;
  };
  const Outcome one = runWith(false, "one"), two = runWith(true, "two");
  EXPECT_EQ(one.tree, two.tree);
  EXPECT_EQ(one.tree.size(), 6u + 1 + 2 + 1);  // KS files and the log; the files read twice are already converted
  EXPECT_EQ(one.screen, two.screen);
  EXPECT_EQ(one.result, two.result);
  // A file read ahead tells what a file read in its turn tells, scan step
  // included: the window shows the same captions and progress for both.
  EXPECT_EQ(one.events, two.events);
  EXPECT_EQ(one.filesDone, 5u);
  EXPECT_EQ(two.filesDone, 5u);
  ASSERT_EQ(one.problems.size(), 1u);
  EXPECT_NE(one.problems[0].find("missing.dtg 읽기 실패"), std::string::npos);
  EXPECT_EQ(one.problems, two.problems);
  EXPECT_EQ(one.error, "");
  EXPECT_EQ(two.error, "");
}

// An input in the KS output folder may be written by the conversion of the
// files before it: it is read in its turn, not ahead, so the output is the
// one-thread loop's whatever the timing.
TEST_F(BatchRunnerTest, AnInputInTheKsOutputFolderIsReadOnlyInItsTurn) {
  if (!test::kHasSymlinks) GTEST_SKIP() << test::kNoSymlinks;
  DtgBytes many, before, after;
  for (std::uint8_t hour = 0; hour < 24; hour += 1) normalTrip(many, 25, hour);  // time for a read ahead
  shortTrip(before, 26, 9);
  normalTrip(after, 27, 9);
  const fs::path first = write("first.dtg", many);
  for (bool readAhead : {false, true}) {
    SCOPED_TRACE(readAhead ? "read ahead" : "one thread");
    const fs::path out = dir.path() / (readAhead ? "two" : "one");
    const fs::path ksFolder = ksOutputFolderInside(out);
    // Directly, through a link to the folder, by a path that is not normal,
    // and through a link to the file itself.
    fs::create_directories(ksFolder / "x");
    const fs::path inside = ksFolder / "x" / "in.dtg";
    fs::create_directory_symlink(ksFolder, out / "link");
    fs::create_symlink(inside, out / "file-link.dtg");
    const std::vector<fs::path> asGiven = {inside, out / "link" / "x" / "in.dtg",
                                           ksFolder / "x" / ".." / "x" / "in.dtg", out / "file-link.dtg"};
    for (const fs::path& second : asGiven) {
      SCOPED_TRACE(second.string());
      before.writeTo(inside);
      ResultLog result(clock);
      ScreenLog screen(clock);
      RecordingEvents w;
      TripList t;
      BatchRunner r(t, ActivityLogs{result, screen}, w, clock);
      r.setReadAhead(readAhead);
      // What the conversion of the first file writes into the folder.
      w.onFileFinished = [&](std::size_t i) {
        if (i == 0) after.writeTo(inside);
      };
      r.run({first, second}, ksFolder);
      EXPECT_TRUE(r.fileProblems().empty());
      EXPECT_TRUE(namesIn(ksFolder / "Error").empty()) << "the file was read before it was written";
      EXPECT_EQ(namesIn(ksFolder / utf8Path("정상")).size(), 25u);
      fs::remove_all(ksFolder / utf8Path("정상"));
      fs::remove_all(ksFolder / "Error");
      fs::remove(ksFolder / utf8Path(ledger::kLedgerFileName));  // a folder as new
    }
  }
}

// A stop asked for within a piece ends the file after the trip in hand: no
// later piece is read, and the file still ends with its result log.
TEST_F(BatchRunnerTest, AStopWithinAPieceEndsTheFileAfterTheTripInHand) {
  DtgBytes many;
  for (std::uint8_t hour = 6; hour < 16; hour += 2) normalTrip(many, 25, hour);
  const fs::path a = write("a.dtg", many);
  for (bool readAhead : {false, true}) {
    SCOPED_TRACE(readAhead ? "reading ahead" : "one thread");
    struct StoppingEvents : RecordingEvents {
      bool stop = false;
      bool stopRequested() const override { return stop; }
    } stopping;
    ScreenLog screen(clock);
    screen.setListener([&](const std::string& line) {
      if (line.ends_with(" 파일 생성 완료")) stopping.stop = true;
    });
    const fs::path out = ksOutputFolderInside(dir.path() / (readAhead ? "ahead" : "one"));
    TripList t;
    BatchRunner r(t, ActivityLogs{resultLog, screen}, stopping, clock);
    r.setReadAhead(readAhead);
    r.setTripsPerPiece(2);
    r.run({a}, out);
    EXPECT_TRUE(r.stopped());
    EXPECT_EQ(namesIn(out / utf8Path("정상")).size(), 1u);
    EXPECT_TRUE(fs::exists(out / utf8Path("결과.LOG")));
    EXPECT_EQ(screen.lines().back().substr(screen.lines().back().find("] ") + 2), " 전체 작업 완료");
    EXPECT_TRUE(stopping.openSteps.empty());
  }
}

// A file of more trips or samples than a piece is converted piece by piece
// while it is read, one thread or reading ahead, and a trip of more samples
// than a piece in parts: the same KS files, numbers and logs as one list,
// and the trip list ends with the last piece.
TEST_F(BatchRunnerTest, PiecesGiveTheSameFilesAndLogsAsOneList) {
  DtgBytes many, small;
  // Dates in turn and in runs, a start time that does not parse, short trips
  // and trips without samples, so that numbers run on across the pieces.
  std::uint8_t hour = 0;
  for (std::uint8_t day : {25, 25, 26, 25, 26, 26, 25}) normalTrip(many, day, ++hour);
  many.header(HeaderBytes().startTime(14, 13, 40, 9, 0, 0));
  shortTrip(many, 25, 10);
  many.header(HeaderBytes().startTime(14, 3, 26, 11, 0, 0)).header(HeaderBytes().startTime(14, 3, 25, 12, 0, 0));
  shortTrip(many, 25, 13);
  normalTrip(small, 25, 9);
  // A trip that the end of the data drops, however many parts it was read in.
  small.header(HeaderBytes().startTime(14, 3, 25, 20, 0, 0))
      .drive(SampleBytes().time(14, 3, 25, 20, 0, 0).speed(72), 600)
      .endOfData();
  const std::vector<fs::path> files = {write("many.dtg", many), write("small.dtg", small), write("again.dtg", many)};

  struct Outcome {
    std::map<std::string, std::string> tree;
    std::vector<std::string> screen, result;
    std::size_t lastTrips = 0;
    std::int64_t tripsFound = 0;
  };
  const auto runWith = [&](std::size_t perPiece, bool readAhead, const std::string& out,
                           std::size_t sampleBytes = ConversionPieces::kSampleBytesPerPiece) {
    ResultLog result(clock);
    ScreenLog screen(clock);
    RecordingEvents w;
    TripList t;
    BatchRunner r(t, ActivityLogs{result, screen}, w, clock);
    r.setReadAhead(readAhead);
    r.setTripsPerPiece(perPiece);
    r.setSampleBytesPerPiece(sampleBytes);
    std::vector<std::string> lines;  // the batch clears the log after its last file
    w.onFileFinished = [&](std::size_t) { lines = result.lines(); };
    r.run(files, ksOutputFolderInside(dir.path() / out));
    EXPECT_TRUE(w.openSteps.empty());
    return Outcome{tree(dir.path() / out), screen.lines(), lines, t.size(), r.totals().tripsFound};
  };
  constexpr std::size_t kTrips = 12;  // 11 with a KS file
  const Outcome whole = runWith(1000, false, "whole");
  EXPECT_EQ(whole.tree.size(), 11u + 1 + 1);  // the third file's trips are the first's, already converted
  EXPECT_EQ(whole.lastTrips, kTrips);
  for (bool readAhead : {false, true}) {
    for (std::size_t perPiece : {1, 5, 12}) {
      SCOPED_TRACE(std::to_string(perPiece) + (readAhead ? " per piece, reading ahead" : " per piece"));
      const Outcome pieces = runWith(perPiece, readAhead, "p" + std::to_string(perPiece) + (readAhead ? "a" : ""));
      EXPECT_EQ(pieces.tree, whole.tree);
      EXPECT_EQ(pieces.result, whole.result);
      EXPECT_EQ(pieces.screen, whole.screen);
      EXPECT_EQ(pieces.tripsFound, whole.tripsFound);
      EXPECT_EQ(pieces.lastTrips, kTrips % perPiece == 0 ? perPiece : kTrips % perPiece);
    }
    // Bounds of samples cut the trips (600 seconds) into parts: none, a
    // few, and one a sample.
    for (std::size_t samples : {700, 37, 1}) {
      SCOPED_TRACE(std::to_string(samples) + " samples per piece" + (readAhead ? ", reading ahead" : ""));
      const Outcome parts = runWith(1000, readAhead, "s" + std::to_string(samples) + (readAhead ? "a" : ""),
                                    samples * kSampleSize);
      EXPECT_EQ(parts.tree, whole.tree);
      EXPECT_EQ(parts.result, whole.result);
      EXPECT_EQ(parts.screen, whole.screen);
      EXPECT_EQ(parts.tripsFound, whole.tripsFound);
    }
  }
}

}  // namespace
}  // namespace vorn
