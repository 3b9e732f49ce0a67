/*
 * Checks, byte for byte, how the lines a QPlainTextEdit displays are saved as a text file. The
 * widget is shown at a small fixed size, so a long entry wraps into several displayed lines. Tests
 * fill it, save into a temporary folder, then read the file back.
 */
#include "grids/log_save.h"

#include <QFile>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "base/cp949.h"
#include "base/error.h"
#include "base/utf8_path.h"
#include "support/golden.h"
#include "support/temp_dir.h"

namespace vorn::grids {
namespace {

// An unopenable file gives a marker text, so a file never created cannot pass for an empty one.
QByteArray readAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

class LogSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memo.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo.resize(300, 200);
    memo.show();
  }
  QString name(const char* base) const { return QString::fromStdString(pathUtf8(dir.path())) + "/" + base; }

  QPlainTextEdit memo;
  TempDir dir;
};

TEST_F(LogSaveTest, DisplayedLinesInCp949WithCrLf) {
  memo.appendPlainText("[2014-03-25 14:05:09] a.dtg 파일 읽기");
  memo.appendPlainText("");
  memo.appendPlainText("[2014-03-25 14:05:10] 전체 작업 완료");
  saveDisplayedLines(memo, name("log.txt"));
  EXPECT_TRUE(matchesGoldenFile(goldenPath("grids/log-save.txt"), readAll(name("log.txt")).toStdString()));
}

TEST_F(LogSaveTest, AWrappedEntryIsWrittenAsSeveralLines) {
  // trimmed() drops the blank after the twelfth repeat, so the entry ends in a visible character.
  const QString entry = "[2014-03-25 14:05:09] " + QString("정상 파일 생성 ").repeated(12).trimmed();
  memo.appendPlainText(entry);
  memo.appendPlainText("short");
  const std::vector<std::string> lines = displayedLines(memo);
  ASSERT_GE(lines.size(), 3u);  // the long entry took two lines or more
  std::string joined;
  // Stops before the last line, which is the separate entry "short" and not part of the wrapped
  // one.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_FALSE(lines[i].empty());
    joined += lines[i];
  }
  EXPECT_EQ(joined, entry.toStdString());  // split where wrapped, nothing lost
  EXPECT_EQ(lines.back(), "short");

  saveDisplayedLines(memo, name("wrapped.txt"));
  std::string expected;
  // Each wrapped piece gets its own CR LF, so the breaks on screen become real ones in the file.
  for (const auto& l : lines) expected += cp949::fromUtf8(l) + "\r\n";
  EXPECT_EQ(readAll(name("wrapped.txt")).toStdString(), expected);
}

TEST_F(LogSaveTest, NoLineAfterTheLastBreakAndTheFileNamedIsWritten) {
  // The final newline leaves an empty third block in the editor, which must not become a line.
  memo.setPlainText("one\ntwo\n");
  EXPECT_EQ(displayedLines(memo), (std::vector<std::string>{"one", "two"}));
  saveDisplayedLines(memo, name("log.txt"));
  EXPECT_EQ(readAll(name("log.txt")), QByteArray("one\r\ntwo\r\n"));
  EXPECT_FALSE(QFile::exists(name("log.txt.txt")));
  // A cleared editor still holds one empty block, yet the file must have zero bytes, not a lone CR
  // LF.
  memo.clear();
  saveDisplayedLines(memo, name("empty.txt"));
  EXPECT_EQ(readAll(name("empty.txt")), QByteArray());
}

TEST_F(LogSaveTest, AFileThatCannotBeCreatedThrows) {
  memo.appendPlainText("line");
  EXPECT_THROW(saveDisplayedLines(memo, name("missing/folder/log.txt")), IoError);
}

}  // namespace
}  // namespace vorn::grids
