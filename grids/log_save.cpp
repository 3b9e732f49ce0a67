#include "grids/log_save.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "base/activity_log.h"
#include "base/utf8_path.h"

namespace vorn::grids {

std::vector<std::string> displayedLines(const QPlainTextEdit& view) {
  std::vector<std::string> lines;
  const QTextDocument* doc = view.document();
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    // The view lays out only the blocks it has needed so far; asking for a
    // block's rectangle lays it out at the view's current width.
    layout->blockBoundingRect(block);
    const QTextLayout* textLayout = block.layout();
    const int lineCount = textLayout ? textLayout->lineCount() : 0;
    const bool lastBlock = !block.next().isValid();
    if (lastBlock && text.isEmpty()) break;  // nothing after the last line break
    if (lineCount == 0) {
      lines.push_back(text.toStdString());
      continue;
    }
    for (int i = 0; i < lineCount; ++i) {
      const QTextLine line = textLayout->lineAt(i);
      lines.push_back(text.mid(line.textStart(), line.textLength()).toStdString());
    }
  }
  return lines;
}

void saveLogLines(const std::vector<std::string>& lines, const QString& fileName) {
  saveCp949Lines(utf8Path(fileName.toStdString()), lines);
}

void saveDisplayedLines(const QPlainTextEdit& view, const QString& fileName) {
  saveLogLines(displayedLines(view), fileName);
}

}  // namespace vorn::grids
