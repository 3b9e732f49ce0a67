// The report writers' output: text to a file goes out in pieces as it grows,
// so that writing a report never holds its whole text.
#include "analysis/report_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/temp_dir.h"

namespace vorn::analysis {
namespace {

namespace fs = std::filesystem;

TEST(ReportOutput, TextForAFileGoesOutInPiecesAndWhole) {
  TempDir dir;
  const fs::path report = dir.path() / "report.html";
  TempFileBeside temp(report);
  ReportOutput out(temp);
  const std::string line = "<tr><td>20140325-서울12가3456-S-01-6789012.txt</td></tr>\n";
  std::string all;
  std::uintmax_t mostHeld = 0;
  for (int i = 0; i < 20000; ++i) {  // about 1.2 MB
    out += line;
    all += line;
    mostHeld = std::max<std::uintmax_t>(mostHeld, all.size() - fs::file_size(temp.path()));
  }
  out += '\n';
  all += '\n';
  out.flush();
  temp.replaceTarget();
  EXPECT_EQ(readBytes(report), all);
  EXPECT_LE(mostHeld, std::uintmax_t{1} << 16) << "bytes held before they went to the file";
}

TEST(ReportOutput, TextForAStringIsTheWholeText) {
  std::string text;
  ReportOutput out(text);
  out += "a";
  out += ',';
  out += std::string(100000, 'b');
  out.flush();
  EXPECT_EQ(text, "a," + std::string(100000, 'b'));
}

}  // namespace
}  // namespace vorn::analysis
