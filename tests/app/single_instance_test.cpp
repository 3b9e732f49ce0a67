// One window per user: the message a later start hands over and what the
// running window refuses, the channel between two starts, a name left behind
// by a crash, and the real program started a second time beside a window.
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include "support/qtest_main.h"
#include "app/fake_dialogs.h"
#include "app/main_window.h"
#include "app/scripted_batch.h"
#include "app/single_instance.h"
#include "app/synthetic_drop.h"
#include "texts/user_texts.h"

using namespace vorn::app;

namespace {

QtMessageHandler previousHandler = nullptr;
void quietPlatformWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QStringLiteral("does not support"))) return;  // masks and raise(), offscreen
  if (previousHandler) previousHandler(type, context, text);
}

QByteArray withLength(QByteArray magicLine, quint32 length, const QByteArray& body) {
  char bytes[4];
  qToBigEndian(length, bytes);
  return magicLine.append(bytes, 4) + body;
}

#ifdef Q_OS_WIN
const QString kAbsolute = QStringLiteral("C:\\운행\\a.dtg");
#else
const QString kAbsolute = QStringLiteral("/운행/a.dtg");
#endif

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT

  QTemporaryDir runtimeDir_;
  QTemporaryDir settingsDir_;
  QString name_;

  // Hands `paths` over from another thread, as another program would; the
  // server side needs this thread's event loop meanwhile.
  QFuture<bool> handFromAnotherThread(const QStringList& paths) {
    return QtConcurrent::run([name = name_, paths] { return handPathsToRunningWindow(name, paths, 5000); });
  }

 private slots:
  void initTestCase() {
    previousHandler = qInstallMessageHandler(quietPlatformWarnings);
    QVERIFY(runtimeDir_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
    // The channel of this test's own "user", so a window that runs on the machine is never reached.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir_.path()));
    name_ = runtimeDir_.filePath(QStringLiteral("channel"));
  }

  void messagesCarryAbsolutePathsOnly_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("taken");
    const QByteArray magic = "VORN-PATHS/1\n";
    const QByteArray path = kAbsolute.toUtf8();
    QTest::newRow("two paths") << encodeHandedPaths({kAbsolute, kAbsolute + "2"}) << true;
    QTest::newRow("no path: come forward") << encodeHandedPaths({}) << true;
    QTest::newRow("another protocol") << withLength("VORN-PATHS/2\n", path.size() + 1, path + '\0') << false;
    QTest::newRow("not a message") << QByteArray("GET / HTTP/1.1\r\n\r\n") << false;
    QTest::newRow("cut short") << encodeHandedPaths({kAbsolute}).chopped(1) << false;
    QTest::newRow("bytes after the message") << encodeHandedPaths({kAbsolute}) + "x" << false;
    QTest::newRow("body without its last NUL") << withLength(magic, path.size(), path) << false;
    QTest::newRow("empty path") << withLength(magic, 1, QByteArray(1, '\0')) << false;
    QTest::newRow("relative path") << encodeHandedPaths({QStringLiteral("a.dtg")}) << false;
    QTest::newRow("Qt resource") << encodeHandedPaths({QStringLiteral(":/a.dtg")}) << false;
    QTest::newRow("not UTF-8") << withLength(magic, path.size() + 2, path + "\xff" + '\0') << false;
    QTest::newRow("longer than any command line") << withLength(magic, (1u << 20) + 1, {}) << false;
  }
  void messagesCarryAbsolutePathsOnly() {
    QFETCH(QByteArray, message);
    QFETCH(bool, taken);
    const std::optional<QStringList> paths = decodeHandedPaths(message);
    QCOMPARE(paths.has_value(), taken);
  }

  // Two ends in one process: the paths arrive whole and confirmed; a
  // connection that sends anything else is closed and changes nothing.
  void theRunningWindowTakesPathsAndNothingElse() {
    InstanceServer server;
    QVERIFY(server.listen(name_));
    QSignalSpy handed(&server, &InstanceServer::pathsHanded);
    const QStringList paths = {kAbsolute, kAbsolute + QStringLiteral(" 둘")};
    QFuture<bool> handing = handFromAnotherThread(paths);
    QTRY_VERIFY(handing.isFinished());
    QVERIFY(handing.result());
    QCOMPARE(handed.size(), 1);
    QCOMPARE(handed[0][0].toStringList(), paths);

    QLocalSocket stranger;
    stranger.connectToServer(name_);
    QVERIFY(stranger.waitForConnected(5000));
    stranger.write("rm -rf /\n");
    QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
    QVERIFY(stranger.readAll().isEmpty());  // no confirmation
    QCOMPARE(handed.size(), 1);
  }

  void nobodyAnswersWhenNoWindowRuns() {
    QVERIFY(!handPathsToRunningWindow(runtimeDir_.filePath(QStringLiteral("nobody")), {kAbsolute}, 1000));
  }

  // A window that crashed leaves its socket file on Linux: the next start
  // does not take it for a running window and serves the name itself.
  void aNameLeftByACrashDoesNotBlockTheNextStart() {
#ifdef Q_OS_WIN
    QSKIP("named pipes end with their process");
#else
    const QString name = runtimeDir_.filePath(QStringLiteral("crashed"));
    QFile leftOver(name);
    QVERIFY(leftOver.open(QIODevice::WriteOnly));
    leftOver.close();
    InstanceServer server;
    QCOMPARE(claimWindowInstance(server, name, {}), InstanceClaim::Serving);
    QVERIFY(server.isListening());
    QFuture<bool> handing = QtConcurrent::run([name] { return handPathsToRunningWindow(name, {}, 5000); });
    QTRY_VERIFY(handing.isFinished());
    QVERIFY(handing.result());
#endif
  }

  // The program itself started again beside a running window: it hands its
  // paths (made absolute in its own working folder, after Qt took its own
  // options) to the window and ends with 0; the window converts them as a
  // drop, refuses them as a drop while a batch runs, and only comes forward
  // for a start without paths.
  void aSecondStartHandsItsPathsToTheRunningWindow() {
#ifdef Q_OS_WIN
    QSKIP("the runtime folder of the second start cannot be redirected on Windows");
#else
    DialogScript script;
    ScriptedBatch batch;
    MainWindow window(std::make_unique<FakeDialogs>(script), batch.function());
    InstanceServer server;
    QVERIFY(server.listen(userChannelName()));
    connect(&server, &InstanceServer::pathsHanded, &window, &MainWindow::takeHandedPaths);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTemporaryDir work;
    auto startAgain = [&](const QStringList& arguments) {
      QProcess second;
      second.setWorkingDirectory(work.path());
      second.start(QStringLiteral(VORN_WINDOW_PROGRAM), arguments);
      // The window answers from this thread's event loop.
      QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
      QCOMPARE(second.exitStatus(), QProcess::NormalExit);
      QCOMPARE(second.exitCode(), 0);
    };

    script.questions.push_back(DialogAnswer::No);
    QSignalSpy finished(&window, &MainWindow::batchFinished);
    startAgain({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("a.dtg"),
                QStringLiteral("sub/../없는.dtg")});
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(script.asked, QStringList{QStringLiteral("question")});
    QCOMPARE(batch.plans.size(), std::size_t(1));
    QCOMPARE(batch.plans[0].source, BatchPlan::Source::Drop);
    const std::vector<std::filesystem::path> expected = {
        vorn::utf8Path(work.filePath(QStringLiteral("a.dtg")).toStdString()),
        vorn::utf8Path(work.filePath(QStringLiteral("없는.dtg")).toStdString())};
    QCOMPARE(batch.plans[0].droppedItems, expected);

    // During a batch: refused with the note a drop gets.
    batch.hold();
    script.questions.push_back(DialogAnswer::No);
    vorn::test::dropPaths(&window, {work.filePath(QStringLiteral("b.dtg"))});
    QTRY_VERIFY(batch.waitingAtFile());
    startAgain({QStringLiteral("c.dtg")});
    QTRY_VERIFY(window.statusCaptionHtml().contains(QString::fromUtf8(vorn::texts::kDropWhileBusy)));
    QCOMPARE(batch.plans.size(), std::size_t(2));
    batch.release();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
    QCOMPARE(batch.plans.size(), std::size_t(2));

    // Without paths: nothing asked, nothing converted.
    script.asked.clear();
    QSignalSpy handed(&server, &InstanceServer::pathsHanded);
    startAgain({});
    QTRY_COMPARE(handed.size(), 1);
    QVERIFY(handed[0][0].toStringList().isEmpty());
    QCoreApplication::processEvents();
    QVERIFY(script.asked.isEmpty());
    QVERIFY(!window.batchRunning());
#endif
  }
};

VORN_QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
