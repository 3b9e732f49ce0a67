#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>


#include "base/utf8_path.h"
#include "run/batch.h"
#include "support/files.h"
#include "support/platform.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Paths relative to `base`, as text, for readable comparisons.
std::vector<std::string> relative(const std::vector<fs::path>& files, const fs::path& base) {
  std::vector<std::string> out;
  for (const auto& f : files) out.push_back(genericPathUtf8(f.lexically_relative(base)));
  return out;
}

TEST(HasDtgExtension, ComparesTheLastExtensionInAnyCase) {
  for (const char* yes : {"a.dtg", "A.DTG", "b.Dtg", ".dtg", "x.y.dTg", "운행.dtg"})
    EXPECT_TRUE(hasDtgExtension(utf8Path(yes))) << yes;
  for (const char* no : {"c.dtg.bak", "dtg", "a.dtgx", "a.dt", "a_dtg", "a.", "a.txt"})
    EXPECT_FALSE(hasDtgExtension(utf8Path(no))) << no;
}

class FolderSearchTest : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path root = dir.path() / "in";
};

TEST_F(FolderSearchTest, FindsTheWholeTreeDepthFirstInByteOrderOfNames) {
  for (const char* name : {"b.Dtg", "A.DTG", "c.dtg.bak", "dtg", "Z.dtg", ".hidden.dtg", "notes.txt", "sub/x.dtg",
                           "sub/deeper/y.DTG", "sub/a.dtg", ".cache/h.dtg", "folder.dtg/inner.dtg", "운행/k.dtg"})
    touch(root / utf8Path(name));
  fs::create_directories(root / "empty");

  std::vector<fs::path> files;
  searchFolder(root, files);
  // Byte order: '.' < upper case < lower case < UTF-8 lead bytes; a folder's
  // files take the folder's place; a folder named like a DTG file is a folder.
  const std::vector<std::string> expected = {
      ".cache/h.dtg", ".hidden.dtg", "A.DTG", "Z.dtg", "b.Dtg", "folder.dtg/inner.dtg",
      "sub/a.dtg",    "sub/deeper/y.DTG", "sub/x.dtg", "운행/k.dtg"};
  EXPECT_EQ(relative(files, root), expected);
}

TEST_F(FolderSearchTest, AppendsToTheListAndKeepsWhatWasThere) {
  touch(root / "a.dtg");
  std::vector<fs::path> files = {"/earlier.dtg"};
  searchFolder(root, files);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], "/earlier.dtg");
  EXPECT_EQ(files[1], root / "a.dtg");
}

TEST_F(FolderSearchTest, FollowsFolderLinksButSearchesEachRealFolderOnce) {
  if (!test::kHasSymlinks) GTEST_SKIP() << test::kNoSymlinks;
  touch(root / "a.dtg");
  touch(root / "sub/b.dtg");
  touch(dir.path() / "elsewhere/e.dtg");
  fs::create_directory_symlink(root, root / "sub/loop");         // back to the top
  fs::create_directory_symlink(root / "sub", root / "sub/self");  // to itself
  fs::create_directory_symlink(root / "sub", root / "zz-again");  // a second way into sub
  fs::create_directory_symlink(dir.path() / "elsewhere", root / "m-link");
  fs::create_symlink(root / "a.dtg", root / "linked.dtg");         // a link to a file is a file
  fs::create_symlink(root / "gone", root / "dangling");             // neither folder nor DTG file

  std::vector<fs::path> files;
  std::vector<FolderSearchProblem> problems;
  searchFolder(root, files, &problems);
  const std::vector<std::string> expected = {"a.dtg", "linked.dtg", "m-link/e.dtg", "sub/b.dtg"};
  EXPECT_EQ(relative(files, root), expected);
  EXPECT_TRUE(problems.empty());
}

// A named pipe or a device is no recording, whatever its name: the search
// leaves it out, as it does files of other names, and the batch then reads
// nothing rather than an empty file that never was one.
TEST_F(FolderSearchTest, LeavesOutPipesAndDevices) {
  if (!test::kHasNamedPipeFiles || !test::kHasSymlinks) GTEST_SKIP() << "no named pipes or links here";
  fs::create_directories(root);
  test::makeNamedPipe(root / "pipe.dtg");
  fs::create_symlink("/dev/null", root / "null.dtg");
  touch(root / "real.dtg");
  fs::create_symlink(root / "gone", root / "dangling.dtg");  // still taken: the reader reports it

  std::vector<fs::path> files;
  searchFolder(root, files);
  EXPECT_EQ(relative(files, root), (std::vector<std::string>{"dangling.dtg", "real.dtg"}));
}

TEST_F(FolderSearchTest, NotesFoldersThatCannotBeListedAndGoesOn) {
  if (test::kWindows) GTEST_SKIP() << test::kNoPermissionBits;
  if (test::runsAsRoot()) GTEST_SKIP() << "root reads every folder";
  touch(root / "a.dtg");
  touch(root / "locked/b.dtg");
  touch(root / "z.dtg");
  fs::permissions(root / "locked", fs::perms::none);

  std::vector<fs::path> files;
  std::vector<FolderSearchProblem> problems;
  searchFolder(root, files, &problems);
  fs::permissions(root / "locked", fs::perms::owner_all);
  EXPECT_EQ(relative(files, root), (std::vector<std::string>{"a.dtg", "z.dtg"}));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].folder, root / "locked");
  EXPECT_EQ(problems[0].reason, std::errc::permission_denied);
}

TEST_F(FolderSearchTest, DroppedItemsKeepTheirOrderAndDuplicates) {
  touch(root / "b.dtg");
  touch(root / "a.dtg");
  touch(dir.path() / "notes.txt");
  const std::vector<fs::path> items = {root / "b.dtg", dir.path() / "notes.txt", root, dir.path() / "vanished.dtg"};
  const std::vector<fs::path> files = collectDroppedItems(items);
  // A file given directly is taken whatever its extension; its folder brings
  // it again; an item that is gone counts as a file (reading it reports it).
  const std::vector<fs::path> expected = {root / "b.dtg", dir.path() / "notes.txt", root / "a.dtg", root / "b.dtg",
                                          dir.path() / "vanished.dtg"};
  EXPECT_EQ(files, expected);
}

// The KS files of a check: within the "국토부파일" trees of a folder when it
// holds any (notes beside them are left alone), else every ".txt" of it.
TEST_F(FolderSearchTest, KsFilesAreTakenFromTheKsOutputTreesWhereThereAreAny) {
  for (const char* name : {"notes.txt", "a/국토부파일/정상/x.txt", "a/국토부파일/결과.LOG", "b/국토부파일/Error/e/y.TXT",
                           "b/readme.txt", "plain/p.txt", "plain/q.txt", "plain/r.dtg"})
    touch(root / utf8Path(name));
  const std::vector<fs::path> files = collectKsFiles({root, root / "plain", root / "a" / utf8Path("국토부파일"),
                                                      root / "plain" / "r.dtg"}, nullptr);
  const std::vector<std::string> expected = {"a/국토부파일/정상/x.txt", "b/국토부파일/Error/e/y.TXT", "plain/p.txt",
                                             "plain/q.txt", "a/국토부파일/정상/x.txt", "plain/r.dtg"};
  EXPECT_EQ(relative(files, root), expected);
}

}  // namespace
}  // namespace vorn
