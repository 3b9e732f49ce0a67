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
#include <unistd.h>
#endif

#include "base/error.h"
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
    auto lock = OutputFolderLock::take(dir.path(), {true, [&] { ++waitsStarted; }, nullptr});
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
  const auto lock = OutputFolderLock::take(dir.path(), {true, [&] { stop = true; }, [&] { return stop.load(); }});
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
