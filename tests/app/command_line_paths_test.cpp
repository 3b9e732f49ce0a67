// The paths the window is started with: absolute in the working folder of
// the start, in the platform's separators, as a drop hands them over.
#include <QDir>
#include <QTest>

#include "support/qtest_main.h"
#include "app/command_line_paths.h"

using namespace vorn::app;

class CommandLinePathsTest : public QObject {
  Q_OBJECT

 private slots:
  void argumentsBecomeAbsolutePaths_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");  // relative to the working folder, or absolute
    const QString other = QDir::rootPath() + QStringLiteral("기록/b.dtg");
    QTest::newRow("no paths") << QStringList{"vorn"} << QStringList{};
    QTest::newRow("files in order") << QStringList{"vorn", "b.dtg", "a.dtg"} << QStringList{"b.dtg", "a.dtg"};
    QTest::newRow("a folder, with dots") << QStringList{"vorn", "./in/../운행 기록/"} << QStringList{"운행 기록"};
    QTest::newRow("absolute stays") << QStringList{"vorn", other} << QStringList{other};
    QTest::newRow("empty argument left out") << QStringList{"vorn", "", "a.dtg"} << QStringList{"a.dtg"};
    QTest::newRow("a missing file stays") << QStringList{"vorn", "없는.dtg"} << QStringList{"없는.dtg"};
  }
  void argumentsBecomeAbsolutePaths() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    const QString working = QDir::rootPath() + QStringLiteral("작업");
    QStringList absolute;
    for (const QString& e : expected) absolute << QDir::toNativeSeparators(QDir(working).absoluteFilePath(e));
    QCOMPARE(pathsFromArguments(arguments, working), absolute);
  }
};

VORN_QTEST_MAIN(CommandLinePathsTest)
#include "command_line_paths_test.moc"
