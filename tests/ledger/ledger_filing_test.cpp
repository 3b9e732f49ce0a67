// The KS output folder's trip ledger as a clerk meets it: each day's
// overlapping downloads converted into one folder give every trip once, and
// no KS file replaces another trip's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/cp949.h"
#include "base/digest.h"
#include "base/utf8_path.h"
#include "base/error.h"
#include "ledger/sqlite_db.h"
#include "ledger/trip_ledger.h"
#include "run/batch.h"
#include "support/dtg_bytes.h"
#include "support/files.h"
#include "support/platform.h"
#include "support/recording_events.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using fixture::DtgBytes;
using fixture::HeaderBytes;
using fixture::SampleBytes;

// A trip of the default vehicle and driver on 2014-03-`day` from `hour`
// o'clock: `seconds` seconds at `speed` (600 or more at a speed: "정상";
// fewer: "Error/이상_10분미만").
DtgBytes& trip(DtgBytes& file, std::uint8_t day, std::uint8_t hour, int seconds = 600, std::uint8_t speed = 72) {
  // Header and first sample carry the same time, so the trip starts with its first record. The
  // bytes are appended to `file`: calling this for hours 6 and 8 on one DtgBytes gives one
  // download with two trips.
  return file.header(HeaderBytes().startTime(14, 3, day, hour, 0, 0))
      .drive(SampleBytes().time(14, 3, day, hour, 0, 0).speed(speed), seconds)
      .trailer();
}

// Converts small made-up downloads into one output folder, run after run. Each run() has its own
// TripList and BatchRunner, so what a later run knows of an earlier one's trips has to come from
// the folder `ks`: its ledger or its KS files. The tests compare ksFiles() before and after, and
// read the totals and the log for how each trip was treated.
class LedgerTest : public ::testing::Test {
 protected:
  fs::path write(const std::string& name, const DtgBytes& bytes) {
    const fs::path p = dir.path() / "in" / utf8Path(name);
    fs::create_directories(p.parent_path());
    bytes.writeTo(p);
    return p;
  }
  // One run, as the command line or the window starts it.
  void run(const std::vector<fs::path>& files, bool again = false) {
    TripList trips;
    BatchRunner runner(trips, ActivityLogs{resultLog, screenLog}, events, clock);
    runner.setWriteMovedAgain(again);
    runner.run(files, ks);
    // Both are overwritten by each run, so they tell of the latest one alone. If run() throws,
    // they keep the values of the run before.
    totals = runner.totals();
    start = runner.ledgerStart();
  }
  // The KS files in the result folders: relative path -> size and digest of its bytes.
  std::map<std::string, std::string> ksFiles() const {
    // Comparing two of these maps compares folders, names and contents at once. A 600 second trip
    // gives "40881 " and the digest, from 79 + 600 * 68 + 2 bytes. The result log is left out, as
    // it is no KS file and would upset the counts.
    std::map<std::string, std::string> files;
    for (const auto& [name, bytes] : tree(ks))
      if (name != "결과.LOG") files[name] = std::to_string(bytes.size()) + " " + digestOf(bytes).hex();
    return files;
  }
  // The log is CP949 on disk; it is turned into UTF-8 so that the Korean literals in this file can
  // be found in it.
  std::string resultLog_() const { return cp949::toUtf8(readBytes(ks / utf8Path("결과.LOG"))); }
  // The date, plate and driver are fixed, so this fits only trips made by trip() with day 25.
  // `number` is the two-digit number within the day.
  static std::string normal(const std::string& number) {
    return "정상/20140325-서울12가3456-S-" + number + "-6789012.txt";
  }
  static std::string tooShort(const std::string& number) {
    return "Error/이상_10분미만/20140325-서울12가3456-S-" + number + "-6789012.txt";
  }

  // Order matters here: `ks` is built from `dir`, and both logs from `clock`, so those must be
  // declared first.
  TempDir dir;
  fs::path ks = ksOutputFolderInside(dir.path() / "out");
  ManualClock clock;
  ResultLog resultLog{clock};
  ScreenLog screenLog{clock};
  RecordingEvents events;
  ConversionTotals totals;
  BatchRunner::LedgerStart start;
};

TEST_F(LedgerTest, OverlappingDownloadsOfTwoDaysGiveEveryTripOnce) {
  DtgBytes monday, tuesday;
  for (std::uint8_t hour : {6, 8, 10, 12}) trip(monday, 25, hour);
  // Alone, this file's trips would be numbers 01 and 02 of the day. They are Monday's third and
  // fourth, so the log must name 03 and 04.
  for (std::uint8_t hour : {10, 12}) trip(tuesday, 25, hour);  // the recorder's memory overlaps
  run({write("a.dtg", monday)});
  const auto afterMonday = ksFiles();
  ASSERT_EQ(afterMonday.size(), 4u);

  run({write("b.dtg", tuesday)});
  EXPECT_EQ(ksFiles(), afterMonday) << "no trip replaced, none filed twice";
  EXPECT_EQ(totals.ksFiles, 0);
  EXPECT_EQ(totals.alreadyConverted, 2);
  const std::string log = resultLog_();
  EXPECT_NE(log.find("20140325-서울12가3456-S-03-6789012.txt 이미 변환된 운행"), std::string::npos) << log;
  EXPECT_NE(log.find("20140325-서울12가3456-S-04-6789012.txt 이미 변환된 운행"), std::string::npos) << log;
}

TEST_F(LedgerTest, ADayWhoseMemoryWasClearedTakesTheNextFreeNumber) {
  DtgBytes first, afterClearing;
  trip(first, 25, 6);
  trip(first, 25, 8);
  trip(afterClearing, 25, 14);  // the first trip of the day in its file
  run({write("a.dtg", first)});
  const auto before = ksFiles();
  run({write("c.dtg", afterClearing)});
  auto after = ksFiles();
  ASSERT_EQ(after.size(), 3u);
  // Numbered by its own file the trip would be 01, which is taken, as is 02. Once 03 is erased,
  // the rest must equal the earlier map byte for byte.
  ASSERT_TRUE(after.count(normal("03")));
  after.erase(normal("03"));
  EXPECT_EQ(after, before) << "trips A and B keep their files";
}

TEST_F(LedgerTest, OneDownloadInTwoFoldersOfABatchIsFiledOnce) {
  DtgBytes download;
  for (std::uint8_t hour : {6, 8, 10, 12}) trip(download, 25, hour);
  run({write("x/a.dtg", download), write("y/a.dtg", download)});
  EXPECT_EQ(ksFiles().size(), 4u);
  EXPECT_EQ(totals.ksFiles, 4);
  // Eight trips are read and four filed: the second copy is recognised within the same batch, not
  // just by a later run.
  EXPECT_EQ(totals.alreadyConverted, 4);
}

TEST_F(LedgerTest, ATripWhoseFileWasMovedAwayIsConvertedOnlyWhenAskedAgain) {
  DtgBytes download;
  trip(download, 25, 6);
  const fs::path a = write("a.dtg", download);
  run({a});
  const auto uploaded = ksFiles();
  fs::remove(ks / utf8Path(normal("01")));  // uploaded and moved away

  run({a});
  // Without `again` the missing file is counted as moved away and its trip as already converted,
  // so the folder stays empty.
  EXPECT_TRUE(ksFiles().empty());
  EXPECT_EQ(totals.alreadyConverted, 1);
  EXPECT_EQ(start.movedAway, 1);

  run({a}, /*again=*/true);
  EXPECT_EQ(ksFiles(), uploaded) << "written again under its own name";
  EXPECT_EQ(totals.writtenAgain, 1);
  EXPECT_NE(resultLog_().find("S-01-6789012.txt 옮겨진 파일 다시 변환"), std::string::npos) << resultLog_();
}

TEST_F(LedgerTest, ALongerRecordingOfTheSameTripReplacesItsFileAndMovesItToItsFolder) {
  DtgBytes early, later;
  trip(early, 25, 6, 300);   // downloaded while the trip went on: five minutes
  trip(later, 25, 6, 900);   // the same trip, fifteen minutes
  run({write("a.dtg", early)});
  ASSERT_TRUE(ksFiles().count(tooShort("01")));

  run({write("b.dtg", later)});
  const auto files = ksFiles();
  // One file, not two: the five-minute file must be gone from the Error folder, not left beside
  // the longer one.
  ASSERT_EQ(files.size(), 1u);
  ASSERT_TRUE(files.count(normal("01"))) << "under its name, in the folder of the longer recording";
  // The map's value starts with the size: 79 + 900 * 68 + 2 = 61281, hence five characters.
  EXPECT_EQ(files.at(normal("01")).substr(0, 5), std::to_string(79 + 900 * 68 + 2));
  EXPECT_EQ(totals.replacedByLonger, 1);
  EXPECT_NE(resultLog_().find("S-01-6789012.txt 기록이 늘어난 같은 운행, 이전 파일 교체 (Error\\이상_10분미만 -> 정상)"),
            std::string::npos)
      << resultLog_();

  // The shorter one again later is that trip, already converted.
  run({write("a.dtg", early)});
  EXPECT_EQ(ksFiles(), files);
  EXPECT_EQ(totals.alreadyConverted, 1);
}

TEST_F(LedgerTest, TheSameStartWithOtherRecordsIsWrittenBesideIt) {
  DtgBytes one, other;
  trip(one, 25, 6, 600, 72);
  // Same start and same length, but another speed in every record, so neither recording is a
  // longer version of the other. Both are kept, the second under the next free number.
  trip(other, 25, 6, 600, 50);
  run({write("a.dtg", one)});
  run({write("b.dtg", other)});
  const auto files = ksFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_TRUE(files.count(normal("01")) && files.count(normal("02")));
  EXPECT_EQ(totals.besideSameStart, 1);
  EXPECT_NE(resultLog_().find("S-02-6789012.txt 시작시간이 같은 다른 기록: 20140325-서울12가3456-S-01-6789012.txt"),
            std::string::npos)
      << resultLog_();
}

TEST_F(LedgerTest, ANameKnownToTheLedgerIsNotTakenAgainThoughItsFileWasMovedAway) {
  DtgBytes a, b;
  trip(a, 25, 6);
  trip(b, 25, 9);  // another trip, the first of the day in its file
  run({write("a.dtg", a)});
  fs::remove(ks / utf8Path(normal("01")));
  run({write("b.dtg", b)});
  const auto files = ksFiles();
  ASSERT_EQ(files.size(), 1u);
  // The folder was empty before this run, so a number chosen by looking at the files would have
  // been 01 again. The ledger's row keeps that name taken.
  EXPECT_TRUE(files.count(normal("02")));
}

TEST_F(LedgerTest, AFolderOfAnEarlierVersionIsReadOnceAndNothingInItRenamed) {
  DtgBytes download;
  for (std::uint8_t hour : {6, 8}) trip(download, 25, hour);
  const fs::path a = write("a.dtg", download);
  run({a});
  const auto written = ksFiles();
  fs::remove(ks / utf8Path(ledger::kLedgerFileName));  // as an earlier version leaves the folder

  DtgBytes next;
  trip(next, 25, 8);
  trip(next, 25, 10);
  run({write("b.dtg", next)});
  // With no ledger, the two KS files are read to make it anew. That is enough to recognise the 8
  // o'clock trip and to give the 10 o'clock one 03.
  EXPECT_EQ(start.ksFilesRead, 2);
  EXPECT_EQ(totals.alreadyConverted, 1) << "the 8 o'clock trip, known from its KS file";
  auto files = ksFiles();
  ASSERT_TRUE(files.count(normal("03")));
  files.erase(normal("03"));
  EXPECT_EQ(files, written);

  run({write("b.dtg", next)});
  EXPECT_EQ(start.ksFilesRead, 0) << "known files are not read again";
  EXPECT_EQ(totals.alreadyConverted, 2);
}

TEST_F(LedgerTest, ARunKilledBeforeItsLedgerRowsCommittedIsRepairedFromTheFolder) {
  DtgBytes first, second;
  trip(first, 25, 6);
  trip(second, 25, 8);
  run({write("a.dtg", first)});
  // The ledger as it was before the second run: as if that run was killed
  // after writing its KS file and before its ledger rows were lasting.
  const fs::path ledgerFile = ks / utf8Path(ledger::kLedgerFileName), saved = dir.path() / "saved.sqlite";
  fs::copy_file(ledgerFile, saved);
  const fs::path b = write("b.dtg", second);
  run({b});
  fs::remove(ledgerFile);  // (MinGW's copy_file does not overwrite)
  fs::copy_file(saved, ledgerFile);

  const auto written = ksFiles();
  run({b});
  // Only the second trip's file is unknown to the restored ledger, so one file is read, not two.
  // Its trip then counts as converted instead of being filed again as 03.
  EXPECT_EQ(start.ksFilesRead, 1);
  EXPECT_EQ(totals.alreadyConverted, 1);
  EXPECT_EQ(ksFiles(), written);
}

TEST_F(LedgerTest, ADamagedOrForeignLedgerIsSetAsideAndMadeAgainFromTheFolder) {
  // The second text begins with the 16 bytes that open every SQLite file, so a look at the start
  // alone would accept it. The zero byte is added separately because a plain literal would end
  // there.
  for (const std::string contents : {std::string("not a database at all, just text\n"),
                                     std::string("SQLite format 3") + std::string(1, '\0') + std::string(200, 'x')}) {
    SCOPED_TRACE(contents.substr(0, 10));
    TempDir fresh;
    // `ks` is pointed at a new folder for each text, so the second pass doesn't meet the ledger
    // and KS files of the first.
    ks = ksOutputFolderInside(fresh.path());
    DtgBytes download;
    trip(download, 25, 6);
    const fs::path a = write("a.dtg", download);
    run({a});
    const fs::path ledgerFile = ks / utf8Path(ledger::kLedgerFileName);
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the next run opens it.
    std::ofstream(ledgerFile, std::ios::binary | std::ios::trunc) << contents;

    run({a});
    ASSERT_TRUE(start.setAside.has_value());
    EXPECT_EQ(readBytes(*start.setAside), contents) << "kept for whoever wants to look at it";
    EXPECT_EQ(start.ksFilesRead, 1);
    EXPECT_EQ(totals.alreadyConverted, 1) << "nothing lost, nothing filed twice";
    EXPECT_NE(resultLog_().find(pathUtf8(ledgerFile) + " 장부 파일 손상"), std::string::npos) << resultLog_();
  }
}

TEST_F(LedgerTest, ALinkUnderTheLedgersNameIsSetAsideNotFollowed) {
  if (!test::kHasSymlinks) GTEST_SKIP() << test::kNoSymlinks;
  DtgBytes download;
  trip(download, 25, 6);
  const fs::path elsewhere = dir.path() / "elsewhere.txt";
  std::ofstream(elsewhere) << "someone else's file\n";
  fs::create_directories(ks);
  fs::create_symlink(elsewhere, ks / utf8Path(ledger::kLedgerFileName));
  run({write("a.dtg", download)});
  // Had the link been followed, the ledger would have been written into this file.
  EXPECT_EQ(readBytes(elsewhere), "someone else's file\n");
  ASSERT_TRUE(start.setAside.has_value());
  EXPECT_TRUE(fs::is_symlink(*start.setAside));
  // symlink_status looks at the entry itself; plain status would follow a link and accept one that
  // leads to a regular file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(ks / utf8Path(ledger::kLedgerFileName))));
  EXPECT_TRUE(ksFiles().count(normal("01")));
}

TEST_F(LedgerTest, ALedgerOfANewerVersionEndsTheBatchBeforeAnythingIsWritten) {
  DtgBytes download;
  trip(download, 25, 6);
  const fs::path a = write("a.dtg", download);
  run({a});
  // With the KS file gone and `again` set below, a batch that went ahead would write it anew. The
  // empty folder at the end therefore shows that it stopped first.
  fs::remove_all(ks / utf8Path("정상"));
  {
    ledger::SqliteDb db(ks / utf8Path(ledger::kLedgerFileName));
    db.exec("PRAGMA user_version = 99");
  }
  try {
    run({a}, /*again=*/true);
    // FAIL() returns from the test instead of throwing, so the catch below doesn't swallow it.
    FAIL() << "a ledger of a newer version was used";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("newer version"), std::string::npos) << e.what();
    EXPECT_EQ(e.path(), ks / utf8Path(ledger::kLedgerFileName));
  }
  EXPECT_TRUE(ksFiles().empty());
}

TEST_F(LedgerTest, TwoRunsAtOnceFileEveryTripOnce) {
  DtgBytes download;
  for (std::uint8_t hour : {6, 8, 10, 12}) trip(download, 25, hour);
  const fs::path a = write("a.dtg", download), b = write("b.dtg", download);
  // Each thread has its own clock, logs, events and trip list, so the two runs meet only in the
  // output folder. Their totals aren't compared, since which run files which trip depends on
  // timing.
  auto runOne = [&](fs::path file) {
    ManualClock c;
    ResultLog r{c};
    ScreenLog s{c};
    RecordingEvents e;
    TripList trips;
    BatchRunner runner(trips, ActivityLogs{r, s}, e, c);
    runner.run({file}, ks);
  };
  // Made before the threads start, so that they don't both have to create it.
  ensureKsOutputFolder(ks);
  std::thread one(runOne, a), two(runOne, b);
  one.join();
  two.join();
  const auto files = ksFiles();
  // Eight trips are read by the two runs together. Four files numbered 01 to 04 mean that no trip
  // was filed twice and no number was skipped.
  EXPECT_EQ(files.size(), 4u);
  for (const char* n : {"01", "02", "03", "04"}) EXPECT_TRUE(files.count(normal(n))) << n;
}

}  // namespace
}  // namespace vorn
