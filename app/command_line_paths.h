#pragma once
// The paths the window is started with: `vorn a.dtg b.dtg` or `vorn folder`,
// as the desktop starts it for a double-clicked recording.
#include <QString>
#include <QStringList>

namespace vorn::app {

// Every argument after the program's name that QApplication left (it takes
// its own options, such as -platform and -style, out of the list) is a path,
// made absolute against `workingFolder` and written with the platform's
// separators, as a drop hands them over. Empty arguments name nothing and
// are left out; a path that does not exist stays, so that the batch reports
// it as it reports a dropped one.
QStringList pathsFromArguments(const QStringList& arguments, const QString& workingFolder);

}  // namespace vorn::app
