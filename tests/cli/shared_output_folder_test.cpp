// Conversions that share a KS output folder: two vorn-convert runs at once,
// a run while another holds the folder, and what others may have left or
// planted in it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include "base/temp_file.h"
#include "base/utf8_path.h"
#include "child_process.h"
#include "run/output_folder_lock.h"
#include "support/dtg_bytes.h"
#include "support/files.h"
#include "support/platform.h"
#include "support/ks_tree_checks.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using fixture::DtgBytes;
using fixture::HeaderBytes;
using fixture::SampleBytes;
using test::ChildResult;

constexpr int kExitCantCreate = 73, kExitTempFail = 75;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string withoutTimestamps(const std::string& log) {
  return std::regex_replace(log, std::regex("\\[[0-9: -]+\\] "), "[] ");
}

// Waits for a condition that another process brings about.
template <class Condition>
bool eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class SharedOutputFolder : public ::testing::Test {
 protected:
  // `files` recordings of year 20`year`, each a normal trip and a short one
  // (a result-log line each), so that every file saves the log again.
  fs::path writeInputs(const std::string& name, std::uint8_t year, int files) {
    const fs::path folder = dir.path() / name;
    fs::create_directories(folder);
    for (int i = 0; i < files; ++i) {
      const auto day = static_cast<std::uint8_t>(1 + i % 28), month = static_cast<std::uint8_t>(1 + i / 28);
      DtgBytes bytes;
      bytes.header(HeaderBytes().startTime(year, month, day, 9, 0, 0))
          .drive(SampleBytes().time(year, month, day, 9, 0, 0).speed(72), 600)
          .trailer()
          .header(HeaderBytes().startTime(year, month, day, 12, 0, 0))
          .drive(SampleBytes().time(year, month, day, 12, 0, 0).speed(72), 300)
          .trailer();
      bytes.writeTo(folder / ("f" + std::to_string(i) + ".dtg"));
    }
    return folder;
  }

  // A folder of its own for each child's output files.
  fs::path childFolder(const std::string& name) {
    const fs::path p = dir.path() / ("child-" + name);
    fs::create_directories(p);
    return p;
  }

  ChildResult convert(const std::vector<std::string>& args, const std::string& child = "solo") {
    return test::runChild(VORN_CONVERT_PATH, args, childFolder(child));
  }

  TempDir dir;
  fs::path shared = dir.path() / "shared";
  fs::path ks = shared / utf8Path("국토부파일");
};

// Two runs of the same recordings at once are two runs one after the other:
// both finish, every KS file is there once and whole, and "결과.LOG" is the
// whole log of the run that held the folder last (the one that found every
// trip already converted), not a mix and not cut short.
TEST_F(SharedOutputFolder, TwoRunsAtOnceBothCompleteWithTheirFilesWhole) {
  const fs::path in = writeInputs("in", 14, 40);
  ASSERT_EQ(convert({"--out", pathUtf8(dir.path() / "solo"), pathUtf8(in)}).status, 0);
  ASSERT_EQ(convert({"--out", pathUtf8(dir.path() / "solo"), pathUtf8(in)}).status, 0);
  auto solo = tree(dir.path() / "solo" / utf8Path("국토부파일"));
  const std::string soloLog = withoutTimestamps(solo.at("결과.LOG"));
  solo.erase("결과.LOG");

  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(shared);
    const std::vector<std::string> args{"--out", pathUtf8(shared), pathUtf8(in)};
    const test::RunningChild a = test::startChild(VORN_CONVERT_PATH, args, childFolder("a"));
    const test::RunningChild b = test::startChild(VORN_CONVERT_PATH, args, childFolder("b"));
    const ChildResult runA = test::finishChild(a);
    const ChildResult runB = test::finishChild(b);
    EXPECT_EQ(runA.status, 0) << runA.err;
    EXPECT_EQ(runB.status, 0) << runB.err;

    auto files = tree(ks);
    EXPECT_EQ(withoutTimestamps(files["결과.LOG"]), soloLog);
    files.erase("결과.LOG");
    EXPECT_EQ(files, solo);
    expectWholeKsFiles(ks);
  }
}

// While another conversion holds the folder a run waits, saying so, and goes
// on once the folder is free; with --no-wait it ends at once with 75. The
// folder's leftover temporary files from a killed run are gone afterwards.
TEST_F(SharedOutputFolder, ARunWaitsForTheFolderOrWithNoWaitEndsWith75) {
  const fs::path in = writeInputs("in", 14, 2);
  fs::create_directories(ks / utf8Path("정상"));
  auto held = OutputFolderLock::take(ks, {false, nullptr, nullptr});
  ASSERT_TRUE(held);
  const fs::path leftover = ks / utf8Path("정상") / utf8Path(tempFileName("x.txt", "0123456789ab"));
  touch(leftover);  // as a run killed while it held the folder leaves it

  const ChildResult refused = convert({"--no-wait", "--out", pathUtf8(shared), pathUtf8(in)});
  EXPECT_EQ(refused.status, kExitTempFail);
  EXPECT_TRUE(contains(refused.err, "another conversion into '" + pathUtf8(ks))) << refused.err;
  EXPECT_TRUE(fs::exists(leftover));

  const fs::path waiterFolder = childFolder("waiter");
  const test::RunningChild waiter = test::startChild(VORN_CONVERT_PATH, {"--out", pathUtf8(shared), pathUtf8(in)}, waiterFolder);
  EXPECT_TRUE(eventually([&] { return contains(test::childErrorsSoFar(waiter), "waiting for another conversion"); }));
  EXPECT_EQ(tree(ks).size(), 1u);  // nothing written yet but the leftover
  held.reset();
  const ChildResult waited = test::finishChild(waiter);
  EXPECT_EQ(waited.status, 0) << waited.err;
  EXPECT_TRUE(contains(waited.err, "waiting for another conversion into '" + pathUtf8(ks))) << waited.err;
  EXPECT_EQ(tree(ks).size(), 5u);  // four KS files and the log
  EXPECT_FALSE(fs::exists(leftover));
  expectWholeKsFiles(ks);
}

// The wait has a limit: then the run ends with 75, naming who holds the
// folder as its lock file tells. A lock file with a second link (to a file
// anyone else may hold) is refused with 73.
TEST_F(SharedOutputFolder, AWaitEndsAfterItsLimitNamingTheHolder) {
  const fs::path in = writeInputs("in", 14, 2);
  fs::create_directories(ks);
  auto held = OutputFolderLock::take(ks, {false, nullptr, nullptr});
  ASSERT_TRUE(held);
  const ChildResult gaveUp = convert({"--wait", "1", "--out", pathUtf8(shared), pathUtf8(in)});
  EXPECT_EQ(gaveUp.status, kExitTempFail) << gaveUp.err;
  EXPECT_TRUE(contains(gaveUp.err, "(at most 1 s)")) << gaveUp.err;
  EXPECT_TRUE(contains(gaveUp.err, ", process " + std::to_string(test::currentProcessId()) + ", since ")) << gaveUp.err;
  EXPECT_TRUE(contains(gaveUp.err, "gave up after waiting 1 s")) << gaveUp.err;
  EXPECT_TRUE(tree(ks).empty());
  held.reset();

  if (!test::kHasSymlinks) return;  // hard links alike: POSIX file systems
  const fs::path other = childFolder("other") / utf8Path("국토부파일"), elsewhere = dir.path() / "elsewhere.lock";
  fs::create_directories(other);
  touch(elsewhere);
  fs::create_hard_link(elsewhere, other / ".vorn.lock");
  const ChildResult refused = convert({"--out", pathUtf8(other.parent_path()), pathUtf8(in)});
  EXPECT_EQ(refused.status, 73) << refused.err;
  EXPECT_TRUE(contains(refused.err, "the lock file has more than one link '" + pathUtf8(other / ".vorn.lock")))
      << refused.err;
}

// A pipe planted as "결과.LOG" neither hangs the run nor is written: the
// run ends with 73 naming it. A link planted under the old fixed temporary
// name is not followed.
TEST_F(SharedOutputFolder, ThingsPlantedInTheFolderAreRefusedOrLeftAlone) {
  if (!test::kHasSymlinks || !test::kHasNamedPipeFiles) GTEST_SKIP() << test::kNoSymlinks << ", no named pipes";
  const fs::path in = writeInputs("in", 14, 1);
  fs::create_directories(ks);
  const fs::path victim = dir.path() / "victim";
  { std::ofstream(victim) << "precious"; }
  fs::create_symlink(victim, ks / utf8Path("결과.LOG.tmp"));
  test::makeNamedPipe(ks / utf8Path("결과.LOG"));
  ChildResult run;
  {
    const test::NoHang noHang;
    run = convert({"--out", pathUtf8(shared), pathUtf8(in)});
  }
  EXPECT_EQ(run.status, kExitCantCreate);
  EXPECT_TRUE(contains(run.err, pathUtf8(ks / utf8Path("결과.LOG")))) << run.err;
  EXPECT_TRUE(fs::is_fifo(ks / utf8Path("결과.LOG")));

  fs::remove(ks / utf8Path("결과.LOG"));
  EXPECT_EQ(convert({"--out", pathUtf8(shared), pathUtf8(in)}).status, 0);
  EXPECT_EQ(readBytes(victim), "precious");
  EXPECT_TRUE(fs::is_symlink(ks / utf8Path("결과.LOG.tmp")));
  fs::remove(ks / utf8Path("결과.LOG.tmp"));
  expectWholeKsFiles(ks);
}

// A "국토부파일" that is a link is followed, and the run says so in -v and
// in its summary.
TEST_F(SharedOutputFolder, AnOutputFolderThatIsALinkIsFollowedAndTold) {
  if (!test::kHasSymlinks) GTEST_SKIP() << test::kNoSymlinks;
  const fs::path in = writeInputs("in", 14, 1);
  const fs::path elsewhere = dir.path() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(shared);
  fs::create_directory_symlink(elsewhere, ks);
  const ChildResult run = convert({"-v", "--out", pathUtf8(shared), pathUtf8(in)});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string note = pathUtf8(ks) + " -> " + pathUtf8(elsewhere) + " (a link, followed)";
  const std::size_t first = run.out.find(note);
  ASSERT_NE(first, std::string::npos) << run.out;
  EXPECT_NE(run.out.find(note, first + 1), std::string::npos) << "not in the summary:\n" << run.out;
  EXPECT_EQ(tree(elsewhere).size(), 3u);
}

#ifdef _WIN32
// Ctrl-C in a run's console stops it as SIGINT does on POSIX: here while it
// waits for the folder, which it then leaves untouched, with exit 130.
TEST_F(SharedOutputFolder, CtrlCInTheConsoleStopsARunWith130) {
  const fs::path in = writeInputs("in", 14, 2);
  fs::create_directories(ks);
  auto held = OutputFolderLock::take(ks, {false, nullptr, nullptr});
  ASSERT_TRUE(held);
  test::ChildLimits ownConsole;
  ownConsole.ownConsole = true;
  const test::RunningChild run =
      test::startChild(VORN_CONVERT_PATH, {"--out", pathUtf8(shared), pathUtf8(in)}, childFolder("stopped"), ownConsole);
  EXPECT_TRUE(eventually([&] { return contains(test::childErrorsSoFar(run), "waiting for another conversion"); }));
  EXPECT_TRUE(test::sendCtrlC(run));
  const ChildResult stopped = test::finishChild(run);
  EXPECT_EQ(stopped.status, 130) << stopped.err;
  EXPECT_FALSE(fs::exists(ks / utf8Path("정상")));
}
#endif

}  // namespace
}  // namespace vorn
