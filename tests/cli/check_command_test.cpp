// vorn-convert check run as a program on the KS files of the bundled
// samples, as converted and with faults put into copies of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "base/utf8_path.h"
#include "cli/child_process.h"
#include "ks/ks_record_layout.h"
#include "ks/ks_record.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/platform.h"
#include "support/temp_dir.h"
#include "support/utf8_check.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::ChildResult;
using test::runChild;

void writeBytes(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

class CheckCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ChildResult converted = run({"-q", "--out", "out", VORN_SAMPLES_DIR});
    ASSERT_EQ(converted.status, 0) << converted.err;
  }

  ChildResult run(const std::vector<std::string>& args) {
    ChildResult r = runChild(VORN_CONVERT_PATH, args, dir.path());
    for (std::string* text : {&r.out, &r.err}) *text = asOnLinux(*text);
    return r;
  }

  // The program's output as Linux prints it: on Windows its lines end in
  // CR LF and its paths (the relative ones these tests give) have '\'
  // between names, also where JSON escapes it. A result folder quoted in a
  // message ("Error\이상_...") keeps its '\' on both.
  static std::string asOnLinux(std::string text) {
    if (!test::kWindows) return text;
    text = std::regex_replace(text, std::regex("\r\n"), "\n");
    std::string out;
    const std::regex path(R"((out|broken)\\{1,2}[^\s":]*?\.txt)");
    auto from = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), path), end; it != end; ++it) {
      out.append(from, (*it)[0].first);
      std::string p = std::regex_replace(it->str(), std::regex(R"(\\\\)"), "/");
      std::replace(p.begin(), p.end(), '\\', '/');
      out += p;
      from = (*it)[0].second;
    }
    out.append(from, text.cend());
    return out;
  }

  // A KS file of the converted samples, by its folder and name below "국토부파일".
  std::string sample(const std::string& relative) const {
    return readBytes(dir.path() / "out" / utf8Path("국토부파일") / utf8Path(relative));
  }
  void put(const std::string& relative, const std::string& bytes) const {
    writeBytes(dir.path() / "broken" / utf8Path("국토부파일") / utf8Path(relative), bytes);
  }

  TempDir dir;
};

TEST_F(CheckCommandTest, EveryKsFileOfTheSamplesPasses) {
  const ChildResult r = run({"check", "out"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "11 KS files checked, 0 with problems\n"
            "files with problems per class: structure 0, field 0, time 0, name 0, folder 0\n");
  EXPECT_EQ(r.err, "");
}

// One fault per file, beside a good one and a note outside the KS tree
// (left alone): the lines and the summary, and the same as JSON.
TEST_F(CheckCommandTest, ABrokenSetGivesItsProblemsAsCommitted) {
  const std::string normal = "정상/", s1 = "20150812-서울25마3970-S-01-0768475.txt",
                    s2 = "20150812-서울25마3970-S-02-0768475.txt", j1 = "20190404-전북19버7634-S-01-9492440.txt",
                    j2 = "20190404-전북19버7634-S-02-9492440.txt", j3 = "20190404-전북19버7634-S-03-9492440.txt",
                    short2 = "Error/이상_10분미만/20180711-제주22모9926-S-02-1505595.txt";
  put(normal + s1, sample(normal + s1));
  std::string letter = sample(normal + s2);
  letter[ks::kHeaderSize + 4 * ks::kRecordSize + ks::krec::Speed.offset] = 'O';  // line 6
  put(normal + s2, letter);
  put("Error/이상_속도없음/" + j1, sample(normal + j1));
  put(normal + "20190404-전북19버7634-S-02-9492441.txt", sample(normal + j2));
  const std::string withEnd = sample(normal + j3);
  put(normal + j3, withEnd.substr(0, withEnd.size() - 2));
  put(short2, "\xEF\xBB\xBF" + sample(short2));
  writeBytes(dir.path() / "broken" / "notes.txt", "not a KS file\n");

  const ChildResult text = run({"check", "broken"});
  EXPECT_EQ(text.status, 65) << text.err;
  EXPECT_EQ(text.err, "");
  EXPECT_TRUE(matchesGoldenFile(goldenPath("cli/check-broken.txt"), text.out));

  const ChildResult json = run({"check", "--json", "broken"});
  EXPECT_EQ(json.status, 65) << json.err;
  EXPECT_TRUE(matchesGoldenFile(goldenPath("cli/check-broken.json"), json.out));
}

TEST_F(CheckCommandTest, ExitStatusesAndWhereCheckIsAPath) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* inOutput;
  } cases[] = {
      // The reason is the system's own text, which differs between platforms.
      {{"check", "out", "gone"}, 66,
       test::kWindows ? "vorn-convert: cannot find 'gone': " : "vorn-convert: cannot find 'gone': No such file or directory\n"},
      {{"check"}, 64, "PATH is required"},
      {{"check", "--frobnicate", "out"}, 64, "--frobnicate"},
      {{"check", "--help"}, 0, "65   a KS file has a problem"},
      {{"--help"}, 0, "check [--json] PATH..."},
      {{"check", utf8Path("out/국토부파일/정상/20150812-서울25마3970-S-01-0768475.txt").string()}, 0,
       "1 KS file checked, 0 with problems"},
  };
  for (const auto& c : cases) {
    const ChildResult r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.inOutput << "\n" << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.inOutput), std::string::npos) << r.out << r.err;
  }

  // A named pipe under a KS file's name is reported, not read; the other files are checked.
  if (test::kHasNamedPipeFiles) {
    const fs::path pipe = dir.path() / "out" / utf8Path("국토부파일/정상/pipe.txt");
    test::makeNamedPipe(pipe);
    const ChildResult withPipe = run({"check", "out"});
    EXPECT_EQ(withPipe.status, 74) << withPipe.out << withPipe.err;
    EXPECT_NE(withPipe.err.find("not a regular file, cannot check"), std::string::npos) << withPipe.err;
    EXPECT_NE(withPipe.out.find("11 KS files checked, 0 with problems"), std::string::npos) << withPipe.out;
    EXPECT_NE(withPipe.out.find("1 file could not be read"), std::string::npos) << withPipe.out;
    fs::remove(pipe);
  }

  // A file named relative to its own result folder lies in that folder.
  const ChildResult inFolder = runChild(VORN_CONVERT_PATH, {"check", "20150812-서울25마3970-S-01-0768475.txt"},
                                        dir.path() / "out" / utf8Path("국토부파일") / utf8Path("정상"));
  EXPECT_EQ(inFolder.status, 0) << inFolder.out << inFolder.err;

  // Not the first argument, "check" is a folder to convert, as before.
  fs::create_directories(dir.path() / "check");
  fs::copy_file(fs::path(VORN_SAMPLES_DIR) / "sample-1.dtg", dir.path() / "check" / "a.dtg");
  const ChildResult converted = run({"-q", "--out", "again", "check"});
  EXPECT_EQ(converted.status, 0) << converted.err;
  EXPECT_TRUE(fs::exists(dir.path() / "again" / utf8Path("국토부파일") / utf8Path("결과.LOG")));
}

// A read that fails (a failing disk or share; here the process's own memory,
// which reads fail on at offset 0) is that file's problem: exit 74, and the
// other files are checked.
TEST_F(CheckCommandTest, AReadErrorIsThatFilesProblemAndTheOthersAreChecked) {
  // Under Wine "/proc/self/mem" names a file of the current drive, which the
  // Windows program does not read as Linux's process memory.
  if (test::kWindows || !fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem to fail a read";
  const ChildResult r = run({"check", "/proc/self/mem", "out"});
  EXPECT_EQ(r.status, 74) << r.out << r.err;
  EXPECT_NE(r.err.find("cannot read '/proc/self/mem'"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("11 KS files checked, 0 with problems"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1 file could not be read"), std::string::npos) << r.out;
}

// Two names whose bytes differ only where they are not UTF-8 stay apart in
// the JSON report, which stays well-formed UTF-8.
TEST_F(CheckCommandTest, JsonTellsApartNamesThatAreNotUtf8) {
  if (test::kWindows) GTEST_SKIP() << "Windows names are UTF-16";
  const std::string name = "20150812-서울25마3970-S-01-0768475.txt";
  const std::string bytes = sample("정상/" + name);
  const fs::path folder = dir.path() / "odd" / utf8Path("국토부파일/정상");
  writeBytes(folder / fs::path("\xBC.txt"), bytes);
  writeBytes(folder / fs::path("\xBD.txt"), bytes);
  const ChildResult r = run({"check", "--json", "odd"});
  EXPECT_EQ(r.status, 65) << r.err;
  EXPECT_NE(r.out.find(R"("path_bytes": "odd/국토부파일/정상/\\xBC.txt")"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(R"("path_bytes": "odd/국토부파일/정상/\\xBD.txt")"), std::string::npos) << r.out;
  EXPECT_GE(test::utf8CodePoints(r.out), 0) << r.out;
}

}  // namespace
}  // namespace vorn
