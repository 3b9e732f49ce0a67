#pragma once
// "Log Save": the log view's lines as the view displays them (an entry that
// the view wrapped counts as several lines) written in CP949, each line
// followed by CR LF, to the file named by logFileName() for the name chosen.
#include <QString>

#include <string>
#include <vector>

class QPlainTextEdit;

namespace vorn::grids {

// The displayed lines, UTF-8, from the first to the last; the empty line
// after a final line break is not one of them.
std::vector<std::string> displayedLines(const QPlainTextEdit& view);

// Writes the lines to `fileName`, replacing any file of that name. Throws
// vorn::IoError naming the file when it cannot be created or written.
void saveLogLines(const std::vector<std::string>& lines, const QString& fileName);

void saveDisplayedLines(const QPlainTextEdit& view, const QString& fileName);

}  // namespace vorn::grids

namespace vorn {
using grids::saveDisplayedLines;
}  // namespace vorn
