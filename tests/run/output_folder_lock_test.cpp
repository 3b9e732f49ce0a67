#include "run/output_folder_lock.h"

#include <gtest/gtest.h>


#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "base/error.h"
#include "base/lock_file.h"
#include "base/temp_file.h"
#include "base/utf8_path.h"
#include "support/files.h"
#include "support/platform.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

const OutputFolderLock::Waiting kNoWait{false, nullptr, nullptr};

TEST(OutputFolderLock, ASecondTakerIsRefusedOrWaitsUntilTheFirstLetsGo) {
  TempDir dir;
  auto first = OutputFolderLock::take(dir.path(), kNoWait);
  ASSERT_TRUE(first);
  EXPECT_TRUE(fs::is_regular_file(dir.path() / ".vorn.lock"));

  try {
    OutputFolderLock::take(dir.path(), kNoWait);
    ADD_FAILURE() << "a second lock was given";
  } catch (const OutputFolderBusy& e) {
    EXPECT_EQ(e.folder(), dir.path());
  }

  std::atomic<int> waitsStarted{0};
  std::atomic<bool> taken{false};
  std::thread second([&] {
    auto lock = OutputFolderLock::take(dir.path(), {true, [&](const std::string&) { ++waitsStarted; }, nullptr});
    taken = lock.has_value();
  });
  while (waitsStarted == 0) std::this_thread::yield();
  EXPECT_FALSE(taken);
  first.reset();  // lets go
  second.join();
  EXPECT_TRUE(taken);
  EXPECT_EQ(waitsStarted, 1);
  EXPECT_TRUE(fs::is_regular_file(dir.path() / ".vorn.lock"));  // never removed
}

TEST(OutputFolderLock, AStopEndsTheWaitWithoutTheLock) {
  TempDir dir;
  auto held = OutputFolderLock::take(dir.path(), kNoWait);
  std::atomic<bool> stop{false};
  const auto lock = OutputFolderLock::take(dir.path(), {true, [&](const std::string&) { stop = true; }, [&] { return stop.load(); }});
  EXPECT_FALSE(lock);
}

// Neither a link nor a named pipe under the lock file's name is opened
// through; the lock is refused naming the path, and nothing hangs.
TEST(OutputFolderLock, ALockFileThatIsNoRegularFileIsRefused) {
  const test::NoHang noHang;
  for (const char* planted : {"link", "pipe", "folder"}) {
    if (std::string(planted) == "pipe" && !test::kHasNamedPipeFiles) continue;
    if (std::string(planted) == "link" && !test::kHasSymlinks) continue;
    SCOPED_TRACE(planted);
    TempDir dir;
    const fs::path lockFile = dir.path() / ".vorn.lock", victim = dir.path() / "victim";
    std::ofstream(victim) << "precious";
    if (std::string(planted) == "link") fs::create_symlink(victim, lockFile);
    else if (std::string(planted) == "pipe") test::makeNamedPipe(lockFile);
    else fs::create_directory(lockFile);
    try {
      OutputFolderLock::take(dir.path(), kNoWait);
      ADD_FAILURE() << "locked";
    } catch (const IoError& e) {
      EXPECT_EQ(e.path(), lockFile);
    }
    EXPECT_EQ(readBytes(victim), "precious");
  }
}

// The holder writes who it is into the lock file; a run that finds the
// folder held names it, when it gives up at once and after each limit of a
// wait, where it may wait on.
TEST(OutputFolderLock, TheHolderIsNamedAndAWaitEndsAfterItsLimit) {
  TempDir dir;
  auto held = OutputFolderLock::take(dir.path(), kNoWait);
  ASSERT_TRUE(held);
  const std::string process = ", process " + std::to_string(test::currentProcessId()) + ", since ";
  try {
    OutputFolderLock::take(dir.path(), kNoWait);
    ADD_FAILURE() << "a second lock was given";
  } catch (const OutputFolderBusy& e) {
    EXPECT_NE(e.holder().find(process), std::string::npos) << e.holder();
    EXPECT_NE(std::string(e.what()).find(", held by " + e.holder()), std::string::npos) << e.what();
  }

  std::string startedWith;
  std::vector<std::string> askedWith;
  const OutputFolderWaitLimit limit{std::chrono::milliseconds(50), [&](const std::string& holder) {
                                      askedWith.push_back(holder);
                                      return askedWith.size() < 3;  // waits on twice, then gives up
                                    }};
  EXPECT_THROW(
      OutputFolderLock::take(dir.path(), {true, [&](const std::string& h) { startedWith = h; }, nullptr}, limit),
      OutputFolderBusy);
  EXPECT_NE(startedWith.find(process), std::string::npos) << startedWith;
  EXPECT_EQ(askedWith, std::vector<std::string>(3, startedWith));
}

// What the lock file holds is shown as plain text, whoever wrote it.
TEST(OutputFolderLock, AHolderLineIsPlainTextOfBoundedLength) {
  EXPECT_EQ(holderFromLockFileBytes(lockFileBytesFor("me on host, process 1")), "me on host, process 1");
  EXPECT_EQ(holderFromLockFileBytes("\nme\x1b[2J\x07\nsecond line"), "me?[2J?");
  EXPECT_EQ(holderFromLockFileBytes(std::string(1000, 'x')).size(), LockFile::kHolderTextMax);
  EXPECT_EQ(holderFromLockFileBytes(""), "");
}

#ifndef _WIN32
// Nobody but the owner and the group can open the lock file to hold it; a
// lock file that belongs to a third user, or that has a second link (to a
// file anyone may hold), is refused naming its path.
TEST(OutputFolderLock, ALockFileOthersCouldHoldIsRefused) {
  TempDir dir;
  { const auto lock = OutputFolderLock::take(dir.path(), kNoWait); }
  const fs::path lockFile = dir.path() / ".vorn.lock";
  struct stat st {};
  ASSERT_EQ(::stat(lockFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & S_IRWXO, 0u) << std::oct << st.st_mode;
  fs::permissions(lockFile, fs::perms::others_read, fs::perm_options::add);  // as earlier versions made it
  { const auto lock = OutputFolderLock::take(dir.path(), kNoWait); }
  ASSERT_EQ(::stat(lockFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & S_IRWXO, 0u) << std::oct << st.st_mode;

  TempDir linked;
  const fs::path elsewhere = linked.path() / "elsewhere";
  touch(elsewhere);
  fs::create_hard_link(elsewhere, linked.path() / ".vorn.lock");
  try {
    OutputFolderLock::take(linked.path(), kNoWait);
    ADD_FAILURE() << "locked through a hard link";
  } catch (const IoError& e) {
    EXPECT_EQ(e.path(), linked.path() / ".vorn.lock");
    EXPECT_NE(std::string(e.what()).find("more than one link"), std::string::npos) << e.what();
  }

  if (!test::runsAsRoot()) return;  // giving files to other users takes root
  const passwd* nobody = ::getpwnam("nobody");
  if (!nobody) return;
  ASSERT_EQ(::chown(lockFile.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  EXPECT_THROW(OutputFolderLock::take(dir.path(), kNoWait), IoError);  // the folder is root's
  ASSERT_EQ(::chown(dir.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  EXPECT_TRUE(OutputFolderLock::take(dir.path(), kNoWait));  // the folder's owner's own lock file
}
#endif

// A killed run leaves its temporary files; the next lock holder removes
// those of the name pattern, in the folder and its result folders, and
// nothing else. A result folder that is a link may be another folder's:
// it is left alone.
TEST(OutputFolderLock, LeftoverTemporaryFilesAreRemovedOnceLocked) {
  if (!test::kHasSymlinks) GTEST_SKIP() << test::kNoSymlinks;
  TempDir dir;
  const fs::path ks = dir.path() / utf8Path("국토부파일");
  const fs::path normal = ks / utf8Path("정상"), shortOnes = ks / "Error" / utf8Path("이상_10분미만");
  const fs::path elsewhere = dir.path() / "elsewhere";
  fs::create_directories(normal);
  fs::create_directories(shortOnes);
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, ks / "Error" / utf8Path("이상_속도없음"));

  const std::string leftover = tempFileName("a.txt", "0123456789ab");
  const std::string log = tempFileName("결과.LOG", "zzzzzzzzzzzz");
  for (const fs::path& f : {ks / utf8Path(log), normal / utf8Path(leftover), shortOnes / utf8Path(leftover),
                            elsewhere / utf8Path(leftover), ks / "keep.txt", ks / "a.txt.tmp", normal / ".a.txt.vorn-tmp"})
    touch(f);
  fs::create_directory(normal / utf8Path(tempFileName("folder", "0123456789ab")));
  fs::create_symlink(dir.path() / "victim", ks / utf8Path(tempFileName("link", "0123456789ab")));

  const auto lock = OutputFolderLock::take(ks, kNoWait);
  EXPECT_TRUE(tempFilesIn(ks).empty());
  EXPECT_TRUE(tempFilesIn(shortOnes).empty());
  EXPECT_EQ(tempFilesIn(normal).size(), 1u);  // the folder of that name stays
  EXPECT_EQ(tempFilesIn(elsewhere).size(), 1u);
  for (const fs::path& f : {ks / "keep.txt", ks / "a.txt.tmp", normal / ".a.txt.vorn-tmp"}) EXPECT_TRUE(fs::exists(f)) << f;
}

#ifndef _WIN32
// Someone who can write the KS output folder swaps a result folder for a
// link to another folder, back and forth, while a run tidies: the removals
// stay in the folder that was listed, and the other folder's files of the
// same names stay.
TEST(OutputFolderLock, SwappingAResultFolderForALinkLeadsNoRemovalElsewhere) {
  if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "needs /proc/self/fd to reach a folder being moved";
  TempDir dir;
  const fs::path ks = dir.path() / utf8Path("국토부파일"), normal = ks / utf8Path("정상");
  const fs::path aside = ks / "aside", link = ks / "link", victim = dir.path() / "victim";
  fs::create_directories(normal);
  fs::create_directories(victim);
  fs::create_directory_symlink(victim, link);
  std::vector<std::string> names;
  for (int i = 0; i < 5; ++i) names.push_back(tempFileName(std::to_string(i).append(".txt"), "0123456789ab"));
  for (const std::string& n : names) touch(victim / n);
  // The real folder wherever it is moved to.
  const int folderFd = ::open(normal.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folderFd, 0);
  const fs::path real = fs::path("/proc/self/fd") / std::to_string(folderFd);

  std::atomic<bool> done{false};
  std::thread swapper([&] {
    while (!done) {
      std::error_code ec;
      fs::rename(normal, aside, ec);
      fs::rename(link, normal, ec);
      fs::rename(normal, link, ec);
      fs::rename(aside, normal, ec);
    }
  });
  std::size_t victimsLeft = names.size();
  for (int round = 0; round < 200 && victimsLeft == names.size(); ++round) {
    for (const std::string& n : names) std::ofstream(real / n).put('x');
    removeLeftoverTempFiles(ks);
    victimsLeft = tempFilesIn(victim).size();
  }
  done = true;
  swapper.join();
  ::close(folderFd);
  EXPECT_EQ(victimsLeft, names.size());
}
#endif

}  // namespace
}  // namespace vorn
