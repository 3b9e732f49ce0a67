#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "base/utf8_path.h"
#include "run/batch.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

class DropBatchTest : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path root = dir.path() / "in";
};

TEST_F(DropBatchTest, DropCreatesTheKsOutputFolderAtOnceEvenWithoutDtgFiles) {
  fs::create_directories(root / "nothing-here");
  const DropBatch batch = prepareDropBatch({root, dir.path() / "x.dtg"}, OutputFolderAnswer{});
  EXPECT_EQ(batch.ksOutputFolder, ksOutputFolderInside(dir.path()));
  EXPECT_TRUE(fs::is_directory(batch.ksOutputFolder));
  EXPECT_EQ(batch.files, (std::vector<fs::path>{dir.path() / "x.dtg"}));

  const DropBatch chosen = prepareDropBatch({root}, OutputFolderAnswer{true, dir.path() / "out"});
  EXPECT_TRUE(fs::is_directory(dir.path() / "out" / utf8Path("국토부파일")));

  const DropBatch none = prepareDropBatch({}, OutputFolderAnswer{});
  EXPECT_TRUE(none.ksOutputFolder.empty());
  EXPECT_TRUE(none.files.empty());
}

TEST_F(DropBatchTest, DroppedItemsKeepTheirPermissions) {
  touch(root / "a.dtg");
  fs::permissions(root / "a.dtg", fs::perms::owner_read);
  prepareDropBatch({root / "a.dtg"}, OutputFolderAnswer{});
  EXPECT_EQ(fs::status(root / "a.dtg").permissions() & fs::perms::all, fs::perms::owner_read);
  fs::permissions(root / "a.dtg", fs::perms::owner_all);
}

TEST_F(DropBatchTest, AButtonBatchSearchesTheInputFolderAndCreatesNothingYet) {
  touch(root / "b.dtg");
  touch(root / "sub/a.DTG");
  const BatchInput batch = prepareButtonBatch(root, OutputFolderAnswer{true, std::nullopt});
  EXPECT_EQ(batch.ksOutputFolder, ksOutputFolderInside(dir.path()));  // cancelled dialog: beside the input folder
  EXPECT_FALSE(fs::exists(batch.ksOutputFolder));
  EXPECT_EQ(batch.files, (std::vector<fs::path>{root / "b.dtg", root / "sub/a.DTG"}));
}

}  // namespace
}  // namespace vorn
