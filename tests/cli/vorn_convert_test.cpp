// vorn-convert run as a program on folders of DTG files written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "base/cp949.h"
#include "base/utf8_path.h"
#include "cli/child_process.h"
#include "run/batch.h"
#include "support/dtg_bytes.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/ks_tree_checks.h"
#include "support/platform.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using fixture::DtgBytes;
using fixture::HeaderBytes;
using fixture::SampleBytes;

using ProgramRun = test::ChildResult;

// Runs vorn-convert with `args` in `cwd`, stdout and stderr into files
// (stdout into `stdoutTo` when given).
// (On Windows the program prints its lines with CR LF, as text streams do
// there; they are compared as lines ending in LF.)
ProgramRun convert(const fs::path& cwd, const std::vector<std::string>& args, const fs::path& stdoutTo = {}) {
  // The child starts in `cwd`, so relative arguments such as "in" and relative outputs such as
  // "report.csv" are resolved there and not in the folder the tests run from.
  ProgramRun run = test::runChild(VORN_CONVERT_PATH, args, cwd, {}, stdoutTo);
  if (test::kWindows) {
    for (std::string* text : {&run.out, &run.err}) *text = std::regex_replace(*text, std::regex("\r\n"), "\n");
  }
  return run;
}

// A text of the summary with '/' between names, as the program shows it on
// this platform: with '\\' on Windows.
std::string shown(std::string text) {
  // Every '/' is turned, whether or not it separates names, so pass only text such as "정상/" and
  // not a line that also holds "MB/s".
  if (test::kWindows) std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

std::string withoutTimestamps(const std::string& log) {
  // The stamps come from the real clock and differ from run to run. Only the inside of the
  // brackets goes: "[2014-03-25 14:05:09] x" becomes "[] x", so a line that lost its stamp
  // altogether would still differ.
  return std::regex_replace(log, std::regex("\\[[0-9: -]+\\] "), "[] ");
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Gives each test a temporary folder of its own with the same small input in "in". Tests mostly
// run the program from dir.path(), so "in" as argument puts the KS folder beside it, where
// ksFolder() looks.
class VornConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // a.dtg: one normal trip; sub/b.DTG: a five-minute trip; plus a note.
    DtgBytes a, b;
    // 600 samples, one a second, are exactly ten minutes, which is just long enough not to count
    // as under ten minutes. The speed of 72 matters to the thresholds test below, which needs it
    // above 50 and under the usual limits.
    a.header(HeaderBytes().startTime(14, 3, 25, 9, 0, 0))
        .drive(SampleBytes().time(14, 3, 25, 9, 0, 0).speed(72), 600)
        .trailer();
    // 300 samples are five minutes, so this trip goes to the folder for trips under ten minutes
    // and gets a line in the result log.
    b.header(HeaderBytes().startTime(14, 3, 25, 12, 0, 0))
        .drive(SampleBytes().time(14, 3, 25, 12, 0, 0).speed(40), 300)
        .trailer();
    fs::create_directories(in / "sub");
    a.writeTo(in / "a.dtg");
    // The subfolder and the capital extension make the folder search prove that it descends and
    // ignores case; without either, "2 files read" below would show less.
    b.writeTo(in / "sub" / "b.DTG");
    std::ofstream(in / "notes.txt") << "not a recording\n";
  }

  // The KS folder of a run given "in". A run given "in/a.dtg" writes inside "in" instead, and
  // --out moves it elsewhere, so those tests build their own path.
  fs::path ksFolder() const { return dir.path() / utf8Path("국토부파일"); }

  // Must stay above `in`: members are initialised in the order of declaration, and `in` is made
  // from dir.path().
  TempDir dir;
  fs::path in = dir.path() / "in";
};

TEST_F(VornConvertTest, ConvertsAFolderBesideItAndSummarises) {
  const ProgramRun run = convert(dir.path(), {"in"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");  // no progress line when stderr is not a terminal

  const auto files = tree(ksFolder());
  // Two KS files and the result log. The checks that follow use ASSERT because files.at() would
  // throw on a missing name.
  ASSERT_EQ(files.size(), 3u);
  const std::string normal = "정상/20140325-서울12가3456-S-01-6789012.txt";
  const std::string shortTrip = "Error/이상_10분미만/20140325-서울12가3456-S-02-6789012.txt";
  ASSERT_TRUE(files.count(normal)) << files.begin()->first;
  ASSERT_TRUE(files.count(shortTrip));
  // Each of the 600 samples adds 68 bytes: 79 + 40,800 + 2 = 40,881 bytes in all.
  EXPECT_EQ(files.at(normal).size(), 79u + 600 * 68 + 2);
  // The log is CP949 on disk and is decoded before the comparison. Only the short trip has a line;
  // the normal one leaves none.
  EXPECT_EQ(withoutTimestamps(cp949::toUtf8(files.at("결과.LOG"))),
            "[] 20140325-서울12가3456-S-02-6789012.txt 10분 미만\r\n");

  EXPECT_TRUE(contains(run.out, "2 files read")) << run.out;
  EXPECT_TRUE(contains(run.out, "2 trips found, 2 KS files written")) << run.out;
  EXPECT_TRUE(contains(run.out, "KS output folder: " + pathUtf8(ksFolder()) + shown("/"))) << run.out;
  // The counts line up by width on the screen, where a Hangul syllable takes two columns: the
  // longest name is 20 columns wide and "정상/" only 5, so it is followed by 15 more blanks.
  EXPECT_TRUE(contains(run.out, shown("  Error/이상_10분미만/  1 KS file\n  정상/                 1 KS file\n  결과.LOG              1 line\n"))) << run.out;
  EXPECT_TRUE(contains(run.out, "MB/s")) << run.out;
  EXPECT_FALSE(contains(run.out, "notes.txt"));  // the folder search passes it by
}

TEST_F(VornConvertTest, GivesTheSameFilesAsTheBatchOfTheWindow) {
  const ProgramRun run = convert(dir.path(), {"--out", "cli", "in/a.dtg", "in"});
  ASSERT_EQ(run.status, 0) << run.err;

  // The same inputs, in the same order, go through the batch classes inside the test process, with
  // no program started. The clock is a manual one, so the two logs can agree only once their
  // stamps are removed.
  ManualClock clock;
  ResultLog resultLog(clock);
  ScreenLog screenLog(clock);
  ConversionEvents window;
  TripList trips;
  // The drop names a.dtg directly and again through its folder, just as the arguments above do, so
  // both sides must treat the repeated file alike.
  const DropBatch drop = prepareDropBatch({in / "a.dtg", in}, OutputFolderAnswer{true, dir.path() / "window"});
  BatchRunner(trips, ActivityLogs{resultLog, screenLog}, window, clock).run(drop.files, drop.ksOutputFolder);

  auto cli = tree(dir.path() / "cli" / utf8Path("국토부파일"));
  auto gui = tree(drop.ksOutputFolder);
  ASSERT_EQ(cli.size(), 3u);  // a.dtg (given twice: the second time already converted), b.DTG, and the log
  cli["결과.LOG"] = withoutTimestamps(cli["결과.LOG"]);
  // Had the window's run written no log, [] would add an empty one here, and the comparison would
  // still fail, since the program's log has a line for the short trip.
  gui["결과.LOG"] = withoutTimestamps(gui["결과.LOG"]);
  EXPECT_EQ(cli, gui);
}

// The set-up command of the README: the bundled samples give the committed KS
// files and result log (its time stamps put to the test clock's, as the
// batch test writes them) and the summary (time and folder put to fixed texts).
TEST_F(VornConvertTest, TheBundledSamplesGiveTheCommittedFilesAndSummary) {
  const ProgramRun run = convert(dir.path(), {"--out", "out", VORN_SAMPLES_DIR});
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path ks = dir.path() / "out" / utf8Path("국토부파일");
  const fs::path log = ks / utf8Path("결과.LOG");
  // Stricter than withoutTimestamps: a stamp of any other shape, such as a one-digit month, is not
  // replaced and so shows up as a difference from the committed log.
  const std::regex stamp("\\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\\] ");
  const std::string stamped = std::regex_replace(readBytes(log), stamp, "[2014-03-25 14:05:09] ");
  // Written back to disk because the whole folder is compared next. Binary mode keeps the CR LF
  // line ends as they are, and the unnamed stream closes at the end of the statement, before the
  // comparison reads the file.
  std::ofstream(log, std::ios::binary | std::ios::trunc) << stamped;
  EXPECT_TRUE(matchesGoldenFolder(goldenPath("samples/국토부파일"), ks));
  EXPECT_EQ(expectKsFilesPassTheChecker(ks), 11u);

  // The time and the rate change with each run, so the whole line is put to a fixed text.
  std::string summary = std::regex_replace(run.out, std::regex("\ntime [^\n]*\n"), "\ntime <seconds> s, <rate> MB/s\n");
  const std::string folder = pathUtf8(ks) + shown("/");
  const std::size_t at = summary.find(folder);
  ASSERT_NE(at, std::string::npos) << summary;
  // Must come before the backslashes are turned: `folder` is spelled with the platform's own
  // separators and would no longer be found afterwards. The ASSERT above guards replace(), which
  // throws when given npos.
  summary.replace(at, folder.size(), "<out>/국토부파일/");
  if (test::kWindows) std::replace(summary.begin(), summary.end(), '\\', '/');  // the committed summary has '/'
  EXPECT_TRUE(matchesGoldenFile(goldenPath("cli/samples-summary.txt"), summary));
}

// Korean names in arguments reach the program whole on every platform (on
// Windows through the UTF-16 command line, not the ANSI code page), and so
// do paths longer than the old Windows limit of 260 characters.
TEST_F(VornConvertTest, KoreanAndVeryLongPathArgumentsAreTakenAsGiven) {
  fs::create_directories(dir.path() / utf8Path("입력 폴더"));
  // Both the folder and the file name have a blank as well as Korean letters, so an argument split
  // at blanks would fail here too.
  fs::copy_file(in / "a.dtg", dir.path() / utf8Path("입력 폴더") / utf8Path("운행 기록.dtg"));
  const ProgramRun korean = convert(dir.path(), {"--out", "출력 폴더", "입력 폴더/운행 기록.dtg"});
  ASSERT_EQ(korean.status, 0) << korean.err;
  EXPECT_EQ(tree(dir.path() / utf8Path("출력 폴더") / utf8Path("국토부파일")).size(), 2u);  // the KS file and the log

  std::string deep = "out";
  // Twelve names of 20 letters, each with its '/', after "out" make 3 + 12 * 21 = 255 characters,
  // and the temporary folder comes in front.
  for (int i = 0; i < 12; ++i) deep += "/" + std::string(20, static_cast<char>('a' + i));
  const fs::path deepOut = dir.path() / utf8Path(deep);
  // Makes sure the case is really a long one, since the length depends on where the temporary
  // folder lies. size() counts UTF-8 bytes, three for each Hangul syllable, so 300 leaves a margin
  // over 260 characters.
  ASSERT_GT(pathUtf8(deepOut / utf8Path("국토부파일") / utf8Path("정상")).size(), 300u);
  const ProgramRun longPath = convert(dir.path(), {"--out", pathUtf8(deepOut), "in/a.dtg"});
  ASSERT_EQ(longPath.status, 0) << longPath.err;
  // The test has to look into the same long path itself, so its own file calls go through
  // anyLength.
  const fs::path deepKs = test::anyLength(deepOut / utf8Path("국토부파일"));
  EXPECT_TRUE(fs::is_regular_file(deepKs / utf8Path("결과.LOG")));
  EXPECT_TRUE(fs::is_regular_file(deepKs / utf8Path("정상") / utf8Path("20140325-서울12가3456-S-01-6789012.txt")));
}

TEST_F(VornConvertTest, AFileGivenDirectlyIsReadWhateverItsNameAndReportedWhenItHoldsNoTrips) {
  // The folder search of the first test passes notes.txt by; named as an argument, it is read
  // whatever its extension. Finding no trip in it is reported but is no error, hence status 0.
  const ProgramRun run = convert(dir.path(), {"in/notes.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Beside the file, i.e. in "in"; an empty result log is still written.
  EXPECT_EQ(readBytes(in / utf8Path("국토부파일") / utf8Path("결과.LOG")), "");
  // The file is listed as it was typed, with '/' on every platform, so shown() is not used here.
  EXPECT_TRUE(contains(run.out, "1 file yielded no trips (not a DTG file, or no trip in it):\n  in/notes.txt"))
      << run.out;
}

TEST_F(VornConvertTest, VerboseShowsTheLogLinesAndQuietPrintsNothing) {
  // The verbose run has to come first: it expects the line about a KS file being made, and a
  // second run over the same recording finds its trip already converted.
  const ProgramRun verbose = convert(dir.path(), {"-v", "in/a.dtg"});
  ASSERT_EQ(verbose.status, 0);
  EXPECT_TRUE(contains(verbose.out, "in/a.dtg파일 읽는중...")) << verbose.out;
  EXPECT_TRUE(contains(verbose.out, " 파일 생성 완료")) << verbose.out;

  const ProgramRun quiet = convert(dir.path(), {"-q", "in/a.dtg"});
  ASSERT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
}

TEST_F(VornConvertTest, AMissingPathStopsBeforeAnythingIsWritten) {
  // The good path stands first on purpose: all paths have to be checked before the first is
  // converted, or the KS folder would exist by the time the missing one is noticed.
  const ProgramRun run = convert(dir.path(), {"in", "in/gone.dtg"});
  EXPECT_EQ(run.status, 66);
  EXPECT_EQ(run.err, "vorn-convert: cannot find 'in/gone.dtg': No such file or directory\n");
  EXPECT_FALSE(fs::exists(ksFolder()));
}

TEST_F(VornConvertTest, AnOutputFolderThatCannotBeCreatedIsNamed) {
  std::ofstream(dir.path() / "blocker") << "a file where the folder should go";
  // The KS folder would have to lie under "blocker", which is a plain file, so creating it fails.
  // The last check makes sure the program did not replace that file to get its way.
  const ProgramRun run = convert(dir.path(), {"--out", "blocker", "in"});
  EXPECT_EQ(run.status, 73);
  EXPECT_TRUE(contains(run.err, pathUtf8(dir.path() / "blocker" / utf8Path("국토부파일")))) << run.err;
  EXPECT_TRUE(contains(run.err, "Not a directory")) << run.err;
  EXPECT_EQ(readBytes(dir.path() / "blocker"), "a file where the folder should go");
}

TEST_F(VornConvertTest, AResultLogThatCannotBeWrittenEndsTheRunAndKeepsTheFilesWritten) {
  // A folder of that name cannot be opened as a file, so saving the log fails even for root, which
  // permission bits would not stop.
  fs::create_directories(ksFolder() / utf8Path("결과.LOG"));  // a folder in the log's place
  const ProgramRun run = convert(dir.path(), {"in"});
  EXPECT_EQ(run.status, 73);
  EXPECT_TRUE(contains(run.err, "결과.LOG")) << run.err;
  // The KS file of a.dtg is already on disk when saving the log fails, yet the recording does not
  // count as read, and b.DTG is not begun. So the summary says 0 of 2 while one file stands in
  // "정상".
  EXPECT_TRUE(contains(run.out, "0 files read of 2")) << run.out;
  EXPECT_EQ(tree(ksFolder() / utf8Path("정상")).size(), 1u);
}

TEST_F(VornConvertTest, UnreadableFileIsNamedWithItsReason) {
  if (test::kWindows) GTEST_SKIP() << test::kNoPermissionBits;
  if (test::runsAsRoot()) GTEST_SKIP() << "root opens every file";
  fs::permissions(in / "a.dtg", fs::perms::none);
  // One unreadable recording does not end the run, unlike a log that cannot be saved: the failure
  // is named on stderr and shows in the exit status.
  const ProgramRun run = convert(dir.path(), {"in"});
  fs::permissions(in / "a.dtg", fs::perms::owner_all);
  EXPECT_EQ(run.status, 74) << "reported, and the other files converted";
  EXPECT_TRUE(contains(run.err, "in/a.dtg")) << run.err;
  EXPECT_TRUE(contains(run.err, "Permission denied")) << run.err;
}

TEST_F(VornConvertTest, ASummaryThatCannotBeWrittenIsAnError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // /dev/full can be opened, but writes to it fail as on a full disk. Platforms without it skip
  // the test.
  const ProgramRun run = convert(dir.path(), {"in/a.dtg"}, "/dev/full");
  EXPECT_EQ(run.status, 74);
  EXPECT_TRUE(contains(run.err, "cannot write the summary to standard output")) << run.err;
  // The summary comes after the conversion, so failing to print it takes nothing back: the KS
  // files stay.
  EXPECT_TRUE(fs::exists(in / utf8Path("국토부파일") / utf8Path("정상")));
}

TEST_F(VornConvertTest, UsageHelpAndVersion) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* inOutput;
  };
  const Case cases[] = {
      {{}, 64, "PATH is required"},
      {{"--frobnicate", "in"}, 64, "--frobnicate"},
      {{"-v", "-q", "in"}, 64, "excludes"},
      {{"--help"}, 0, "74   a read or a write failed"},
      {{"--version"}, 0, "vorn-convert " VORN_PROJECT_VERSION},
  };
  for (const Case& c : cases) {
    const ProgramRun run = convert(dir.path(), c.args);
    EXPECT_EQ(run.status, c.status) << c.inOutput;
    // Both outputs are searched together, since help and version are answers and the others are
    // errors; the table does not say which stream a text belongs to.
    EXPECT_TRUE(contains(run.out + run.err, c.inOutput)) << run.out << run.err;
  }
  // Several of the cases name the existing folder "in", so this shows that a usage error is found
  // before any conversion starts.
  EXPECT_FALSE(fs::exists(ksFolder()));
}

// Control characters of the terminal, as bytes outside line breaks.
bool holdsControlCharacters(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // char may be signed, and then the bytes of Korean letters would be negative and so below
    // 0x20: 0xEA would be -22 and count as a control character. Line feeds are let through because
    // they end the output's own lines.
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\n') || b == 0x7F;
  });
}

// Names with control characters reach the terminal escaped, in every kind
// of output; the files on disk keep them as they are.
TEST_F(VornConvertTest, ControlCharactersOfNamesArePrintedEscaped) {
  if (test::kWindows) GTEST_SKIP() << "Windows file names cannot hold control characters";
  const std::string trip = "a\x1b[2J.dtg", empty = "empty\rx.dtg", out = "out\x1b]0;t\x07";
  fs::copy_file(in / "a.dtg", in / trip);
  std::ofstream(in / empty) << "not a recording\n";
  // One run takes the three names through different parts of the output: the recording's through a
  // -v line, the output folder's through the summary, and the empty file's through the list of
  // files without trips.
  const ProgramRun run = convert(dir.path(), {"-v", "--out", out, "in/" + trip, "in/" + empty});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(holdsControlCharacters(run.out)) << run.out;
  EXPECT_TRUE(contains(run.out, "in/a\\x1b[2J.dtg파일 읽는중...")) << run.out;  // a -v line
  EXPECT_TRUE(contains(run.out, "KS output folder: " + pathUtf8(dir.path()) + "/out\\x1b]0;t\\x07/국토부파일/")) << run.out;
  EXPECT_TRUE(contains(run.out, "  in/empty\\x0dx.dtg\n")) << run.out;  // a file without trips
  EXPECT_TRUE(fs::exists(dir.path() / out / utf8Path("국토부파일") / utf8Path("정상")));

  // Error messages repeat arguments as well, so a missing path and, below, an unknown option must
  // come out escaped too.
  const ProgramRun missing = convert(dir.path(), {"in/gone\x1b[5m.dtg"});
  EXPECT_EQ(missing.status, 66);
  EXPECT_EQ(missing.err, "vorn-convert: cannot find 'in/gone\\x1b[5m.dtg': No such file or directory\n");

  const ProgramRun usage = convert(dir.path(), {"--\x1b[5m", "in"});
  EXPECT_EQ(usage.status, 64);
  EXPECT_FALSE(holdsControlCharacters(usage.err)) << usage.err;
  EXPECT_TRUE(contains(usage.err, "--\\x1b[5m")) << usage.err;
}

// --report: the driving report of the bundled samples as committed, in
// either format, with the KS files unchanged and the drivers with the
// highest rates in the summary, ranked only from --rank-from km on (100 by
// default: none of the samples' drivers).
TEST_F(VornConvertTest, TheReportOfTheBundledSamplesIsAsCommittedInEitherFormat) {
  for (const char* name : {"report.csv", "report.HTML"}) {
    SCOPED_TRACE(name);
    // Both rounds use the same folder; emptying it makes the second convert everything anew
    // instead of finding the trips already there.
    fs::remove_all(dir.path() / "out");
    // The test compares case exactly, so "report.HTML" takes the other branch. The program has to
    // accept the capitals and write HTML.
    const bool csv = std::string(name).ends_with(".csv");
    std::vector<std::string> args = {"--out", "out", "--report", name, VORN_SAMPLES_DIR};
    // Only the CSV round lowers the limit to 37 km. The HTML round keeps the default of 100, which
    // no driver of the samples reaches, so both forms of the summary are covered.
    if (csv) args.insert(args.begin(), {"--rank-from", "37"});
    const ProgramRun run = convert(dir.path(), args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(matchesGoldenFile(goldenPath(csv ? "report/samples-report.csv" : "report/samples-report.html"),
                                  readBytes(dir.path() / name)));
    const fs::path ks = dir.path() / "out" / utf8Path("국토부파일");
    // The log carries the time of this run, so it is left out; the 11 KS files must match the
    // committed ones byte for byte.
    fs::remove(ks / utf8Path("결과.LOG"));
    const auto files = tree(ks);
    EXPECT_EQ(files.size(), 11u);
    for (const auto& [file, bytes] : files)
      EXPECT_EQ(bytes, readBytes(goldenPath("samples/국토부파일") / utf8Path(file))) << file;
    // Takes everything from the report's line to the end, so an extra line after the drivers fails
    // as well. If the line is missing, substr() throws and the test fails.
    const std::string summary = run.out.substr(run.out.find("driving report: "));
    const std::string head = "driving report: " + std::string(name) +
                             " (11 KS files analysed, 37 risky-driving events, 134.8 km)\n";
    // The rate is events per 100 km: 17 in 60.1 km give 28.3. The driver with 36.2 km has the
    // highest rate but stays under 37 km and so goes unranked. Rates use the unrounded distance:
    // 12 / 36.2 would give 33.1, not 33.2. Two drivers share a name and are told apart by number.
    if (csv)
      EXPECT_EQ(summary, head + "highest rates per 100 km (drivers of 37 km or more):\n"
                                "  1. 842091743080768475 정대현  28.3 (17 events in 60.1 km)\n"
                                "  2. 263120598449492440 김민수  20.7 (8 events in 38.6 km)\n"
                                "1 driver under 37 km, not ranked:\n"
                                "  995172023521505595 김민수  33.2 (12 events in 36.2 km)\n");
    else
      EXPECT_EQ(summary, head + "3 drivers under 100 km, not ranked:\n"
                                "  263120598449492440 김민수  20.7 (8 events in 38.6 km)\n"
                                "  842091743080768475 정대현  28.3 (17 events in 60.1 km)\n"
                                "  995172023521505595 김민수  33.2 (12 events in 36.2 km)\n");
  }
}

TEST_F(VornConvertTest, AReportNotEndingInCsvOrHtmlIsAUsageError) {
  // The ending decides the format, so an unknown one is refused before the run converts anything
  // or creates the report.
  const ProgramRun run = convert(dir.path(), {"--report", "report.txt", "in"});
  EXPECT_EQ(run.status, 64);
  EXPECT_TRUE(contains(run.err, "the report FILE must end in .csv, .html or .xlsx: report.txt")) << run.err;
  EXPECT_FALSE(fs::exists(ksFolder()));
  EXPECT_FALSE(fs::exists(dir.path() / "report.txt"));

  EXPECT_EQ(convert(dir.path(), {"--thresholds", "t.conf", "in"}).status, 64) << "--thresholds needs --report";
}

TEST_F(VornConvertTest, AWrongThresholdsFileStopsBeforeAnythingIsWritten) {
  // The misspelt key is on the third line. The comment line counts too, so the message must say
  // t.conf:3 for an editor to find it.
  std::ofstream(dir.path() / "t.conf") << "# ours\ntruck.speed_limit = 90\ntruck.speed_limt = 80\n";
  const ProgramRun run = convert(dir.path(), {"--report", "r.csv", "--thresholds", "t.conf", "in"});
  EXPECT_EQ(run.status, 78);
  EXPECT_EQ(run.err, "vorn-convert: t.conf:3: unknown key \"truck.speed_limt\" (keys are truck.NAME, bus.NAME or "
                     "taxi.NAME, e.g. truck.speed_limit)\n");
  EXPECT_FALSE(fs::exists(ksFolder()));
  EXPECT_FALSE(fs::exists(dir.path() / "r.csv"));

  // A thresholds file that does not exist gives 78 like a faulty one, and not the 66 of a missing
  // recording.
  EXPECT_EQ(convert(dir.path(), {"--report", "r.csv", "--thresholds", "none.conf", "in"}).status, 78);
}

TEST_F(VornConvertTest, AReportOverAnInputTheThresholdsOrIntoTheKsOutputFolderIsAUsageError) {
  fs::copy_file(in / "a.dtg", in / "copy.csv");  // a DTG file named freely is read all the same
  std::ofstream(dir.path() / "t.csv") << "bus.speed_limit = 50\n";
  // Each case would have the report overwrite something the run reads or put it among the KS
  // files. The second spells the same file in two ways, so comparing the arguments as text would
  // miss it; the third names a folder that does not exist yet.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--report", "in/copy.csv", "in/a.dtg", "in/copy.csv"}, "the report FILE is a DTG file of the run"},
      {{"--report", "in/../t.csv", "--thresholds", "t.csv", "in"}, "the report FILE is the thresholds file"},
      {{"--report", "국토부파일/r.html", "in"}, "the report FILE lies in the KS output folder"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = convert(dir.path(), c.args);
    EXPECT_EQ(run.status, 64) << c.message;
    EXPECT_TRUE(contains(run.err, c.message)) << run.err;
    // The cases share one temporary folder, so each must leave no KS folder behind for this check
    // to mean anything in the next.
    EXPECT_FALSE(fs::exists(ksFolder())) << c.message;
  }
}

TEST_F(VornConvertTest, ThresholdsFromTheSettingsFileDecideTheReport) {
  // a.dtg drives 72 km/h for ten minutes: speeding only under a bus limit of 50.
  std::ofstream(dir.path() / "t.conf") << "bus.speed_limit = 50\n";
  ASSERT_EQ(convert(dir.path(), {"--report", "plain.csv", "in/a.dtg"}).status, 0);
  // By now the trip has been converted by the run before, yet it must still be in the report; only
  // the thresholds differ between the two.
  ASSERT_EQ(convert(dir.path(), {"--report", "strict.csv", "--thresholds", "t.conf", "in/a.dtg"}).status, 0);
  const std::string plain = readBytes(dir.path() / "plain.csv"), strict = readBytes(dir.path() / "strict.csv");
  EXPECT_FALSE(contains(plain, ",과속,2014-03-25 09:00:00,2014-03-25 09:09:59,600,72,72,")) << plain;
  // The ten minutes run from 09:00:00 to 09:09:59, both seconds included, which makes 600. The
  // whole trip is one event, as the speed never drops to 50.
  EXPECT_TRUE(contains(strict, ",과속,2014-03-25 09:00:00,2014-03-25 09:09:59,600,72,72,")) << strict;
  EXPECT_TRUE(contains(strict, "장기과속")) << strict;
  // The report states the limits it used: the settings file changed only the one for buses, and
  // the others keep their values.
  EXPECT_TRUE(contains(strict, "제한속도를 가정합니다: 화물 80, 버스 50, 택시·기타 100 km/h")) << strict;
}

TEST_F(VornConvertTest, TheReportCommandReadsTheFoldersLedgerWithoutADtgFile) {
  // Only this run reads the recordings. The report commands below are given just the folder it
  // filled.
  ASSERT_EQ(convert(dir.path(), {"-q", "--out", "out", VORN_SAMPLES_DIR}).status, 0);
  // The folder that holds the KS output folder, or the KS output folder itself.
  for (const char* folder : {"out", "out/국토부파일"}) {
    SCOPED_TRACE(folder);
    const ProgramRun run = convert(dir.path(), {"report", "fleet.csv", folder});
    ASSERT_EQ(run.status, 0) << run.err;
    // Either way of naming the folder must lead to the same report, byte for byte. The second
    // round writes over the fleet.csv of the first.
    EXPECT_TRUE(matchesGoldenFile(goldenPath("report/samples-ledger-report.csv"), readBytes(dir.path() / "fleet.csv")));
    EXPECT_TRUE(contains(run.out, "report: 11 trips, 0 ranked driver-months, 0 gaps, 0 vehicles to check")) << run.out;
  }
  // The same day as --from and --to selects that one day, so both ends belong to the range.
  const ProgramRun some =
      convert(dir.path(), {"report", "--from", "2018-07-11", "--to", "2018-07-11", "--vehicle", "제주22모9926", "-q",
                           "fleet.html", "out"});
  EXPECT_EQ(some.status, 0) << some.err;
  EXPECT_EQ(some.out, "");
  EXPECT_TRUE(contains(readBytes(dir.path() / "fleet.html"), "2018-07-11 ~ 2018-07-11"));

  // A month 13, an ending that names no format and a missing folder argument are all usage errors,
  // 64. A folder that is given but does not exist is 66, as for a missing recording.
  EXPECT_EQ(convert(dir.path(), {"report", "--from", "2018-13-01", "fleet.csv", "out"}).status, 64);
  EXPECT_EQ(convert(dir.path(), {"report", "fleet.txt", "out"}).status, 64);
  EXPECT_EQ(convert(dir.path(), {"report", "fleet.csv"}).status, 64);
  const ProgramRun missing = convert(dir.path(), {"report", "fleet.csv", "nowhere"});
  EXPECT_EQ(missing.status, 66);
  EXPECT_TRUE(contains(missing.err, "nowhere")) << missing.err;
}

}  // namespace
}  // namespace vorn
