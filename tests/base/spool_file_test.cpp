#include "base/spool_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/temp_file.h"
#include "base/utf8_path.h"
#include "support/platform.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(pathUtf8(entry.path().filename()));
  return names;
}

// What is appended is read back from any offset, across appends.
TEST(SpoolFile, ReadsBackWhatWasAppended) {
  TempDir dir;
  SpoolFile spool(dir.path(), "결과.LOG");
  spool.append("서울");
  spool.append("");
  spool.append(std::string(100'000, 'x') + "end");
  EXPECT_EQ(spool.size(), 6u + 100'003u);

  std::string back(spool.size(), '\0');
  spool.read(0, back);
  EXPECT_EQ(back, "서울" + std::string(100'000, 'x') + "end");
  std::string tail(5, '\0');
  spool.read(spool.size() - 5, tail);
  EXPECT_EQ(tail, "xxend");
}

// Nobody else can open it by its name: on POSIX the name is gone at once, on
// Windows it is there, with its pattern, only while the file is open.
TEST(SpoolFile, LeavesNoNameBehind) {
  TempDir dir;
  {
    SpoolFile spool(dir.path(), "결과.LOG");
    const std::string name = pathUtf8(spool.path().filename());
    EXPECT_TRUE(name.starts_with("결과.LOG.") && name.ends_with(kSpoolNameSuffix)) << name;
    EXPECT_EQ(name.size(), std::string("결과.LOG.").size() + kTempNameRandomLength + kSpoolNameSuffix.size()) << name;
    if (test::kWindows) EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{name});
    else EXPECT_TRUE(namesIn(dir.path()).empty());
  }
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(SpoolFile, AFolderThatIsNotThereIsNamed) {
  TempDir dir;
  try {
    SpoolFile spool(dir.path() / "missing", "x");
    ADD_FAILURE() << "created in a missing folder";
  } catch (const IoError& e) {
    EXPECT_EQ(e.kind(), IoError::Kind::CreateOutput);
    EXPECT_EQ(e.path().parent_path(), dir.path() / "missing");
    EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vorn
