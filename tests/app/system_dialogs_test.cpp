// The real folder dialogs of the window: each says which folder it asks
// for, starts in the folder last chosen in it, and remembers the one chosen.
#include <functional>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "support/qtest_main.h"
#include "app/access_code.h"
#include "app/dialogs.h"
#include "app/folder_memory.h"
#include "texts/report_texts.h"
#include "texts/user_texts.h"

using namespace vorn::app;

namespace {

QSettings userSettings() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(kSettingsOrganisation),
                   QString::fromUtf8(kSettingsApplication));
}

// Runs `answer` on the folder dialog once it is open (its own event loop
// runs meanwhile).
void whenFolderDialogOpens(std::function<void(QFileDialog*)> answer) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll->deleteLater();
    answer(dialog);
  });
  poll->start(10);
}

}  // namespace

class SystemDialogsTest : public QObject {
  Q_OBJECT

  QTemporaryDir settingsDir_;
  QTemporaryDir folders_;
  QString folder(const QString& name) const { return QDir::toNativeSeparators(folders_.filePath(name)); }

 private slots:
  void initTestCase() {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
    for (const char* name : {"in", "out", "in2"}) QVERIFY(QDir(folders_.path()).mkdir(QString::fromLatin1(name)));
  }
  void cleanup() { userSettings().clear(); }

  void dialogsStartInTheLastFolderChosen_data() {
    QTest::addColumn<QString>("lastInput");   // relative to the test folders; empty: none
    QTest::addColumn<QString>("lastOutput");
    QTest::addColumn<QString>("inputStart");  // "documents": the user's documents folder
    QTest::addColumn<QString>("outputStart");
    QTest::newRow("nothing remembered") << "" << "" << "documents" << "documents";
    QTest::newRow("each its own") << "in" << "out" << "in" << "out";
    QTest::newRow("the other's while one has none") << "in" << "" << "in" << "in";
    QTest::newRow("a folder gone: the one above it") << "in/stick/운행" << "out" << "" << "out";
  }
  void dialogsStartInTheLastFolderChosen() {
    QFETCH(QString, lastInput);
    QFETCH(QString, lastOutput);
    QFETCH(QString, inputStart);
    QFETCH(QString, outputStart);
    if (!lastInput.isEmpty()) rememberFolder(FolderDialog::Input, folder(lastInput));
    if (!lastOutput.isEmpty()) rememberFolder(FolderDialog::Output, folder(lastOutput));
    auto expected = [&](const QString& start, const QString& fallbackBelow) {
      if (start == QLatin1String("documents"))
        return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
      return folder(start.isEmpty() ? fallbackBelow : start);
    };
    QCOMPARE(folderDialogStart(FolderDialog::Input), expected(inputStart, QStringLiteral("in")));
    QCOMPARE(folderDialogStart(FolderDialog::Output), expected(outputStart, {}));
  }

  void eachDialogSaysWhichFolderItAsksFor() {
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
      QSKIP("the platform's own folder dialog cannot be answered from a test");
    const std::unique_ptr<Dialogs> dialogs = makeSystemDialogs();
    rememberFolder(FolderDialog::Input, folder("in"));
    rememberFolder(FolderDialog::Output, folder("out"));
    struct Case {
      FolderDialog which;
      const char* title;
      QString start, choice;
    };
    for (const Case& c : {Case{FolderDialog::Input, vorn::texts::kInputFolderDialogTitle, "in", "in2"},
                          Case{FolderDialog::Output, vorn::texts::kOutputFolderDialogTitle, "out", "in"}}) {
      QString title, start;
      whenFolderDialogOpens([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        start = QDir::toNativeSeparators(dialog->directory().absolutePath());
        dialog->setDirectory(folders_.filePath(c.choice));  // the folder opened, none selected in it
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept(), which checks the choice
      });
      const std::optional<QString> chosen = dialogs->chooseFolder(nullptr, c.which);
      QCOMPARE(chosen.value_or(QStringLiteral("(cancelled)")), folder(c.choice));
      QCOMPARE(title, QString::fromUtf8(c.title));
      QCOMPARE(start, folder(c.start));
    }
    // What was chosen is where each starts next; a cancelled dialog changes nothing.
    QCOMPARE(folderDialogStart(FolderDialog::Input), folder("in2"));
    QCOMPARE(folderDialogStart(FolderDialog::Output), folder("in"));
    whenFolderDialogOpens([](QFileDialog* dialog) { dialog->reject(); });
    QCOMPARE(dialogs->chooseFolder(nullptr, FolderDialog::Input), std::nullopt);
    QCOMPARE(folderDialogStart(FolderDialog::Input), folder("in2"));
  }

  // A report's save dialog says what it saves and offers its file types; a
  // name typed without an ending gets the chosen type's.
  void aReportsSaveDialogOffersItsTypes() {
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
      QSKIP("the platform's own save dialog cannot be answered from a test");
    const std::unique_ptr<Dialogs> dialogs = makeSystemDialogs();
    QString title;
    QStringList filters;
    whenFolderDialogOpens([&](QFileDialog* dialog) {
      title = dialog->windowTitle();
      filters = dialog->nameFilters();
      dialog->selectNameFilter(filters.value(1));
      static_cast<QDialog*>(dialog)->accept();  // the suggested name, as typed
    });
    const auto name = dialogs->chooseSaveName(nullptr, folders_.filePath(QStringLiteral("보고서")),
                                              {QStringLiteral(".csv"), QStringLiteral(".xlsx")});
    QCOMPARE(title, QString::fromUtf8(vorn::texts::report::kSaveCsv));
    QCOMPARE(filters, (QStringList{QString::fromUtf8(vorn::texts::report::kCsvFileType),
                                   QString::fromUtf8(vorn::texts::report::kXlsxFileType)}));
    QVERIFY(name);
    QCOMPARE(QFileInfo(*name).fileName(), QStringLiteral("보고서.xlsx"));
  }
};

VORN_QTEST_MAIN(SystemDialogsTest)
#include "system_dialogs_test.moc"
