// The command-line converter under faults from outside: output that cannot be
// created or written, a disk that fills up, inputs that cannot be read, and
// inputs that are not files of recordings at all. Each run must end (or go
// on) cleanly: a clear message naming the path and the reason, its exit
// status, no half-written KS file under a valid name, and every input file
// unchanged.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include "base/cp949.h"
#include "base/utf8_path.h"
#include "child_process.h"
#include "support/dtg_bytes.h"
#include "support/ks_tree_checks.h"
#include "support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORN_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_UNDER_SANITIZER 1
#endif  // address_sanitizer
#endif

namespace vorn {
namespace {

namespace fs = std::filesystem;
using fixture::DtgBytes;
using fixture::HeaderBytes;
using fixture::SampleBytes;
using test::ChildLimits;
using test::ChildResult;

constexpr int kExitCantCreate = 73, kExitIoError = 74;

// A moving trip of `seconds` seconds starting at 09:00 of 2014-03-`day`.
void addTrip(DtgBytes& file, std::uint8_t day, int seconds) {
  file.header(HeaderBytes().startTime(14, 3, day, 9, 0, 0))
      .drive(SampleBytes().time(14, 3, day, 9, 0, 0).speed(72), seconds)
      .trailer();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ConverterUnderFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy of the program that every user may run, whatever folder the build lies in.
    program = dir.path() / "vorn-convert";
    fs::copy_file(VORN_CONVERT_PATH, program);
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    in = dir.path() / "in";
    out = dir.path() / "out";
    fs::create_directories(in);
    fs::create_directories(out);
    ksOutput = out / utf8Path("국토부파일");
  }

  void TearDown() override {
    if (!inputsBefore.empty()) {
      EXPECT_EQ(tree(in), inputsBefore) << "an input file changed";
    }
  }

  // Writes the inputs and remembers their bytes for the check at the end.
  void writeInput(const std::string& name, const DtgBytes& bytes) {
    bytes.writeTo(in / name);
    inputsBefore = tree(in);
  }

  ChildResult convert(std::vector<std::string> args, const ChildLimits& limits = {}) {
    return test::runChild(program, args, dir.path(), limits);
  }

  // Another user than root, for faults that permissions make: root may write anywhere.
  std::optional<uid_t> unprivilegedUser() {
    if (::geteuid() != 0) return ::geteuid();
    if (const passwd* pw = ::getpwnam("nobody")) return pw->pw_uid;
    return std::nullopt;
  }

  void giveTo(const fs::path& p, uid_t user) { ASSERT_EQ(::chown(p.c_str(), user, user), 0) << p; }

  TempDir dir;
  fs::path program, in, out, ksOutput;
  std::map<std::string, std::string> inputsBefore;
};

TEST_F(ConverterUnderFaults, OutputFolderThatCannotBeCreatedIsNamedWithItsReason) {
  const auto user = unprivilegedUser();
  if (!user) GTEST_SKIP() << "no unprivileged user to run as";
  DtgBytes file;
  addTrip(file, 10, 600);
  writeInput("a.dtg", file);
  fs::permissions(out, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);

  const ChildResult run = convert({"--out", out.string(), (in / "a.dtg").string()}, ChildLimits{.runAsUser = user, .maxFileSizeBytes = std::nullopt});
  EXPECT_EQ(run.status, kExitCantCreate) << run.err;
  EXPECT_TRUE(contains(run.err, out.string())) << run.err;
  EXPECT_TRUE(contains(run.err, "Permission denied")) << run.err;
  EXPECT_TRUE(tree(out).empty());
}

TEST_F(ConverterUnderFaults, ResultFolderThatCannotBeWrittenEndsTheRunAndKeepsWhatWasWritten) {
  const auto user = unprivilegedUser();
  if (!user) GTEST_SKIP() << "no unprivileged user to run as";
  DtgBytes file;
  addTrip(file, 10, 300);  // short: into "Error/이상_10분미만"
  addTrip(file, 11, 600);  // normal: into "정상", which this user may not write
  writeInput("a.dtg", file);
  fs::create_directories(ksOutput / utf8Path("정상"));
  giveTo(out, *user);
  giveTo(ksOutput, *user);

  const ChildResult run = convert({"--out", out.string(), (in / "a.dtg").string()}, ChildLimits{.runAsUser = user, .maxFileSizeBytes = std::nullopt});
  EXPECT_EQ(run.status, kExitCantCreate) << run.err;
  EXPECT_TRUE(contains(run.err, pathUtf8(ksOutput / utf8Path("정상")))) << run.err;
  EXPECT_TRUE(contains(run.err, "Permission denied")) << run.err;
  expectWholeKsFiles(ksOutput);
  EXPECT_EQ(tree(ksOutput / utf8Path("Error")).size(), 1u);
  EXPECT_TRUE(tree(ksOutput / utf8Path("정상")).empty());
}

TEST_F(ConverterUnderFaults, DiskFullDuringAKsFileLeavesNoPartialFile) {
  DtgBytes file;
  addTrip(file, 10, 600);   // 40,881 bytes: fits
  addTrip(file, 11, 3000);  // 204,081 bytes: the disk "fills up" at 100,000
  addTrip(file, 12, 600);   // never reached
  writeInput("a.dtg", file);

  const ChildResult run =
      convert({"--out", out.string(), (in / "a.dtg").string()}, ChildLimits{.runAsUser = std::nullopt, .maxFileSizeBytes = 100'000});
  EXPECT_TRUE(run.status == kExitIoError || run.status == kExitCantCreate) << run.status << " " << run.err;
  EXPECT_TRUE(contains(run.err, "File too large")) << run.err;
  EXPECT_TRUE(contains(run.err, "20140311-")) << "the error names the KS file: " << run.err;
  expectWholeKsFiles(ksOutput);
  const auto written = tree(ksOutput / utf8Path("정상"));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(contains(written.begin()->first, "20140310-"));
}

TEST_F(ConverterUnderFaults, UnreadableInputIsNamedWithItsReason) {
  const auto user = unprivilegedUser();
  if (!user) GTEST_SKIP() << "no unprivileged user to run as";
  DtgBytes file;
  addTrip(file, 10, 600);
  writeInput("a.dtg", file);
  fs::permissions(in / "a.dtg", fs::perms::none);
  giveTo(out, *user);

  const ChildResult run = convert({"--out", out.string(), (in / "a.dtg").string()}, ChildLimits{.runAsUser = user, .maxFileSizeBytes = std::nullopt});
  fs::permissions(in / "a.dtg", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(run.status, kExitIoError) << run.err;
  EXPECT_TRUE(contains(run.err, (in / "a.dtg").string())) << run.err;
  EXPECT_TRUE(contains(run.err, "Permission denied")) << run.err;
  expectWholeKsFiles(ksOutput);
}

// Inputs that cannot be opened in the middle of a folder: each is reported
// (stderr, summary, result log) and every other file is converted.
TEST_F(ConverterUnderFaults, UnreadableInputsAreReportedAndTheOthersConverted) {
  for (const char* name : {"a.dtg", "c.dtg", "e.dtg"}) {
    DtgBytes file;
    addTrip(file, static_cast<std::uint8_t>(10 + name[0] - 'a'), 300);  // a finding each
    file.writeTo(in / name);
  }
  fs::create_symlink(in / "gone.dtg", in / "b.dtg");  // dangling
  fs::create_symlink("d.dtg", in / "d.dtg");          // refers to itself

  const ChildResult run = convert({"--out", out.string(), in.string()});
  EXPECT_EQ(run.status, kExitIoError) << run.err;
  for (const char* name : {"b.dtg", "d.dtg"})
    EXPECT_TRUE(contains(run.err, "cannot read '" + (in / name).string() + "'")) << run.err;
  EXPECT_TRUE(contains(run.err, "No such file or directory")) << run.err;
  EXPECT_TRUE(contains(run.err, "Too many levels of symbolic links")) << run.err;
  EXPECT_TRUE(contains(run.out, "3 files read of 5")) << run.out;
  EXPECT_TRUE(contains(run.out, "2 files could not be read:\n  " + (in / "b.dtg").string())) << run.out;
  EXPECT_EQ(tree(ksOutput / "Error").size(), 3u);

  const std::string log = cp949::toUtf8(test::readWhole(ksOutput / utf8Path("결과.LOG")));
  for (const std::string& part : {std::string("20140310-"), (in / "b.dtg").string() + " 읽기 실패: ",
                                  std::string("20140312-"), (in / "d.dtg").string() + " 읽기 실패: ",
                                  std::string("20140314-")})
    EXPECT_TRUE(contains(log, part)) << log;
  EXPECT_LT(log.find("b.dtg"), log.find("20140312-")) << "in file order";
}

// SIGINT, SIGTERM and SIGHUP stop a run in the middle of a large file: it
// ends soon with 128 + the signal, "결과.LOG" holds what was converted, and
// every KS file is whole.
TEST_F(ConverterUnderFaults, AStopSignalDuringALargeFileEndsTheRunCleanly) {
  DtgBytes file;
  addTrip(file, 10, 300);  // " 10분 미만"
  writeInput("a.dtg", file);
  {
    std::ofstream(in / "large.dtg").flush();
  }
  // Sparse zeros without a trip: read in full they would take minutes.
  fs::resize_file(in / "large.dtg", std::uintmax_t{256} << 30);
  inputsBefore.clear();

  for (const auto& [signal, status] : {std::pair{SIGTERM, 143}, std::pair{SIGHUP, 129}, std::pair{SIGINT, 130}}) {
    SCOPED_TRACE(signal);
    fs::remove_all(ksOutput);
    const test::RunningChild child = test::startChild(program, {"--out", out.string(), (in / "a.dtg").string(),
                                                                (in / "large.dtg").string()},
                                                      dir.path());
    // The result log is written once the first file is converted; the second is being read then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(ksOutput / utf8Path("결과.LOG")) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(::kill(child.pid, signal), 0);
    // A stop that waited for the whole file would not end in time: ended here, it fails the test.
    std::atomic<bool> ended{false};
    std::thread guard([&, pid = child.pid] {
      for (int i = 0; i < 600 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!ended) ::kill(pid, SIGKILL);
    });
    const ChildResult run = test::finishChild(child);
    ended = true;
    guard.join();
    EXPECT_EQ(run.status, status) << run.err;
    EXPECT_TRUE(contains(run.err, "interrupted")) << run.err;
    EXPECT_TRUE(contains(run.out, "1 file read of 2")) << run.out;
    const std::string log = cp949::toUtf8(test::readWhole(ksOutput / utf8Path("결과.LOG")));
    EXPECT_TRUE(contains(log, "20140310-") && contains(log, " 10분 미만")) << log;
    expectWholeKsFiles(ksOutput);
    EXPECT_EQ(tree(ksOutput / "Error").size(), 1u);
  }
  fs::remove(in / "large.dtg");
}

TEST_F(ConverterUnderFaults, DevicesEmptyFilesAndPipesYieldNoTripsAndTheRunEnds) {
  writeInput("empty.dtg", DtgBytes());
  ASSERT_EQ(::mkfifo((in / "pipe.dtg").c_str(), 0644), 0);
  const ChildResult run = convert({"--out", out.string(), "/dev/null", "/dev/zero", (in / "empty.dtg").string(),
                                   (in / "pipe.dtg").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "4 files read")) << run.out;
  EXPECT_TRUE(contains(run.out, "0 trips found")) << run.out;
  fs::remove(in / "pipe.dtg");
}

TEST_F(ConverterUnderFaults, FolderLinksAreSearchedOnceEvenWhenTheyLoop) {
  DtgBytes file;
  addTrip(file, 10, 600);
  fs::create_directories(in / "real");
  file.writeTo(in / "real" / "a.dtg");
  fs::create_directory_symlink(in, in / "real" / "back-to-top");
  inputsBefore = tree(in / "real");
  const fs::path link = dir.path() / "link-to-in";
  fs::create_directory_symlink(in, link);

  const ChildResult run = convert({"--out", out.string(), link.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "1 files read") || contains(run.out, "1 file read")) << run.out;
  EXPECT_EQ(tree(ksOutput / utf8Path("정상")).size(), 1u);
  EXPECT_EQ(tree(in / "real"), inputsBefore);
  inputsBefore.clear();
}

TEST_F(ConverterUnderFaults, GigabytesOfZerosAreReadInBoundedMemory) {
#ifdef VORN_UNDER_SANITIZER
  const std::uintmax_t size = std::uintmax_t{1} << 28;  // instrumented code reads slowly
#else
  const std::uintmax_t size = std::uintmax_t{3} << 30;
#endif
  {
    std::ofstream(in / "zeros.dtg").flush();
  }
  fs::resize_file(in / "zeros.dtg", size);  // sparse: no disk blocks behind it

  const ChildResult run = convert({"--out", out.string(), (in / "zeros.dtg").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "0 trips found")) << run.out;
  EXPECT_LT(run.maxRssKiB, 200 * 1024) << "peak memory in KiB";
  EXPECT_EQ(fs::file_size(in / "zeros.dtg"), size);
}

// A damaged file whose one trip makes a KS file larger than memory holds
// (256 MB of samples stepping back and forth between two seconds, each of
// them a record) under a limit on the address space: that file fails as
// "메모리 부족", the files around it are converted, and the run ends with 74.
TEST_F(ConverterUnderFaults, RunningOutOfMemoryOnOneFileFailsThatFileOnly) {
#ifdef VORN_UNDER_SANITIZER
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#endif
  DtgBytes first, last;
  addTrip(first, 10, 600);
  addTrip(last, 12, 600);
  writeInput("a.dtg", first);
  writeInput("c.dtg", last);
  {
    DtgBytes().header(HeaderBytes().startTime(14, 3, 11, 9, 0, 0)).writeTo(in / "b.dtg");
    DtgBytes pairs;
    for (int i = 0; i < 4096; ++i)
      pairs.sample(SampleBytes().time(14, 3, 11, 9, 0, 0)).sample(SampleBytes().time(14, 3, 11, 9, 0, 1));
    std::ofstream b(in / "b.dtg", std::ios::binary | std::ios::app);
    const std::vector<std::uint8_t>& bytes = pairs.bytes();
    for (std::size_t written = 0; written < (std::size_t{256} << 20); written += bytes.size())
      b.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  inputsBefore.clear();

  // The limit set by a shell that then becomes the converter.
  const ChildResult run = test::runChild(
      "/bin/sh", {"-c", "ulimit -v 393216 && exec \"$0\" \"$@\"", program.string(), "--out", out.string(), in.string()},
      dir.path());
  EXPECT_EQ(run.status, kExitIoError) << run.out << run.err;
  EXPECT_TRUE(contains(run.err, "out of memory converting")) << run.err;
  const std::string log = cp949::toUtf8(test::readWhole(ksOutput / utf8Path("결과.LOG")));
  EXPECT_TRUE(contains(log, (in / "b.dtg").string() + " 메모리 부족")) << log;
  EXPECT_EQ(tree(ksOutput / utf8Path("정상")).size(), 2u) << log;
  expectWholeKsFiles(ksOutput);
  fs::remove(in / "b.dtg");
}

// A "국토부파일" or a result folder that is another user's link is refused
// with 73 naming it, and nothing is written where it leads; root's links
// and one's own are followed.
TEST_F(ConverterUnderFaults, AnotherUsersLinkAsAnOutputFolderIsRefused) {
  const std::optional<uid_t> other = unprivilegedUser();
  if (::geteuid() != 0 || !other || *other == ::geteuid()) GTEST_SKIP() << "giving a link to another user takes root";
  DtgBytes file;
  addTrip(file, 10, 600);
  writeInput("a.dtg", file);
  const fs::path elsewhere = dir.path() / "elsewhere";
  fs::create_directories(elsewhere);
  const auto linkOf = [&](const fs::path& link, uid_t owner) {
    fs::create_directory_symlink(elsewhere, link);
    ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0) << link;
  };
  const struct {
    const char* what;
    fs::path link;
  } cases[] = {{"the KS output folder", ksOutput}, {"a result folder", ksOutput / utf8Path("정상")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out);
    fs::create_directories(c.link.parent_path());
    linkOf(c.link, *other);
    const ChildResult refused = convert({"--out", out.string(), (in / "a.dtg").string()});
    EXPECT_EQ(refused.status, kExitCantCreate) << refused.err;
    EXPECT_TRUE(contains(refused.err, "a link of another user, not followed '" + c.link.string() + "'")) << refused.err;
    EXPECT_TRUE(tree(elsewhere).empty());

    ASSERT_EQ(::lchown(c.link.c_str(), 0, 0), 0);  // root's: followed
    const ChildResult followed = convert({"--out", out.string(), (in / "a.dtg").string()});
    EXPECT_EQ(followed.status, 0) << followed.err;
    EXPECT_FALSE(tree(elsewhere).empty());
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
  }
}

}  // namespace
}  // namespace vorn
