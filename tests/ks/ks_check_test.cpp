#include "ks/ks_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "base/error.h"
#include "base/utf8_path.h"
#include "ks/classification.h"
#include "ks/ks_file.h"
#include "ks/trip_cut.h"
#include "ks/trip_records.h"
#include "support/temp_dir.h"
#include "support/trip_builder.h"

namespace vorn::ks {
namespace {

namespace fs = std::filesystem;
using test::makeSample;
using test::recordTime;
using test::TripBuilder;

// The header of the worked example: plate 서울12가3456, driver code ending in 6789012.
HeaderBuffer exampleHeader() {
  HeaderBuffer h = prepareHeaderBuffer();
  const std::string rest = std::string("KMHJN81BP7U123456") + "11" + "\xBC\xAD\xBF\xEF" "12" "\xB0\xA1" "3456" +
                           "1234567890" + "123456789016789012";
  std::copy(rest.begin(), rest.end(), h.begin() + khdr::Car_VIN);
  return h;
}

const fs::path kNormalFile = utf8Path("out/국토부파일/정상/20140325-서울12가3456-S-01-6789012.txt");

// A KS file as the converter writes it: 601 records at 72 km/h from
// 2014-03-25 09:30:00, with the distances of the worked example. A fault is
// made by moving the times or the daily distance from one record on, so
// that the records after it follow on again.
struct KsFixture {
  int records = 601;
  std::function<int(int)> secondOf = [](int i) { return i; };
  std::function<double(int)> dailyKmOf = [](int i) { return 12.2 + 72.0 / 3600 * (i + 1); };

  std::string text() const {
    const HeaderBuffer header = exampleHeader();
    std::string out(header.begin(), header.end());
    RecordFormatter formatter;
    const DateTime start = makeDateTime(2014, 3, 25, 9, 30, 0, 0);
    for (int i = 0; i < records; ++i) {
      const DateTime t{start.centis + secondOf(i) * kCentisPerSecond};
      formatter.append(out, makeSample(recordTime(t)), t, dailyKmOf(i), 120035.5 + 72.0 / 3600 * (i + 1));
    }
    return out + "\r\n";
  }
};

// `bytes` written over `s` at `at`.
std::string overwritten(std::string s, std::size_t at, std::string_view bytes) {
  std::copy(bytes.begin(), bytes.end(), s.begin() + static_cast<std::ptrdiff_t>(at));
  return s;
}

std::string problemsText(const KsCheck& check) {
  std::string s;
  for (const KsProblem& p : check.problems)
    s += std::to_string(p.line) + ":" + std::to_string(p.firstColumn) + "-" + std::to_string(p.lastColumn) + " " +
         std::string(problemClassName(p.problemClass)) + " " + problemMessage(p) + "\n";
  return s;
}

TEST(KsCheck, AFileAsTheConverterWritesItPasses) {
  const KsCheck check = checkKsFile(KsFixture().text(), kNormalFile);
  EXPECT_TRUE(check.passed()) << problemsText(check);
}

// One fault each; each gives exactly its one problem, at its place.
TEST(KsCheck, EachFaultGivesExactlyItsProblemAtItsPlace) {
  const std::string good = KsFixture().text();
  const std::size_t lastRecord = kHeaderSize + 600 * kRecordSize;  // line 602
  auto recordAt = [](int index) { return kHeaderSize + static_cast<std::size_t>(index) * kRecordSize; };
  KsFixture timeJump, distanceBack;
  timeJump.secondOf = [](int i) { return i < 300 ? i : i + 5; };
  distanceBack.dailyKmOf = [](int i) { return 12.2 + 0.02 * (i + 1) - (i < 200 ? 0 : 3); };

  const struct {
    const char* fault;
    std::string bytes;
    fs::path path;
    KsProblem expected;
  } cases[] = {
      {"a short record", good.substr(0, lastRecord + 40) + "\r\n", kNormalFile,
       {ProblemClass::Structure, 602, 41, 68, "record", "68 characters", "40 characters"}},
      {"a letter in a digit field", overwritten(good, recordAt(9) + krec::Speed.offset + 1, "A"),
       kNormalFile, {ProblemClass::Field, 11, 26, 28, "speed", "3 digits from 000 to 255", "\"0A2\""}},
      {"a time jump", timeJump.text(), kNormalFile,
       {ProblemClass::Time, 302, 12, 25, "time", "one second after the record before: 14032509350000",
        "\"14032509350500\""}},
      {"a distance going back", distanceBack.text(), kNormalFile,
       {ProblemClass::Field, 202, 1, 4, "daily distance", "that of the record before or 1 more: 0016 or 0017",
        "\"0013\""}},
      {"a wrong folder", good, utf8Path("out/국토부파일/Error/이상_속도없음/20140325-서울12가3456-S-01-6789012.txt"),
       {ProblemClass::Folder, 1, 1, 1, "result folder", "\"정상\"", "\"Error\\이상_속도없음\""}},
      {"a name that does not match the header", good,
       utf8Path("out/국토부파일/정상/20140325-서울12가3456-S-01-6789013.txt"),
       {ProblemClass::Name, 1, 73, 79, "file name", "\"20140325-서울12가3456-S-01-6789012.txt\"",
        "\"20140325-서울12가3456-S-01-6789013.txt\""}},
      {"a missing CR LF", good.substr(0, good.size() - 2), kNormalFile,
       {ProblemClass::Structure, 602, 69, 69, "end of file", "CR LF", "the end of the file"}},
      {"a byte-order mark", "\xEF\xBB\xBF" + good, kNormalFile,
       {ProblemClass::Structure, 1, 1, 3, "byte-order mark", "none: the header starts at the first byte", "EF BB BF"}},
      {"a plate not from the tables", overwritten(good, khdr::Registration, "\xBC\xAD\xBC\xAD"),
       utf8Path("out/국토부파일/정상/20140325-서서12가3456-S-01-6789012.txt"),
       {ProblemClass::Structure, 1, 40, 51, "registration number",
        "a plate in CP949: region, 2 digits, a one-syllable usage letter, 4 digits", "\"서서12가3456\""}},
      {"bytes after the CR LF", good + "\r\n", kNormalFile,
       {ProblemClass::Structure, 602, 71, 72, "end of file", "nothing after the one CR LF", "2 more bytes: 0D 0A"}},
      {"a date change", [] {
         KsFixture f;
         f.secondOf = [](int i) { return i < 500 ? i : i + 86400; };
         return f.text();
       }(),
       kNormalFile, {ProblemClass::Time, 502, 12, 25, "time", "the date of the record before, 140325", "\"14032609382000\""}},
  };
  for (const auto& c : cases) {
    const KsCheck check = checkKsFile(c.bytes, c.path);
    ASSERT_EQ(check.problems.size(), 1u) << c.fault << "\n" << problemsText(check);
    EXPECT_EQ(check.problems[0], c.expected) << c.fault << "\n" << problemsText(check);
    EXPECT_TRUE(check.has(c.expected.problemClass)) << c.fault;
  }
}

TEST(KsCheck, TheFolderIsTheClassificationOfTheRecords) {
  KsFixture shortTrip;
  shortTrip.records = 599;
  const HeaderBuffer header = exampleHeader();
  KsFixture standing;
  standing.dailyKmOf = [](int) { return 12.2; };
  const struct {
    const char* what;
    std::string bytes;
    ResultFolder folder;
  } cases[] = {
      {"599 records", shortTrip.text(), ResultFolder::ShorterThanTenMinutes},
      {"a header alone", std::string(header.begin(), header.end()) + "\r\n",
       ResultFolder::ShorterThanTenMinutes},
      {"the daily distance unchanged", standing.text(), ResultFolder::DailyDistanceZero},
      {"601 records moving", KsFixture().text(), ResultFolder::Normal},
  };
  for (const auto& c : cases) {
    const fs::path file = resultFolderPath(utf8Path("out/국토부파일"), c.folder) /
                          utf8Path("20140325-서울12가3456-S-01-6789012.txt");
    const KsCheck inPlace = checkKsFile(c.bytes, file);
    EXPECT_TRUE(inPlace.passed()) << c.what << "\n" << problemsText(inPlace);
    const KsCheck elsewhere = checkKsFile(c.bytes, utf8Path("out/국토부파일/elsewhere") / file.filename());
    ASSERT_EQ(elsewhere.problems.size(), 1u) << c.what << "\n" << problemsText(elsewhere);
    EXPECT_EQ(elsewhere.problems[0].expected, std::string(1, '"').append(resultFolderName(c.folder)).append(1, '"'))
        << c.what;
  }
}

// The converter writes a record for a sample between one and two seconds
// from the one before, either way, and drops the hundredths: its files can
// step back a second or on by two, and pass.
TEST(KsCheck, TheConvertersOwnStepsOfOddHundredthsPass) {
  TripBuilder trip;
  const DateTime start = makeDateTime(2014, 3, 25, 9, 30, 0, 0);
  // Hundredths 0, 199, 350, 200, 399 ...: whole seconds 0, +1, +2, -1, +2, then on by one.
  const int centis[] = {0, 199, 350, 200, 399};
  for (const int c : centis) trip.sample(makeSample(recordTime(DateTime{start.centis + c})));
  for (int k = 1; k <= 600; ++k) trip.sample(makeSample(recordTime(DateTime{start.centis + 399 + k * 100})));
  const Trip built = trip.build();
  KsText text;
  text.start(built.samples.size());
  const TripRecords records = convertSamples(built, 2026, text);
  ASSERT_EQ(records.cut, TripCut::None);
  text.putHeader(exampleHeader());
  const fs::path file = resultFolderPath(utf8Path("out/국토부파일"), classify(records.figures)) /
                        utf8Path("20140325-서울12가3456-S-01-6789012.txt");
  const KsCheck check = checkKsFile(std::string(text.view()) + "\r\n", file);
  EXPECT_TRUE(check.passed()) << problemsText(check);
}

// The window of hundredths is exactly what the converter's continuity test
// lets through: for every hundredths before and every step, the hundredths
// after that tripCutBefore accepts.
TEST(KsCheck, HundredthsWindowAgreesWithTheTripCut) {
  const DateTime base = makeDateTime(2014, 3, 25, 12, 0, 0, 0);
  for (int step = -3; step <= 3; ++step) {
    for (int before = 0; before < 100; ++before) {
      const HundredthsWindow w = nextHundredthsWindow({before, before}, step);
      for (int after = 0; after < 100; ++after) {
        const bool passes = tripCutBefore(DateTime{base.centis + before},
                                          DateTime{base.centis + step * kCentisPerSecond + after}) == TripCut::None;
        EXPECT_EQ(passes, after >= w.lowest && after <= w.highest)
            << "step " << step << ", hundredths " << before << " then " << after;
      }
    }
  }
}

// A file this broken (a lost byte shifts every later record) is told by its
// first problems: the check stops after the record of the 100th, and what
// else that record and the name hold is counted.
TEST(KsCheck, TheCheckStopsAfterTheListedProblems) {
  std::string bytes = KsFixture().text();
  for (int i = 0; i < 200; ++i) bytes[kHeaderSize + i * kRecordSize + krec::Brake.offset] = 'x';
  bytes[kHeaderSize + 99 * kRecordSize + krec::Speed.offset] = 'x';  // line 101: the 100th and the 101st
  const KsCheck check = checkKsFile(bytes, utf8Path("out/국토부파일/정상/wrong name.txt"));
  EXPECT_EQ(check.problems.size(), kMaxListedProblems);
  EXPECT_EQ(check.unlistedProblems, 2u);  // the speed of line 101 and the name
  EXPECT_EQ(check.stoppedAtLine, 101u);
  EXPECT_FALSE(check.passed());
  EXPECT_TRUE(check.has(ProblemClass::Field));
  EXPECT_TRUE(check.has(ProblemClass::Name));
  EXPECT_FALSE(check.has(ProblemClass::Time));
  EXPECT_FALSE(check.has(ProblemClass::Folder));  // not checked
}

// A file read from the disk piece by piece gives what its bytes in one
// piece give, with its faults lying across the pieces' bounds; bytes after
// the end are counted, not read.
TEST(KsCheck, AFileReadInPiecesGivesWhatItsBytesGive) {
  KsFixture big;
  big.records = 40000;  // 2.7 MB: three pieces
  big.secondOf = [](int i) { return i < 15420 ? i : i + 3; };  // a time jump at the first bound
  const std::string good = big.text();
  const std::size_t bound = std::size_t{1} << 20;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"faults across the bounds", overwritten(overwritten(good, bound - 2, "xxxx"), 2 * bound - 1, "\r")},
      {"a byte-order mark and a short last record", "\xEF\xBB\xBF" + good.substr(0, good.size() - 10) + "\r\n"},
      {"many bytes after the CR LF", good + std::string(3 * bound, 'z')},
      {"a short header", good.substr(0, 50)},
      {"nothing", ""},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const fs::path file = dir.path() / utf8Path("20140325-서울12가3456-S-01-6789012.txt");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    const KsCheck fromDisk = checkKsFileAt(file);
    const KsCheck inMemory = checkKsFile(c.bytes, fs::absolute(file).lexically_normal());
    EXPECT_EQ(fromDisk.problems, inMemory.problems) << c.what << "\n" << problemsText(fromDisk);
    EXPECT_EQ(fromDisk.unlistedProblems, inMemory.unlistedProblems) << c.what;
    EXPECT_FALSE(fromDisk.problems.empty()) << c.what;
  }
}

// A read that fails in the middle (a failing disk or share; here the
// process's own memory, unreadable at offset 0) is that file's error.
TEST(KsCheck, AReadErrorIsAnIoErrorNamingTheFile) {
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem to fail a read";
  try {
    checkKsFileAt("/proc/self/mem");
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.kind(), IoError::Kind::ReadInput);
    EXPECT_NE(std::string(e.what()).find("/proc/self/mem"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vorn::ks
